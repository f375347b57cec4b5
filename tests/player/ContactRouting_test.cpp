// Contact routing of the player's body: the branch taken for each layer (and only one), the components
// each branch needs, the customer pickup checks, cone placement by colour, and real trigger contacts.
#include "PlayerFixture.h"

#include "lessons/ConePlaceholder.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "player/Cone.h"
#include "player/ICustomerCarrier.h"
#include "player/ICustomerPickup.h"
#include "player/IUnlockInteraction.h"
#include "player/IZoneTrigger.h"

namespace shoreline::playertest {
namespace {

// Sends trigger contacts to the player's controller and reads what each one did from counters and
// flags on fake station components. The base fixture builds a player, replaces its customer stack
// with a fake one, and makes stations that differ mainly in their layer. Routing tests call
// OnTriggerEnter and OnTriggerExit by hand, so they need no frames. The derived cone fixture uses
// the real stack and placeholder, and the closing test gives the player a physical body and lets
// the engine deliver the contacts.
class CountingZone : public IZone {
    SHORELINE_COMPONENT_TYPE(CountingZone)
public:
    void BeginZoneInteraction() override { ++begins; }
    void EndZoneInteraction() override { ++ends; }
    int begins = 0, ends = 0;
};

class CountingUnlock : public IUnlockInteraction {
    SHORELINE_COMPONENT_TYPE(CountingUnlock)
public:
    void StartInteraction() override { ++starts; }
    void EndInteraction() override { ++ends; }
    int starts = 0, ends = 0;
};

class FakeCustomer : public ICustomerPickup {
    SHORELINE_COMPONENT_TYPE(FakeCustomer)
public:
    bool IsAvailableForPickup() const override { return available; }
    void ChangeStateToPickedUp() override { pickedUp = true; }
    bool available = true;
    bool pickedUp = false;
};

class FakeCustomerStack : public ICustomerCarrier {
    SHORELINE_COMPONENT_TYPE(FakeCustomerStack)
public:
    bool IsCustomerStackFull() const override { return full; }
    // The cast holds because FakeCustomer is the only pickup type these tests create; another type
    // here would need its own check.
    void AddPickedCustomer(ICustomerPickup& customer) override {
        // The routing switches the customer before handing it over.
        EXPECT_TRUE(static_cast<FakeCustomer&>(customer).pickedUp);
        added.push_back(&customer);
    }
    bool full = false;
    std::vector<ICustomerPickup*> added;
};

// One object that carries every kind of station the routing knows, so each row shows that only the
// branch of its layer fires.
struct Station {
    // These pointers are borrowed: the engine owns the object and its components, so a Station
    // must not be used after the engine is reset.
    GameObject* object = nullptr;
    BoxCollider* collider = nullptr;
    CountingZone* zone = nullptr;
    CountingUnlock* unlock = nullptr;
    FakeCustomer* customer = nullptr;
};

class ContactRoutingTest : public PlayerTest {
protected:
    // The base SetUp has to run first because it creates the engine that everything below is built
    // in.
    void SetUp() override {
        PlayerTest::SetUp();
        player = BuildPlayer();
        engine->BeginBatch();
        customers = &engine->CreateGameObject("CustomerStack").AddComponent<FakeCustomerStack>();
        engine->EndBatch();
        player.controller->m_CustomerStackManager = customers;
    }

    // The CountingZone is added whatever the flags say. Without withZoneTrigger there is no
    // IZoneTrigger to lead to it, and without zoneSet the trigger exists but its m_Zone stays
    // unset, so a count in either case would mean the zone was reached some other way.
    Station MakeStation(int layer, bool withZoneTrigger = true, bool zoneSet = true) {
        Station s;
        engine->BeginBatch();
        s.object = &engine->CreateGameObject("Station");
        s.object->layer = layer;
        s.collider = &s.object->AddComponent<BoxCollider>();
        s.collider->isTrigger = true;
        s.zone = &s.object->AddComponent<CountingZone>();
        if (withZoneTrigger) {
            auto& trigger = s.object->AddComponent<IZoneTrigger>();
            if (zoneSet) trigger.m_Zone = s.zone;
        }
        s.unlock = &s.object->AddComponent<CountingUnlock>();
        s.customer = &s.object->AddComponent<FakeCustomer>();
        engine->EndBatch();
        return s;
    }

