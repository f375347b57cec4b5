// Test support for the cone loop: the game core's hub plus, built in code, a cone pool, a player stack,
// a cone storage with its meter and linked zone, and a driving lane with placeholders and a stand-in car.
#pragma once

#include "cones/ConePool.h"
#include "cones/ConeStorage.h"
#include "cones/ConvertorDropZone.h"
#include "cones/ConvertorMachine.h"
#include "cones/ConvertorPickupZone.h"
#include "cones/IUpgradeLevelSource.h"
#include "cones/WorldPool.h"
#include "core/CoreFixture.h"
#include "lessons/ConeCensus.h"
#include "lessons/ConePlaceholder.h"
#include "lessons/DrivingLane.h"
#include "lessons/ILaneCar.h"
#include "platform/anim/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/Cone.h"
#include "player/PlayerStackManager.h"
#include "presentation/HapticManager.h"
#include "presentation/RadialMeter.h"
#include "support/PlayerRig.h"

#include <string>
#include <vector>

namespace shoreline::test {

// Stands in for the linked upgrade zone: a level and the purchase notice.
class FakeLinkedZone : public IZone, public IUpgradeLevelSource {
    SHORELINE_COMPONENT_TYPE(FakeLinkedZone)
public:
    // Tests count from level 1: a storage built for 8 cones holds 8 at this level and 16 after one
    // Buy().
    int level = 1;
    Event<> upgraded;
    void BeginZoneInteraction() override {}
    void EndZoneInteraction() override {}
    int GetLevelOfUpgrade() override { return level; }
    Event<>& ItemUpgradedEvent() override { return upgraded; }
    // The level goes up before the notice is raised, so a subscriber that reads
    // GetLevelOfUpgrade() from its handler already gets the new level. Swapping the two steps
    // would make capacities recompute from the old one.
    void Buy() {
        level += 1;
        if (upgraded.HasSubscribers()) upgraded.Raise();
    }
};

// Stands in for the lesson car: counts the drives it was asked for.
class FakeCar : public ILaneCar {
    SHORELINE_COMPONENT_TYPE(FakeCar)
public:
    // A count rather than a flag, so that a test can tell one start from a repeated one.
    int drivesStarted = 0;
    bool hasCustomer = false;
    void StartDriving() override { ++drivesStarted; }
    bool HasCustomerWaiting() const override { return hasCustomer; }
};

// The player with its cone stack only (stack, animator and its "max" sign).
using StackRig = PlayerRig;

// The pointers are borrowed from objects the engine created. They are good until TearDown() or
// Restart(), after which the rig has to be built again.
struct StorageRig {
    ConeStorage* storage = nullptr;
    FakeLinkedZone* zone = nullptr;
    RadialMeter* meter = nullptr;
    GameObject* meterHolder = nullptr;
    // In laying order: the tests expect cone i of the storage to stand on slot i of this list.
    std::vector<Transform*> slots;
};

// Borrowed pointers, as in StorageRig. The meter holder and both max signs start inactive, so a
// test that finds one active knows the machine switched it on.
struct ConvertorRig {
    ConvertorMachine* machine = nullptr;
    ConvertorDropZone* drop = nullptr;
    ConvertorPickupZone* pickup = nullptr;
    FakeLinkedZone* zone = nullptr;
    Animator* animator = nullptr;
    Text* label = nullptr;
    GameObject* meterHolder = nullptr;
    GameObject* dropMax = nullptr;
    GameObject* pickupMax = nullptr;
    std::vector<Transform*> dropSlots;
    std::vector<Transform*> pickupSlots;
};

// The placeholders are in the order of the colours given to MakeLane(), so index i here answers to
// index i there.
struct LaneRig {
    DrivingLane* lane = nullptr;
    FakeCar* car = nullptr;
    Text* label = nullptr;
    std::vector<ConePlaceholder*> placeholders;
};

class ConeSceneTest : public CoreTest {
protected:
    // One frame at 60 per second, before the time scale is applied. With a time scale of 2 a frame
    // of this length moves game time by 1/30 s.
    static constexpr float kDt = 1.f / 60.f;
    static constexpr float kSlotHeight = 0.5f;

