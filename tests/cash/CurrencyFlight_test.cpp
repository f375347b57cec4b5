// Currency flights with the real mover and items: launch rhythm and pool limits, the burst and the homing
// on an icon that moves on screen, the flight out of the icon, and counts that never depend on a flight.
#include "CashFixture.h"

#include "cash/CurrencyMover.h"
#include "core/GameManager.h"
#include "platform/base/Screen.h"
#include "platform/camera/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

namespace shoreline::test {
namespace {

// Sends currency items between the world and an on-screen icon and checks when they leave, how
// they travel and that counts stay right. A test launches through the currency hub and then reads
// the mover's pool, where an active item is in the air and an inactive one is free. PointUnderIcon
// gives the world point that flights to the icon aim at and flights out of it start from. It is
// worked out afresh on each call, because the camera may have moved.
class CurrencyFlightTest : public CashTest {
protected:
    void SetUp() override {
        CashTest::SetUp();
        // The icon is anchored to the screen, so the world point under it depends on this size as
        // well as on the camera.
        Screen::SetSize(1280, 720);
        engine->BeginBatch();
        engine->CreateGameObject("Haptics").AddComponent<HapticManager>();
        GameObject& camObject = engine->CreateGameObject("MainCamera");
        camObject.tag = "MainCamera";
        camObject.transform().localPosition = {0.f, 16.f, -12.f};
        // The position has to be set first, since the direction to the origin is taken from it.
        camObject.transform().LookAt({0.f, 0.f, 0.f});
        cam = &camObject.AddComponent<Camera>();
        engine->CreateGameObject("GameManager").AddComponent<GameManager>().MainBrainCamera = *cam;

        GameObject& canvas = engine->CreateGameObject("HUD");
        canvas.AddComponent<Canvas>();
        GameObject& iconObject = engine->CreateGameObject("CoinIcon", &canvas.transform());
        icon = &iconObject.AddComponent<Image>();
        icon->sprite = "coin";
        icon->anchorMin = icon->anchorMax = {0.f, 1.f};
        icon->anchoredPosition = {60.f, -40.f};
        icon->sizeDelta = {56.f, 56.f};

        GameObject& item = engine->CreateGameObject("CoinItem");
        item.layer = 11;
        item.SetActive(false);
        auto& rb = item.AddComponent<Rigidbody>();
        item.AddComponent<SphereCollider>().radius = 0.2f;
        auto& currencyItem = item.AddComponent<CurrencyItem>();
        currencyItem.m_RB = rb;

        GameObject& moverObject = engine->CreateGameObject("CurrencyMover");
        mover = &moverObject.AddComponent<CurrencyMover>();
        mover->m_PoolParent = engine->CreateGameObject("ItemPool").transform();
        // No pool items are made here; the mover fills the pool itself, and 20 copies are expected
        // once the scene is up.
        mover->m_Configs.push_back({Currencies::COINS, currencyItem, {}, iconObject.transform()});
        game.currency->m_CurrencyMover = *mover;

        GameObject& far = engine->CreateGameObject("FarAway");
        // At 150 units a second a flight of about 400 units takes more than 2.5 s, on top of the
        // 0.5 s tumble. Items sent from here are therefore still in the air when the launch tests,
        // which run for up to 1 s, look at them.
        far.transform().localPosition = {0.f, 0.f, 400.f};
        farAway = &far.transform();
        GameObject& near = engine->CreateGameObject("NearBy");
        near.transform().localPosition = {1.f, 0.5f, 0.f};
        nearBy = &near.transform();
        engine->EndBatch();
        Frame();
    }

    // Reads through the mover, so it must not be called after a test has destroyed that object.
    const std::vector<Ref<CurrencyItem>>& Pool() const {
        return mover->ConfigFor(Currencies::COINS)->PoolList;
    }
    int ActiveItems() const {
        int n = 0;
        for (auto& item : Pool())
            n += item->gameObject().activeSelf();
        return n;
    }
    glm::vec3 PointUnderIcon() const {
        // The depth of 10 beyond the near plane has to agree with the one the mover uses, or every
        // distance measured to the icon would be off.
        return cam->ScreenToWorldPoint(glm::vec3(icon->ScreenPosition(), cam->nearClipPlane + 10.f));
    }

