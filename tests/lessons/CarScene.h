// A lane built in code around one lesson car: two course paths, a one-cone lane that is ready once its
// cone is placed, a drop point, the car's seat, door and points, a wheel, and a navigation surface.
#pragma once

#include "core/GameSDK.h"
#include "lessons/CarController.h"
#include "lessons/ConePlaceholder.h"
#include "lessons/CustomerScene.h"
#include "lessons/DrivingLane.h"
#include "platform/base/Paths.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/physics/WheelCollider.h"
#include "platform/store/SettingsStore.h"
#include "platform/tween/SplineFollower.h"
#include "platform/tween/SplinePath.h"
#include "player/Cone.h"

#include "support/ScopedGlobals.h"
#include "support/TempDir.h"

#include <optional>

namespace shoreline::customertest {

// Builds a whole small driving lane in code, so that car tests can run lessons without loading
// assets. BuildCar creates the parts, wires them to each other and returns them in a CarRig; these
// are plain pointers to objects of the engine and are of no use after TearDown. A test normally
// calls BuildCar, then FillLane to make the lane ready, SeatCustomer to bring a driver, and
// RunDrive to wait for the car to be free again. The cone pointer stays null until FillLane has
// run.
struct CarRig {
    CarController* car = nullptr;
    Rigidbody* body = nullptr;
    SplineFollower* follower = nullptr;
    std::vector<SplinePath*> paths;
    NavMeshObstacle* obstacle = nullptr;
    Transform* seat = nullptr;
    Transform* start = nullptr;
    Transform* end = nullptr;
    Transform* wheel = nullptr;
    DrivingLane* lane = nullptr;
    CustomerDropPoint* dropPoint = nullptr;
    ConePlaceholder* placeholder = nullptr;
    Cone* cone = nullptr;
};

class CarTest : public CustomerTest {
protected:
    // The layer placeholders get unless a test passes another one to Placeholder.
    static constexpr int kPlaceholderLayer = 9;

    void SetUp() override {
        // The temporary directory has to exist before the settings open in it, and both come
        // before the base fixture and the GameSDK object, so nothing in the scene starts without
        // settings.
        m_dir.emplace("car");
        m_settings.Open(m_dir->path());
        CustomerTest::SetUp();
        BuildGround({80.f, 80.f});
        engine->BeginBatch();
        engine->CreateGameObject("GameSDK").AddComponent<GameSDK>();
        engine->EndBatch();
    }
    void TearDown() override {
        // Takes down in the reverse order of SetUp: the scene first, then the settings it may use,
        // and last the directory that holds the settings file.
        CustomerTest::TearDown();
        m_settings.Close();
        m_dir.reset();
    }

    // A course path in world space, starting at the parking place.
    SplinePath* Path(const std::string& name, std::vector<glm::vec3> points) {
        auto& p = engine->CreateGameObject(name).AddComponent<SplinePath>();
        p.points = std::move(points);
        return &p;
    }

    ConePlaceholder* Placeholder(const std::string& name, glm::vec3 at, int layer = kPlaceholderLayer) {
        GameObject& go = engine->CreateGameObject(name);
        go.layer = layer;
        go.transform().localPosition = at;
        auto& trigger = go.AddComponent<BoxCollider>();
        trigger.isTrigger = true;
        // With its centre at half its height, the box stands on the ground: it covers y from 0 to
        // 1 and reaches 0.6 to each side.
        trigger.size = {1.2f, 1.f, 1.2f};
        trigger.center = {0.f, 0.5f, 0.f};
        return &go.AddComponent<ConePlaceholder>();
    }

    Cone* MakeCone(const std::string& name, glm::vec3 at) {
        GameObject& go = engine->CreateGameObject(name);
        go.transform().localPosition = at;
        auto& rb = go.AddComponent<Rigidbody>();
        // Kinematic and with its collider off, the cone neither falls nor bumps into anything
        // before it is put on a placeholder.
        rb.isKinematic = true;
        auto& box = go.AddComponent<BoxCollider>();
        box.size = {0.4f, 0.7f, 0.4f};
        box.center = {0.f, 0.35f, 0.f};
        box.SetEnabled(false);
        auto& cone = go.AddComponent<Cone>();
        // Cone gets its body and collider by hand here, as there is no prefab to bring them.
        cone.m_RB = &rb;
        cone.m_Collider = Ref<Collider>(&box);
        return &cone;
    }