    // Counts exact matches in the whole log since SetUp, not since the last call, so callers
    // compare it with a running total.
    int PickedCustomerLines() const {
        const auto lines = LogLines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), "Picked Customer"));
    }

    Component& Body() const { return *player.controller; }

    PlayerRig player;
    FakeCustomerStack* customers = nullptr;
};

// Each row sends one enter and one exit. Layer 30 must give one begin and one end, while layer 12
// hands over one customer on entry and does nothing on exit. The station has no coin or
// ConePlaceholder component, so the rows for layers 11 and 9 also show that a contact without the
// needed component has no effect on the others.
TEST_F(ContactRoutingTest, EachLayerTakesItsOwnBranchOnly) {
    struct Row {
        const char* name;
        int layer;
        int unlockStarts, unlockEnds, zoneBegins, zoneEnds, customersAdded;
    };
    const Row rows[] = {
        {"unlock trigger", 31, 1, 1, 0, 0, 0}, {"zone trigger", 30, 0, 0, 1, 1, 0},
        {"coin pickup", 11, 0, 0, 0, 0, 0},    {"cone placeholder", 9, 0, 0, 0, 0, 0},
        {"customer", 12, 0, 0, 0, 0, 1},       {"default layer", 0, 0, 0, 0, 0, 0},
        {"unknown layer", 17, 0, 0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The fake stack is shared by all rows, unlike the station, so its list must be emptied or
        // customersAdded would count earlier rows too.
        customers->added.clear();
        Station s = MakeStation(row.layer);
        Body().OnTriggerEnter(*s.collider);
        Body().OnTriggerExit(*s.collider);
        EXPECT_EQ(s.unlock->starts, row.unlockStarts);
        EXPECT_EQ(s.unlock->ends, row.unlockEnds);
        EXPECT_EQ(s.zone->begins, row.zoneBegins);
        EXPECT_EQ(s.zone->ends, row.zoneEnds);
        EXPECT_EQ(static_cast<int>(customers->added.size()), row.customersAdded);
        EXPECT_EQ(s.customer->pickedUp, row.customersAdded == 1) << "leaving a customer changes nothing";
    }
}

TEST_F(ContactRoutingTest, LayerNumbersComeFromTheSceneSettings) {
    // Changed after the player was built, so the routing has to read the layer when a contact
    // arrives.
    player.controller->m_ZoneTriggerLayer = 5;
    Station moved = MakeStation(5);
    // Has the same components as the moved station, so only its layer can explain why nothing is
    // counted.
    Station old = MakeStation(30);
    Body().OnTriggerEnter(*moved.collider);
    Body().OnTriggerEnter(*old.collider);
    EXPECT_EQ(moved.zone->begins, 1);
    EXPECT_EQ(old.zone->begins, 0);
    EXPECT_EQ(old.unlock->starts, 0) << "layer 30 is nothing special any more";
}

TEST_F(ContactRoutingTest, ZoneTriggerWithoutZoneOrWithoutTriggerIsIgnored) {
    Station noZone = MakeStation(30, true, false);
    Station noTrigger = MakeStation(30, false);
    // Both counters only go up, so a sum of zero proves that neither begin nor end was called.
    for (Station* s : {&noZone, &noTrigger}) {
        Body().OnTriggerEnter(*s->collider);
        Body().OnTriggerExit(*s->collider);
        EXPECT_EQ(s->zone->begins + s->zone->ends, 0);
    }
}

TEST_F(ContactRoutingTest, TwoTriggersOfOneZoneGiveTwoBeginsAndTwoEnds) {
    Station a = MakeStation(30);
    Station b = MakeStation(30);
    // Both triggers now lead to a's zone. The zone on b's own object stays in place to show that
    // the routing follows m_Zone and not the component beside the trigger.
    b.object->GetComponent<IZoneTrigger>()->m_Zone = a.zone;
    Body().OnTriggerEnter(*a.collider);
    Body().OnTriggerEnter(*b.collider);
    // Contacts are passed on one by one, without waiting for the last trigger to be left: two
    // enters and one exit give 2 begins and 1 end.
    Body().OnTriggerExit(*a.collider);
    EXPECT_EQ(a.zone->begins, 2);
    EXPECT_EQ(a.zone->ends, 1);
    EXPECT_EQ(b.zone->begins, 0);
}

TEST_F(ContactRoutingTest, CustomerPickupChecksAvailabilityAndRoomAndAlwaysLogs) {
    struct Row {
        const char* name;
        bool available, stackFull, stackSet;
        bool picked;
    };
    const Row rows[] = {
        {"waiting customer, room", true, false, true, true},
        {"busy customer", false, false, true, false},
        {"full stack", true, true, true, false},
        {"no customer stack", true, false, false, false},
    };
    // Starting total for the log check. Each contact below must add exactly one line, picked or
    // refused, so from n the four rows reach n+1 to n+4 and the bare object n+5.
    int lines = PickedCustomerLines();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        customers->added.clear();
        customers->full = row.stackFull;
        player.controller->m_CustomerStackManager = row.stackSet ? Ref<ICustomerCarrier>(customers) : nullptr;
        // A new station per row, because a FakeCustomer never clears its pickedUp flag.
        Station s = MakeStation(12);
        s.customer->available = row.available;
        Body().OnTriggerEnter(*s.collider);
        EXPECT_EQ(s.customer->pickedUp, row.picked);
        EXPECT_EQ(customers->added.size(), row.picked && row.stackSet ? 1u : 0u);
        EXPECT_EQ(PickedCustomerLines(), ++lines);
    }
    // An object on the customer layer that is no customer still writes the line, and nothing else.
    engine->BeginBatch();
    GameObject& bare = engine->CreateGameObject("Bare");
    bare.layer = 12;
    BoxCollider& collider = bare.AddComponent<BoxCollider>();
    engine->EndBatch();
    Body().OnTriggerEnter(collider);
    EXPECT_EQ(PickedCustomerLines(), ++lines);
}

