// The coin stack: slots by height, clearing from the top wholly or by a number, the timing of the
// flights, and clear requests dropped while a clear runs.
#include "CashFixture.h"

#include "cash/CoinStackManager.h"

namespace shoreline::test {
namespace {

// Builds a small scene around one stack manager, then checks where its coins go and at what
// moment. A test adds coins, runs time until their hops are over, and copies the coin list before
// asking for a clear, because the manager's own list shrinks as coins leave. WatchFlights must
// follow the clear request directly: it steps the frames and fills left and idleAt, which the
// timing checks read afterwards.
class CoinStackTest : public CashTest {
protected:
    void SetUp() override {
        CashTest::SetUp();
        engine->BeginBatch();
        engine->CreateGameObject("Haptics").AddComponent<HapticManager>();
        GameObject& coin = engine->CreateGameObject("StackCoin");
        coin.SetActive(false);
        GameObject& base = engine->CreateGameObject("StackBase");
        // The base is off the origin, so slot positions have to be local to it: with a step of
        // 0.25, slot 2 is at local y 0.5 and world y 1.5.
        base.transform().localPosition = {3.f, 1.f, 0.f};
        GameObject& spawn = engine->CreateGameObject("Spawn");
        spawn.transform().localPosition = {0.f, 0.f, -4.f};
        spawnPoint = &spawn.transform();
        stack = &engine->CreateGameObject("CoinStackManager").AddComponent<CoinStackManager>();
        stack->m_CoinPrefab = coin;
        stack->_CoinParent = base.transform();
        stack->m_UpwardsDelta = 0.25f;
        engine->EndBatch();
    }
    void Add(int n) {
        // No frame runs between the spawns, so all n coins are listed while their hops are still
        // to come.
        for (int i = 0; i < n; ++i)
            stack->SpawnAndMoveCoinInStack(*spawnPoint);
    }
    // Steps until the stack is idle, noting when each tracked coin leaves its parent.
    void WatchFlights(const std::vector<Transform*>& coins, float seconds) {
        // The loop runs for the whole time given, even after the stack goes idle, so that the last
        // coins can still arrive.
        for (int i = 0; i < static_cast<int>(seconds / dt); ++i) {
            // A coin with no parent has taken off. Only the first sighting is kept, and it is read
            // once a frame, so a time can be late by up to one dt.
            for (Transform* c : coins)
                if (!c->parent() && !left.count(c)) left[c] = Time::time();
            // A negative idleAt means not seen idle yet. Called with no clear running, this would
            // record the very first frame.
            if (!stack->IsClearing() && idleAt < 0.f) idleAt = Time::time();
            Frame(dt);
        }
    }
    // Bottom coin first, top coin last. The copied pointers let a test follow coins after the
    // manager has dropped them.
    std::vector<Transform*> Coins() const {
        std::vector<Transform*> out;
        for (auto& c : stack->ActiveCoinStack())
            out.push_back(c.Get());
        return out;
    }

