// The beach level as shipped: every map block in its place with the stations it opens, and the base loop
// short enough to walk, measured on the navigation surface the player and customers walk on.
#include "cash/CashCounter.h"
#include "cones/ConePool.h"
#include "cones/ConeStorage.h"
#include "lessons/CarController.h"
#include "lessons/ConePlaceholder.h"
#include "lessons/CustomerDropPoint.h"
#include "lessons/CustomerSpawner.h"
#include "lessons/DrivingLane.h"
#include "lessons/DrivingLanesManager.h"
#include "platform/camera/Camera.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/tween/SplinePath.h"
#include "platform/ui/Panel.h"
#include "player/IZoneTrigger.h"
#include "player/PlayerController.h"
#include "support/GameSessionFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace shoreline::test {
namespace {

// Measures the shipped beach scene against a table of what each block for sale must contain. The
// tests walk the table to find a block's objects by path, to open blocks and to collect the
// stations they bring. Distances and reach are asked of the navigation surface, and opening a
// block only switches objects on and off, so a test that asks for paths afterwards rebuilds the
// surface first. Stations are mostly represented by their trigger volumes, whose centres serve for
// walks and whose boxes serve for clearances.
constexpr float kStep = 1.f / 60.f;

// What the scene must hold for one block. laneType and cone count only where hasLane is true; the
// other rows carry NORMAL and ORANGE as filler that no test reads.
struct BlockCase {
    const char* id;
    const char* openedFrom; // "" for the base
    bool hasLane;
    DrivingLaneType laneType;
    ConeType cone;
    const char* shot; // the camera shot its purchase shows, "" for none
    // Children the block's Content must have, looked up by path: "UpgradeZone" of the first row is
    // UpgradeCounter/Content/UpgradeZone.
    std::vector<const char*> anchors;
};

const std::vector<BlockCase>& Blocks() {
    // The order of the rows matters. A block comes after the one it is opened from, because the
    // tests that open blocks go down the table. The table is static, so references and strings
    // taken from it stay valid for the whole run.
    static const std::vector<BlockCase> blocks = {
        {"UpgradeCounter",
         "",
         false,
         DrivingLaneType::NORMAL,
         ConeType::ORANGE,
         "",
         {"UpgradeZone", "HelperPost1", "HelperPost2", "HelperPost3"}},
        {"QuickTurn", "", true, DrivingLaneType::NORMAL, ConeType::ORANGE, "BlueConvertorCamera", {}},
        {"BlueConvertor",
         "QuickTurn",
         false,
         DrivingLaneType::NORMAL,
         ConeType::ORANGE,
         "BlueFIrstLessonCamera",
         {"Machine", "DropZone", "PickupZone", "LinkedUpgradeZone"}},
        {"BlueCircleLesson", "BlueConvertor", true, DrivingLaneType::CONVERTOR_BLUE, ConeType::BLUE, "", {}},
        {"BlueUTurnLesson",
         "BlueCircleLesson",
         true,
         DrivingLaneType::CONVERTOR_BLUE,
         ConeType::BLUE,
         "YellowConvertorCamera",
         {}},
        {"YellowConvertor",
         "BlueUTurnLesson",
         false,
         DrivingLaneType::NORMAL,
         ConeType::ORANGE,
         "",
         {"Machine", "DropZone", "PickupZone", "LinkedUpgradeZone"}},
        {"YellowSlalomLesson",
         "YellowConvertor",
         true,
         DrivingLaneType::CONVERTOR_YELLOW,
         ConeType::YELLOW,
         "",
         {}},
        {"YellowFigureEightLesson",
         "YellowSlalomLesson",
         true,
         DrivingLaneType::CONVERTOR_YELLOW,
         ConeType::YELLOW,
         "",
         {}},
    };
    return blocks;
}

// Where a station is entered: the centre of its first trigger volume, else its own position.
glm::vec3 TriggerCentre(const GameObject& station) {
    std::vector<Collider*> colliders;
    // The flag takes in inactive children too, so a station that is still hidden yields its volume
    // as well.
    station.GetComponentsInChildren<Collider>(colliders, true);
    for (const Collider* c : colliders)
        if (c->isTrigger) return c->bounds().center;
    return station.transform().position();
}

class BeachLevelTest : public GameSessionTest {
protected:
    void SetUp() override {
        GameSessionTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before the scene is touched.
        if (HasFatalFailure()) return;
        ASSERT_NE(ConePool::FromScene(), nullptr) << "the game scene is up";
    }
    NavigationWorld& Nav() { return engine().GetModule<NavigationWorld>(); }