    // Some tests also call TearDown() and SetUp() by hand inside a loop to get a fresh scene per
    // case, so this has to reset whatever the fixture itself keeps.
    void SetUp() override {
        CoreTest::SetUp();
        Time::timeScale = 1.f;
        m_templates = nullptr;
    }
    void TearDown() override {
        // The time scale is static and outlives the scene. Without this reset a test that ran at
        // scale 2 would pass its speed on to whatever runs next.
        Time::timeScale = 1.f;
        CoreTest::TearDown();
    }

    // As the game restarting on the same data; the cone templates went with the old engine.
    void Restart() {
        CoreTest::Restart();
        // Forgetting the old holder makes the next MakeTemplate() create a new one instead of
        // parenting a cone to an object that is gone.
        m_templates = nullptr;
    }

    // Everything built between Begin() and End() wakes together, as a loaded scene does.
    void Begin() {
        // The Make functions add a component first and fill in its fields afterwards. The batch
        // holds waking back until End(), so components wake fully wired; call those functions
        // between the two.
        engine->BeginBatch();
        scene = BuildGameScene();
        engine->CreateGameObject("HapticManager").AddComponent<HapticManager>();
    }
    void End() { engine->EndBatch(); }

    // A frozen cone template of one colour, kept inactive like a prefab.
    Cone& MakeTemplate(ConeType colour) {
        // The holder is created on first use and shared by the templates. Switching off the parent
        // keeps them all inactive in the hierarchy without touching each template's own active
        // flag.
        if (!m_templates) {
            m_templates = &engine->CreateGameObject("Templates");
            m_templates->SetActive(false);
        }
        GameObject& go = engine->CreateGameObject("Cone_" + EnumName(colour), &m_templates->transform());
        auto& rb = go.AddComponent<Rigidbody>();
        // Kinematic, so that gravity and collisions do not move the cone away from where the code
        // puts it.
        rb.isKinematic = true;
        auto& box = go.AddComponent<BoxCollider>();
        box.size = {0.4f, 0.7f, 0.4f};
        // Half the box height of 0.7, which puts the bottom of the box at the cone's origin.
        box.center = {0.f, 0.35f, 0.f};
        box.SetEnabled(false);
        auto& cone = go.AddComponent<Cone>();
        cone.m_RB = &rb;
        cone.m_Collider = &box;
        cone.m_ConeType = colour;
        return cone;
    }

    // Each listed colour gets one template and one config. A test may only ask the pool for
    // colours it listed here; the convertor tests add yellow for that reason.
    ConePool& MakePool(std::vector<ConeType> colours = {ConeType::ORANGE, ConeType::BLUE}) {
        GameObject& go = engine->CreateGameObject("ConePool");
        go.transform().localPosition = {50.f, 0.f, 50.f};
        GameObject& parent = engine->CreateGameObject("PooledCones");
        auto& pool = go.AddComponent<ConePool>();
        pool.m_Parent = &parent.transform();
        for (ConeType colour : colours) {
            ConePool::Config config;
            config.ConePrefab = Ref<IStackableItem>(MakeTemplate(colour));
            config.ConeType = colour;
            pool.m_Configs.push_back(config);
        }
        auto& registry = engine->CreateGameObject("WorldPool").AddComponent<WorldPool>();
        // MakeStorage() and MakeConvertor() are not given a pool, so this registry is the one
        // place where the scene's pool is made known to other components.
        registry.m_ConePool = pool;
        return pool;
    }

    // Capacity is startingCapacity + 2 x the carry level.
    StackRig MakeStack(int startingCapacity) {
        // At carry level 1 a starting capacity of 1 gives room for 3 cones, and one of 10 gives
        // room for 12.
        return PlayerRigBuilder(*engine)
            .WithConeStack({.startingCapacity = startingCapacity,
                            .upwardsDelta = kSlotHeight,
                            .onBody = true,
                            .parentOffset = {0.f, 1.f, -0.5f},
                            .maxSign = true})
            .Build();
    }