    // Paths go north from the parking place at the origin; the lane's one cone stands 10 m up path 0.
    CarRig BuildCar(bool stayKinematic = true, int pathCount = 2) {
        CarRig r;
        engine->BeginBatch();
        // The paths share their start and end and differ in between. At z 10, path 0 passes x 0,
        // right over the placeholder, while path 1 passes x 6 and so misses its 1.2 wide box.
        for (int i = 0; i < pathCount; ++i)
            r.paths.push_back(
                Path("Course" + std::to_string(i),
                     {{0.f, 0.f, 0.f}, {i * 6.f, 0.f, 10.f}, {i * 3.f, 0.f, 20.f}, {0.f, 0.f, 26.f}}));
        GameObject& carObject = engine->CreateGameObject("Car");
        r.body = &carObject.AddComponent<Rigidbody>();
        // The body starts kinematic whatever stayKinematic says; that argument only reaches the
        // car's m_ShouldStayKinematic further down.
        r.body->isKinematic = true;
        r.body->useGravity = false;
        // The touch volume is a child object, while the Rigidbody sits on the car itself.
        GameObject& volume = engine->CreateGameObject("TouchVolume", &carObject.transform());
        auto& trigger = volume.AddComponent<BoxCollider>();
        trigger.isTrigger = true;
        trigger.size = {2.f, 1.5f, 4.f};
        trigger.center = {0.f, 0.75f, 0.f};
        r.follower = &carObject.AddComponent<SplineFollower>();
        r.obstacle = &carObject.AddComponent<NavMeshObstacle>();
        // The same box as the touch volume, so the car blocks the navigation surface over 1 to
        // each side and 2 to front and back.
        r.obstacle->size = {2.f, 1.5f, 4.f};
        r.obstacle->center = {0.f, 0.75f, 0.f};
        r.seat = &engine->CreateGameObject("Seat", &carObject.transform()).transform();
        r.seat->localPosition = {-0.4f, 0.4f, 0.2f};
        GameObject& wheelObject = engine->CreateGameObject("WheelFL", &carObject.transform());
        wheelObject.transform().localPosition = {-0.9f, 0.35f, 1.3f};
        auto& wheelCollider = wheelObject.AddComponent<WheelCollider>();
        // The wheel's visible part is a sibling of the collider object, not its child, so turning
        // one does not turn the other.
        r.wheel = &engine->CreateGameObject("WheelFLMesh", &carObject.transform()).transform();
        r.car = &carObject.AddComponent<CarController>();
        r.start = Point("DriveStart", {0.f, 0.f, 0.f});
        r.end = Point("DriveEnd", {4.f, 0.f, -3.f});

        GameObject& laneObject = engine->CreateGameObject("Lane");
        r.lane = &laneObject.AddComponent<DrivingLane>();
        // This is the second point of path 0, so a car on that path drives through the
        // placeholder.
        r.placeholder = Placeholder("Placeholder", {0.f, 0.f, 10.f});
        r.lane->m_ConePlaceholdersInLane = {Ref<ConePlaceholder>(r.placeholder)};
        r.lane->m_CarController = Ref<ILaneCar>(r.car);
        r.lane->m_CashToPay = 12;
        GameObject& dropObject = engine->CreateGameObject("DropPoint");
        r.dropPoint = &dropObject.AddComponent<CustomerDropPoint>();
        r.dropPoint->m_CarController = r.car;
        for (int i = 0; i < 3; ++i)
            r.dropPoint->m_Arrangements.emplace_back(
                Point("Slot" + std::to_string(i), {8.f + 2.f * i, 0.f, -6.f}));
        r.lane->m_CustomerDropPoint = r.dropPoint;

        // The car is wired last, when all the parts it refers to exist. This still happens inside
        // the batch, before the first frame runs.
        CarController& c = *r.car;
        c.m_DrivingLane = r.lane;
        c.m_CustomerDropPoint = r.dropPoint;
        c.m_Follower = r.follower;
        for (SplinePath* p : r.paths)
            c.m_RandomSplinePaths.emplace_back(p);
        c.m_AccelerationTime = 2.f;
        c.m_MaxSpeed = 10.f;
        c.m_ResetTime = 1.f;
        c.m_WheelRotSpeed = 10.f;
        c.m_DriveStartPoint = r.start;
        c.m_DriveEndCustomerPoint = r.end;
        c.m_DriverParent = r.seat;
        // At x 3 the door point is 2 clear of the obstacle's edge at x 1, so a customer can walk
        // up to it.
        c.m_CarDoorPoint = Point("CarDoor", {3.f, 0.f, 0.f});
        c.m_Wheels = {Ref<Transform>(r.wheel)};
        c.m_NavigationObstacle = r.obstacle;
        c.m_AxleInfos = {CarController::AxleInfo{r.wheel, &wheelCollider}};
        c.m_ShouldStayKinematic = stayKinematic;
        engine->EndBatch();
        Frame(); // everything has started, as in a running scene
        return r;
    }

    // Places the lane's cone and lets it land: the lane is ready for two lessons.
    void FillLane(CarRig& r) {
        r.cone = MakeCone("Cone", {3.f, 0.f, 10.f});
        // Placed as a helper would, so the fill pays no coins. The wait that follows is longer
        // than the flight, which the placeholder tests see finished after 0.32 seconds.
        r.placeholder->AddConeInPlace(*r.cone, false);
        Seconds(0.4f);
    }

    // A customer handed to the car, walked to the door and seated.
    IACustomer* SeatCustomer(CarRig& r, glm::vec3 from = {6.f, 0.f, -2.f}) {
        IACustomer* c = Customer("Driver", from);
        // Only the exit is given: this customer is put straight into the drop point's waiting
        // state and has no waiting point of its own.
        c->AssignWaitingPoint(nullptr, Point("Exit", {-20.f, 0.f, -20.f}));
        c->ChangeState(CustomerStates::WAITING_IN_DROPPOINT);
        // Hands the customer to the car directly, without the drop point's queue. The customer
        // still has to walk to the door, hence the wait of up to 10 seconds.
        r.car->AddDriverInSeat(*c);
        EXPECT_GT(RunUntil([&] { return c->GetCurrentState() == CustomerStates::DRIVING; }, 10.f), 0.f);
        return c;
    }

    // The seconds until the car is free again, or -1.
    float RunDrive(CarRig& r, float maxSeconds = 30.f) {
        return RunUntil([&] { return r.car->IsCarAvailable; }, maxSeconds);
    }

private:
    // An optional, so that SetUp and TearDown decide when the directory comes and goes, not the
    // fixture's own construction and destruction.
    std::optional<test::DataDirScope> m_dir;
    test::SettingsScope m_settings;
};

} // namespace shoreline::customertest
