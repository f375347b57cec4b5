// Trigger enter/exit: which pairs count, who hears them, and staying balanced while colliders come and go.
#include "PhysicsScene.h"

#include "platform/object/PhysicsLayers.h"
#include "platform/physics/PhysicsSettings.h"

#include <algorithm>
#include <functional>

namespace shoreline::test {
namespace {

// One mover slides through one zone along X; the table says what each side is and what must be heard.
struct PairCase {
    const char* name;
    // BodyKind::None means that no body is added and the collider stands alone as a static one;
    // the same holds for zoneBody.
    BodyKind moverBody;
    bool moverTrigger;
    BodyKind zoneBody;
    bool zoneTrigger;
    int moverLayer;
    int zoneLayer;
    // Runs before the zone and the mover exist, so both colliders are created with the layer rules
    // already in place.
    std::function<void(PhysicsWorld&, GameObject& scene)> setup; // layer matrix or settings
    bool expectEvents;
};

// Rows without a setup pass this instead of leaving the field empty, because calling an empty
// std::function throws.
void NoSetup(PhysicsWorld&, GameObject&) {}

class TriggerPairTable : public PhysicsScene, public ::testing::WithParamInterface<PairCase> {};

// The mover is placed by writing its transform, first clear of the zone, then at x = 0.2 inside
// it, then at x = 3 beyond it. One step after each write has to be enough for the physics world to
// notice.
TEST_P(TriggerPairTable, EnterOnArrivalExitOnLeaving) {
    const PairCase& c = GetParam();
    GameObject& settings = Object("Settings", {});
    c.setup(world(), settings);

    GameObject& zone = Object("Zone", {0.f, 0.f, 0.f}, c.zoneLayer);
    if (c.zoneBody != BodyKind::None) AddBody(zone, c.zoneBody, false);
    AddBox(zone, {1.f, 1.f, 1.f}, c.zoneTrigger);
    Record(zone);

    GameObject& mover = Object("Mover", {-3.f, 0.f, 0.f}, c.moverLayer);
    // The tag is part of what the zone hears: an enter line names the listener, the other object
    // and the other object's tag. The zone keeps the default, which is why the mover hears
    // "Untagged".
    mover.tag = "Player";
    if (c.moverBody != BodyKind::None) AddBody(mover, c.moverBody, false);
    auto& capsule = mover.AddComponent<CapsuleCollider>();
    capsule.radius = 0.3f;
    capsule.height = 1.f;
    capsule.isTrigger = c.moverTrigger;
    Record(mover);

    // Take() also empties the log, so each later call returns only what came after the one before
    // it.
    Steps(2);
    EXPECT_TRUE(Take().empty()) << "nothing overlaps yet";

    mover.transform().localPosition.x = 0.2f;
    Steps(1);
    std::vector<std::string> entered = Take();
    mover.transform().localPosition.x = 3.f;
    Steps(1);
    std::vector<std::string> left = Take();

    // Which side is told first is not part of the contract, so both lists are sorted before they
    // are compared.
    std::sort(entered.begin(), entered.end());
    std::sort(left.begin(), left.end());
    if (c.expectEvents) {
        EXPECT_EQ(entered,
                  (std::vector<std::string>{"enter Mover Zone Untagged", "enter Zone Mover Player"}));
        EXPECT_EQ(left, (std::vector<std::string>{"exit Mover Zone", "exit Zone Mover"}));
    } else {
        EXPECT_TRUE(entered.empty());
        EXPECT_TRUE(left.empty());
    }
}

// The rows add up to one rule: a pair is heard when at least one side is a trigger, at least one
// side has a body, and the layer matrix allows the two layers. Each row that expects silence
// breaks exactly one of these conditions, except the two bodiless rows, which differ only in
// whether the mover is a trigger.
INSTANTIATE_TEST_SUITE_P(
    Pairs, TriggerPairTable,
    ::testing::Values(PairCase{"KinematicIntoStaticTrigger", BodyKind::Kinematic, false, BodyKind::None, true,
                               0, 30, NoSetup, true},
                      PairCase{"DynamicIntoStaticTrigger", BodyKind::Dynamic, false, BodyKind::None, true, 0,
                               30, NoSetup, true},
                      PairCase{"StaticSolidIntoStaticTrigger", BodyKind::None, false, BodyKind::None, true, 0,
                               30, NoSetup, false},
                      PairCase{"KinematicTriggerIntoStaticTrigger", BodyKind::Kinematic, true, BodyKind::None,
                               true, 0, 9, NoSetup, true},
                      PairCase{"StaticTriggerIntoStaticTrigger", BodyKind::None, true, BodyKind::None, true,
                               0, 9, NoSetup, false},
                      PairCase{"KinematicSolidIntoKinematicSolid", BodyKind::Kinematic, false,
                               BodyKind::Kinematic, false, 0, 0, NoSetup, false},
                      PairCase{"KinematicTriggerIntoKinematicTrigger", BodyKind::Kinematic, true,
                               BodyKind::Kinematic, true, 0, 9, NoSetup, true},
                      PairCase{"MaskedByMatrix", BodyKind::Kinematic, false, BodyKind::None, true, 3, 30,
                               [](PhysicsWorld& w, GameObject&) { w.SetLayerCollision(30, 3, false); },
                               false},
                      PairCase{"OtherPairMaskedOnly", BodyKind::Kinematic, false, BodyKind::None, true, 3, 30,
                               [](PhysicsWorld& w, GameObject&) { w.SetLayerCollision(30, 4, false); }, true},
                      PairCase{"MaskedBySceneSettings", BodyKind::Kinematic, false, BodyKind::None, true,
                               PhysicsLayer::Player, PhysicsLayer::UnlockTrigger,
                               [](PhysicsWorld&, GameObject& s) {
                                   auto& ps = s.AddComponent<PhysicsSettings>();
                                   // The pairs are given by layer name and are filled in after
                                   // AddComponent, so Apply() is called by hand to bring the
                                   // finished list into the layer matrix.
                                   ps.ignoreLayerPairs = {{"Player", "UnlockTrigger"}};
                                   ps.Apply();
                               },
                               false}),
    [](const ::testing::TestParamInfo<PairCase>& testCase) { return std::string(testCase.param.name); });

// Shapes whose boxes overlap while the shapes themselves do not must not count.
TEST_F(PhysicsScene, BoundingBoxOverlapAloneIsNoContact) {
    // Along the diagonal the turned box has its face 1 from the centre, while the ball's centre is
    // 1.25 * 1.41 = 1.77 away. That leaves a gap of 0.77 against a radius of 0.3, although the
    // ball's own box starts at 0.95, inside the zone's 1.41.
    GameObject& zone = Object("Zone", {0.f, 0.f, 0.f});
    AddBox(zone, {2.f, 2.f, 2.f}, true);
    zone.transform().SetEulerAngles({0.f, 45.f, 0.f}); // its world box grows to 2.83 wide
    Record(zone);
    GameObject& ball = Object("Ball", {1.25f, 0.f, 1.25f});
    AddBody(ball, BodyKind::Kinematic);
    ball.AddComponent<SphereCollider>().radius = 0.3f;
    Steps(2);
    EXPECT_TRUE(Take().empty());
    // The pair count is checked as well as the log, so a pair that is stored without being
    // announced would also fail.
    EXPECT_EQ(world().triggerPairCount(), 0u);

    // Now the centre is 0.6 * 1.41 = 0.85 along the diagonal, inside the face at 1. Only the zone
    // has a recorder, so one contact gives one line.
    ball.transform().localPosition = {0.6f, 0.f, 0.6f};
    Steps(1);
    EXPECT_EQ(Take().size(), 1u);
}

// The trigger's handler sees the other collider's tag and, for a body's child collider, the body object hears
// too.
TEST_F(PhysicsScene, BodyObjectHearsItsChildColliders) {
    // The car's own box ends at z = 1 and the slot begins at z = 1.25, so only the child volume,
    // which covers z 1 to 2, can touch the slot. What the car hears therefore comes through its
    // child.
    GameObject& car = Object("Car", {-5.f, 0.f, 0.f});
    AddBody(car, BodyKind::Kinematic);
    AddBox(car, {1.f, 1.f, 2.f});
    Record(car);
    GameObject& volume = Object("Volume", {0.f, 0.f, 1.5f}, 0, &car.transform());
    AddBox(volume, {1.f, 1.f, 1.f}, true);
    Record(volume);
    GameObject& slot = Object("Slot", {0.f, 0.f, 1.5f}, 9);
    slot.tag = "Placeholder";
    AddBox(slot, {0.5f, 0.5f, 0.5f}, true);
    Record(slot);

    // The log is not emptied after this step, so the final comparison also proves that the car and
    // its own volume do not report each other.
    Steps(1);
    car.transform().localPosition.x = 0.f;
    Steps(1);
    std::vector<std::string> got = Take();
    std::sort(got.begin(), got.end());
    // The car and the volume each hear the slot, but the slot hears one enter, and it names the
    // volume that touched it and not the body's object.
    EXPECT_EQ(got, (std::vector<std::string>{"enter Car Slot Placeholder", "enter Slot Volume Untagged",
                                             "enter Volume Slot Placeholder"}));
}

// A collider that goes away while overlapped sends one exit, at once, to both sides; never again later.
enum class Removal { DisableZone, DeactivateZone, DestroyZone, DisableMover, DeactivateMover, DestroyMover };

class TriggerRemoval : public PhysicsScene, public ::testing::WithParamInterface<Removal> {};

TEST_P(TriggerRemoval, SendsExitOnceAtThatMoment) {
    GameObject& zone = Object("Zone", {});
    auto& zoneBox = AddBox(zone, {2.f, 2.f, 2.f}, true);
    TriggerRecorder& zoneLog = Record(zone);
    GameObject& mover = Object("Mover", {});
    AddBody(mover, BodyKind::Kinematic);
    auto& moverBox = AddBox(mover, {0.5f, 0.5f, 0.5f});
    TriggerRecorder& moverLog = Record(mover);
    // The second step shows that a lasting overlap does not repeat its enter: both counters must
    // still be 1.
    Steps(2);
    ASSERT_EQ(zoneLog.enters, 1);
    ASSERT_EQ(moverLog.enters, 1);
    // Throws away the enter lines, so that only exits can be left to compare below.
    Take();

    switch (GetParam()) {
    case Removal::DisableZone:
        zoneBox.SetEnabled(false);
        break;
    case Removal::DeactivateZone:
        zone.SetActive(false);
        break;
    case Removal::DestroyZone:
        // Destroy() only marks the object: its exit comes when the frame ends, unlike the disable
        // and deactivate cases, which must have sent theirs by the time the call returns.
        Destroy(zone);
        break;
    case Removal::DisableMover:
        moverBox.SetEnabled(false);
        break;
    case Removal::DeactivateMover:
        mover.SetActive(false);
        break;
    case Removal::DestroyMover:
        Destroy(mover);
        break;
    }
    const bool destroyed = GetParam() == Removal::DestroyZone || GetParam() == Removal::DestroyMover;
    if (destroyed) {
        // Reads log directly and not through Take(), so the check does not consume anything.
        EXPECT_TRUE(log.empty()) << "destruction waits for the end of the frame";
        Steps(1);
    }
    // After a destruction only the shared log and the world are read, because the recorder
    // references may belong to an object that is gone. The destroyed side still has to hear its
    // exit, so exits must go out before its components are torn down.
    std::vector<std::string> got = Take();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"exit Mover Zone", "exit Zone Mover"}));
    // Further steps must not find the ended pair again and send a second exit.
    Steps(3);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(world().triggerPairCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Removals, TriggerRemoval,
                         ::testing::Values(Removal::DisableZone, Removal::DeactivateZone,
                                           Removal::DestroyZone, Removal::DisableMover,
                                           Removal::DeactivateMover, Removal::DestroyMover),
                         [](const auto& testCase) {
                             // Supplies the readable test names; gtest needs them to be unique and
                             // free of spaces. The return after the switch covers a value outside
                             // the enum.
                             switch (testCase.param) {
                             case Removal::DisableZone:
                                 return std::string("DisableZone");
                             case Removal::DeactivateZone:
                                 return std::string("DeactivateZone");
                             case Removal::DestroyZone:
                                 return std::string("DestroyZone");
                             case Removal::DisableMover:
                                 return std::string("DisableMover");
                             case Removal::DeactivateMover:
                                 return std::string("DeactivateMover");
                             case Removal::DestroyMover:
                                 return std::string("DestroyMover");
                             }
                             return std::string("Unknown");
                         });