    // Returns a reference and so has no way to report a missing object: it records the path as a
    // failure, then throws to end the test. Inactive objects are found too, which the lookups of
    // hidden Surface and Content objects depend on.
    GameObject& Find(const std::string& path) {
        GameObject* o = engine().FindByPath(path);
        EXPECT_NE(o, nullptr) << path;
        if (!o) throw std::runtime_error("no " + path);
        return *o;
    }
    // Goes by dataId and not by name, so a second copy of a block is counted even if it was
    // renamed. Destroyed objects and objects with a parent are left out.
    std::vector<GameObject*> RootsWithId(const std::string& id) {
        std::vector<GameObject*> out;
        for (auto& o : engine().activeScene().objects())
            if (!o->IsDestroyed() && !o->transform().parent() && o->dataId == id) out.push_back(o.get());
        return out;
    }
    // Reads where the player stands now, which is the spawn point only as long as nothing has
    // moved the player.
    glm::vec3 Spawn() { return PlayerController::Instance()->transform().position(); }
    // The length of the path along the surface, not the straight line. A result that is not finite
    // means no path joins the two points.
    float Walk(glm::vec3 from, glm::vec3 to) { return Nav().PathLength(from, to); }
    // A station is in reach when the surface comes within a couple of metres of it (counters and machines
    // stand on it as obstacles) and a path joins that point to the spawn.
    bool InReach(glm::vec3 at, float within = 2.5f) {
        glm::vec3 on;
        // The path is measured to the sampled point and not to the station itself. The sampling
        // has to come first, because it fills in that point and a failed sample ends the check
        // before the point is read.
        return Nav().SamplePosition(at, within, on) && std::isfinite(Walk(Spawn(), on));
    }

