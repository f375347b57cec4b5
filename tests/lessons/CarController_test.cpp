// The lesson car: seating, the random course, the acceleration, cone hits, the return with the customer
// let out last, carving, the next customer in the same step, and never keeping a customer for ever.
#include "cash/CashCounter.h"
#include "lessons/CarScene.h"
#include "platform/audio/Audio.h"

#include <map>

namespace shoreline::customertest {
namespace {

using S = CustomerStates;

// Takes a lesson car through whole drives and watches the customer, the lane, the path follower
// and the cones. A drive needs a lane full of cones and a seated customer, so the lesson tests
// prepare both, while the tests of course and speed detach the lane and call StartDriving
// directly. IsDriving covers the way along the path, IsCarMoving also the return, and
// IsCarAvailable comes back once the customer is out. Each wait picks the one that ends the phase
// it is about.
TEST_F(CarTest, SeatsTheHandedOverCustomerAndAReadyLaneDrivesAtOnce) {
    CarRig r = BuildCar();
    FillLane(r);
    ASSERT_TRUE(r.lane->IsLaneReadyWithCones());
    IACustomer* c = Customer("Driver", {6.f, 0.f, -2.f});
    // Set by hand, since this customer never went through a queue.
    c->ChangeState(S::WAITING_IN_DROPPOINT);
    // The car counts as taken from this call on, while the customer still has to walk to the door.
    r.car->AddDriverInSeat(*c);
    EXPECT_FALSE(r.car->IsCarAvailable);
    EXPECT_TRUE(r.car->HasCustomerWaiting());
    EXPECT_EQ(c->GetCurrentState(), S::MOVE_TO_CAR);
    EXPECT_EQ(c->GetCarDoorPoint(), r.car->m_CarDoorPoint.Get());
    EXPECT_EQ(c->GetAssignedCar(), r.car);
    EXPECT_EQ(c->GetAssignedDrivingLane(), r.lane);

    ASSERT_GT(RunUntil([&] { return c->GetCurrentState() == S::DRIVING; }, 10.f), 0.f);
    // The parent changes at once, but the customer slides into place afterwards; that is why the
    // local position is checked only 0.35 s later.
    EXPECT_EQ(c->transform().parent(), r.seat);
    EXPECT_TRUE(c->m_Animator->GetBool("Drive"));
    EXPECT_FALSE(c->m_AIAgent->enabled());
    EXPECT_TRUE(r.lane->HasCustomerWaiting());
    EXPECT_TRUE(r.car->IsDriving()) << "the lane was ready: the drive starts as the customer sits down";
    EXPECT_TRUE(r.follower->follow);
    Seconds(0.35f);
    EXPECT_LT(glm::length(c->transform().localPosition), 0.01f) << "slid into the seat";
}

TEST_F(CarTest, ACustomerSeatedInAnUnreadyLaneWaitsUntilTheLastConeIsPlaced) {
    CarRig r = BuildCar();
    IACustomer* c = SeatCustomer(r);
    Seconds(3.f);
    EXPECT_EQ(c->GetCurrentState(), S::DRIVING);
    EXPECT_FALSE(r.car->IsDriving());
    EXPECT_FALSE(r.follower->follow);
    // This cone completes the lane. The call itself starts the drive, so no frame is stepped
    // before the check.
    r.placeholder->AddConeInPlace(*MakeCone("Cone", {3.f, 0.f, 10.f}), false);
    EXPECT_TRUE(r.car->IsDriving()) << "in the same call, before the cone lands";
}

TEST_F(CarTest, EachDrivePicksOneOfThePathsWithTheSeededRandomStream) {
    CarRig r = BuildCar(true, 2);
    // Without a lane the car can be started by hand, with neither cones nor a customer.
    r.car->m_DrivingLane.Reset();
    // Quick acceleration, a high top speed and a short return keep 80 full drives brief.
    r.car->m_AccelerationTime = 0.01f;
    r.car->m_MaxSpeed = 400.f;
    r.car->m_ResetTime = 0.05f;
    Seconds(0.6f);
    // Seeded after the car's start-up, right before the first drive, so that the first number
    // drawn belongs to drive 0.
    Random::InitState(777);
    std::vector<int> chosen;
    for (int drive = 0; drive < 80; ++drive) {
        r.car->StartDriving();
        SplinePath* path = r.car->CurrentPath();
        // A path that is neither of the two becomes -1, which can never equal the 0 or 1 drawn
        // below.
        chosen.push_back(path == r.paths[0] ? 0 : path == r.paths[1] ? 1 : -1);
        ASSERT_GT(RunUntil([&] { return !r.car->IsCarMoving(); }, 5.f), 0.f) << "drive " << drive;
    }
    // Replays the stream from the same seed. The numbers match only if each drive drew exactly
    // once from Range(0, 2); one extra draw would shift those after it.
    Random::InitState(777);
    std::map<int, int> counts;
    for (int drive = 0; drive < 80; ++drive) {
        EXPECT_EQ(chosen[drive], Random::Range(0, 2)) << "drive " << drive;
        counts[chosen[drive]] += 1;
    }
    // An even split would be 40 each; 25 leaves room for chance but catches a choice that hardly
    // varies.
    EXPECT_GE(counts[0], 25);
    EXPECT_GE(counts[1], 25);
}

TEST_F(CarTest, ACarWithOnePathAlwaysDrivesIt) {
    CarRig r = BuildCar(true, 1);
    r.car->m_DrivingLane.Reset();
    r.car->m_AccelerationTime = 0.01f;
    r.car->m_MaxSpeed = 400.f;
    r.car->m_ResetTime = 0.05f;
    for (int drive = 0; drive < 5; ++drive) {
        r.car->StartDriving();
        EXPECT_EQ(r.car->CurrentPath(), r.paths[0]);
        ASSERT_GT(RunUntil([&] { return !r.car->IsCarMoving(); }, 5.f), 0.f);
    }
}

TEST_F(CarTest, SpeedsUpFromRestToFullSpeedOverTheAccelerationTime) {
    CarRig r = BuildCar(true, 1);
    r.car->m_DrivingLane.Reset();
    // A long straight, so the car is still under way when it reaches full speed.
    r.paths[0]->points = {{0.f, 0.f, 0.f}, {0.f, 0.f, 300.f}};
    // The second round shows that the speed starts from 0 again and is not carried over from the
    // drive before.
    for (int drive = 0; drive < 2; ++drive) {
        r.car->StartDriving();
        EXPECT_FLOAT_EQ(r.follower->followSpeed, 0.f);
        float last = 0.f;
        // The ramp ends around frame 120: after 119 frames the speed is still below the maximum,
        // two frames later it equals it.
        for (int i = 0; i < 119; ++i) {
            Frame();
            EXPECT_GE(r.follower->followSpeed, last);
            last = r.follower->followSpeed;
        }
        EXPECT_LT(last, r.car->m_MaxSpeed);
        Frames(2);
        EXPECT_FLOAT_EQ(r.follower->followSpeed, r.car->m_MaxSpeed);
        // Ends the drive by hand instead of following the path to its end; the car then returns as
        // usual.
        r.car->OnDriveComplete();
        ASSERT_GT(RunUntil([&] { return !r.car->IsCarMoving(); }, 10.f), 0.f);
    }
}

TEST_F(CarTest, KnocksAPlacedConeOnceAwayFromTheCarAndLeavesEmptyOrForeignSlotsAlone) {
    CarRig r = BuildCar(true, 1);
    engine->BeginBatch();
    // Two slots that must stay untouched for different reasons: one never gets a cone, the other
    // gets one but is built with another layer.
    ConePlaceholder* empty = Placeholder("EmptySlot", {0.f, 0.f, 18.f});
    ConePlaceholder* foreign = Placeholder("ForeignLayer", {0.f, 0.f, 22.f}, 0);
    engine->EndBatch();
    FillLane(r);
    Cone* foreignCone = MakeCone("ForeignCone", {3.f, 0.f, 22.f});
    foreign->AddConeInPlace(*foreignCone, false);
    // AddConeInPlace returns before a cone has landed, so they get time to settle before the car
    // comes.
    Seconds(0.4f);

    IACustomer* c = SeatCustomer(r);
    ASSERT_TRUE(r.car->IsDriving());
    ASSERT_GT(RunUntil([&] { return r.placeholder->WasConeHitByCar(); }, 10.f), 0.f);
    const glm::vec3 push = r.cone->GetRB()->velocity();
    const glm::vec3 away = r.placeholder->transform().position() - r.car->transform().position();
    // A positive dot product means less than 90 degrees between the two: a push of (0, 0, 4) with
    // the slot at (0, 0, 2) from the car gives 8.
    EXPECT_GT(glm::dot(push, away), 0.f) << "pushed away from the car";
    EXPECT_GT(glm::length(push), 3.f);
    EXPECT_TRUE(r.placeholder->HasConeInPlace()) << "a knocked cone still counts";

    ASSERT_GT(RunDrive(r), 0.f);
    EXPECT_FALSE(empty->WasConeHitByCar());
    EXPECT_FALSE(foreign->WasConeHitByCar());
    EXPECT_LT(glm::length(foreignCone->GetRB()->velocity()), 0.5f);
    // One lesson of this fill is left, which the second half of the test drives without new cones.
    EXPECT_EQ(r.lane->NumberOfDrivesLeft(), 1);
    (void)c;

    // The second lesson of the same fill passes the slot again and pushes nothing.
    Seconds(3.f);
    SeatCustomer(r);
    ASSERT_TRUE(r.car->IsDriving());
    float fastest = 0.f;
    // The condition also records the highest speed of the cone in every step, since a short push
    // could be over by the end of the drive.
    RunUntil(
        [&] {
            fastest = std::max(fastest, glm::length(r.cone->GetRB()->velocity()));
            return !r.car->IsDriving();
        },
        20.f);
    EXPECT_LT(fastest, 1.f);
}

TEST_F(CarTest, DrivesBackStraightensAndOnlyThenLetsTheCustomerOut) {
    CarRig r = BuildCar(true, 1);
    FillLane(r);
    EXPECT_EQ(Audio::LoopsPlaying(Sound::CarEngine), 0);
    IACustomer* c = SeatCustomer(r);
    EXPECT_EQ(Audio::LoopsPlaying(Sound::CarEngine), 1) << "the engine runs while the car drives";
    // IsDriving ends with the path, not with the lesson: the customer is still seated and the way
    // back begins.
    ASSERT_GT(RunUntil([&] { return !r.car->IsDriving(); }, 20.f), 0.f);
    EXPECT_NE(r.car->EngineSound(), 0u) << "and on the way back";
    // The lane is told first, then the car turns, drives back for m_ResetTime and straightens for 0.5 s.
    EXPECT_EQ(r.lane->NumberOfDrivesLeft(), 1);
    EXPECT_FALSE(r.lane->HasCustomerWaiting());
    EXPECT_TRUE(r.car->IsCarMoving());
    // Switched off for the return, during which the car no longer follows the path.
    EXPECT_FALSE(r.follower->enabled());
    const float returnTime = CarController::TURN_TIME + r.car->m_ResetTime + CarController::STRAIGHTEN_TIME;
    const float took = RunUntil(
        [&] {
            // Checked after each step of the return, so a customer let out early fails at that
            // moment. In the step that frees the car the customer is already out and the checks
            // are skipped.
            if (!r.car->IsCarAvailable) {
                EXPECT_EQ(c->transform().parent(), r.seat) << "rides back seated";
                EXPECT_EQ(c->GetCurrentState(), S::DRIVING);
            }
            return r.car->IsCarAvailable;
        },
        10.f);
    EXPECT_NEAR(took, returnTime, 0.1f);
    EXPECT_LT(glm::distance(r.car->transform().position(), r.start->position()), 0.05f);
    const glm::quat q = r.car->transform().localRotation;
    // w is the cosine of half the angle, so 0.9999 allows about 1.6 degrees in all. The absolute
    // value is needed because q and -q are the same rotation.
    EXPECT_GT(std::abs(q.w), 0.9999f) << "straightened";
    EXPECT_FALSE(r.car->IsCarMoving());
    EXPECT_FALSE(r.car->HasCustomerWaiting());
    EXPECT_TRUE(r.obstacle->carving);
    EXPECT_EQ(Audio::LoopsPlaying(Sound::CarEngine), 0) << "parked, the engine is off";

    EXPECT_EQ(c->transform().parent(), nullptr);
    EXPECT_LT(Flat(c->transform().position(), r.end->position()), 0.5f);
    EXPECT_EQ(c->GetCashToPay(), 12);
    EXPECT_FALSE(c->m_Animator->GetBool("Drive"));
    EXPECT_TRUE(c->m_AIAgent->enabled());
    // This lane has no counter: the customer goes straight for the exit instead of standing there.
    EXPECT_EQ(c->GetCurrentState(), S::RETURN_TO_EXIT);

    // Rewound for the next drive without being moved off its parking place.
    EXPECT_TRUE(r.follower->enabled());
    EXPECT_FALSE(r.follower->follow);
    EXPECT_FLOAT_EQ(r.follower->currentPosition(), 0.f);
    // The follower is on again and stands at 0; a few frames show that it does not pull the car
    // towards the start of the path.
    Frames(3);
    EXPECT_LT(glm::distance(r.car->transform().position(), r.start->position()), 0.05f);
}

TEST_F(CarTest, TheCustomerLetOutWalksToTheLanesCashCounterBeforeLeaving) {
    CarRig r = BuildCar(true, 1);
    engine->BeginBatch();
    GameObject& counterObject = engine->CreateGameObject("CashCounter");
    counterObject.transform().localPosition = {12.f, 0.f, -8.f};
    auto& counter = counterObject.AddComponent<CashCounter>();
    counter.m_CustomerPosition = Point("PayHere", {12.f, 0.f, -6.f});
    engine->EndBatch();
    // The counter on the lane is what makes the difference: with it the customer goes to
    // RETURN_TO_LANE, without it straight to RETURN_TO_EXIT.
    r.lane->m_CashCounter = Ref<CashCounter>(&counter);
    FillLane(r);
    IACustomer* c = SeatCustomer(r);
    ASSERT_GT(RunDrive(r), 0.f);
    EXPECT_EQ(c->GetCurrentState(), S::RETURN_TO_LANE);
    EXPECT_EQ(c->GetCashCounter(), &counter);
    EXPECT_EQ(c->GetCashToPay(), 12);
    ASSERT_GT(RunUntil([&] { return c->GetCurrentState() == S::RETURN_TO_EXIT; }, 15.f), 0.f);
    EXPECT_LE(Flat(c->transform().position(), counter.m_CustomerPosition->position()), c->m_SDNormal + 0.3f);
}

TEST_F(CarTest, TheNextQueuedCustomerIsHandedOverInTheStepTheCarIsFree) {
    CarRig r = BuildCar(true, 1);
    FillLane(r);
    SeatCustomer(r);
    IACustomer* next = Customer("Next", {8.f, 0.f, -6.f});
    next->ChangeState(S::PICKED_UP);
    r.dropPoint->Helper_AddCustomerInQueue(*next);
    // Waits until the second customer stands in the queue, so that no walk can delay the handover.
    ASSERT_GT(RunUntil([&] { return next->GetCurrentState() == S::WAITING_IN_DROPPOINT; }, 10.f), 0.f);
    EXPECT_FALSE(r.dropPoint->CustomerWaitingQueue().empty()) << "the car is still out";

    bool sawFree = false;
    ASSERT_GT(RunUntil(
                  [&] {
                      // Sampled after each step, before the customer is compared. Were the car
                      // freed in one step and given away in the next, this would catch the step
                      // between.
                      sawFree = sawFree || r.car->IsCarAvailable;
                      return r.car->AssignedCustomer() == next;
                  },
                  30.f),
              0.f);
    EXPECT_FALSE(sawFree) << "never seen free between the two customers";
    EXPECT_EQ(next->GetCurrentState(), S::MOVE_TO_CAR);
    EXPECT_TRUE(r.dropPoint->CustomerWaitingQueue().empty());
}

// The parameter tells whether the car's body stays kinematic after the start or turns dynamic.
class CarStart : public CarTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CarStart, CarvesHalfASecondAfterStartAndStopsCarvingWhileItDrives) {
    const bool stayKinematic = GetParam();
    CarRig r = BuildCar(stayKinematic, 1);
    // The checks lie on both sides of the half second: at 0.45 s nothing is carved and the body is
    // kinematic in both variants, at 0.55 s both have been settled.
    Seconds(0.45f);
    EXPECT_FALSE(r.obstacle->carving);
    EXPECT_TRUE(r.body->isKinematic);
    Seconds(0.1f);
    EXPECT_TRUE(r.obstacle->carving);
    EXPECT_TRUE(r.obstacle->isCarved());
    EXPECT_EQ(r.body->isKinematic, stayKinematic);

