// The shipped cone, storage and placeholder prefabs load strictly and work together in a small scene.
#include "cones/ConeSceneFixture.h"
#include "cones/ConvertorWorkAnimation.h"
#include "cones/LinkedUpgradeZone.h"
#include "platform/data/SceneLoader.h"
#include "player/IZoneTrigger.h"

#include <filesystem>
#include <fstream>
#include <set>

namespace shoreline::test {
namespace {

// Loads the shipped prefabs through the real scene loader and runs them, so a broken reference or
// a wrong value in their JSON shows up as a failure here. SetUp copies them into an asset folder
// of the test's own, and the two scene tests write a small scene beside them, load it by name and
// run one frame before they look at anything. The variant test needs no scene and creates its
// cones straight from the prefabs. Where cones change hands, a census of the pool checks at the
// end that they are all accounted for.
class ConePrefabsTest : public ConeSceneTest {
protected:
    void SetUp() override {
        ConeSceneTest::SetUp();
        assets = Dir() / "assets";
        std::filesystem::create_directories(assets / "scenes");
        std::filesystem::create_directories(assets / "prefabs");
        // Taken from the source tree, so the tests read the same files that ship and not a copy
        // kept for testing.
        const std::filesystem::path shipped =
            std::filesystem::path(SHORELINE_SOURCE_DIR) / "assets" / "prefabs";
        // A prefab used by one of the scenes has to be in this list. copy_file throws if the
        // source is missing or the target already exists, so a renamed prefab fails here, before
        // any scene is loaded.
        for (const char* name :
             {"cone", "cone_blue", "cone_green", "cone_yellow", "cone_storage", "cone_placeholder",
              "convertor_blue", "convertor_yellow", "linked_upgrade_zone"})
            std::filesystem::copy_file(shipped / (std::string(name) + ".json"),
                                       assets / "prefabs" / (std::string(name) + ".json"));
    }
    std::filesystem::path assets;
};

TEST_F(ConePrefabsTest, APoolStorageAndPlaceholderBuiltFromThePrefabsRunTheConeLoop) {
    // The stream is a temporary, closed at the end of this statement, so the whole scene is on
    // disk before the loader opens it. Objects refer to each other by id, and the override changes
    // only the slot's required colour, leaving the rest of the prefab as it ships.
    std::ofstream(assets / "scenes" / "cones.json") << R"({"objects": [
        {"id": "pooled", "name": "PooledCones"},
        {"id": "pool", "name": "ConePool", "components": [{"type": "ConePool", "m_Parent": "pooled", "m_Configs": [
            {"ConeType": "ORANGE", "ConePrefab": {"prefab": "cone"}},
            {"ConeType": "BLUE", "ConePrefab": {"prefab": "cone_blue"}},
            {"ConeType": "GREEN", "ConePrefab": {"prefab": "cone_green"}},
            {"ConeType": "YELLOW", "ConePrefab": {"prefab": "cone_yellow"}}]}]},
        {"name": "WorldPool", "components": [{"type": "WorldPool", "m_ConePool": "pool"}]},
        {"name": "Ground", "layer": 8, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
        {"id": "storage", "prefab": "cone_storage", "position": [-6, 0, 4]},
        {"id": "slot", "prefab": "cone_placeholder", "name": "Slot", "position": [4, 0, 0],
         "overrides": [{"type": "ConePlaceholder", "m_ConeTypeRequired": "BLUE"}]}
    ]})";
    SceneLoader loader(assets);
    std::string error;
    ASSERT_TRUE(loader.LoadScene(*engine, "cones", error)) << error;
    Frame();

