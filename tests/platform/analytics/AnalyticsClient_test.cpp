// The analytics clients: the JSON-lines file, events sent before start-up, and the second client's key.
#include "platform/analytics/AnalyticsClient.h"
#include "platform/analytics/JsonLinesAnalyticsSink.h"
#include "platform/analytics/MemoryAnalyticsSink.h"
#include "platform/analytics/SecondaryAnalyticsClient.h"
#include "platform/base/Paths.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace shoreline {
namespace {

using ::testing::ElementsAre;

// Drives the analytics clients through their static interface, whose state outlives a single test.
// The fixture shuts both clients down before and after each test, gives it a temporary data
// directory and captures the log. Events pass through AnalyticsClient to whichever sink is in
// place, or wait if sent before Initialize, and the tests then check what arrived in the file, the
// in-memory sink or the log.
class AnalyticsClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        AnalyticsClient::Shutdown();
        SecondaryAnalyticsClient::Shutdown();
    }
    // The key variable belongs to the whole process, so a value left by the last case would reach
    // later tests in the same run.
    void TearDown() override {
        AnalyticsClient::Shutdown();
        SecondaryAnalyticsClient::Shutdown();
        ::unsetenv(SecondaryAnalyticsClient::kKeyEnvironmentVariable);
    }
    // Opens the file anew on each call, so it sees only what the writer has already flushed. A
    // missing file gives an empty list, which fails the size checks.
    std::vector<std::string> Lines(const std::filesystem::path& file) const {
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::string Logged() const { return m_log.Text(); }
    // Built before SetUp and destroyed after TearDown, so the clients shut down while the
    // directory and the log capture still exist.
    test::DataDirScope m_dir{"analytics"};
    test::LogCapture m_log;
};

TEST_F(AnalyticsClientTest, DefaultSinkAppendsOneFlushedJsonLinePerEvent) {
    AnalyticsClient::Initialize();
    const auto file = m_dir / "analytics.jsonl";
    // Whole seconds, read before the first event, as the lower bound for its "t": if this is 1000,
    // the checks below accept 1000 to 1060.
    const int64_t before =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    AnalyticsClient::ProgressionEvent(ProgressionStatus::Complete, "Tutorial_PickCones");
    // Flushed at once: readable by another reader before anything else happens.
    ASSERT_EQ(Lines(file).size(), 1u);
    AnalyticsClient::DesignEvent("upgrade_PLAYER_SPEED002");
    // A raw line break in the id would split this record and make Lines return four entries.
    // Parsing it back below shows that the escaping also loses nothing.
    AnalyticsClient::ProgressionEvent(ProgressionStatus::Start, "Zone_ \"Quick\"\nTurn");
    auto lines = Lines(file);
    ASSERT_EQ(lines.size(), 3u) << "ids with quotes or line breaks stay on one line";

    auto first = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(first["kind"], "progression");
    EXPECT_EQ(first["status"], "Complete");
    EXPECT_EQ(first["id"], "Tutorial_PickCones");
    EXPECT_GE(first["t"].get<int64_t>(), before);
    EXPECT_LE(first["t"].get<int64_t>(), before + 60);
    auto second = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(second["kind"], "design");
    EXPECT_FALSE(second.contains("status"));
    EXPECT_EQ(nlohmann::json::parse(lines[2])["id"], "Zone_ \"Quick\"\nTurn");

    // A second run appends rather than replaces.
    AnalyticsClient::Shutdown();
    // Three lines from the first run plus one from this run make four; a file truncated on opening
    // would hold one.
    AnalyticsClient::Initialize();
    AnalyticsClient::DesignEvent("again");
    EXPECT_EQ(Lines(file).size(), 4u);
}