TEST_F(PhysicsScene, ReenabledInsideGetsEnterOnNextStep) {
    GameObject& zone = Object("Zone", {});
    auto& box = AddBox(zone, {2.f, 2.f, 2.f}, true);
    TriggerRecorder& zoneLog = Record(zone);
    GameObject& mover = Object("Mover", {});
    AddBody(mover, BodyKind::Kinematic);
    AddBox(mover, {0.5f, 0.5f, 0.5f});
    Steps(1);
    // Both calls happen without a step between them. Disabling sends the exit at once, but
    // enabling sends nothing by itself: the overlap is found by the next step, so the counts go
    // from 1/1 to 2/1.
    box.SetEnabled(false);
    box.SetEnabled(true);
    EXPECT_EQ(zoneLog.enters, 1);
    EXPECT_EQ(zoneLog.exits, 1);
    Steps(1);
    EXPECT_EQ(zoneLog.enters, 2);
    EXPECT_EQ(zoneLog.exits, 1);
}

// A cone switched between carried (kinematic) and free (dynamic) while on a slot stays inside all along.
TEST_F(PhysicsScene, KinematicToggleInsideTriggerCausesNoChurn) {
    Ground();
    GameObject& slot = Object("Slot", {0.f, 0.5f, 0.f}, 9);
    AddBox(slot, {1.f, 1.f, 1.f}, true);
    TriggerRecorder& slotLog = Record(slot);
    // With its centre at 0.25 and a height of 0.5 the cone stands right on the ground, so it does
    // not drop out of the slot while it is dynamic.
    GameObject& cone = Object("Cone", {0.f, 0.25f, 0.f});
    Rigidbody& rb = AddBody(cone, BodyKind::Kinematic);
    auto& box = AddBox(cone, {0.4f, 0.5f, 0.4f});
    Steps(1);
    ASSERT_EQ(slotLog.enters, 1);
    // Changing the body kind must keep the existing pair. If the collider were taken out and put
    // back, the slot would hear an exit and a second enter.
    rb.SetIsKinematic(false);
    rb.WakeUp();
    Steps(3);
    rb.SetIsKinematic(true);
    rb.SetVelocity({});
    Steps(3);
    box.Refresh(); // a size change rebuilds the body in place
    Steps(2);
    EXPECT_EQ(slotLog.enters, 1);
    EXPECT_EQ(slotLog.exits, 0);
}