    r.body->SetIsKinematic(true); // the rest of the drive needs a body that follows the path
    FillLane(r);
    SeatCustomer(r);
    ASSERT_TRUE(r.car->IsDriving());
    EXPECT_FALSE(r.obstacle->carving) << "walkers may cross the empty parking place";
    ASSERT_GT(RunDrive(r), 0.f);
    EXPECT_TRUE(r.obstacle->carving);
}

// Runs the test once for false and once for true, with readable names; gtest accepts only letters,
// digits and underscores in them.
INSTANTIATE_TEST_SUITE_P(Kinematic, CarStart, ::testing::Bool(), [](const auto& testCase) {
    return std::string(testCase.param ? "StaysKinematic" : "TurnsDynamic");
});

TEST_F(CarTest, SpinsItsWheelsAndKeepsThemOnTheirCollidersOnlyWhileMoving) {
    CarRig r = BuildCar(true, 1);
    const glm::quat parked = r.wheel->localRotation;
    Seconds(1.f);
    EXPECT_EQ(r.wheel->localRotation, parked);
    FillLane(r);
    SeatCustomer(r);
    // One frame under way first, so that the rotation is then measured over exactly one frame of
    // driving.
    Frame();
    const glm::quat before = r.wheel->localRotation;
    Frame();
    // The inverse of the old rotation times the new one leaves the turn of this frame; glm gives
    // the angle in radians.
    const float turned = glm::degrees(glm::angle(glm::inverse(before) * r.wheel->localRotation));
    EXPECT_NEAR(turned, r.car->m_WheelRotSpeed, 0.01f) << "a fixed amount per frame";
    glm::vec3 pos;
    glm::quat rot;
    r.car->m_AxleInfos[0].WheelCollider->GetWorldPose(pos, rot);
    EXPECT_LT(glm::distance(r.wheel->position(), pos), 0.35f);
}

TEST_F(CarTest, ACustomerWhoseCarIsGoneLeavesInsteadOfWaiting) {
    CarRig r = BuildCar(true, 1);
    IACustomer* c = Customer("Driver", {8.f, 0.f, -2.f});
    // The exit has to be known beforehand, as it is where the customer goes once the car is gone.
    c->AssignWaitingPoint(nullptr, Point("Exit", {-20.f, 0.f, -20.f}));
    c->ChangeState(S::WAITING_IN_DROPPOINT);
    r.car->AddDriverInSeat(*c);
    // The customer is still on the way to the door and now holds an assignment to a car that no
    // longer exists.
    Destroy(r.car->gameObject());
    Frame();
    ASSERT_GT(RunUntil([&] { return c->GetCurrentState() != S::MOVE_TO_CAR; }, 10.f), 0.f);
    EXPECT_EQ(c->GetCurrentState(), S::RETURN_TO_EXIT);
}

TEST_F(CarTest, ACarWithoutPathsEndsTheLessonAtOnceAndStillLetsTheCustomerOut) {
    CarRig r = BuildCar(true, 1);
    r.car->m_RandomSplinePaths.clear();
    FillLane(r);
    // The lane is ready, so sitting down starts a drive, which ends in the same moment for want of
    // a path.
    IACustomer* c = SeatCustomer(r);
    EXPECT_FALSE(r.car->IsDriving());
    EXPECT_EQ(r.lane->NumberOfDrivesLeft(), 1) << "the lesson counts";
    // The return still runs after the empty drive, and the customer is let out at its end as after
    // any other lesson.
    ASSERT_GT(RunDrive(r), 0.f);
    EXPECT_EQ(c->GetCurrentState(), S::RETURN_TO_EXIT);
}

} // namespace
} // namespace shoreline::customertest
