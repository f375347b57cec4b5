// The price curves at a table of levels, and the conversion of prices to whole coins.
#include "upgrades/CostFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace shoreline {
namespace {

// Checks the cost functions one call at a time against tables of inputs and expected results, with
// no fixture or shared state. The exponential curve multiplies the base by the growth once per
// level, so level 0 gives the base itself and 3 at level 10 with growth 2 gives 3 x 1024 = 3072.
// The linear curve works in whole numbers, and ToWholeCoins turns a fractional price into coins.
TEST(CostFunctionsTest, ExponentialCurveAppliesOneFactorPerLevelAndKeepsTheFraction) {
    struct Case {
        int base, level;
        float growth, expected;
    };
    const Case cases[] = {
        {10, 1, 1.5f, 15.f},   {10, 2, 1.5f, 22.5f},
        {10, 3, 1.5f, 33.75f}, {100, 0, 1.5f, 100.f},
        {250, 1, 1.f, 250.f},  {250, 9, 1.f, 250.f},
        {250, 40, 1.f, 250.f}, {80, 5, 1.45f, 80.f * std::pow(1.45f, 5.f)},
        {0, 7, 2.f, 0.f},      {3, 10, 2.f, 3072.f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CostFunctions::ExponentialCost(c.base, c.level, c.growth), c.expected)
            << c.base << " at level " << c.level << " growth " << c.growth;
}

// The line is base + (level - 1) x growth, so 100 at level 10 with step 10 is 100 + 90 = 190. In
// the last row the sum would pass the int range by 15, and the result has to stop at the maximum.
TEST(CostFunctionsTest, LinearCurveStartsAtTheBaseAndSaturates) {
    struct Case {
        int base, level, growth, expected;
    };
    const Case cases[] = {
        {100, 1, 10, 100},
        {100, 2, 10, 110},
        {100, 10, 10, 190},
        {300, 5, 0, 300},
        {50, 0, 10, 40}, // below level 1 the curve keeps its line
        {std::numeric_limits<int>::max() - 5, 3, 10, std::numeric_limits<int>::max()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CostFunctions::LinearCost(c.base, c.level, c.growth), c.expected)
            << c.base << " at level " << c.level << " step " << c.growth;
}

// 22.9 tells truncation from rounding, and -3.7 tells it from rounding down. NaN has its own row
// because it compares false with any limit, so a test such as cost >= limit would miss it.
TEST(CostFunctionsTest, PricesAreWholeCoinsTruncatedTowardZero) {
    const std::pair<float, int> cases[] = {
        {22.5f, 22},
        {22.9f, 22},
        {15.f, 15},
        {0.99f, 0},
        {-3.7f, -3},
        {1e12f, std::numeric_limits<int>::max()}, // a runaway curve never wraps into a cheap price
        {std::numeric_limits<float>::infinity(), std::numeric_limits<int>::max()},
        {std::nanf(""), std::numeric_limits<int>::max()},
    };
    for (auto [cost, coins] : cases)
        EXPECT_EQ(CostFunctions::ToWholeCoins(cost), coins) << cost;
}

} // namespace
} // namespace shoreline