// Masking a layer pair while its colliders overlap ends the pair on the next step.
TEST_F(PhysicsScene, MaskingALayerPairWhileInsideSendsExit) {
    GameObject& zone = Object("Zone", {}, 30);
    AddBox(zone, {2.f, 2.f, 2.f}, true);
    TriggerRecorder& zoneLog = Record(zone);
    GameObject& player = Object("Player", {}, 8);
    AddBody(player, BodyKind::Kinematic);
    AddBox(player, {0.5f, 0.5f, 0.5f});
    Steps(1);
    ASSERT_EQ(zoneLog.enters, 1);
    // Unlike disabling a collider, a change of the matrix is acted on by the next step. The
    // arguments are swapped between the calls here, which holds the matrix to being symmetric.
    world().SetLayerCollision(8, 30, false);
    EXPECT_FALSE(world().GetLayerCollision(30, 8));
    Steps(1);
    EXPECT_EQ(zoneLog.exits, 1);
    // The two never moved apart, so allowing the layers again must count as a new arrival.
    world().SetLayerCollision(30, 8, true);
    Steps(1);
    EXPECT_EQ(zoneLog.enters, 2);
}

// A body switched on (or created) already inside a trigger is heard on the next step, also a sleeping one.
TEST_F(PhysicsScene, BodyEnabledInsideTriggerEntersNextStep) {
    Ground();
    GameObject& zone = Object("Zone", {0.f, 0.5f, 0.f}, 9);
    AddBox(zone, {2.f, 1.f, 2.f}, true);
    TriggerRecorder& zoneLog = Record(zone);
    GameObject& cone = Object("Cone", {0.f, 0.25f, 0.f});
    // The object is switched off before it gets its body and box, so both are added while inactive
    // and must stay unheard for the two steps below.
    cone.SetActive(false);
    Rigidbody& rb = AddBody(cone, BodyKind::Dynamic);
    AddBox(cone, {0.5f, 0.5f, 0.5f});
    Steps(2);
    EXPECT_EQ(zoneLog.enters, 0);

    cone.SetActive(true);
    // The body is asleep before any step has seen it, so the search for new overlaps cannot be
    // limited to bodies that are awake.
    rb.Sleep(); // the pool puts cones to sleep as soon as they are enabled
    EXPECT_EQ(zoneLog.enters, 0);
    Steps(1);
    EXPECT_EQ(zoneLog.enters, 1);
    // Finding the overlap and telling the zone must not wake the body.
    EXPECT_TRUE(rb.IsSleeping());
    Steps(20);
    EXPECT_EQ(zoneLog.enters, 1);
    EXPECT_EQ(zoneLog.exits, 0) << "a sleeping body stays inside";
}