// Cones and placeholders: the real stack and placeholder classes.
class ConePlacementTest : public ContactRoutingTest {
protected:
    // The type is set before the cone joins the stack. Cones pile up in call order, so the last
    // one added is the top one.
    Cone& AddCone(ConeType type) {
        engine->BeginBatch();
        Cone& cone = engine->CreateGameObject("Cone").AddComponent<Cone>();
        cone.m_ConeType = type;
        engine->EndBatch();
        player.stack->AddItemInStack(cone);
        return cone;
    }
    ConePlaceholder& AddPlaceholder(ConeType required) {
        engine->BeginBatch();
        GameObject& go = engine->CreateGameObject("Placeholder");
        go.layer = 9;
        go.AddComponent<BoxCollider>().isTrigger = true;
        ConePlaceholder& placeholder = go.AddComponent<ConePlaceholder>();
        placeholder.m_ConeTypeRequired = required;
        engine->EndBatch();
        return placeholder;
    }
    void Touch(ConePlaceholder& placeholder) {
        Body().OnTriggerEnter(*placeholder.GetComponent<BoxCollider>());
    }
};

TEST_F(ConePlacementTest, PlacesTheTopMostConeOfTheNeededColour) {
    Frame();
    Cone& blue = AddCone(ConeType::BLUE);
    AddCone(ConeType::ORANGE);
    AddCone(ConeType::ORANGE);
    // Half a second of game time at 60 frames per second.
    Frames(30); // every cone in its slot
    ConePlaceholder& placeholder = AddPlaceholder(ConeType::BLUE);
    Frame();

    Touch(placeholder);
    EXPECT_TRUE(placeholder.HasConeInPlace());
    EXPECT_EQ(placeholder.ConeInPlace(), &blue);
    // Must stop the test on failure, because the loop below indexes the list up to 1.
    ASSERT_EQ(player.stack->CurrentStackCounter(), 2);
    for (int i = 0; i < 2; ++i) {
        const IStackableItem* item = player.stack->m_ActiveStackList[static_cast<size_t>(i)].Get();
        EXPECT_EQ(item->GetConeType(), ConeType::ORANGE);
        // No frame runs after the touch, so the restacking must be finished inside the contact
        // call. The orange cones go from indexes 1 and 2 to 0 and 1.
        EXPECT_NEAR(item->transform().localPosition.y, player.stack->SlotPosition(i).y, 1e-4f)
            << "the cones above the blue one came down a step";
    }
}