    Camera* cam = nullptr;
    Image* icon = nullptr;
    CurrencyMover* mover = nullptr;
    Transform* farAway = nullptr;
    Transform* nearBy = nullptr;
};

struct RhythmCase {
    const char* name;
    int count;
    std::vector<int> launchedBy; // items in the air after 0, 0.1, 0.2, ... s
};

class CurrencyFlightRhythm : public CurrencyFlightTest, public ::testing::WithParamInterface<RhythmCase> {};

TEST_P(CurrencyFlightRhythm, FirstItemLeavesAloneThenThreeEveryTenthOfASecond) {
    const RhythmCase& c = GetParam();
    ASSERT_EQ(Pool().size(), 20u);
    // From far away, so nothing comes back to the pool while the routine runs.
    game.currency->MoveCoinToCanvas(Currencies::COINS, *farAway, c.count);
    std::vector<int> seen;
    for (size_t step = 0; step < c.launchedBy.size(); ++step) {
        // Read before time advances, so the first entry counts what the call itself launched: for
        // 7 items the readings are 1, then 4, then 7.
        seen.push_back(ActiveItems());
        RunFor(0.1f, 0.005f);
    }
    EXPECT_EQ(seen, c.launchedBy);
    EXPECT_EQ(Coins(), 0) << "a flight never changes a count";
}

// With 25 asked for and 20 in the pool, one and six threes make 19, the next round finds a single
// free item, and the last five are never launched.
INSTANTIATE_TEST_SUITE_P(Counts, CurrencyFlightRhythm,
                         ::testing::Values(RhythmCase{"Zero", 0, {0, 0}}, RhythmCase{"One", 1, {1, 1, 1}},
                                           RhythmCase{"Seven", 7, {1, 4, 7, 7}},
                                           RhythmCase{
                                               "MoreThanThePool", 25, {1, 4, 7, 10, 13, 16, 19, 20, 20, 20}}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(CurrencyFlightTest, RoutineFindingNoFreeItemEndsWithoutLaunching) {
    // The pool is used up after about 0.7 s, so all 20 items are in the air when the second
    // request comes.
    game.currency->MoveCoinToCanvas(Currencies::COINS, *farAway, 25);
    RunFor(1.f, 0.005f);
    ASSERT_EQ(ActiveItems(), 20);
    std::vector<glm::vec3> before;
    for (auto& item : Pool())
        before.push_back(item->transform().position());
    // This request starts from the near point, so an item taken over by it would show up there,
    // while those in flight are still far down the z axis.
    game.currency->MoveCoinToCanvas(Currencies::COINS, *nearBy, 5);
    Frame();
    EXPECT_EQ(ActiveItems(), 20);
    for (size_t i = 0; i < Pool().size(); ++i)
        EXPECT_GT(glm::distance(Pool()[i]->transform().position(), nearBy->position()), 5.f)
            << "no item in the air was taken over";
}

TEST_F(CurrencyFlightTest, ItemsBurstUpwardsThenHomeOnTheIconWhileTheCameraMoves) {
    game.currency->MoveCoinToCanvas(Currencies::COINS, *nearBy, 3);
    // Free items are taken in list order, so three launches from a full pool use items 0, 1 and 2.
    CurrencyItem& first = *Pool()[0];
    EXPECT_NEAR(glm::distance(first.transform().position(), nearBy->position()), 0.f, 1e-4f);
    EXPECT_FALSE(first.m_RB->isKinematic);
    RunFor(0.1f);
    EXPECT_GT(first.m_RB->velocity().y, 0.f) << "the burst always jumps upwards at first";
    EXPECT_FALSE(first.m_MoveToCanvas) << "tumbling under physics for 0.5 s";

    // The camera pans fast: the point under the icon moves with it, and the items still arrive there.
    std::vector<float> lastDistance(3, 1e9f);
    // homed must turn true by itself; without it, homedKinematic would stay true for an item that
    // never homed at all.
    bool homedKinematic = true, homed = false;
    // The limit of 150 frames, 2.5 s at 60 a second, ends the loop even if an item never arrives.
    for (int frame = 0; frame < 150 && ActiveItems() > 0; ++frame) {
        // That is 24 units a second, well below the homing speed of 150, so the items can still
        // catch up with the moving point.
        cam->transform().localPosition.x += 0.4f;
        if (first.m_MoveToCanvas) {
            homed = true;
            homedKinematic = homedKinematic && first.m_RB->isKinematic;
        }
        // Measured before the step, so the value left over is from the last frame in the air. An
        // item never seen active keeps 1e9 and fails the bound below, which adds up to 3.9 units.
        for (int i = 0; i < 3; ++i)
            if (Pool()[i]->gameObject().activeSelf())
                lastDistance[i] = glm::distance(Pool()[i]->transform().position(), PointUnderIcon());
        Frame();
    }
    EXPECT_EQ(ActiveItems(), 0) << "every item is back in its pool";
    EXPECT_TRUE(homed && homedKinematic) << "physics hands over to homing";
    // Seen one frame before arriving: within one step of 150 u/s (plus the pan) of the icon's point.
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(lastDistance[i], 1.f + 150.f / 60.f + 0.4f) << "item " << i;
    for (auto& item : Pool())
        EXPECT_FALSE(item->m_MoveToCanvas);
}

TEST_F(CurrencyFlightTest, FlightOutOfTheIconSpreadsThenReachesItsWorldTarget) {
    game.currency->MoveFromCanvas(Currencies::COINS, *nearBy, 2);
    CurrencyItem& first = *Pool()[0];
    const glm::vec3 start = PointUnderIcon();
    EXPECT_TRUE(first.gameObject().activeSelf());
    EXPECT_NEAR(glm::distance(first.transform().position(), start), 0.f, 1e-3f);
    // The two waits lie on either side of 0.4 s: at 0.38 s the item is still spreading around the
    // icon, and at 0.42 s it has turned towards its target.
    RunFor(0.38f);
    const glm::vec3 spread = first.transform().position() - start;
    // The limit holds for each axis on its own, so the spread fills a box rather than a ball.
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_LE(std::abs(spread[axis]), CurrencyItem::canvasDelta + 0.01f);
    RunFor(0.04f);
    EXPECT_TRUE(first.m_MoveFromCanvas);
    glm::vec3 last = first.transform().position();
    for (int frame = 0; frame < 60 && first.gameObject().activeSelf(); ++frame) {
        // Kept from before each step, so that last is where the item was one frame before it was
        // hidden, at most 3.5 units from the target.
        last = first.transform().position();
        Frame();
    }
    EXPECT_FALSE(first.gameObject().activeSelf());
    EXPECT_LT(glm::distance(last, nearBy->position()), 1.f + 150.f / 60.f);
}

// Counting happens when a coin leaves the counter; no free item, or no mover at all, loses nothing.
TEST_F(CurrencyFlightTest, CollectedCoinsCountOnceWhateverBecomesOfTheirFlights) {
    game.currency->MoveCoinToCanvas(Currencies::COINS, *farAway, 20); // every item busy for a while
    RunFor(0.8f);
    ASSERT_EQ(ActiveItems(), 20);
    CounterScene s = BuildCounter(8, {0.f, 0.f, 5.f});
    GameObject& player = BuildPlayer({20.f, 0.5f, 5.f});
    s.counter->SpawnCoinsOnCounter(10, {0.f, 0.f, 2.f});
    RunFor(0.4f);
    // The player is put at the counter in one move, and the short run after it only lets the
    // collecting begin.
    player.transform().localPosition.x = 0.f;
    RunFor(0.06f);
    ASSERT_FALSE(picks.empty());
    // Some coins have been picked by now, so the rest of the collecting has to count without a
    // mover. The mover pointer and Pool are not used from here on.
    Destroy(mover->gameObject()); // the flights end mid-way
    RunFor(0.5f);
    EXPECT_EQ(Coins(), 10);
    EXPECT_EQ(StoredCoins(), 10);
}

} // namespace
} // namespace shoreline::test
