// Paying by standing: the share of each frame against the live ledger, the start delay, running out,
// coins that arrive mid-payment, and what the settings store holds after each commit.
#include "core/CoreFixture.h"
#include "core/StandingPayment.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace shoreline::test {
namespace {

constexpr float kDt = 1.f / 60.f;
const std::string kKey = "QuickTurn";

class StandingPaymentTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        scene = BuildGameScene();
    }
    CurrencyManager& Ledger() { return *scene.currency; }
    int Coins() { return Ledger().GetCurrencyCount(Currencies::COINS); }

    // Steps the payment past its delay frame by frame (arrivals land before the given frame), recording
    // each frame's share, until it stops or `maxFrames` pass.
    std::vector<int> Run(StandingPayment& p, int maxFrames, const std::map<int, int>& arrivals = {}) {
        std::vector<int> shares;
        float t = 10.f;
        p.Begin(Coins(), t);
        for (int frame = 0; frame < maxFrames; ++frame) {
            t += kDt;
            if (auto it = arrivals.find(frame); it != arrivals.end())
                Ledger().IncrementCurrencyCountBy(Currencies::COINS, it->second);
            const int before = p.Remaining();
            last = p.Update(Ledger(), t);
            if (before != p.Remaining()) shares.push_back(before - p.Remaining());
            if (!p.IsOngoing()) break;
        }
        return shares;
    }

    GameScene scene;
    StandingPayment::Step last = StandingPayment::Step::Idle;
};

struct PaymentCase {
    const char* name;
    int price;
    int steps;
    int coins;
    std::map<int, int> arrivals; // frame -> coins added by someone else just before it
    int expectedFrames;          // frames that took coins
    int firstShare, lastShare;
    int remainingAfter, coinsAfter;
    StandingPayment::Step end;
};

TEST_F(StandingPaymentTest, EachFramePaysItsShareFromTheLiveLedger) {
    using S = StandingPayment::Step;
    // The delay is 0.5 s: frames 0..29 wait, frame 30 is the first strictly past it.
    const std::vector<PaymentCase> cases = {
        {"even price, rich player", 100, 20, 1000, {}, 20, 5, 5, 0, 900, S::Completed},
        {"uneven price leaves a smaller last share", 125, 20, 1000, {}, 21, 6, 5, 0, 875, S::Completed},
        {"price below the step count pays 1 a frame", 7, 20, 50, {}, 7, 1, 1, 0, 43, S::Completed},
        {"zero steps pays 1 a frame", 5, 0, 50, {}, 5, 1, 1, 0, 45, S::Completed},
        {"negative steps pays 1 a frame", 3, -4, 50, {}, 3, 1, 1, 0, 47, S::Completed},
        {"share capped by coins on hand", 100, 20, 3, {}, 1, 3, 3, 97, 0, S::OutOfCoins},
        {"coins run out partway", 100, 10, 35, {}, 4, 10, 5, 65, 0, S::OutOfCoins},
        {"exactly the price", 40, 20, 40, {}, 20, 2, 2, 0, 0, S::Completed},
        // 10 coins at 5 a frame: the ledger pays 5 on frame 30, 50 more arrive before frame 31 and pay
        // on at the same share until the ledger is empty.
        {"coins arriving mid-payment are kept and pay on",
         100,
         20,
         10,
         {{31, 50}},
         12,
         5,
         5,
         40,
         0,
         S::OutOfCoins},
        {"arrivals beyond the price stay with the player",
         60,
         20,
         60,
         {{35, 500}},
         20,
         3,
         3,
         0,
         500,
         S::Completed},
    };
    for (const PaymentCase& c : cases) {
        SCOPED_TRACE(c.name);
        settings->DeleteAll();
        Ledger().SetCurrencyCount(Currencies::COINS, c.coins);
        StandingPayment p;
        p.stepCount = c.steps;
        p.Load(kKey, c.price);
        const std::vector<int> shares = Run(p, 600, c.arrivals);
        ASSERT_EQ(static_cast<int>(shares.size()), c.expectedFrames);
        EXPECT_EQ(shares.front(), c.firstShare);
        EXPECT_EQ(shares.back(), c.lastShare);
        EXPECT_EQ(p.Remaining(), c.remainingAfter);
        EXPECT_EQ(last, c.end);
        int arrived = 0;
        for (auto& [frame, n] : c.arrivals)
            arrived += n;
        EXPECT_EQ(Coins(), c.coinsAfter);
        EXPECT_EQ(c.coins + arrived - Coins(), c.price - p.Remaining()) << "paid coins must equal price paid";
        if (c.end == S::Completed)
            EXPECT_FALSE(settings->HasKey(kKey));
        else
            EXPECT_EQ(settings->GetInt(kKey, -1), c.remainingAfter);
    }
}

TEST_F(StandingPaymentTest, NothingIsPaidUntilStrictlyPastTheDelay) {
    Ledger().SetCurrencyCount(Currencies::COINS, 1000);
    StandingPayment p;
    p.startDelay = 0.5f;
    p.Load(kKey, 100);
    p.Begin(Coins(), 2.f);
    EXPECT_EQ(p.Update(Ledger(), 2.25f), StandingPayment::Step::Waiting);
    EXPECT_EQ(p.Update(Ledger(), 2.5f), StandingPayment::Step::Waiting) << "the delay is strictly exceeded";
    EXPECT_EQ(p.Remaining(), 100);
    EXPECT_EQ(p.Update(Ledger(), 2.5001f), StandingPayment::Step::Paid);
    EXPECT_EQ(p.Remaining(), 95);
}

