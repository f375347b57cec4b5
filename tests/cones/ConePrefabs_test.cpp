// The shipped cone, storage and placeholder prefabs load strictly and work together in a small scene.
#include "cones/ConeSceneFixture.h"
#include "platform/data/SceneLoader.h"

#include <filesystem>
#include <fstream>

namespace shoreline::test {
namespace {

class ConePrefabsTest : public ConeSceneTest {
protected:
    void SetUp() override {
        ConeSceneTest::SetUp();
        assets = Dir() / "assets";
        std::filesystem::create_directories(assets / "scenes");
        std::filesystem::create_directories(assets / "prefabs");
        const std::filesystem::path shipped =
            std::filesystem::path(SHORELINE_SOURCE_DIR) / "assets" / "prefabs";
        for (const char* name :
             {"cone", "cone_blue", "cone_green", "cone_yellow", "cone_storage", "cone_placeholder"})
            std::filesystem::copy_file(shipped / (std::string(name) + ".json"),
                                       assets / "prefabs" / (std::string(name) + ".json"));
    }
    std::filesystem::path assets;
};

TEST_F(ConePrefabsTest, APoolStorageAndPlaceholderBuiltFromThePrefabsRunTheConeLoop) {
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
    EXPECT_EQ(storage->m_Arrangements.size(), 24u);

    auto* slot = engine->FindByPath("Slot")->GetComponent<ConePlaceholder>();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->gameObject().layer, 9);
    EXPECT_EQ(slot->m_ColorSpriteRenderer->color, slot->m_BlueSprite);
    IStackableItem* blue = pool->GetItemFromPool(ConeType::BLUE);
    blue->gameObject().SetActive(true);
    slot->AddConeInPlace(*blue, false);
    Seconds(0.5f);
    EXPECT_FALSE(blue->GetRB()->isKinematic);
    Seconds(2.f);
    // Set free, it stands still on its slot.
    const glm::vec3 at = blue->transform().position();
    EXPECT_LT(glm::distance(at, slot->m_Arrangement->position()), 0.05f)
        << at.x << " " << at.y << " " << at.z;
    EXPECT_GT((blue->transform().rotation() * glm::vec3(0.f, 1.f, 0.f)).y, 0.99f) << "upright";
    EXPECT_TRUE(ConeCensus::Take(*pool).problems().empty());
}

} // namespace
} // namespace shoreline::test