    // What buying a block does to the scene: the sign goes, the ground and the content come.
    void Open(const std::string& id) {
        // Leaves the navigation surface alone; Rebuild has to follow before new ground is asked
        // for paths.
        Find(id + "/Locked").SetActive(false);
        Find(id + "/Surface").SetActive(true);
        Find(id + "/Content").SetActive(true);
    }
    // Bakes the surface from the scene as it stands, so it belongs after Open and before any reach
    // check.
    void Rebuild() {
        auto* surface = engine().FindObjectOfType<NavMeshSurface>();
        ASSERT_NE(surface, nullptr);
        surface->BuildNavMesh();
    }
};

TEST_F(BeachLevelTest, EveryBlockStandsOnceLockedWithItsTriggerAndShot) {
    for (const BlockCase& b : Blocks()) {
        SCOPED_TRACE(b.id);
        const std::vector<GameObject*> roots = RootsWithId(b.id);
        ASSERT_EQ(roots.size(), 1u) << "one top-level object per block";
        GameObject& block = *roots[0];
        EXPECT_EQ(block.name, b.id) << "found by path under its id";
        EXPECT_TRUE(block.activeSelf());
        EXPECT_TRUE(Find(std::string(b.id) + "/Locked").activeSelf()) << "the sign shows while it is locked";
        EXPECT_FALSE(Find(std::string(b.id) + "/Surface").activeSelf()) << "no ground before it is bought";
        EXPECT_FALSE(Find(std::string(b.id) + "/Content").activeSelf()) << "hidden before it is bought";
        GameObject& trigger = Find(std::string(b.id) + "/" + b.id + "Trigger");
        // UpgradeCounter and QuickTurn have an empty openedFrom and must show their trigger;
        // BlueConvertor, opened from QuickTurn, must still hide it.
        EXPECT_EQ(trigger.activeSelf(), std::string(b.openedFrom).empty())
            << "only the blocks opened from the base show their trigger at the start";
        // The lookup is the check: Find fails the test when an anchor is missing, so its result is
        // not needed.
        for (const char* anchor : b.anchors)
            Find(std::string(b.id) + "/Content/" + anchor);
        if (*b.shot) {
            GameObject& shot = Find(std::string(b.id) + "/" + b.shot);
            EXPECT_FALSE(shot.activeSelf()) << "a shot is live only while it is shown";
            EXPECT_NE(shot.GetComponent<VirtualCamera>(), nullptr);
        }
    }
}

TEST_F(BeachLevelTest, EveryLaneHasItsColourQueueCarAndCounterAndIsRegistered) {
    auto* manager = engine().FindObjectOfType<DrivingLanesManager>();
    ASSERT_NE(manager, nullptr);
    // Counts how often each lane is listed. A lane listed twice is still one key, so comparing
    // sizes alone would miss it; the loop below catches it by its count of 2.
    std::map<const DrivingLane*, int> registered;
    for (const Ref<DrivingLane>& lane : manager->m_AllLanesInLevel) {
        ASSERT_NE(lane.Get(), nullptr);
        ++registered[lane.Get()];
    }
    // Includes inactive lanes, since those of locked blocks sit under a hidden Content.
    std::vector<DrivingLane*> all = engine().FindObjectsOfType<DrivingLane>(true);
    EXPECT_EQ(all.size(), registered.size()) << "every lane of the scene is in the lanes manager";
    for (auto& [lane, times] : registered)
        EXPECT_EQ(times, 1) << lane->gameObject().Path();

    struct Expect {
        std::string where;
        DrivingLaneType type;
        ConeType cone;
    };
    // Lane1 belongs to no block, so it is entered by hand and then held to the same rules as the
    // lanes from the table.
    std::vector<Expect> lanes = {{"Lane1", DrivingLaneType::NORMAL, ConeType::ORANGE}};
    for (const BlockCase& b : Blocks()) {
        std::vector<DrivingLane*> in;
        Find(b.id).GetComponentsInChildren<DrivingLane>(in, true);
        // A block marked with a lane must hold exactly one, and the others none, so a stray lane
        // fails as well as a missing one.
        EXPECT_EQ(in.size(), b.hasLane ? 1u : 0u) << b.id;
        if (b.hasLane) lanes.push_back({b.id, b.laneType, b.cone});
    }
    for (const Expect& e : lanes) {
        SCOPED_TRACE(e.where);
        DrivingLane* lane = Find(e.where).GetComponentInChildren<DrivingLane>(true);
        ASSERT_NE(lane, nullptr);
        EXPECT_EQ(registered.count(lane), 1u);
        EXPECT_EQ(lane->GetDrivingLaneType(), e.type);
        EXPECT_GT(lane->GetCashPrice(), 0);
        const auto& slots = lane->m_ConePlaceholdersInLane;
        EXPECT_GE(slots.size(), 6u);
        EXPECT_LE(slots.size(), 10u);
        for (const Ref<ConePlaceholder>& p : slots) {
            ASSERT_NE(p.Get(), nullptr);
            EXPECT_EQ(p->GetConeTypeRequired(), e.cone) << p->gameObject().Path();
        }
        CustomerDropPoint* drop = lane->AssignedCustomerDropPoint();
        ASSERT_NE(drop, nullptr);
        EXPECT_GE(drop->m_Arrangements.size(), 3u);
        EXPECT_LE(drop->m_Arrangements.size(), 4u);
        // The queue must not start with more room than there are arrangements: with 3 of them a
        // capacity of 4 fails. A negative capacity turns into a huge number in the cast and fails
        // too.
        EXPECT_LE(static_cast<size_t>(drop->m_StartingQueueCapacity), drop->m_Arrangements.size());
        // Lane, car and drop point refer to each other. The checks below follow the links in both
        // directions, so a car wired to a neighbour's lane or drop point is caught.
        auto* car = dynamic_cast<CarController*>(lane->AssignedCarController());
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->m_DrivingLane.Get(), lane);
        EXPECT_EQ(car->m_CustomerDropPoint.Get(), drop);
        EXPECT_EQ(drop->m_CarController.Get(), car);
        EXPECT_GE(car->m_RandomSplinePaths.size(), 2u);
        EXPECT_NE(lane->GetCashCounter(), nullptr);
    }
}

