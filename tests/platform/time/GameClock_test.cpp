// Game time over long runs: the clock keeps the frames' sum exactly enough for days of play.
#include "platform/time/Time.h"

#include <gtest/gtest.h>

#include <cmath>

namespace shoreline {
namespace {

TEST(GameClock, TenHoursOfFramesAddUpToTenHours) {
    Time::Reset();
    const long frames = 10L * 3600 * 60;
    for (long i = 0; i < frames; ++i)
        Time::BeginFrame(1.f / 60.f);
    const double expected = frames * static_cast<double>(1.f / 60.f);
    // A float sum was 1.5 % ahead here; the double one is off by rounding only.
    EXPECT_NEAR(Time::timeAsDouble(), expected, 1e-6 * expected);
    EXPECT_NEAR(Time::unscaledTimeAsDouble(), expected, 1e-6 * expected);
    EXPECT_NEAR(Time::time(), expected, 1e-6 * expected);
}

TEST(GameClock, KeepsAdvancingPastSixDaysOfPlay) {
    Time::Reset();
    // 2^19 s in frames of 0.1 s (the longest a frame may be), then one more second of ordinary frames.
    const double sixDays = std::ldexp(1.0, 19);
    while (Time::timeAsDouble() < sixDays)
        Time::BeginFrame(0.1f);
    const double before = Time::timeAsDouble();
    const float beforeFloat = Time::time();
    for (int i = 0; i < 60; ++i)
        Time::BeginFrame(1.f / 60.f);
    EXPECT_NEAR(Time::timeAsDouble() - before, 1.0, 1e-6);
    EXPECT_GT(Time::time(), beforeFloat) << "the float view of the clock froze";
    Time::Reset();
}

} // namespace
} // namespace shoreline