    const float dt = 0.005f;
    CoinStackManager* stack = nullptr;
    Transform* spawnPoint = nullptr;
    // Reading a missing coin with [] would insert a time of 0, so the tests assert the size first.
    std::map<Transform*, float> left;
    float idleAt = -1.f;
};

TEST_F(CoinStackTest, CoinsHopOntoSlotsOneCoinHigherEach) {
    EXPECT_EQ(CoinStackManager::Instance(), stack);
    Add(3);
    std::vector<Transform*> coins = Coins();
    ASSERT_EQ(coins.size(), 3u);
    EXPECT_NEAR(glm::distance(coins[0]->position(), spawnPoint->position()), 0.f, 1e-4f)
        << "starts at the spawn";
    RunFor(0.6f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(coins[i]->parent(), stack->_CoinParent.Get());
        EXPECT_NEAR(glm::distance(coins[i]->localPosition, glm::vec3(0.f, 0.25f * i, 0.f)), 0.f, 1e-4f);
        EXPECT_NEAR(glm::distance(coins[i]->localEulerAngles(), glm::vec3(0.f, 90.f, 0.f)), 0.f, 0.01f);
    }
    EXPECT_EQ(stack->StackCounter(), 3);
    // The two counts are summed, so three coins must give three pulses whichever count a pulse
    // goes to.
    EXPECT_EQ(HapticManager::Instance()->HapticCount() + Haptics::PlayedCount(HapticKind::LightImpact), 3);
}

TEST_F(CoinStackTest, ClearUptoTakesFromTheTopAndTheNextCoinFillsTheGap) {
    Add(5);
    RunFor(0.6f);
    std::vector<Transform*> coins = Coins();
    const glm::vec3 end{-5.f, 0.f, 5.f};
    stack->ClearUpto(2, end);
    WatchFlights(coins, 0.6f);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_NEAR(left[coins[3]] - left[coins[4]], 0.02f, dt + 1e-4f) << "top first, 0.02 s apart";
    EXPECT_EQ(stack->StackCounter(), 3);
    EXPECT_EQ(stack->ActiveCoinStack().size(), 3u);
    EXPECT_FALSE(coins[4]->gameObject().activeSelf()) << "a flown coin is hidden on arrival";
    EXPECT_NEAR(glm::distance(coins[4]->position(), end), 0.f, 1e-3f);
    Add(1);
    RunFor(0.6f);
    // Three coins remain in slots 0 to 2, so the new one lands in slot 3, at 0.75.
    EXPECT_NEAR(Coins().back()->localPosition.y, 3 * 0.25f, 1e-4f);
}

TEST_F(CoinStackTest, ClearUptoBeyondTheStackFliesAllAndEndsAfterItsWaits) {
    Add(3);
    RunFor(0.6f);
    std::vector<Transform*> coins = Coins();
    stack->ClearUpto(10, {0.f, 0.f, 0.f});
    WatchFlights(coins, 0.4f);
    ASSERT_EQ(left.size(), 3u);
    // Three coins leave with two gaps of 0.02 s between them.
    EXPECT_NEAR(left[coins[0]] - left[coins[2]], 0.04f, dt + 1e-4f);
    EXPECT_NEAR(idleAt - left[coins[0]], 0.12f, 2 * dt) << "a last 0.02 s wait, then 0.1 s";
    EXPECT_EQ(stack->StackCounter(), 0);

    Add(2);
    RunFor(0.6f);
    stack->ClearUpto(0, {0.f, 0.f, 0.f});
    RunFor(0.3f);
    EXPECT_EQ(stack->StackCounter(), 1) << "a count of 0 still takes the top coin";
}

TEST_F(CoinStackTest, ClearAllDropsRequestsWhileRunningAndLeavesLateCoinsInPlace) {
    Add(4);
    RunFor(0.6f);
    std::vector<Transform*> coins = Coins();
    stack->ClearAllCoinStack({0.f, 0.f, 8.f});
    const float began = Time::time();
    stack->ClearUpto(1, {0.f, 0.f, 0.f}); // dropped
    stack->ClearAllCoinStack({0.f, 0.f, 0.f});
    // It is not in coins, which was copied earlier, so WatchFlights does not track it.
    Add(1); // added while clearing: not flown
    Transform* late = Coins().back();
    WatchFlights(coins, 0.7f);
    ASSERT_EQ(left.size(), 4u);
    EXPECT_NEAR(left[coins[3]], began, dt + 1e-4f);
    EXPECT_NEAR(left[coins[0]] - left[coins[3]], 0.05f * 3, dt + 1e-4f);
    EXPECT_NEAR(idleAt - left[coins[0]], 0.1f, 2 * dt);
    for (Transform* c : coins)
        EXPECT_NEAR(c->position().z, 8.f, 1e-3f) << "the dropped requests sent nothing";
    EXPECT_EQ(late->parent(), stack->_CoinParent.Get());
    EXPECT_TRUE(late->gameObject().activeSelf());
    // The late coin still stands on the base, but the finished clear has dropped it from the list
    // and the count.
    EXPECT_TRUE(stack->ActiveCoinStack().empty());
    EXPECT_EQ(stack->StackCounter(), 0);

    // Idle again: a new clear is accepted.
    Add(1);
    RunFor(0.6f);
    stack->ClearUpto(1, {0.f, 0.f, 0.f});
    EXPECT_TRUE(stack->IsClearing());
    // No frame has run since the request, so the top coin is taken off the count within the call
    // itself.
    EXPECT_EQ(stack->StackCounter(), 0);
}

} // namespace
} // namespace shoreline::test