    // The slot count is separate from the capacity and should cover the largest capacity the test
    // will buy. A storage of 8 that is upgraded once needs 16 slots if each cone is to have its
    // own.
    StorageRig MakeStorage(int startingCapacity, int slotCount, ConeType colour = ConeType::ORANGE) {
        StorageRig rig;
        GameObject& go = engine->CreateGameObject("ConeStorage");
        go.transform().localPosition = {-5.f, 0.f, 3.f};
        GameObject& parent = engine->CreateGameObject("Cones", &go.transform());
        for (int i = 0; i < slotCount; ++i) {
            GameObject& slot = engine->CreateGameObject("Slot" + std::to_string(i), &parent.transform());
            // Rows of four, 0.6 apart; the row comes from integer division. Slot 5 lies in column
            // 1 of row 1, at x 0.6 and z 0.6.
            slot.transform().localPosition = {static_cast<float>(i % 4) * 0.6f, 0.f,
                                              static_cast<float>(i / 4) * 0.6f};
            // Each slot has its own yaw, so slots differ in rotation as well as in position. The
            // yaws are distinct for up to 24 slots; slot 24 would be back at a full turn.
            slot.transform().SetLocalEulerAngles({0.f, 15.f * static_cast<float>(i), 0.f});
            rig.slots.push_back(&slot.transform());
        }
        GameObject& meterGo = engine->CreateGameObject("RadialMeter", &go.transform());
        rig.meterHolder = &engine->CreateGameObject("Holder", &meterGo.transform());
        auto& fill = engine->CreateGameObject("Fill", &rig.meterHolder->transform()).AddComponent<Image>();
        // The holder is switched off and not the meter object above it, so the RadialMeter
        // component stays active and can show the holder again.
        rig.meterHolder->SetActive(false);
        rig.meter = &meterGo.AddComponent<RadialMeter>();
        rig.meter->m_RadialTimerHolder = &rig.meterHolder->transform();
        rig.meter->m_RadialFill = &fill;
        rig.zone = &engine->CreateGameObject("StorageUpgradeZone").AddComponent<FakeLinkedZone>();
        rig.storage = &go.AddComponent<ConeStorage>();
        rig.storage->m_ConeType = colour;
        rig.storage->m_StartingCapacity = startingCapacity;
        rig.storage->m_ConeParent = &parent.transform();
        for (Transform* slot : rig.slots)
            rig.storage->m_Arrangements.emplace_back(slot);
        rig.storage->m_RadialMeter = rig.meter;
        rig.storage->m_LinkedUpgradeZone = Ref<IZone>(*rig.zone);
        return rig;
    }

