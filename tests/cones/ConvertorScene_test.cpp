// The convertors and linked upgrade zones in the shipped game scene: where they stand, what they are wired
// to, keys of their own, room for their largest capacity, and every cone accounted for while cones go
// through both machines.
#include "cones/ConePool.h"
#include "cones/ConeStorage.h"
#include "cones/ConvertorDropZone.h"
#include "cones/ConvertorMachine.h"
#include "cones/ConvertorPickupZone.h"
#include "cones/LinkedUpgradeZone.h"
#include "core/MachinesManager.h"
#include "core/SaveKeyIndex.h"
#include "lessons/ConeCensus.h"
#include "platform/object/GameObject.h"
#include "player/PlayerController.h"
#include "player/PlayerStackManager.h"
#include "support/GameSessionFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace shoreline::test {
namespace {

constexpr float kStep = 1.f / 60.f;

// A block is the root object of one convertor in the scene, and the machine is the object of that
// name under its Content/Machine. MachinePath joins them, giving
// BlueConvertor/Content/Machine/BlueConvertorMachine for the first row.
struct MachineCase {
    const char* block;
    const char* machine;
    ConeType colour;
};
const MachineCase kMachines[] = {
    {"BlueConvertor", "BlueConvertorMachine", ConeType::BLUE},
    {"YellowConvertor", "YellowConvertorMachine", ConeType::YELLOW},
};

class ConvertorSceneTest : public GameSessionTest {
protected:
    // Rounds to whole frames, so 0.1 s is 6 steps and 1 s is 60. The callback runs after each step
    // and sees the state that frame left behind.
    void Run(float seconds, const std::function<void()>& everyFrame = {}) {
        for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) {
            session->Step(kStep);
            if (everyFrame) everyFrame();
        }
    }
    // Throws instead of returning null, so a renamed or missing object fails the test with its
    // path in the message.
    GameObject& Find(const std::string& path) {
        GameObject* o = session->engine().FindByPath(path);
        if (!o) throw std::runtime_error("no " + path);
        return *o;
    }
    std::string MachinePath(const MachineCase& m) const {
        return std::string(m.block) + "/Content/Machine/" + m.machine;
    }
    // As a purchase leaves it, without the pop-in.
    void Open(const std::string& block) {
        // The machine sits under Content, so both tests open the block and then step some frames
        // before they look at it.
        Find(block + "/Locked").SetActive(false);
        Find(block + "/Surface").SetActive(true);
        Find(block + "/Content").SetActive(true);
    }
    // Leaves out the height, so a pad may lie above or below its anchor and still count as
    // standing on it.
    static float FlatDistance(glm::vec3 a, glm::vec3 b) {
        return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
    }
};

TEST_F(ConvertorSceneTest, MachinesAndZonesStandAtTheirAnchorsWiredAndWithKeysOfTheirOwn) {
    auto* machines = session->engine().FindObjectOfType<MachinesManager>();
    ASSERT_NE(machines, nullptr);
    std::set<std::string> indexed;
    for (const KnownSaveKey& k : SaveKeyIndex())
        indexed.insert(k.key);
    std::set<std::string> zoneKeys;
    // The set of used keys outlives the loop below. A key therefore fails when two zones share it,
    // and also when one zone uses the same key for its level and its remaining cost.
    auto checkZone = [&](LinkedUpgradeZone& zone) {
        for (const std::string& key : {zone.KEY_UPRGADE_ITEM_NAME, zone.KEY_UPRGADE_ITEM_REMAINING_COST}) {
            EXPECT_TRUE(zoneKeys.insert(key).second) << key << " is used twice";
            EXPECT_TRUE(indexed.count(key)) << key << " is not in the key index save show lists";
        }
    };

    for (const MachineCase& m : kMachines) {
        SCOPED_TRACE(m.block);
        Open(m.block);
        Run(0.1f);
        auto* machine = Find(MachinePath(m)).GetComponent<ConvertorMachine>();
        ASSERT_NE(machine, nullptr);
        EXPECT_EQ(machine->GetConeTypeRequired(), ConeType::ORANGE);
        EXPECT_EQ(machine->GetConeTypeProduction(), m.colour);
        // Looks the machine up by the colour it produces, so swapping blue and yellow in the
        // manager fails here even though both are registered.
        Component* registered = m.colour == ConeType::BLUE ? machines->GetConvertorMachine_Blue()
                                                           : machines->GetConvertorMachine_Yellow();
        EXPECT_EQ(registered, machine) << "the helpers find it through the machines manager";
        const std::string content = std::string(m.block) + "/Content/";
        EXPECT_LT(
            FlatDistance(machine->transform().position(), Find(content + "Machine").transform().position()),
            0.01f);
        EXPECT_LT(FlatDistance(Find(MachinePath(m) + "/DropPad").transform().position(),
                               Find(content + "DropZone").transform().position()),
                  0.01f);
        EXPECT_LT(FlatDistance(Find(MachinePath(m) + "/PickupPad").transform().position(),
                               Find(content + "PickupZone").transform().position()),
                  0.01f);
        // The field holds the zone as a general interface. The cast gives null for another kind of
        // zone, and the assert then stops before the zone is used.
        auto* zone = dynamic_cast<LinkedUpgradeZone*>(machine->m_LinkedUpgradeZone.Get());
        ASSERT_NE(zone, nullptr);
        EXPECT_LT(FlatDistance(zone->transform().position(),
                               Find(content + "LinkedUpgradeZone").transform().position()),
                  0.01f);
        // The lists must already cover the last level, because an upgrade raises the capacity and
        // not the number of slots laid out in the scene. A capacity of 10 per level with 5 levels
        // would need at least 50 slots in each list.
        EXPECT_GE(machine->m_DropArrangements.size(),
                  static_cast<size_t>(ConvertorMachine::CAPACITY_PER_LEVEL * zone->m_MaxLevel));
        EXPECT_GE(machine->m_PickupArrangements.size(),
                  static_cast<size_t>(ConvertorMachine::CAPACITY_PER_LEVEL * zone->m_MaxLevel));
        checkZone(*zone);
    }

    ConeStorage* storage = ConeStorage::Instance();
    ASSERT_NE(storage, nullptr);
    auto* storageZone = dynamic_cast<LinkedUpgradeZone*>(storage->m_LinkedUpgradeZone.Get());
    ASSERT_NE(storageZone, nullptr) << "the storage has its linked zone";
    EXPECT_EQ(storageZone->gameObject().name, "StorageUpgradeZone");
    EXPECT_LT(FlatDistance(storageZone->transform().position(), storage->transform().position()), 8.f)
        << "next to the storage, in the base";
    // Storage grows by its own starting capacity per level: starting at 8 with 5 levels, it needs
    // 40 slots.
    EXPECT_GE(storage->m_Arrangements.size(),
              static_cast<size_t>(storage->m_StartingCapacity * storageZone->m_MaxLevel));
    checkZone(*storageZone);
}

