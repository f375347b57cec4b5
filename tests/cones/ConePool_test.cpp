// The cone pool: batches made at scene creation, growth when a colour runs out, and what a returned
// cone looks like when it is handed out again.
#include "cones/ConeSceneFixture.h"

namespace shoreline::test {
namespace {

class ConePoolTest : public ConeSceneTest {
protected:
    void Build() {
        Begin();
        pool = &MakePool({ConeType::ORANGE, ConeType::BLUE});
        End();
    }
    ConePool* pool = nullptr;
};

TEST_F(ConePoolTest, EveryColourHasAFullBatchOfFreeCopiesBeforeAnythingStarts) {
    Build();
    for (ConeType colour : {ConeType::ORANGE, ConeType::BLUE}) {
        SCOPED_TRACE(EnumName(colour));
        const auto& inventory = pool->Inventory(colour);
        ASSERT_EQ(inventory.size(), 50u);
        for (const auto& ref : inventory) {
            ASSERT_TRUE(ref);
            EXPECT_EQ(ref->GetConeType(), colour);
            EXPECT_TRUE(ConePool::IsFree(*ref));
            EXPECT_EQ(ref->transform().parent(), pool->m_Parent.Get());
            EXPECT_EQ(ref->transform().position(), pool->transform().position());
        }
    }
    EXPECT_TRUE(pool->Inventory(ConeType::YELLOW).empty());
    EXPECT_EQ(pool->GetItemFromPool(ConeType::YELLOW), nullptr) << "a colour without a template";
    EXPECT_EQ(ConePool::FromScene(), pool);
}

TEST_F(ConePoolTest, ARunOutColourGrowsByABatchAndHandsOutTheFirstNewCopy) {
    Build();
    const auto& orange = pool->Inventory(ConeType::ORANGE);
    for (int i = 0; i < 50; ++i) {
        IStackableItem* cone = pool->GetItemFromPool(ConeType::ORANGE);
        ASSERT_EQ(cone, orange[static_cast<size_t>(i)].Get()) << "the first free copy in creation order";
        cone->gameObject().SetActive(true);
    }
    IStackableItem* next = pool->GetItemFromPool(ConeType::ORANGE);
    ASSERT_EQ(orange.size(), 100u);
    EXPECT_EQ(next, orange[50].Get());
    EXPECT_TRUE(ConePool::IsFree(*next)) << "handed out still inactive";
    EXPECT_EQ(pool->Inventory(ConeType::BLUE).size(), 50u) << "other colours are untouched";

    // Giving one back makes it the next one out, before any of the new batch.
    pool->ReturnItemToPool(*orange[7]);
    EXPECT_EQ(pool->GetItemFromPool(ConeType::ORANGE), orange[7].Get());
}

TEST_F(ConePoolTest, AReturnedConeIsFrozenHiddenAndFullSizeButKeepsItsParent) {
    Build();
    GameObject& holder = engine->CreateGameObject("Placeholder");
    IStackableItem& cone = ActiveCone(*pool, ConeType::BLUE, {1.f, 0.f, 1.f});
    cone.transform().SetParent(&holder.transform());
    cone.ActivateRB();
    Frame();
    cone.transform().localScale = glm::vec3(0.f);
    ASSERT_FALSE(cone.GetRB()->isKinematic);

    pool->ReturnItemToPool(cone);
    EXPECT_TRUE(ConePool::IsFree(cone));
    EXPECT_EQ(cone.transform().localScale, glm::vec3(1.f));
    EXPECT_EQ(cone.transform().parent(), &holder.transform());
    EXPECT_TRUE(cone.GetRB()->isKinematic);
    EXPECT_FALSE(static_cast<Cone&>(cone).m_Collider->enabled());
    EXPECT_EQ(pool->GetItemFromPool(ConeType::BLUE), &cone);

    // A copy hidden by some other rule, inside an inactive parent, is free all the same.
    IStackableItem& other = ActiveCone(*pool, ConeType::BLUE);
    other.transform().SetParent(&holder.transform());
    holder.SetActive(false);
    EXPECT_TRUE(ConePool::IsFree(other));
}

} // namespace
} // namespace shoreline::test