TEST_F(BeachLevelTest, TheBaseLoopIsAShortWalkFromTheSpawn) {
    GameObject& storage = ConeStorage::Instance()->gameObject();
    GameObject& lane = Find("Lane1");
    auto* lane1 = lane.GetComponent<DrivingLane>();
    ASSERT_NE(lane1, nullptr);
    auto* spawner = engine().FindObjectOfType<CustomerSpawner>();
    ASSERT_NE(spawner, nullptr);
    const glm::vec3 wait = spawner->m_SingleWaitPoint->position();
    const glm::vec3 drop = TriggerCentre(lane1->AssignedCustomerDropPoint()->gameObject());
    const glm::vec3 cash = TriggerCentre(lane1->GetCashCounter()->gameObject());
    const glm::vec3 store = TriggerCentre(storage);

    // The walk to a lane ends at its nearest slot; every slot of the lane is reachable.
    auto nearestSlot = [&](glm::vec3 from) {
        // An unreachable slot has no finite length and never becomes the minimum. If none can be
        // reached, the result stays infinite and fails the 20 m limit below. A single unreachable
        // slot is caught by the reach check further down, which lists every slot.
        float best = INFINITY;
        for (const Ref<ConePlaceholder>& p : lane1->m_ConePlaceholdersInLane)
            best = std::min(best, Walk(from, p->transform().position()));
        return best;
    };
    struct Leg {
        const char* name;
        float metres;
    };
    // One round of the base loop, leg by leg. The second leg is measured from the waiting point
    // back to its nearest slot, so it need not end at the slot nearest to the storage.
    const Leg legs[] = {{"storage to the lane", nearestSlot(store)},
                        {"lane to the waiting point", nearestSlot(wait)},
                        {"waiting point to the drop point", Walk(wait, drop)},
                        {"drop point to the cash counter", Walk(drop, cash)}};
    for (const Leg& leg : legs) {
        // Both ends are bounded: a leg of 5 m fails for stations that crowd each other, one of 21
        // m for too long a walk.
        EXPECT_GE(leg.metres, 6.f) << leg.name;
        EXPECT_LE(leg.metres, 20.f) << leg.name;
    }

    std::vector<std::pair<std::string, glm::vec3>> stations = {
        {"storage", store},
        {"waiting point", wait},
        {"drop point", drop},
        {"cash counter", cash},
        {"entrance", spawner->m_EntryPoint->position()},
        {"exit", spawner->m_ExitPoint->position()},
        {"coin pouch", Find("CoinPouch").transform().position()}};
    for (const Ref<ConePlaceholder>& p : lane1->m_ConePlaceholdersInLane)
        stations.push_back({p->gameObject().Path(), p->transform().position()});
    // Only blocks with an empty openedFrom add their trigger, because the others are not yet
    // reachable from the base.
    for (const BlockCase& b : Blocks())
        if (!*b.openedFrom)
            stations.push_back({std::string(b.id) + " trigger",
                                Find(std::string(b.id) + "/" + b.id + "Trigger").transform().position()});
    for (auto& [name, at] : stations)
        EXPECT_TRUE(InReach(at)) << "no path from the spawn to the " << name;
}