TEST_F(ConvertorSceneTest, ConesGoThroughBothMachinesWithEveryConeInExactlyOnePlace) {
    for (const MachineCase& m : kMachines)
        Open(m.block);
    Run(0.5f);
    const ConePool* pool = ConePool::FromScene();
    ASSERT_NE(pool, nullptr);
    // The baseline is taken after half a second of play with both blocks open, and every later
    // count is compared with it.
    const ConeCensus start = ConeCensus::Take(*pool);
    std::string firstProblem;
    auto census = [&] {
        // Keeps only the first problem. Later frames would mostly repeat it, and the summary must
        // show the frame in which the count first went wrong.
        if (!firstProblem.empty()) return;
        const ConeCensus now = ConeCensus::Take(*pool);
        const std::vector<std::string> problems = now.ProblemsSince(start);
        if (!problems.empty()) firstProblem = problems.front() + "\n" + now.Summary();
    };
    PlayerStackManager* stack = PlayerController::Instance()->PlayerStackManager();
    ConeStorage* storage = ConeStorage::Instance();
    // Enters and leaves the storage zone by direct calls, so the player need not walk there. The
    // census runs on every frame in between, which catches a cone that is lost or doubled only
    // while it is moving.
    auto load = [&] {
        storage->BeginZoneInteraction();
        Run(1.f, census);
        storage->EndZoneInteraction();
    };

    for (const MachineCase& m : kMachines) {
        SCOPED_TRACE(m.block);
        GameObject& go = Find(MachinePath(m));
        auto* machine = go.GetComponent<ConvertorMachine>();
        auto* drop = go.transform().Find("DropPad")->gameObject().GetComponent<ConvertorDropZone>();
        auto* pickup = go.transform().Find("PickupPad")->gameObject().GetComponent<ConvertorPickupZone>();
        ASSERT_TRUE(machine && drop && pickup);
        load();
        Run(3.f, census); // the storage refills
        const int carried = stack->CurrentStackCounter();
        ASSERT_GT(carried, 0);
        drop->BeginZoneInteraction();
        Run(0.5f, census);
        drop->EndZoneInteraction();
        EXPECT_EQ(stack->CurrentStackCounter(), 0);
        // Allows for the cones going through one at a time, each with two moves and one cleaning,
        // plus a second to spare. With moves of 0.1 s and a cleaning of 0.2 s, four cones get 4 x
        // 0.4 + 1 = 2.6 s.
        Run(static_cast<float>(carried) * (2 * machine->m_MoveTime + machine->m_CleaningTime) + 1.f, census);
        EXPECT_EQ(static_cast<int>(machine->ConesInPickupZone().size()), carried);
        pickup->BeginZoneInteraction();
        Run(1.f, census);
        pickup->EndZoneInteraction();
        EXPECT_EQ(stack->CurrentStackCounter(), carried);
        // The count above shows that no cone was lost, and this shows that each one was really
        // converted: an orange cone handed back would pass the first check only.
        for (const auto& cone : stack->m_ActiveStackList)
            EXPECT_EQ(cone->GetConeType(), m.colour);
        EXPECT_EQ(firstProblem, "");
        // The stack must be empty before the next machine, whose carried count and colour check
        // read the whole stack.
        stack->ClearEntireStack(); // the cones go back to the pool, free
    }
    // No frame runs after the last stack is cleared, so that state needs a census of its own.
    census();
    EXPECT_EQ(firstProblem, "");
    const ConeCensus end = ConeCensus::Take(*pool);
    EXPECT_EQ(end.Count(ConeType::BLUE, ConePlace::MACHINE), 0);
    EXPECT_EQ(end.Count(ConeType::YELLOW, ConePlace::MACHINE), 0);
}

} // namespace
} // namespace shoreline::test
