// Cash counter: payment layout and values, collection by the player, pool reuse and growth, and
// collections cut short or overlapping payments still counting every coin exactly once.
#include "CashFixture.h"

#include <numeric>
#include <random>

namespace shoreline::test {
namespace {

// Drives a CashCounter from BuildCounter with payments and a player moved in and out of its
// trigger, then compares three records: the coins on the counter, the picks heard through the
// pickup event, and the ledger read by Coins() and StoredCoins(). With n places at most n - 1
// coins are shown, and money beyond that raises CoinValue of the shown coins in turn. Frames
// advance only when a test asks for them, so a check right after a call sees its immediate effect.
// PaymentCase pairs a sequence of payments with the coin values it must leave.
struct PaymentCase {
    const char* name;
    int places;
    std::vector<int> payments;
    std::vector<int> values; // CoinValue of the shown coins, in placing order
};

class CashCounterPayments : public CashTest, public ::testing::WithParamInterface<PaymentCase> {};

// No player is built here, so nothing takes coins away and the settled layout can be compared with
// the places.
TEST_P(CashCounterPayments, ShowsAtMostOneCoinFewerThanPlacesAndKeepsThePaidValue) {
    const PaymentCase& c = GetParam();
    CounterScene s = BuildCounter(c.places);
    const glm::vec3 spawn{2.f, 0.f, -3.f};
    for (int pay : c.payments) {
        // The size before the call separates the coins this payment adds from earlier ones. A
        // payment that only raises values, like the 2 in {5, 2}, adds none and the loop below does
        // not run.
        const size_t before = s.counter->CoinsOnCounter().size();
        s.counter->SpawnCoinsOnCounter(pay, spawn);
        for (size_t i = before; i < s.counter->CoinsOnCounter().size(); ++i) {
            CoinPickup* coin = s.counter->CoinsOnCounter()[i].Get();
            EXPECT_TRUE(coin->gameObject().activeInHierarchy());
            // The first coin of the payment starts its hop at once, the others wait their turn.
            if (i > before) {
                EXPECT_NEAR(glm::distance(coin->transform().position(), spawn), 0.f, 1e-4f);
            }
        }
        // Long enough for the layout to end before the next payment: four coins need about 4 *
        // 0.01 + 0.1 = 0.14 s.
        RunFor(0.6f);
    }
    std::vector<int> values;
    for (auto& coin : s.counter->CoinsOnCounter())
        values.push_back(coin->CoinValue);
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(std::accumulate(values.begin(), values.end(), 0),
              std::accumulate(c.payments.begin(), c.payments.end(), 0))
        << "the value on the counter is what was paid";
    EXPECT_EQ(ActiveCoins(*s.counter), static_cast<int>(c.values.size()))
        << "the overflow coin stays in the pool";
    EXPECT_EQ(s.counter->ArrangementCounterIndex(), static_cast<int>(c.values.size()));
    EXPECT_TRUE(s.counter->CanPickup());
    // Coin i belongs to place i. The counter top is at y = 1 and a coin is 0.1 high, so a resting
    // coin has its centre near 1.05 while its place is at 1.1; the height therefore gets a wider
    // tolerance than x and z.
    for (size_t i = 0; i < s.counter->CoinsOnCounter().size(); ++i) {
        glm::vec3 coin = s.counter->CoinsOnCounter()[i]->transform().position();
        glm::vec3 place = s.places[i]->position();
        EXPECT_NEAR(coin.x, place.x, 0.05f) << "coin " << i;
        EXPECT_NEAR(coin.z, place.z, 0.05f) << "coin " << i;
        EXPECT_NEAR(coin.y, place.y, 0.2f) << "coin " << i << " rests on the counter";
    }
    EXPECT_EQ(Coins(), 0) << "nothing is counted before the player collects";
}

// With 3 places and 9 paid, two coins appear and the other 7 go round them, 4 to the first and 3
// to the second, giving {5, 4}. In {2, 5} the second payment adds two coins and its last 3 raise
// coins 0 to 2. In {5, 2} the raising starts again at coin 0, hence 3, 2, 1, 1.
INSTANTIATE_TEST_SUITE_P(
    Layouts, CashCounterPayments,
    ::testing::Values(PaymentCase{"FewerThanPlaces", 5, {3}, {1, 1, 1}},
                      PaymentCase{"OneFewerThanPlaces", 5, {4}, {1, 1, 1, 1}},
                      PaymentCase{"OneTooMany", 5, {5}, {2, 1, 1, 1}},
                      PaymentCase{"OverflowWrapsOverTheShownCoins", 3, {9}, {5, 4}},
                      PaymentCase{"SecondPaymentFillsThenRides", 5, {2, 5}, {2, 2, 2, 1}},
                      PaymentCase{"FullCounterOnlyRaisesValues", 5, {5, 2}, {3, 2, 1, 1}},
                      PaymentCase{"NothingPaid", 5, {0}, {}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(CashTest, PlayerWaitingAtTheCounterCollectsEachCoinOnceAfterTheLayout) {
    CounterScene s = BuildCounter(6);
    GameObject& player = BuildPlayer({0.f, 0.5f, 0.f});
    const float dt = 0.005f;
    // The trigger contact is only noticed while frames run, so the player is registered before
    // anything is paid.
    RunFor(0.1f, dt);
    EXPECT_TRUE(s.counter->HasPlayer());
    EXPECT_EQ(CountLines("Picking all cash"), 0) << "a counter that was never paid ignores the player";

    const float paidAt = Time::time();
    s.counter->SpawnCoinsOnCounter(8, {0.f, 0.f, -3.f}); // 5 coins shown, worth 8 together
    RunFor(0.6f, dt);

    // Fatal on a mismatch, because the lines below index into picks.
    ASSERT_EQ(picks.size(), 5u);
    // Hops 0.01 s apart, then 0.1 s; coins leave one per 0.02 s.
    EXPECT_NEAR(picks[0].time - paidAt, 5 * 0.01f + 0.1f, 2 * dt);
    // At 5 ms a frame, 0.02 s is four frames; the tolerance lets a coin leave one frame early or
    // late.
    for (size_t i = 1; i < picks.size(); ++i)
        EXPECT_NEAR(picks[i].time - picks[i - 1].time, 0.02f, dt + 1e-4f);
    EXPECT_EQ(Coins(), 8);
    EXPECT_EQ(StoredCoins(), 8) << "the ledger stores each change at once";
    // The 8 is spread as 2, 2, 2, 1, 1, yet a coin worth 2 still sends a single icon marked x1.
    EXPECT_EQ(game.mover->flights, std::vector<std::string>(5, "to COINS from Coin x1"))
        << "one icon per coin, whatever its value";
    EXPECT_EQ(CountLines("Picking all cash"), 1);
    EXPECT_EQ(Haptics::PlayedCount(HapticKind::Success), 2) << "at the start and at the end";
    EXPECT_EQ(ActiveCoins(*s.counter), 0) << "collected coins are free in the pool again";
    EXPECT_FALSE(s.counter->CanPickup());
    EXPECT_EQ(s.counter->TotalCoins(), 0);

    // Leaving and coming back to an empty counter collects nothing more.
    player.transform().localPosition.x = 20.f;
    RunFor(0.1f, dt);
    EXPECT_FALSE(s.counter->HasPlayer());
    player.transform().localPosition.x = 0.f;
    RunFor(0.1f, dt);
    EXPECT_EQ(picks.size(), 5u);
    EXPECT_EQ(Coins(), 8);
}

// A counter laid out with no coin places shows no coin, but what was paid there is still collected.
TEST_F(CashTest, ACounterWithNoPlacesStillHandsOverWhatWasPaid) {
    // Zero places is the edge of the n - 1 rule: there is no shown coin whose value could carry
    // the payment, so the amount has to be kept some other way until the player comes.
    CounterScene s = BuildCounter(0);
    GameObject& player = BuildPlayer({20.f, 0.5f, 0.f});
    s.counter->SpawnCoinsOnCounter(4, {0.f, 0.f, -3.f});
    RunFor(0.3f);
    EXPECT_EQ(ActiveCoins(*s.counter), 0);
    player.transform().localPosition.x = 0.f;
    RunFor(0.3f);
    EXPECT_EQ(Coins(), 4);
    // The player is already inside, so no new arrival can start this collection; the payment
    // itself has to lead to it.
    s.counter->SpawnCoinsOnCounter(3, {0.f, 0.f, -3.f}); // paid while the player stands there
    RunFor(0.3f);
    EXPECT_EQ(Coins(), 7);
    EXPECT_EQ(StoredCoins(), 7);
}

// Six coins need about 6 * 0.01 + 0.1 = 0.16 s to be laid out. The player steps in 0.02 s after
// the payment, the check at 0.05 s must find no pick, and the one at 0.17 s must find some.
TEST_F(CashTest, PlayerArrivingDuringTheFirstLayoutWaitsForItsEnd) {
    CounterScene s = BuildCounter(10);
    GameObject& player = BuildPlayer({20.f, 0.5f, 0.f});
    const float dt = 0.005f;
    RunFor(0.05f, dt);
    s.counter->SpawnCoinsOnCounter(6, {0.f, 0.f, -3.f});
    RunFor(0.02f, dt);
    player.transform().localPosition.x = 0.f;
    RunFor(0.03f, dt);
    EXPECT_TRUE(s.counter->HasPlayer());
    EXPECT_TRUE(picks.empty()) << "no collection while the coins are still being laid out";
    RunFor(0.12f, dt);
    EXPECT_FALSE(picks.empty()) << "the end of the layout starts the collection, the player being there";
    RunFor(0.3f, dt);
    EXPECT_EQ(Coins(), 6);
}

TEST_F(CashTest, CoinsReusedFromThePoolAreWorthOneAgain) {
    CounterScene s = BuildCounter(5);
    GameObject& player = BuildPlayer({20.f, 0.5f, 0.f});
    // Five places show four coins, so 7 becomes 2, 2, 2, 1 and three pool coins go back with a
    // raised value.
    s.counter->SpawnCoinsOnCounter(7, {0.f, 0.f, -3.f});
    RunFor(0.5f);
    player.transform().localPosition.x = 0.f;
    RunFor(0.5f);
    EXPECT_EQ(Coins(), 7);
    player.transform().localPosition.x = 20.f;
    RunFor(0.1f);

    // The values are read before any frame runs, so they must already be reset when the payment
    // call returns.
    s.counter->SpawnCoinsOnCounter(2, {0.f, 0.f, -3.f});
    std::vector<int> values;
    for (auto& coin : s.counter->CoinsOnCounter())
        values.push_back(coin->CoinValue);
    EXPECT_EQ(values, (std::vector<int>{1, 1})) << "the first coins of the pool were worth 2 last time";
    RunFor(0.5f);
    player.transform().localPosition.x = 0.f;
    RunFor(0.5f);
    EXPECT_EQ(Coins(), 9) << "each collection credits exactly the payments it gathers";
    // Still the starting size: the second payment took coins back from the pool and did not make
    // it grow.
    EXPECT_EQ(s.counter->CoinPoolList().size(), 30u);
}

TEST_F(CashTest, PoolStartsWithThirtyAndGrowsByTwentyWhenDry) {
    CounterScene s = BuildCounter(5);
    ASSERT_EQ(s.counter->CoinPoolList().size(), 30u);
    for (auto& coin : s.counter->CoinPoolList()) {
        EXPECT_FALSE(coin->gameObject().activeSelf());
        EXPECT_EQ(coin->transform().parent()->gameObject().name, "CoinPool");
        // An active coin counts as taken, so switching on all thirty leaves the pool with none to
        // give.
        coin->gameObject().SetActive(true);
    }
    CoinPickup* next = s.counter->GetCoinFromPool();
    ASSERT_EQ(s.counter->CoinPoolList().size(), 50u);
    EXPECT_EQ(next, s.counter->CoinPoolList()[30].Get()) << "the first of the new coins";
}

// A collection cut short must still count every coin it took off the counter, and only once.
enum class Interruption { CounterDeactivated, CounterDestroyed, ApplicationQuit, GameRestarted };

class CashCounterInterrupted : public CashTest, public ::testing::WithParamInterface<Interruption> {};

// Each interruption strikes part way through a run. The coins still waiting must then be credited
// by the interruption itself, since the run will not go on normally.
TEST_P(CashCounterInterrupted, CollectionCutShortStillCountsEveryCoinOnce) {
    CounterScene s = BuildCounter(12);
    GameObject& player = BuildPlayer({20.f, 0.5f, 0.f});
    s.counter->SpawnCoinsOnCounter(15, {0.f, 0.f, -3.f}); // 11 coins shown, worth 15 together
    RunFor(0.5f);
    player.transform().localPosition.x = 0.f;
    // Eleven coins leaving 0.02 s apart take about 0.2 s, so this stops with some collected and
    // some waiting. The two ASSERTs confirm it; otherwise the test could pass without interrupting
    // anything.
    RunFor(0.07f);
    ASSERT_GT(picks.size(), 0u);
    ASSERT_GT(s.counter->CoinsWaitingToFly(), 0) << "the run is under way";

    switch (GetParam()) {
    case Interruption::CounterDeactivated:
        s.counter->gameObject().SetActive(false);
        break;
    case Interruption::CounterDestroyed:
        // The counter is gone after this, so the checks behind the switch read only the ledger and
        // picks and never touch s.counter.
        Destroy(s.counter->gameObject());
        Frame();
        break;
    case Interruption::ApplicationQuit:
        engine->SendApplicationQuit();
        break;
    case Interruption::GameRestarted:
        // Only the disk is read here, and the case returns early: Coins() goes through the game
        // scene of the session that has just ended.
        Restart();
        EXPECT_EQ(IntIn(SettingsOnDisk(), SaveKeys::CurrencyCountKey("COINS")).value_or(0), 15);
        return;
    }
    // No frame has run since the deactivation or the quit message, so the remaining coins must
    // have been credited inside those calls.
    EXPECT_EQ(Coins(), 15);
    EXPECT_EQ(StoredCoins(), 15);
    EXPECT_EQ(picks.size(), 11u) << "every coin collected exactly once";
    // Gives any step left over from the broken run time to fire and credit a coin twice.
    RunFor(0.5f);
    EXPECT_EQ(Coins(), 15) << "nothing is counted again later";
}

INSTANTIATE_TEST_SUITE_P(Interruptions, CashCounterInterrupted,
                         ::testing::Values(Interruption::CounterDeactivated, Interruption::CounterDestroyed,
                                           Interruption::ApplicationQuit, Interruption::GameRestarted),
                         [](const auto& testCase) {
                             // GoogleTest needs unique test names made of letters, digits and
                             // underscores.
                             switch (testCase.param) {
                             case Interruption::CounterDeactivated:
                                 return std::string("CounterDeactivated");
                             case Interruption::CounterDestroyed:
                                 return std::string("CounterDestroyed");
                             case Interruption::ApplicationQuit:
                                 return std::string("ApplicationQuit");
                             default:
                                 return std::string("GameRestarted");
                             }
                         });

TEST_F(CashTest, OverlappingPaymentsAndCollectionsKeepPlacesInRangeAndCountEveryCoinOnce) {
    const int places = 6;
    CounterScene s = BuildCounter(places);
    GameObject& player = BuildPlayer({20.f, 0.5f, 0.f});
    // A fixed seed repeats the same sequence on each run, so a failing frame number can be
    // reproduced.
    std::mt19937 rng(7);
    int paid = 0;
    const float dt = 0.005f;
    for (int frame = 0; frame < 1500; ++frame) {
        // Payments a few hundredths of a second apart, and the player coming and going meanwhile.
        if (rng() % 6 == 0) {
            // Ranges from 0 to 8, so empty payments and ones larger than the 5 visible coins both
            // occur.
            int pay = static_cast<int>(rng() % 9);
            paid += pay;
            s.counter->SpawnCoinsOnCounter(pay, {0.f, 0.f, -3.f});
        }
        if (rng() % 25 == 0)
            player.transform().localPosition.x = player.transform().localPosition.x > 10.f ? 0.f : 20.f;
        engine->Step(dt);
        ASSERT_LE(s.counter->ArrangementCounterIndex(), places - 1) << "frame " << frame;
        ASSERT_LE(static_cast<int>(s.counter->CoinsOnCounter().size()), places - 1) << "frame " << frame;
        // An upper bound and not an equality: a coin taken off the counter but not yet collected
        // is in neither sum. Only a coin counted twice can push the total above what was paid.
        ASSERT_LE(Coins() + ValueOnCounter(*s.counter), paid) << "frame " << frame << ": counted twice";
    }
    // Whatever side the player was left on, he now stays at the counter long enough for the last
    // layout and collection to finish, so the totals must match exactly.
    player.transform().localPosition.x = 0.f;
    RunFor(1.f, dt);
    EXPECT_EQ(Coins(), paid) << "every coin paid reaches the ledger";
    EXPECT_TRUE(s.counter->CoinsOnCounter().empty());
    EXPECT_EQ(ActiveCoins(*s.counter), 0);
}

} // namespace
} // namespace shoreline::test
