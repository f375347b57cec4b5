// Haptics: support follows the connected gamepad, and every request is recorded and forwarded.
#include "platform/input/Haptics.h"
#include "platform/input/Input.h"

#include <gtest/gtest.h>

namespace shoreline {
namespace {

// Checks when haptics count as supported, what is recorded and what is passed on. Support follows
// the gamepad flags in Input::State(), while Play adds to a record and to a count per kind and
// calls the sink if one is set. These are static and shared by the tests, so the fixture resets
// input and record before each test and removes the sink after it.
class HapticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::State().Reset();
        Haptics::ClearPlayed();
    }
    // A sink may capture a test's locals by reference, so it must not stay set once the test is
    // over.
    void TearDown() override { Haptics::SetSink({}); }
};

TEST_F(HapticsTest, SupportedOnlyWithAConnectedRumblePad) {
    EXPECT_FALSE(Haptics::Supported());
    Input::State().SetGamepadConnected(true, false);
    EXPECT_FALSE(Haptics::Supported());
    Input::State().SetGamepadConnected(true, true);
    EXPECT_TRUE(Haptics::Supported());
    Input::State().SetGamepadConnected(false, true);
    EXPECT_FALSE(Haptics::Supported());
}

TEST_F(HapticsTest, PlaysAreRecordedInOrderAndReachTheSink) {
    std::vector<HapticKind> sunk;
    Haptics::SetSink([&](HapticKind k) { sunk.push_back(k); });
    Haptics::Play(HapticKind::Success);
    Haptics::Play(HapticKind::LightImpact);
    Haptics::Play(HapticKind::LightImpact);
    const std::vector<HapticKind> expected{HapticKind::Success, HapticKind::LightImpact,
                                           HapticKind::LightImpact};
    EXPECT_EQ(Haptics::Played(), expected);
    EXPECT_EQ(sunk, expected);
    EXPECT_EQ(Haptics::PlayedCount(HapticKind::LightImpact), 2);

    Haptics::ClearPlayed();
    EXPECT_TRUE(Haptics::Played().empty());
    EXPECT_EQ(Haptics::PlayedCount(HapticKind::Success), 0);
    Haptics::SetSink({});
    Haptics::Play(HapticKind::Success); // no sink: still recorded, nothing breaks
    EXPECT_EQ(Haptics::Played().size(), 1u);
}

TEST_F(HapticsTest, LongRunsKeepTheRecentRecordAndTheFullCounts) {
    // Three times the limit forces old entries out. Only the last play is Success, so back() shows
    // that the newest entries are the ones kept.
    const int total = static_cast<int>(Haptics::kRecordLimit) * 3;
    for (int i = 0; i < total; ++i)
        Haptics::Play(i + 1 == total ? HapticKind::Success : HapticKind::LightImpact);
    EXPECT_LE(Haptics::Played().size(), Haptics::kRecordLimit);
    EXPECT_EQ(Haptics::Played().back(), HapticKind::Success);
    EXPECT_EQ(Haptics::PlayedCount(HapticKind::LightImpact), total - 1);
}

} // namespace
} // namespace shoreline