// Handlers change the world mid-dispatch: a pending enter of a collider that was just switched off is
// dropped, so every enter still has exactly one exit.
TEST_F(PhysicsScene, HandlerDisablingAnotherTriggerKeepsBalance) {
    // Zone A covers x -1 to 1 and B covers -0.5 to 1.5, so a mover at 0.25 enters both in the same
    // step. The zones overlap too, but neither has a body, so they form no pair with each other.
    GameObject& a = Object("A", {0.f, 0.f, 0.f});
    auto& aBox = AddBox(a, {2.f, 2.f, 2.f}, true);
    TriggerRecorder& aLog = Record(a);
    GameObject& b = Object("B", {0.5f, 0.f, 0.f});
    auto& bBox = AddBox(b, {2.f, 2.f, 2.f}, true);
    TriggerRecorder& bLog = Record(b);
    GameObject& mover = Object("Mover", {-5.f, 0.f, 0.f});
    AddBody(mover, BodyKind::Kinematic);
    AddBox(mover, {0.5f, 0.5f, 0.5f});
    // Whichever zone hears first switches the other off, whatever the delivery order.
    aLog.onEnter = [&](Collider&) { bBox.SetEnabled(false); };
    bLog.onEnter = [&](Collider&) { aBox.SetEnabled(false); };
    Steps(1);

    mover.transform().localPosition.x = 0.25f;
    Steps(1);
    // Only the sum is checked, because either zone may be told first.
    EXPECT_EQ(aLog.enters + bLog.enters, 1) << "one of the two entered, the other was switched off first";
    EXPECT_EQ(aLog.exits + bLog.exits, 0) << "the silenced zone never entered, so it never exits";
    // Moving out must give an exit to the zone that entered and nothing to the other: one ends at
    // 1 and 1, the other at 0 and 0.
    mover.transform().localPosition.x = 5.f;
    Steps(2);
    EXPECT_EQ(aLog.enters, aLog.exits);
    EXPECT_EQ(bLog.enters, bLog.exits);
}