TEST_F(StandingPaymentTest, SteppingOffBeforeTheDelayPaysNothingAndStoresThePrice) {
    Ledger().SetCurrencyCount(Currencies::COINS, 1000);
    StandingPayment p;
    p.Load(kKey, 150);
    p.Begin(Coins(), 1.f);
    p.Update(Ledger(), 1.2f);
    p.End();
    EXPECT_FALSE(p.IsOngoing());
    EXPECT_EQ(p.Update(Ledger(), 5.f), StandingPayment::Step::Idle);
    EXPECT_EQ(Coins(), 1000);
    EXPECT_EQ(settings->GetInt(kKey, -1), 150);
}

// A frame's coins and its remaining price are one commit: the file holds both after every paying frame,
// without waiting for the end-of-frame commit.
TEST_F(StandingPaymentTest, EachPayingFrameCommitsCoinsAndPriceTogether) {
    Ledger().SetCurrencyCount(Currencies::COINS, 30);
    StandingPayment p;
    p.Load(kKey, 100);
    p.Begin(Coins(), 0.f);
    float t = 0.6f;
    while (p.Update(Ledger(), t) == StandingPayment::Step::Paid) {
        const auto disk = SettingsOnDisk();
        const auto coins = IntIn(disk, SaveKeys::CurrencyCountKey("COINS"));
        const auto price = IntIn(disk, kKey);
        ASSERT_TRUE(coins && price);
        EXPECT_EQ(30 - *coins, 100 - *price);
        t += kDt;
    }
    EXPECT_EQ(IntIn(SettingsOnDisk(), kKey), 70);
}

// The completing frame commits the coins together with whatever onPaid stored, and without the price key.
TEST_F(StandingPaymentTest, CompletionLandsInTheSameCommitAsTheLastCoins) {
    Ledger().SetCurrencyCount(Currencies::COINS, 500);
    StandingPayment p;
    p.Load(kKey, 40);
    int paidCalls = 0;
    std::optional<int> coinsSeenByOnPaid;
    p.onPaid = [&] {
        ++paidCalls;
        coinsSeenByOnPaid = IntIn(SettingsOnDisk(), SaveKeys::CurrencyCountKey("COINS"));
        settings->SetInt("QuickTurnMap", 1);
    };
    Run(p, 100);
    EXPECT_EQ(last, StandingPayment::Step::Completed);
    EXPECT_EQ(paidCalls, 1);
    EXPECT_EQ(coinsSeenByOnPaid, 462) << "the last share is not yet committed while onPaid runs";
    const auto disk = SettingsOnDisk();
    EXPECT_EQ(IntIn(disk, SaveKeys::CurrencyCountKey("COINS")), 460);
    EXPECT_EQ(IntIn(disk, "QuickTurnMap"), 1);
    EXPECT_FALSE(IntIn(disk, kKey).has_value());
    EXPECT_EQ(p.Update(Ledger(), 100.f), StandingPayment::Step::Idle) << "a completed payment stops";
}

TEST_F(StandingPaymentTest, AnEmptyLedgerEndsThePaymentAndANewOneResumes) {
    Ledger().SetCurrencyCount(Currencies::COINS, 12);
    StandingPayment p;
    p.Load(kKey, 100);
    Run(p, 100);
    EXPECT_EQ(last, StandingPayment::Step::OutOfCoins);
    EXPECT_EQ(p.Remaining(), 88);
    // Stepping off and on with fresh coins starts over with its own delay and a share for the new price.
    Ledger().SetCurrencyCount(Currencies::COINS, 1000);
    p.Begin(Coins(), 50.f);
    EXPECT_EQ(p.StepValue(), 4);
    EXPECT_EQ(p.Update(Ledger(), 50.3f), StandingPayment::Step::Waiting);
    EXPECT_EQ(p.Update(Ledger(), 50.6f), StandingPayment::Step::Paid);
    EXPECT_EQ(p.Remaining(), 84);
}

TEST_F(StandingPaymentTest, APartlyPaidPriceResumesAfterARestart) {
    Ledger().SetCurrencyCount(Currencies::COINS, 20);
    {
        StandingPayment p;
        p.Load(kKey, 100);
        Run(p, 3); // the start delay is not over within 3 frames
        EXPECT_EQ(p.Remaining(), 100);
        Run(p, 100);
        EXPECT_EQ(p.Remaining(), 80);
    }
    Restart();
    scene = BuildGameScene();
    EXPECT_EQ(Coins(), 20 - 20);
    StandingPayment again;
    again.Load(kKey, 100);
    EXPECT_EQ(again.Remaining(), 80);
    StandingPayment other;
    other.Load("BlueConvertor", 400);
    EXPECT_EQ(other.Remaining(), 400) << "an absent key means the full price";
}

} // namespace
} // namespace shoreline::test