    ConePool* pool = ConePool::FromScene();
    ASSERT_NE(pool, nullptr);
    // Goes through every value of the enum, so a new cone colour also needs a template in the
    // scene above. The size is asserted before the first copy is read, because a colour without a
    // template has an empty inventory.
    for (int c = 0; c < EnumCount<ConeType>(); ++c) {
        const auto colour = static_cast<ConeType>(c);
        ASSERT_EQ(pool->Inventory(colour).size(), 50u) << EnumName(colour);
        const auto& cone = static_cast<const Cone&>(*pool->Inventory(colour)[0]);
        EXPECT_EQ(cone.GetConeType(), colour);
        ASSERT_TRUE(cone.m_RB);
        ASSERT_TRUE(cone.m_Collider);
        EXPECT_TRUE(cone.m_RB->isKinematic);
        EXPECT_FALSE(cone.m_Collider->enabled()) << "frozen until placed";
    }
    ConeStorage* storage = ConeStorage::Instance();
    ASSERT_NE(storage, nullptr);
    EXPECT_EQ(storage->ConesInStorage().size(), 8u);
    EXPECT_EQ(storage->m_Arrangements.size(), 40u) << "room for 8 cones a level up to level 5";

    auto* slot = engine->FindByPath("Slot")->GetComponent<ConePlaceholder>();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->gameObject().layer, 9);
    // m_BlueSprite holds a colour in spite of its name. The slot shows it because the override
    // asks for BLUE.
    EXPECT_EQ(slot->m_ColorSpriteRenderer->color, slot->m_BlueSprite);
    IStackableItem* blue = pool->GetItemFromPool(ConeType::BLUE);
    // The pool hands a cone out inactive and sees an inactive cone as free, so the caller must
    // switch it on to claim it.
    blue->gameObject().SetActive(true);
    slot->AddConeInPlace(*blue, false);
    Seconds(0.5f);
    EXPECT_FALSE(blue->GetRB()->isKinematic);
    // By now physics holds the cone, and these two seconds give it time to slide or topple if its
    // collider does not fit the slot.
    Seconds(2.f);
    // Set free, it stands still on its slot.
    const glm::vec3 at = blue->transform().position();
    EXPECT_LT(glm::distance(at, slot->m_Arrangement->position()), 0.05f)
        << at.x << " " << at.y << " " << at.z;
    // The y of the turned up vector is the cosine of the tilt, so 0.99 allows about 8 degrees.
    EXPECT_GT((blue->transform().rotation() * glm::vec3(0.f, 1.f, 0.f)).y, 0.99f) << "upright";
    EXPECT_TRUE(ConeCensus::Take(*pool).problems().empty());
}

// The coloured cones are variants of the orange one: the same cone, with only their type and paint changed.
TEST_F(ConePrefabsTest, ColouredConesAreTheOrangeConeWithTheirTypeAndPaint) {
    SceneLoader loader(assets);
    std::string error;
    GameObject* orange = loader.InstantiatePrefab(*engine, "cone", nullptr, error);
    ASSERT_NE(orange, nullptr) << error;
    // Takes the renderer of each direct child, in child order, with null for a child that has
    // none. The comparison below reads the orange cone's entries unchecked, so each of its direct
    // children must carry a renderer.
    const auto meshes = [](GameObject& cone) {
        std::vector<MeshRenderer*> out;
        for (Transform* child : cone.transform().children())
            out.push_back(child->gameObject().GetComponent<MeshRenderer>());
        return out;
    };
    const std::vector<MeshRenderer*> plain = meshes(*orange);
    const struct {
        const char* prefab;
        ConeType type;
    } variants[] = {
        {"cone_blue", ConeType::BLUE}, {"cone_green", ConeType::GREEN}, {"cone_yellow", ConeType::YELLOW}};
    for (const auto& v : variants) {
        SCOPED_TRACE(v.prefab);
        GameObject* cone = loader.InstantiatePrefab(*engine, v.prefab, nullptr, error);
        ASSERT_NE(cone, nullptr) << error;
        EXPECT_EQ(cone->GetComponent<Cone>()->GetConeType(), v.type);
        EXPECT_EQ(cone->name, orange->name);
        EXPECT_EQ(cone->layer, orange->layer);
        EXPECT_EQ(cone->GetComponent<BoxCollider>()->size, orange->GetComponent<BoxCollider>()->size);
        EXPECT_EQ(cone->GetComponent<Rigidbody>()->mass, orange->GetComponent<Rigidbody>()->mass);
        const std::vector<MeshRenderer*> painted = meshes(*cone);
        // Parts are paired by index, so both cones need the same number of children in the same
        // order; the name check inside the loop confirms each pair.
        ASSERT_EQ(painted.size(), plain.size());
        for (size_t i = 0; i < plain.size(); ++i) {
            const std::string part = plain[i]->gameObject().name;
            SCOPED_TRACE(part);
            ASSERT_NE(painted[i], nullptr);
            EXPECT_EQ(painted[i]->gameObject().name, part);
            EXPECT_EQ(painted[i]->shape, plain[i]->shape);
            EXPECT_EQ(painted[i]->size, plain[i]->size);
            EXPECT_EQ(painted[i]->offset, plain[i]->offset);
            // The white stripes stay white; the body and its base take the colour.
            if (part == "Body" || part == "Base")
                EXPECT_NE(painted[i]->color, plain[i]->color);
            else
                EXPECT_EQ(painted[i]->color, plain[i]->color);
        }
    }
}

