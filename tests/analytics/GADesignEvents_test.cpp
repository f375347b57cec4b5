// The event ids and kinds of the game's progress reports.
#include "analytics/GADesignEvents.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/analytics/MemoryAnalyticsSink.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace shoreline {
namespace {

// Checks the ids, kinds and status that GADesignEvents sends by catching its events in memory.
// SetUp shuts down any client left from an earlier test, then installs a fresh sink before
// initializing, so events from one test do not reach the next. The sink is moved into the client,
// and the fixture keeps a plain pointer to its event list, which is valid only while the client
// holds that sink.
class GADesignEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        AnalyticsClient::Shutdown();
        auto sink = std::make_unique<MemoryAnalyticsSink>();
        events = &sink->events;
        AnalyticsClient::SetSink(std::move(sink));
        AnalyticsClient::Initialize();
        designEvents = &engine.CreateGameObject("GADesignEvents").AddComponent<GADesignEvents>();
    }
    void TearDown() override { AnalyticsClient::Shutdown(); }
    Engine engine;
    GADesignEvents* designEvents = nullptr;
    std::vector<AnalyticsEvent>* events = nullptr;
};

TEST_F(GADesignEventsTest, EachOperationSendsExactlyOneEventWithItsId) {
    using Kind = AnalyticsEvent::Kind;
    struct Case {
        std::function<void(GADesignEvents&)> fire;
        Kind kind;
        std::string id;
    };
    // Ids are compared to the letter, including the space in "Zone_ QuickTurn". The level is
    // padded to three digits, so 2 becomes 002, while 1234 stays whole.
    const Case cases[] = {
        {[](GADesignEvents& g) { g.FireDesignEvent_ONBOARDING("PickCones"); }, Kind::Progression,
         "Tutorial_PickCones"},
        {[](GADesignEvents& g) { g.FireDesignEvent_MapBlockUnlock("QuickTurn"); }, Kind::Progression,
         "Zone_ QuickTurn"},
        {[](GADesignEvents& g) { g.FireDesignEvent_HelperUnlocked("HELPER 2"); }, Kind::Progression,
         "Helper_HELPER 2"},
        {[](GADesignEvents& g) { g.FireDesignEvent_Upgrades("PLAYER_SPEED", 2); }, Kind::Design,
         "upgrade_PLAYER_SPEED002"},
        {[](GADesignEvents& g) { g.FireDesignEvent_Upgrades("STACK_CAPACITY", 1234); }, Kind::Design,
         "upgrade_STACK_CAPACITY1234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Cleared for each case so that the count below covers one call.
        events->clear();
        c.fire(*designEvents);
        // Has to be an ASSERT: front() on an empty list would be undefined.
        ASSERT_EQ(events->size(), 1u);
        EXPECT_EQ(events->front().kind, c.kind);
        EXPECT_EQ(events->front().id, c.id);
        if (c.kind == Kind::Progression) {
            EXPECT_EQ(events->front().status, ProgressionStatus::Complete);
        }
    }
}

TEST_F(GADesignEventsTest, UpgradeLevelsHaveAtLeastThreeDigits) {
    // The minus sign is not counted as a digit, so -5 gives -005. The smallest int64_t is included
    // because its magnitude does not fit in the same type, so simply negating it would overflow.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "upgrade_X000"},
        {2, "upgrade_X002"},
        {12, "upgrade_X012"},
        {123, "upgrade_X123"},
        {1000, "upgrade_X1000"},
        {-5, "upgrade_X-005"},
        {std::numeric_limits<int64_t>::max(), "upgrade_X9223372036854775807"},
        {std::numeric_limits<int64_t>::min(), "upgrade_X-9223372036854775808"},
    };
    for (auto [level, id] : cases)
        EXPECT_EQ(GADesignEvents::FormatUpgradeLevel("X", level), id) << level;
}

} // namespace
} // namespace shoreline
