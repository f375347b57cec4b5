// Console lines reach the terminal as written and the listeners as any line does.
#include "platform/base/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shoreline {
namespace {

TEST(LogTest, AConsoleLineIsOnStderrAsWrittenAndHeardByListeners) {
    std::vector<std::string> heard;
    LogListener listener([&](std::string_view line) { heard.emplace_back(line); });
    testing::internal::CaptureStderr();
    Log::Console("shoreline: --frames needs a number (see --help)");
    Log::Console("two\nlines");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "shoreline: --frames needs a number (see --help)\ntwo\nlines\n") << "no time, no level";
    EXPECT_EQ(heard,
              (std::vector<std::string>{"shoreline: --frames needs a number (see --help)", "two\nlines"}));
}

} // namespace
} // namespace shoreline