// Opening the blocks one after another in the order they are sold: a block's ground is out of reach
// before, and every station it brings, and the trigger of the next block, is in reach after.
TEST_F(BeachLevelTest, EachBlockOpensGroundThatReachesItsStationsAndTheNextTrigger) {
    const glm::vec3 spawn = Spawn();
    std::vector<std::string> order;
    for (const BlockCase& b : Blocks())
        order.push_back(b.id);
    // Blocks stay open once opened, so each pass measures its block with all the earlier ones in
    // place.
    for (const std::string& id : order) {
        SCOPED_TRACE(id);
        GameObject& ground = Find(id + "/Surface");
        const Collider* groundBox = ground.GetComponentInChildren<Collider>(true);
        ASSERT_NE(groundBox, nullptr);
        // The ground is switched on only while its box is read. No rebuild happens in between, so
        // the probe below still sees the surface as it was with this block locked.
        ground.SetActive(true);
        const glm::vec3 middle = groundBox->bounds().center;
        ground.SetActive(false);
        glm::vec3 on;
        EXPECT_FALSE(Nav().SamplePosition({middle.x, 0.f, middle.z}, 1.f, on))
            << "locked ground is not walkable";

        // The order matters: the content has to be active before the surface is baked from it, and
        // the short run then gives the new components time to start.
        Open(id);
        Rebuild();
        Run(0.1f);
        std::vector<std::pair<std::string, glm::vec3>> stations;
        std::vector<Collider*> triggers;
        // Without the flag only active children are collected, so triggers the opened block still
        // keeps hidden are not asked for.
        Find(id + "/Content").GetComponentsInChildren<Collider>(triggers);
        for (const Collider* c : triggers)
            if (c->isTrigger) stations.push_back({c->gameObject().Path(), c->bounds().center});
        // A child with neither children nor components is a bare anchor. It has no trigger to be
        // found by, so its own position is checked instead.
        for (Transform* child : Find(id + "/Content").transform().children())
            if (child->childCount() == 0 && child->gameObject().components().empty())
                stations.push_back({child->gameObject().Path(), child->position()});
        EXPECT_FALSE(stations.empty());
        for (auto& [name, at] : stations)
            EXPECT_TRUE(InReach(at)) << "no path to " << name;
        for (const BlockCase& next : Blocks()) {
            // After QuickTurn is opened, for example, only the trigger of BlueConvertor is
            // checked. Its position is enough, so the trigger itself may still be inactive.
            if (next.openedFrom != id) continue;
            const glm::vec3 trigger =
                Find(std::string(next.id) + "/" + next.id + "Trigger").transform().position();
            // Half a metre in place of the usual 2.5, because the allowance for counters and
            // machines standing on the surface is not meant for a trigger.
            EXPECT_TRUE(InReach(trigger, 0.5f)) << "the trigger of " << next.id;
        }
    }

    // With every block open the surface covers the whole beach but for what stands on it.
    int covered = 0, samples = 0;
    // The grid has 27 values of x and 19 of z (the last is 45, since 50 lies past the limit),
    // which makes 513 points. The whole-number division below asks for 497 of them, so up to 16
    // may fall on obstacles.
    for (float x = -65.f; x <= 65.f; x += 5.f)
        for (float z = -45.f; z <= 48.f; z += 5.f) {
            ++samples;
            glm::vec3 on;
            if (Nav().SamplePosition({x, 0.f, z}, 2.f, on) && std::isfinite(Walk(spawn, on))) ++covered;
        }
    EXPECT_GE(covered, samples * 97 / 100) << covered << " of " << samples << " points of the beach";
}