TEST_F(PhysicsScene, HandlerDestroyingTheOtherSideLeavesNoDanglingCall) {
    GameObject& zone = Object("Zone", {});
    AddBox(zone, {2.f, 2.f, 2.f}, true);
    TriggerRecorder& zoneLog = Record(zone);
    GameObject& coin = Object("Coin", {-5.f, 0.f, 0.f});
    AddBody(coin, BodyKind::Kinematic);
    AddBox(coin, {0.5f, 0.5f, 0.5f});
    // The coin listens as well, so the object being destroyed from a handler is itself a receiver
    // of events for the same pair.
    Record(coin);
    zoneLog.onEnter = [&](Collider& other) {
        Destroy(other.gameObject());
        // Adds a collider while events are being delivered, so the dispatch has to cope with the
        // set of colliders growing under it.
        Object("Spawned", {}).AddComponent<BoxCollider>().isTrigger = true; // created mid-dispatch
    };
    Steps(1);
    coin.transform().localPosition.x = 0.f;
    Steps(1); // enter, then the coin goes at the end of this frame with its exit
    EXPECT_EQ(zoneLog.enters, 1);
    EXPECT_EQ(zoneLog.exits, 1);
    Steps(2);
    EXPECT_EQ(zoneLog.exits, 1);
    // The spawned trigger overlaps the zone, but neither has a body, so with the coin gone no pair
    // may remain.
    EXPECT_EQ(world().triggerPairCount(), 0u);
}

