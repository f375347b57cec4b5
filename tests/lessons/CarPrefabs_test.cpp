// The shipped customer, car and drop point prefabs load strictly, come wired to their own parts, and the
// car hands a queued customer into its seat.
#include "lessons/CarScene.h"
#include "platform/anim/CharacterRig.h"
#include "platform/data/SceneLoader.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Text.h"
#include "player/IZoneTrigger.h"

namespace shoreline::customertest {
namespace {

// Loads prefabs from the source tree's assets folder into the CarTest engine and checks the
// references inside them. Load turns a loader error into a test failure, and the tests then
// compare the prefab's stored references with components found on the loaded object. The last test
// sets the two references that run between car and drop point itself, because they cross from one
// prefab to another, and then runs frames until the customer is driving.
class PrefabTest : public CarTest {
protected:
    GameObject* Load(const std::string& name) {
        SceneLoader loader(std::filesystem::path(SHORELINE_SOURCE_DIR) / "assets");
        std::string error;
        GameObject* go = loader.InstantiatePrefab(*engine, name, nullptr, error);
        // An ASSERT is not possible in a function that returns a value, so a failed load still
        // returns null. Callers have to stop on null themselves before they use the object.
        EXPECT_NE(go, nullptr) << error;
        return go;
    }
};

TEST_F(PrefabTest, TheCustomerIsARiggedWalkerWithItsPickupVolumeOnLayer12) {
    GameObject* go = Load("customer");
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->layer, 12);
    auto* customer = go->GetComponent<IACustomer>();
    ASSERT_NE(customer, nullptr);
    EXPECT_EQ(customer->m_AIAgent.Get(), go->GetComponent<NavMeshAgent>());
    EXPECT_EQ(customer->m_Animator.Get(), go->GetComponent<Animator>());
    ASSERT_NE(customer->m_PickupCollider.Get(), nullptr);
    EXPECT_TRUE(customer->m_PickupCollider->isTrigger);
    ASSERT_NE(go->GetComponent<Rigidbody>(), nullptr);
    EXPECT_TRUE(go->GetComponent<Rigidbody>()->isKinematic);
    auto* rig = go->GetComponent<CharacterRig>();
    ASSERT_NE(rig, nullptr);
    // The loop runs to PartCount, so a part added to the enum before it is checked here without a
    // change to the test.
    for (int p = 0; p < CharacterRig::PartCount; ++p)
        EXPECT_NE(rig->part(static_cast<CharacterRig::Part>(p)), nullptr) << "part " << p;
    // No frame has run since loading, so this is the state the customer has straight from the
    // prefab.
    EXPECT_EQ(customer->GetCurrentState(), CustomerStates::IDLE);
}

TEST_F(PrefabTest, TheCarComesWithItsSeatDoorWheelsObstacleAndDrift) {
    GameObject* go = Load("car");
    ASSERT_NE(go, nullptr);
    auto* car = go->GetComponent<CarController>();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->m_Follower.Get(), go->GetComponent<SplineFollower>());
    EXPECT_EQ(car->m_NavigationObstacle.Get(), go->GetComponent<NavMeshObstacle>());
    ASSERT_NE(car->m_DriverParent.Get(), nullptr);
    EXPECT_TRUE(car->m_DriverParent->IsChildOf(go->transform()));
    ASSERT_NE(car->m_CarDoorPoint.Get(), nullptr);
    EXPECT_EQ(car->m_Wheels.size(), 4u);
    ASSERT_EQ(car->m_AxleInfos.size(), 4u);
    for (const CarController::AxleInfo& axle : car->m_AxleInfos) {
        EXPECT_NE(axle.WheelTransform.Get(), nullptr);
        EXPECT_NE(axle.WheelCollider.Get(), nullptr);
    }
    ASSERT_NE(car->m_DriftVFX.Get(), nullptr);
    EXPECT_TRUE(car->m_ShouldStayKinematic);
    // The door is clear of the parked car's carved footprint, so customers can reach it.
    NavMeshObstacle& obstacle = *car->m_NavigationObstacle;
    // Measured in the car's own space, where x is the sideways distance, so the result does not
    // depend on where the prefab stands or how it is turned.
    const glm::vec3 door = go->transform().InverseTransformPoint(car->m_CarDoorPoint->position());
    // Half the obstacle's width plus a 0.4 margin: for an obstacle 2 wide, the door must lie more
    // than 1.4 to either side.
    EXPECT_GT(std::abs(door.x), obstacle.size.x * 0.5f + 0.4f);