    // A convertor of orange into `production`, with `slots` slots per zone, its zones and a stand-in
    // linked zone.
    ConvertorRig MakeConvertor(ConeType production, float moveTime, float cleaningTime, int slots = 20,
                               glm::vec3 at = {0.f, 0.f, 20.f}) {
        // The default of 20 slots per zone is enough for level 2, as each zone holds ten cones per
        // level.
        ConvertorRig rig;
        GameObject& go = engine->CreateGameObject("Convertor_" + EnumName(production));
        go.transform().localPosition = at;
        GameObject& parent = engine->CreateGameObject("Cones", &go.transform());
        // Builds one zone's slots in pairs under a row object and appends them to the given list
        // in order. Slot 5 is in column 1 of pair 2, so it stands at x 0.6 and z 1.2 from its row.
        auto slotRow = [&](const char* name, float x, std::vector<Transform*>& out) {
            GameObject& row = engine->CreateGameObject(name, &go.transform());
            row.transform().localPosition = {x, 0.f, 0.f};
            for (int i = 0; i < slots; ++i) {
                GameObject& slot = engine->CreateGameObject("Slot" + std::to_string(i), &row.transform());
                slot.transform().localPosition = {static_cast<float>(i % 2) * 0.6f, 0.f,
                                                  static_cast<float>(i / 2) * 0.6f};
                slot.transform().SetLocalEulerAngles({0.f, 10.f * static_cast<float>(i), 0.f});
                out.push_back(&slot.transform());
            }
        };
        slotRow("DropSlots", -4.f, rig.dropSlots);
        slotRow("PickupSlots", 4.f, rig.pickupSlots);
        // Positions are local to the machine, so they follow it when a test passes another place.
        // At the default place, a local (-1, 1, 0) is (-1, 1, 20) in the world.
        auto point = [&](const char* name, glm::vec3 local) -> Transform& {
            GameObject& p = engine->CreateGameObject(name, &go.transform());
            p.transform().localPosition = local;
            return p.transform();
        };
        GameObject& meterGo = engine->CreateGameObject("RadialMeter", &go.transform());
        rig.meterHolder = &engine->CreateGameObject("Holder", &meterGo.transform());
        auto& fill = engine->CreateGameObject("Fill", &rig.meterHolder->transform()).AddComponent<Image>();
        rig.meterHolder->SetActive(false);
        auto& meter = meterGo.AddComponent<RadialMeter>();
        meter.m_RadialTimerHolder = &rig.meterHolder->transform();
        meter.m_RadialFill = &fill;
        rig.dropMax = &engine->CreateGameObject("DropMax", &go.transform());
        rig.dropMax->SetActive(false);
        rig.pickupMax = &engine->CreateGameObject("PickupMax", &go.transform());
        rig.pickupMax->SetActive(false);
        rig.label = &engine->CreateGameObject("DropLabel", &go.transform()).AddComponent<Text>();
        rig.animator = &go.AddComponent<Animator>();
        rig.zone = &engine->CreateGameObject("ConvertorUpgradeZone").AddComponent<FakeLinkedZone>();

        auto& m = go.AddComponent<ConvertorMachine>();
        m.m_ConeTypeRequired = ConeType::ORANGE;
        m.m_ConeTypeProduction = production;
        m.m_Parent = &parent.transform();
        for (Transform* t : rig.dropSlots)
            m.m_DropArrangements.emplace_back(t);
        for (Transform* t : rig.pickupSlots)
            m.m_PickupArrangements.emplace_back(t);
        // The three positions form the cone's way through the machine from left to right at height
        // 1: in at x -1, centre at 0, out at x 1.
        m.m_DropZonePosition = &point("DropIn", {-1.f, 1.f, 0.f});
        m.m_CenterRefillPosition = &point("Center", {0.f, 1.f, 0.f});
        m.m_PickupZonePosition = &point("PickupOut", {1.f, 1.f, 0.f});
        m.m_HelperDropPosition = &point("HelperDrop", {-4.f, 0.f, -2.f});
        m.m_HelperPickupPosition = &point("HelperPickup", {4.f, 0.f, -2.f});
        // The move time counts twice per cone, once for going in and once for coming out; the
        // cleaning time counts once. Moves of 0.25 s and a cleaning of 1 s make 1.5 s a cone.
        m.m_MoveTime = moveTime;
        m.m_CleaningTime = cleaningTime;
        m.m_RadialMeter = meter;
        m.m_MaxIndicatorForDropZone = rig.dropMax;
        m.m_MaxIndicatorForPickupZone = rig.pickupMax;
        m.m_DropCapacityText = rig.label;
        m.m_Animator = rig.animator;
        m.m_LinkedUpgradeZone = Ref<IZone>(*rig.zone);
        rig.machine = &m;
        rig.drop = &engine->CreateGameObject("DropZone", &go.transform()).AddComponent<ConvertorDropZone>();
        rig.drop->m_ConvertorMachine = m;
        rig.pickup =
            &engine->CreateGameObject("PickupZone", &go.transform()).AddComponent<ConvertorPickupZone>();
        // The same machine as the drop zone's, under a different field name. Both zones must point
        // at one machine, or cones dropped at one would not come out at the other.
        rig.pickup->m_RefillStationManager = m;
        return rig;
    }