TEST_F(AnalyticsClientTest, EventsBeforeInitializeWaitAndGoOutInOrder) {
    AnalyticsClient::DesignEvent("a");
    AnalyticsClient::ProgressionEvent(ProgressionStatus::Fail, "b");
    auto sink = std::make_unique<MemoryAnalyticsSink>();
    // Taken before the move: handing over the unique_ptr leaves the sink at the same address, so
    // the reference holds for as long as the client keeps that sink.
    auto& events = sink->events;
    AnalyticsClient::SetSink(std::move(sink));
    EXPECT_TRUE(events.empty()) << "nothing goes out before Initialize";
    AnalyticsClient::Initialize();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, "a");
    EXPECT_EQ(events[1].id, "b");
    EXPECT_EQ(events[1].status, ProgressionStatus::Fail);
    AnalyticsClient::DesignEvent("c");
    EXPECT_EQ(events.size(), 3u);

    // Back to the state before Initialize, so the events below wait again instead of going
    // straight out.
    AnalyticsClient::Shutdown();
    // Ten events over the limit. All share one id, so the check covers how many are kept, not
    // which ones.
    for (size_t i = 0; i < AnalyticsClient::kMaxPending + 10; ++i)
        AnalyticsClient::DesignEvent("x");
    auto bounded = std::make_unique<MemoryAnalyticsSink>();
    auto& kept = bounded->events;
    AnalyticsClient::SetSink(std::move(bounded));
    AnalyticsClient::Initialize();
    EXPECT_EQ(kept.size(), AnalyticsClient::kMaxPending) << "waiting events are bounded";
}

TEST_F(AnalyticsClientTest, UnwritableFileIsReportedOnceAndPlayGoesOn) {
    JsonLinesAnalyticsSink sink(m_dir / "no-such-dir" / "analytics.jsonl");
    AnalyticsEvent e;
    e.id = "x";
    sink.Send(e);
    sink.Send(e);
    const std::string logged = Logged();
    // The second search starts one character past this match, so it can only find a further report
    // from the second Send.
    const auto first = logged.find("cannot open");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(logged.find("cannot open", first + 1), std::string::npos);
}

TEST_F(AnalyticsClientTest, SecondClientTakesItsKeyFromSettingsThenEnvironmentAndNeverShowsIt) {
    using Source = SecondaryAnalyticsClient::KeySource;
    const std::string settingKey = "setting-key-5f1e9c", envKey = "env-key-0b77d2";
    struct Case {
        const char* setting;
        const char* env;
        Source expected;
    };
    // The cases run without a Shutdown between them, so each Initialize has to replace the
    // previous result. Blank strings count as no key, and with both sources filled the setting
    // wins.
    const Case cases[] = {
        {"", nullptr, Source::None},
        {"   ", "  ", Source::None},
        {"", envKey.c_str(), Source::Environment},
        {settingKey.c_str(), envKey.c_str(), Source::Setting},
    };
    for (const Case& c : cases) {
        // A null env means the variable is absent, which is a different input from the blank value
        // in the second case.
        if (c.env)
            ::setenv(SecondaryAnalyticsClient::kKeyEnvironmentVariable, c.env, 1);
        else
            ::unsetenv(SecondaryAnalyticsClient::kKeyEnvironmentVariable);
        SecondaryAnalyticsClient::Initialize(c.setting);
        EXPECT_EQ(SecondaryAnalyticsClient::Source(), c.expected) << "setting '" << c.setting << "'";
        EXPECT_EQ(SecondaryAnalyticsClient::IsConfigured(), c.expected != Source::None);
    }
    // Sends an event while the last case's setting and environment keys are both in place, so the
    // searches below cover real output.
    AnalyticsClient::Initialize();
    AnalyticsClient::DesignEvent("after keys");
    const std::string logged = Logged();
    EXPECT_EQ(logged.find(settingKey), std::string::npos);
    EXPECT_EQ(logged.find(envKey), std::string::npos);
    // Searches everything under the data directory, not just the event file, so a key written
    // anywhere in it fails the test.
    for (auto& entry : std::filesystem::recursive_directory_iterator(m_dir.path())) {
        std::ifstream in(entry.path());
        std::stringstream bytes;
        bytes << in.rdbuf();
        EXPECT_EQ(bytes.str().find(envKey), std::string::npos) << entry.path();
        EXPECT_EQ(bytes.str().find(settingKey), std::string::npos) << entry.path();
    }
}

} // namespace
} // namespace shoreline