// Palms, rocks, umbrellas and the like stand clear of every station, also of the anchors where machines and
// posts are still to come, so none blocks a zone or a car's course once its block is open.
TEST_F(BeachLevelTest, DressingStandsClearOfEveryStation) {
    // Everything is opened first, because the searches below are made without the flag for
    // inactive objects and would pass over the content of locked blocks.
    for (const BlockCase& b : Blocks())
        Open(b.id);
    Run(0.1f);
    // Tells dressing by its parts and not by its name. The object and its children may hold
    // nothing but mesh renderers and box colliders, at least one box must be solid, and its parent
    // may carry only mesh renderers. A mesh with a solid box under a plain group qualifies; add
    // any other component and it does not.
    auto isDressing = [](const GameObject& go) {
        if (go.layer == 8) return false; // walkable ground
        // A part of a station (a counter's desk) is not dressing: what holds dressing is a plain group.
        if (const Transform* parent = go.transform().parent())
            for (const auto& c : parent->gameObject().components())
                if (std::string(c->TypeName()) != "MeshRenderer") return false;
        std::vector<Component*> parts;
        go.GetComponentsInChildren<Component>(parts);
        bool solid = false;
        for (Component* c : parts) {
            const std::string type = c->TypeName();
            if (type == "BoxCollider")
                solid |= !static_cast<Collider*>(c)->isTrigger;
            else if (type != "MeshRenderer")
                return false;
        }
        // The object needs a collider of its own, because the clearance check reads its box from
        // there.
        return solid && go.GetComponent<Collider>() != nullptr;
    };
    std::vector<const GameObject*> dressing;
    for (Collider* c : engine().FindObjectsOfType<Collider>())
        if (isDressing(c->gameObject())) dressing.push_back(&c->gameObject());
    // Keeps the test from passing with nothing to check, should the rule above stop recognising
    // the dressing.
    ASSERT_GT(dressing.size(), 40u) << "the beach is dressed";

    struct Station {
        std::string name;
        Bounds box;
    };
    std::vector<Station> stations;
    for (Collider* c : engine().FindObjectsOfType<Collider>())
        if (c->isTrigger && c->gameObject().layer != 10 && c->gameObject().layer != 12)
            stations.push_back({c->gameObject().Path(), c->bounds()});
    // Anchors are bare positions without a collider, so each is given a box to keep room for what
    // will stand there.
    for (const BlockCase& b : Blocks())
        for (const char* anchor : b.anchors) {
            const glm::vec3 at = Find(std::string(b.id) + "/Content/" + anchor).transform().position();
            stations.push_back({std::string(b.id) + "/" + anchor, {at, glm::vec3(2.f, 1.f, 2.f)}});
        }
    // The points of a course are local to its path and have to be brought into world space before
    // they are compared. The cast relies on each lane's car being a CarController, which the lane
    // test checks.
    for (DrivingLane* lane : engine().FindObjectsOfType<DrivingLane>())
        for (const Ref<SplinePath>& course :
             static_cast<CarController*>(lane->AssignedCarController())->m_RandomSplinePaths)
            for (const glm::vec3& p : course->points) {
                const glm::vec3 at = course->transform().TransformPoint(p);
                stations.push_back({course->gameObject().Path(), {at, glm::vec3(1.2f, 1.f, 1.2f)}});
            }
    constexpr float kGap = 1.f;
    for (const GameObject* d : dressing) {
        const Bounds box = d->GetComponent<Collider>()->bounds();
        for (const Station& s : stations) {
            // Distance between the centres less both half sizes, for each axis. With centres 5 m
            // apart in x and half sizes of 1 and 2 the gap is 2 m and passes; at 3.5 m it is 0.5
            // and fails unless z is clear. One clear axis is enough to keep two boxes apart, and
            // height is left out because clearance on the ground is what counts.
            const glm::vec3 gap = glm::abs(box.center - s.box.center) - box.extents - s.box.extents;
            EXPECT_TRUE(gap.x >= kGap || gap.z >= kGap)
                << d->Path() << " at " << box.center.x << ", " << box.center.z << " stands in " << s.name;
        }
    }
}

TEST_F(BeachLevelTest, OpenedLanesFillWithConesOfTheirColour) {
    for (const BlockCase& b : Blocks()) {
        if (!b.hasLane) continue;
        SCOPED_TRACE(b.id);
        Open(b.id);
        // The lookup below finds active lanes only, so the block has to be open by then.
        Run(0.2f);
        DrivingLane* lane = Find(b.id).GetComponentInChildren<DrivingLane>();
        ASSERT_NE(lane, nullptr);
        auto* manager = engine().FindObjectOfType<DrivingLanesManager>();
        // Read before any cone is placed, so the full count at the end can only come from filling
        // the lane.
        EXPECT_EQ(lane->NumberOfDrivesLeft(), 0);
        for (const Ref<ConePlaceholder>& p : lane->m_ConePlaceholdersInLane) {
            IStackableItem* cone = ConePool::FromScene()->GetItemFromPool(b.cone);
            ASSERT_NE(cone, nullptr);
            // The cone starts 1.5 m above its slot and is made active before the slot takes it
            // over.
            cone->transform().SetPosition(p->transform().position() + glm::vec3(0.f, 1.5f, 0.f));
            cone->gameObject().SetActive(true);
            p->AddConeInPlace(*cone, false);
        }
        // Gives the cones a second to settle before the lane is asked whether it is ready.
        Run(1.f);
        EXPECT_TRUE(lane->IsLaneReadyWithCones());
        EXPECT_EQ(lane->NumberOfDrivesLeft(), lane->MaxNumberOfDrivesToGive());
        (void)manager;
    }
}