    // Carving is read only after the car has stood for a while, not right after loading.
    Seconds(0.6f);
    EXPECT_TRUE(obstacle.carving);
    EXPECT_FALSE(car->m_DriftVFX->isEmitting());
    // No frame runs between these calls and checks, so both must switch the emission at once.
    car->PlayDriftVFX();
    EXPECT_TRUE(car->m_DriftVFX->isEmitting());
    car->StopDriftVFX();
    EXPECT_FALSE(car->m_DriftVFX->isEmitting());
}

TEST_F(PrefabTest, TheDropPointHasFourSlotsALabelAndAZoneTriggerNamingIt) {
    GameObject* go = Load("drop_point");
    ASSERT_NE(go, nullptr);
    auto* drop = go->GetComponent<CustomerDropPoint>();
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->m_StartingQueueCapacity, 4);
    // The number of slots matches the starting capacity, so a full queue gives every customer a
    // slot of its own.
    ASSERT_EQ(drop->m_Arrangements.size(), 4u);
    for (const Ref<Transform>& slot : drop->m_Arrangements)
        EXPECT_NE(slot.Get(), nullptr);
    EXPECT_NE(drop->GetHelperStopPoint(), nullptr);
    EXPECT_NE(drop->m_RadialMeter.Get(), nullptr);
    auto* trigger = go->GetComponentInChildren<IZoneTrigger>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->gameObject().layer, 30);
    EXPECT_EQ(trigger->m_Zone.Get(), drop);
    Frame();
    ASSERT_NE(drop->m_QueueCapacityText.Get(), nullptr);
    // The label shows queued customers over capacity, here none of 4, and is read only after a
    // frame has run.
    EXPECT_EQ(drop->m_QueueCapacityText->text, "0/4");
}

TEST_F(PrefabTest, AQueuedCustomerWalksIntoThePrefabCarsSeat) {
    GameObject* carObject = Load("car");
    GameObject* dropObject = Load("drop_point");
    GameObject* customerObject = Load("customer");
    ASSERT_TRUE(carObject && dropObject && customerObject);
    dropObject->transform().SetPosition({6.f, 0.f, -4.f});
    customerObject->transform().SetPosition({10.f, 0.f, 4.f});
    auto* car = carObject->GetComponent<CarController>();
    auto* drop = dropObject->GetComponent<CustomerDropPoint>();
    auto* customer = customerObject->GetComponent<IACustomer>();
    // Car and drop point need each other: the drop point sends its front customer to the car, and
    // the car keeps the way back.
    drop->m_CarController = car;
    car->m_CustomerDropPoint = drop;
    Seconds(0.6f); // carving is on: the customer walks round the parked car
    // Puts the customer in the state a pick-up would leave it in, without a player or helper in
    // the scene.
    customer->ChangeState(CustomerStates::PICKED_UP);
    drop->Helper_AddCustomerInQueue(*customer);
    // RunUntil gives the seconds it took, or a negative number if 20 seconds pass first, so the
    // check against zero catches a customer that never arrives.
    ASSERT_GT(RunUntil([&] { return customer->GetCurrentState() == CustomerStates::DRIVING; }, 20.f), 0.f);
    EXPECT_EQ(customer->transform().parent(), car->m_DriverParent.Get());
    EXPECT_TRUE(drop->CustomerWaitingQueue().empty());
}

} // namespace
} // namespace shoreline::customertest