TEST_F(ConePrefabsTest, TheConvertorPrefabsConvertToTheirColourWithTheWorkingLookAndALinkedZoneOfTheirOwn) {
    // Both convertors stand in one scene, since a storage key shared between their zones can only
    // be noticed when the two are compared.
    std::ofstream(assets / "scenes" / "convertors.json") << R"({"objects": [
        {"id": "pooled", "name": "PooledCones"},
        {"id": "pool", "name": "ConePool", "components": [{"type": "ConePool", "m_Parent": "pooled", "m_Configs": [
            {"ConeType": "ORANGE", "ConePrefab": {"prefab": "cone"}},
            {"ConeType": "BLUE", "ConePrefab": {"prefab": "cone_blue"}},
            {"ConeType": "YELLOW", "ConePrefab": {"prefab": "cone_yellow"}}]}]},
        {"name": "WorldPool", "components": [{"type": "WorldPool", "m_ConePool": "pool"}]},
        {"id": "blue", "prefab": "convertor_blue", "name": "BlueConvertor", "position": [0, 0, 0]},
        {"id": "yellow", "prefab": "convertor_yellow", "name": "YellowConvertor", "position": [0, 0, 16]}
    ]})";
    SceneLoader loader(assets);
    std::string error;
    ASSERT_TRUE(loader.LoadScene(*engine, "convertors", error)) << error;
    Frame();
    ConePool* pool = ConePool::FromScene();
    ASSERT_NE(pool, nullptr);
    // Taken before any cone is handed out, as the baseline for the census at the end.
    const ConeCensus start = ConeCensus::Take(*pool);

    // A set drops duplicates: two zones with two keys each give 4 entries, and a single shared key
    // would leave 3.
    std::set<std::string> keys;
    for (const char* name : {"BlueConvertor", "YellowConvertor"}) {
        SCOPED_TRACE(name);
        GameObject* go = engine->FindByPath(name);
        ASSERT_NE(go, nullptr);
        auto* machine = go->GetComponent<ConvertorMachine>();
        auto* look = go->GetComponent<ConvertorWorkAnimation>();
        ASSERT_NE(machine, nullptr);
        ASSERT_NE(look, nullptr);
        // The prefab lays out 50 places from the start, while the text gives the present capacity
        // of 10.
        EXPECT_EQ(machine->m_DropArrangements.size(), 50u);
        EXPECT_EQ(machine->m_PickupArrangements.size(), 50u);
        EXPECT_EQ(machine->m_DropCapacityText->text, "0/10");
        // One cone's time in the machine: a move in, the cleaning and a move out.
        const float period = 2 * machine->m_MoveTime + machine->m_CleaningTime;
        // Each cone is switched on before the next is asked for; otherwise the pool would hand out
        // the same one twice.
        for (int i = 0; i < 2; ++i) {
            IStackableItem* cone = pool->GetItemFromPool(ConeType::ORANGE);
            cone->gameObject().SetActive(true);
            machine->Helper_DropBottleInMachine(*cone);
        }
        const Transform* rotor = look->m_Drum.Get();
        // Read before any time passes, so the drum is still in its rest position.
        const glm::quat restRotation = rotor->localRotation;
        // Past the move in and halfway through the cleaning of the first cone, when the drum
        // should be turning and the lamp lit.
        Seconds(machine->m_MoveTime + machine->m_CleaningTime / 2);
        EXPECT_TRUE(look->IsWorking());
        EXPECT_EQ(look->m_Lamp->color, look->m_WorkColor);
        // Multiplying by the inverse of the rest rotation leaves only the turn made since then,
        // whatever pose the prefab starts in.
        EXPECT_GT(glm::degrees(glm::angle(rotor->localRotation * glm::inverse(restRotation))), 1.f)
            << "spins";
        // Two full periods on top of the time already run, so both cones are through even though
        // they are cleaned one after the other, with a move and half a cleaning to spare.
        Seconds(period * 2);
        EXPECT_FALSE(look->IsWorking());
        EXPECT_EQ(look->m_Lamp->color, look->m_IdleColor);
        ASSERT_EQ(machine->ConesInPickupZone().size(), 2u);
        for (const auto& cone : machine->ConesInPickupZone())
            EXPECT_EQ(cone->GetConeType(), machine->GetConeTypeProduction());
        // Its own linked zone, with keys of its own, sizes it.
        auto* zone = dynamic_cast<LinkedUpgradeZone*>(machine->m_LinkedUpgradeZone.Get());
        // The cast gives null for a missing zone and also for one of another type, so this covers
        // both.
        ASSERT_NE(zone, nullptr);
        EXPECT_FALSE(zone->KEY_UPRGADE_ITEM_NAME.empty());
        EXPECT_NE(zone->KEY_UPRGADE_ITEM_NAME, zone->KEY_UPRGADE_ITEM_REMAINING_COST);
        keys.insert(zone->KEY_UPRGADE_ITEM_NAME);
        keys.insert(zone->KEY_UPRGADE_ITEM_REMAINING_COST);
        // Nothing has been bought in this scene, so the zone starts at level 1 and its text must
        // show that level's price.
        EXPECT_EQ(zone->GetLevelOfUpgrade(), 1);
        EXPECT_EQ(zone->m_CostText->text, std::to_string(zone->PriceOfLevel(1)));
        // The player's zones sit on the zone-trigger layer and name their machine's zones.
        for (const char* pad : {"DropPad/Zone", "PickupPad/Zone"}) {
            // The path is looked up from the convertor itself, so each machine is checked against
            // its own pads. Find gives null for a missing child, which has to be tested before the
            // object is taken from it.
            GameObject* padZone =
                go->transform().Find(pad) ? &go->transform().Find(pad)->gameObject() : nullptr;
            ASSERT_NE(padZone, nullptr) << pad;
            EXPECT_EQ(padZone->layer, 30);
            ASSERT_NE(padZone->GetComponent<IZoneTrigger>(), nullptr);
            EXPECT_NE(padZone->GetComponent<IZoneTrigger>()->m_Zone.Get(), nullptr);
        }
    }
    // The loop compares the products only with what the machine says it makes; this ties the
    // yellow prefab to a fixed colour, and the census below does so for both.
    EXPECT_EQ(
        engine->FindByPath("YellowConvertor")->GetComponent<ConvertorMachine>()->GetConeTypeProduction(),
        ConeType::YELLOW);
    EXPECT_EQ(keys.size(), 4u) << "no two zones share a key";
    const ConeCensus end = ConeCensus::Take(*pool);
    EXPECT_TRUE(end.ProblemsSince(start).empty()) << end.Summary();
    // The four orange cones have become two blue and two yellow ones, and those waiting in a
    // pickup zone count as being in the machine.
    EXPECT_EQ(end.Count(ConeType::BLUE, ConePlace::MACHINE), 2);
    EXPECT_EQ(end.Count(ConeType::YELLOW, ConePlace::MACHINE), 2);
}

} // namespace
} // namespace shoreline::test