TEST_F(BeachLevelTest, TheFollowShotSeesTheWaitingPointClearOfTheCoinCounter) {
    auto* follow = Find("FollowShot").GetComponent<VirtualCamera>();
    ASSERT_NE(follow, nullptr);
    const glm::vec3 offset = follow->followOffset;
    const float distance = glm::length(offset);
    // The angle below the horizontal, from the height of the offset and its length on the ground.
    // An offset 16.4 up and 11.5 back is about 20 m long at about 55 degrees, the middle of both
    // ranges.
    const float pitch = glm::degrees(std::atan2(offset.y, glm::length(glm::vec2(offset.x, offset.z))));
    EXPECT_GE(distance, 18.f);
    EXPECT_LE(distance, 22.f);
    EXPECT_NEAR(pitch, 55.f, 5.f);

    auto* panel = Find("HUD/CoinPanel").GetComponent<Panel>();
    ASSERT_NE(panel, nullptr);
    const Rect coins = panel->ScreenRect();
    auto* spawner = engine().FindObjectOfType<CustomerSpawner>();
    const glm::vec3 wait = spawner->m_SingleWaitPoint->position();
    auto* lane1 = Find("Lane1").GetComponent<DrivingLane>();
    // Filled in before the first warp, because Spawn() reads the player's current position. The
    // two lane spots are picked by index, so reordering the slots of Lane1 moves them.
    const std::pair<const char*, glm::vec3> standing[] = {
        {"spawn", Spawn()},
        {"storage", TriggerCentre(ConeStorage::Instance()->gameObject())},
        {"drop point", TriggerCentre(lane1->AssignedCustomerDropPoint()->gameObject())},
        {"cash counter", TriggerCentre(lane1->GetCashCounter()->gameObject()) + glm::vec3(0.f, 0.f, -1.5f)},
        {"lane's west side", lane1->m_ConePlaceholdersInLane[1]->transform().position()},
        {"lane's south end", lane1->m_ConePlaceholdersInLane[7]->transform().position()}};
    auto* agent = PlayerController::Instance()->gameObject().GetComponent<NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    for (auto& [name, at] : standing) {
        // The warp has to succeed, or the readings would be taken from the previous spot under the
        // wrong name.
        ASSERT_TRUE(agent->Warp(at)) << name;
        // Two seconds let the following camera catch up with the jump before anything is projected
        // through it.
        Run(2.f);
        Camera* camera = Camera::main();
        ASSERT_NE(camera, nullptr);
        // Customers gather within a couple of metres of the point.
        for (int i = 0; i < 12; ++i) {
            // Twelve directions 30 degrees apart, each tried at the point itself and 2 m out, 1 m
            // above the ground.
            const float a = 6.2832f * i / 12.f;
            for (float r : {0.f, 2.f}) {
                const glm::vec3 p = wait + glm::vec3(r * std::cos(a), 1.f, r * std::sin(a));
                const glm::vec3 s = camera->WorldToScreenPoint(p);
                // A depth of zero or less means the point is not in front of the camera, so its x
                // and y say nothing about the screen.
                if (s.z <= 0.f) continue;
                // The panel is widened by 20 on every side, so a customer just beside the counter
                // counts as covered. A point off the screen passes, as only the overlap with the
                // panel is tested.
                EXPECT_FALSE(s.x >= coins.min.x - 20.f && s.x <= coins.max.x + 20.f &&
                             s.y >= coins.min.y - 20.f && s.y <= coins.max.y + 20.f)
                    << "standing at the " << name << " a waiting customer is under the coin counter";
            }
        }
    }
}

} // namespace
} // namespace shoreline::test
