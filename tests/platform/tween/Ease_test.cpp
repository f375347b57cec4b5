// The easing curves against known values, and exact ends for every curve.
#include "platform/tween/Ease.h"

#include <gtest/gtest.h>

namespace shoreline {
namespace {

// Checks Evaluate at chosen inner points against a table, then at and beyond both ends for the
// whole enum. The table allows 1e-5 for rounding, while the ends are compared exactly. Back and
// elastic curves leave the 0 to 1 range on the way, so only the input is clamped, not the result.
TEST(EaseTest, CurvesMatchKnownValues) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    const Case cases[] = {
        {Ease::Linear, 0.5f, 0.5f},           {Ease::InSine, 0.5f, 0.2928932f},
        {Ease::OutSine, 0.5f, 0.7071068f},    {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InOutSine, 0.25f, 0.1464466f}, {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},         {Ease::OutQuad, 0.25f, 0.4375f},
        {Ease::InOutQuad, 0.25f, 0.125f},     {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},   {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},      {Ease::InOutQuart, 0.25f, 0.03125f},
        {Ease::InBack, 0.5f, -0.0876975f},    {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.5f, 0.5f},        {Ease::InOutBack, 0.25f, -0.0996818f},
        {Ease::OutBounce, 0.5f, 0.765625f},   {Ease::OutBounce, 0.2f, 0.3025f},
        {Ease::OutBounce, 0.9f, 0.988125f},   {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::OutElastic, 0.1f, 1.25f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f) << EnumName(c.ease) << " at " << c.t;
}

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsExactlyAtOne) {
    // Casting the index needs Ease values that run from 0 without gaps; a curve added that way is
    // covered automatically.
    for (int i = 0; i < EnumCount<Ease>(); ++i) {
        const auto ease = static_cast<Ease>(i);
        EXPECT_EQ(Evaluate(ease, 0.f), 0.f) << EnumName(ease);
        // Exact because a tween must land on its target: the usual damped sine for OutElastic
        // gives about 1.0005 here, so the end can't be left to the formula.
        EXPECT_EQ(Evaluate(ease, 1.f), 1.f) << EnumName(ease);
        // Out of range input is clamped rather than extrapolated.
        EXPECT_EQ(Evaluate(ease, -0.5f), 0.f) << EnumName(ease);
        EXPECT_EQ(Evaluate(ease, 1.5f), 1.f) << EnumName(ease);
    }
}

} // namespace
} // namespace shoreline