// A static zone is moved only through its parents: moving a parent, reparenting it, and moving a parent
// deeper up than the pose check keeps all reach the physics world at the next step.
TEST_F(PhysicsScene, StaticZoneFollowsWhateverMovesItsParents) {
    GameObject& block = Object("Block", {});
    GameObject& zone = Object("Zone", {0.f, 0.f, 0.f}, 0, &block.transform());
    AddBox(zone, {1.f, 1.f, 1.f}, true);
    TriggerRecorder& zoneLog = Record(zone);
    GameObject& mover = Object("Mover", {5.f, 0.f, 0.f});
    AddBody(mover, BodyKind::Kinematic);
    AddBox(mover, {0.5f, 0.5f, 0.5f});
    Steps(2);
    ASSERT_EQ(zoneLog.enters, 0);

    // Only the parent's local position is written; the zone's own values stay the same, so a check
    // of those alone would miss the move.
    block.transform().localPosition.x = 5.f;
    Steps(1);
    EXPECT_EQ(zoneLog.enters, 1) << "the block's move carried the zone onto the mover";

    // Five levels up, past what the check keeps of a chain.
    Transform* top = nullptr;
    Transform* at = nullptr;
    // Each level becomes the parent of the next: top keeps the first one and at ends on the
    // deepest, which is to be the zone's new parent.
    for (int i = 0; i < 5; ++i) {
        GameObject& level = Object("Level" + std::to_string(i), {}, 0, at);
        if (!top) top = &level.transform();
        at = &level.transform();
    }
    // With false the zone keeps its local offset of zero and not its world position, so it lands
    // at the origin, 5 away from the mover.
    zone.transform().SetParent(at, false);
    Steps(1);
    EXPECT_EQ(zoneLog.exits, 1) << "a new parent at the origin took the zone away";

    // The zone's direct parent does not change here, only an ancestor five levels up, and one step
    // must still be enough to bring the zone back onto the mover.
    top->localPosition.x = 5.f;
    Steps(1);
    EXPECT_EQ(zoneLog.enters, 2);
    top->localPosition.x = 0.f;
    Steps(1);
    EXPECT_EQ(zoneLog.exits, 2);
}

} // namespace
} // namespace shoreline::test
