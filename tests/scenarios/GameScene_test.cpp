// The shipped game scene as a player meets it: stations that share the sand leave each other alone.
#include "cash/CoinStackManager.h"
#include "cones/ConePool.h"
#include "lessons/ConePlaceholder.h"
#include "lessons/DrivingLanesManager.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "support/GameSessionFixture.h"

#include <gtest/gtest.h>

namespace shoreline::test {
namespace {

// Plays the shipped scene through the base fixture, which boots a session and runs it for one
// second before a test body starts. The tests then find their objects in the live engine by path,
// by type or through an instance accessor, and act on the components directly. Cone placement and
// coin moves play out over simulated frames, so each test calls Run between such an action and the
// checks on where things ended up.
class GameSceneTest : public GameSessionTest {
protected:
    void SetUp() override {
        GameSessionTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the pool lookup would go on with a session that never started.
        if (HasFatalFailure()) return;
        ASSERT_NE(ConePool::FromScene(), nullptr) << "the game scene is up";
    }
};

TEST_F(GameSceneTest, APlacedConeStandsOnItsSlotThroughItsRewardBurst) {
    GameObject* slotObject = session->engine().FindByPath("Lane1/ConePlaceholder");
    ASSERT_NE(slotObject, nullptr);
    auto* slot = slotObject->GetComponent<ConePlaceholder>();
    ASSERT_NE(slot, nullptr);
    IStackableItem* cone = ConePool::FromScene()->GetItemFromPool(slot->GetConeTypeRequired());
    ASSERT_NE(cone, nullptr);
    // The cone starts 1.5 above the slot and 1 to the side of it, so ending within 0.1 of the
    // arrangement point shows that the placement moved it there.
    cone->transform().SetPosition(slot->transform().position() + glm::vec3(0.f, 1.5f, -1.f));
    cone->gameObject().SetActive(true);
    slot->AddConeInPlace(*cone, true); // pays: coins burst out of the slot
    Run(3.f);
    const glm::vec3 at = cone->transform().position();
    EXPECT_LT(glm::distance(at, slot->m_Arrangement->position()), 0.1f)
        << "at " << at.x << ", " << at.y << ", " << at.z;
    // The y of the rotated up vector is the cosine of the tilt, so 0.99 allows a lean of about 8
    // degrees.
    EXPECT_GT((cone->transform().rotation() * glm::vec3(0.f, 1.f, 0.f)).y, 0.99f) << "upright";
    EXPECT_FALSE(cone->GetRB()->isKinematic);
}

TEST_F(GameSceneTest, TheLaneQueriesAndTheCoinStackServeFromTheShippedScene) {
    auto* lanes = session->engine().FindObjectOfType<DrivingLanesManager>();
    ASSERT_NE(lanes, nullptr);
    GameObject* laneObject = session->engine().FindByPath("Lane1");
    ASSERT_NE(laneObject, nullptr);
    DrivingLane* lane1 = laneObject->GetComponent<DrivingLane>();
    ASSERT_FALSE(lanes->m_AllLanesInLevel.empty());
    EXPECT_EQ(lanes->m_AllLanesInLevel[0].Get(), lane1);
    // One random draw could land on Lane1 by luck; eight in a row make a wrongly offered lane
    // likely to show up.
    for (int i = 0; i < 8; ++i) // a random pick among the open lanes: the locked ones are never offered
        EXPECT_EQ(lanes->GetLaneWithNoCustomers(), lane1) << "an empty queue at the start";
    EXPECT_EQ(lanes->GetLaneWithCustomerWaiting(), nullptr);

    CoinStackManager* coins = CoinStackManager::Instance();
    ASSERT_NE(coins, nullptr);
    ASSERT_NE(coins->_CoinParent.Get(), nullptr);
    Transform& from = session->engine().CreateGameObject("CoinSpawn").transform();
    from.SetPosition(coins->_CoinParent->position() + glm::vec3(2.f, 1.f, 0.f));
    for (int i = 0; i < 3; ++i)
        coins->SpawnAndMoveCoinInStack(Ref<Transform>(from));
    Run(1.f);
    ASSERT_EQ(coins->ActiveCoinStack().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const Transform* coin = coins->ActiveCoinStack()[i].Get();
        ASSERT_NE(coin, nullptr);
        EXPECT_EQ(coin->parent(), coins->_CoinParent.Get());
        // Measured in the parent's local space: coins 0, 1 and 2 belong at heights 0, one delta
        // and two deltas, wherever the parent stands.
        EXPECT_NEAR(glm::distance(coin->localPosition, glm::vec3(0.f, coins->m_UpwardsDelta * i, 0.f)), 0.f,
                    1e-3f)
            << "coin " << i;
    }
    // With a delta of zero the loop above would still pass with the three coins in one spot, so
    // the spacing needs its own check.
    EXPECT_GT(coins->m_UpwardsDelta, 0.f) << "coins stack up, not into each other";
    coins->ClearAllCoinStack(glm::vec3(0.f, 0.f, 0.f));
    Run(1.f);
    EXPECT_EQ(coins->StackCounter(), 0);
    EXPECT_TRUE(coins->ActiveCoinStack().empty());
}

} // namespace
} // namespace shoreline::test