    // Makes one placeholder per entry, in order; the same colour may be listed more than once. An
    // empty list gives a lane with a car and no placeholders.
    LaneRig MakeLane(std::vector<ConeType> required) {
        LaneRig rig;
        GameObject& go = engine->CreateGameObject("Lane");
        go.transform().localPosition = {10.f, 0.f, 0.f};
        rig.car = &engine->CreateGameObject("Car", &go.transform()).AddComponent<FakeCar>();
        rig.label = &engine->CreateGameObject("DrivesLeft", &go.transform()).AddComponent<Text>();
        for (size_t i = 0; i < required.size(); ++i) {
            GameObject& p = engine->CreateGameObject("Placeholder" + std::to_string(i), &go.transform());
            p.layer = 9;
            // Spacing of 2 with triggers 1 deep leaves a gap between neighbours: the first covers
            // z -0.5 to 0.5 and the second 1.5 to 2.5, so a point lies in one trigger at most.
            p.transform().localPosition = {0.f, 0.f, 2.f * static_cast<float>(i)};
            auto& trigger = p.AddComponent<BoxCollider>();
            trigger.isTrigger = true;
            trigger.size = {1.f, 1.f, 1.f};
            auto& marker = engine->CreateGameObject("Marker", &p.transform()).AddComponent<MeshRenderer>();
            marker.shape = MeshShape::Plane;
            GameObject& arrangement = engine->CreateGameObject("Arrangement", &p.transform());
            // Raised and turned against the placeholder itself, so a cone that takes the
            // arrangement's pose can be told from one that takes the placeholder's.
            arrangement.transform().localPosition = {0.f, 0.05f, 0.f};
            arrangement.transform().SetLocalEulerAngles({0.f, 30.f, 0.f});
            auto& placeholder = p.AddComponent<ConePlaceholder>();
            placeholder.m_ConeTypeRequired = required[i];
            placeholder.m_ColorSpriteRenderer = &marker;
            placeholder.m_Arrangement = &arrangement.transform();
            rig.placeholders.push_back(&placeholder);
        }
        rig.lane = &go.AddComponent<DrivingLane>();
        rig.lane->m_CarController = Ref<ILaneCar>(*rig.car);
        rig.lane->m_NumberOfDrivesLeftText = rig.label;
        for (ConePlaceholder* p : rig.placeholders)
            rig.lane->m_ConePlaceholdersInLane.emplace_back(p);
        return rig;
    }

    // A free cone straight from the pool, shown at a spot in the world, as a supplier would hand it on.
    IStackableItem& ActiveCone(ConePool& pool, ConeType colour, glm::vec3 at = {0.f, 0.f, 0.f}) {
        IStackableItem* cone = pool.GetItemFromPool(colour);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and this
        // function has to return a reference.
        EXPECT_NE(cone, nullptr);
        // The cone is moved while it is still inactive, so it first appears at the requested spot.
        // Being active is also what keeps it out of the free cones: tests give a cone back by
        // deactivating it.
        cone->transform().SetPosition(at);
        cone->gameObject().SetActive(true);
        return *cone;
    }

    void Seconds(float s, float dt = kDt) {
        // Adding 0.5 rounds to the nearest whole frame instead of cutting down, so 0.5 s is 30
        // frames even if the division lands just below. The span is frame time: at a time scale of
        // 2 the game clock moves twice as far.
        const int n = static_cast<int>(s / dt + 0.5f);
        Frames(n, dt);
    }

    int Coins() const { return scene.currency->GetCurrencyCount(Currencies::COINS); }
    // Needs a scene started with Begin(), which creates the manager; the instance is dereferenced
    // without a check.
    HapticManager& Haptics() const { return *HapticManager::Instance(); }

    // Filled by Begin(), so Coins() and other uses of it have to come after that call.
    GameScene scene;

private:
    GameObject* m_templates = nullptr;
};

} // namespace shoreline::test