TEST_F(ConePlacementTest, OccupiedOrUnmatchedPlaceholdersAndAnEmptyStackTakeNothing) {
    Frame();
    ConePlaceholder& yellow = AddPlaceholder(ConeType::YELLOW);
    ConePlaceholder& empty = AddPlaceholder(ConeType::ORANGE);
    Frame();
    Touch(empty); // nothing carried yet
    EXPECT_FALSE(empty.HasConeInPlace());

    AddCone(ConeType::ORANGE);
    // Two matching cones are needed: after the first is placed, one is still carried, so the
    // second touch can only be refused because the placeholder is occupied. The count goes 2, 2
    // after yellow, then 1 and 1.
    AddCone(ConeType::ORANGE);
    Touch(yellow);
    EXPECT_FALSE(yellow.HasConeInPlace());
    EXPECT_EQ(player.stack->CurrentStackCounter(), 2);

    Touch(empty);
    ASSERT_TRUE(empty.HasConeInPlace());
    Touch(empty); // occupied now
    EXPECT_EQ(player.stack->CurrentStackCounter(), 1);
}

TEST_F(ContactRoutingTest, WalkingThroughAZoneVolumeBeginsAndEndsItOnce) {
    // The real body: a kinematic capsule on the player, walked through a trigger box by the joystick.
    // Added outside a batch: the engine only wakes components added in a batch to new objects.
    Rigidbody& body = player.body->AddComponent<Rigidbody>();
    body.useGravity = false;
    body.SetIsKinematic(true);
    CapsuleCollider& capsule = player.body->AddComponent<CapsuleCollider>();
    capsule.radius = 0.4f;
    capsule.height = 1.8f;
    capsule.center = {0.f, 0.9f, 0.f};
    capsule.Refresh();
    Station zone = MakeStation(30);
    // The station is created at the origin, where the player stands, so it has to be moved before
    // the first frame or the contact would begin at once.
    zone.object->transform().localPosition = {0.f, 0.5f, 4.f};
    zone.collider->size = {3.f, 1.f, 1.f};
    zone.collider->Refresh();

    Input::State().SetKey(KeyCode::W, true);
    int enteredAtFrame = -1;
    // At 7 units per second the capsule, radius 0.4, meets the near face at z 3.5 when the player
    // is near 3.1, after about 27 frames, and clears the far face at 4.5 near 4.9, after about 42.
    // The limit of 120 frames only matters if no end arrives.
    for (int i = 0; i < 120 && zone.zone->ends == 0; ++i) {
        Frame();
        if (zone.zone->begins == 1 && enteredAtFrame < 0) enteredAtFrame = i;
    }
    EXPECT_EQ(zone.zone->begins, 1);
    EXPECT_EQ(zone.zone->ends, 1);
    EXPECT_GT(enteredAtFrame, 10) << "not before the body got there";
    EXPECT_EQ(zone.unlock->starts, 0);
}

} // namespace
} // namespace shoreline::playertest
