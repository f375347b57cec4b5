// Slider range rules: the value stays in range through the setters, also when the range is inverted.
#include "platform/object/Engine.h"
#include "platform/ui/Slider.h"

#include <gtest/gtest.h>

namespace shoreline {
namespace {

TEST(Slider, SettersKeepTheValueInRange) {
    Engine engine;
    engine.BeginBatch();
    Slider& s = engine.CreateGameObject("Slider").AddComponent<Slider>();
    engine.EndBatch();
    struct Case {
        const char* what;
        float min, max, set, value, normalized;
    };
    const Case cases[] = {
        {"inside", 0.f, 10.f, 2.5f, 2.5f, 0.25f},
        {"below", 0.f, 10.f, -3.f, 0.f, 0.f},
        {"above", 0.f, 10.f, 12.f, 10.f, 1.f},
        {"offset range", 5.f, 15.f, 10.f, 10.f, 0.5f},
        // An activity meter whose next threshold is already behind it: the value sits at the maximum,
        // so "value >= max" holds at once.
        {"inverted range", 0.f, -0.5f, 0.f, -0.5f, 0.f},
        {"empty range", 2.f, 2.f, 3.f, 2.f, 0.f},
    };
    for (const Case& c : cases) {
        s.minValue = c.min;
        s.maxValue = c.max;
        s.SetValue(c.set);
        EXPECT_FLOAT_EQ(s.value, c.value) << c.what;
        EXPECT_FLOAT_EQ(s.NormalizedValue(), c.normalized) << c.what;
    }

    s.minValue = 0.f;
    s.maxValue = 10.f;
    s.SetValue(8.f);
    s.SetMaxValue(4.f);
    EXPECT_FLOAT_EQ(s.value, 4.f) << "a smaller maximum pulls the value down";
    s.SetMinValue(6.f);
    EXPECT_FLOAT_EQ(s.value, 6.f) << "a larger minimum pushes it up";
}

} // namespace
} // namespace shoreline
