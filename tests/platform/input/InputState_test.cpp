// Key names and the per-frame edges of keys and the pointer, as the window code and scripts feed them.
#include "platform/input/Input.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

namespace shoreline {
namespace {

// Checks key names, then feeds raw key, pointer and gamepad changes into the shared InputState and
// reads them back through Input as scripts do. Changes made between frames turn into held state
// and one-frame down and up edges when a frame begins, either through BeginFrame or through an
// engine step.
TEST(KeyNames, NamesAndShortFormsParse) {
    struct Case {
        const char* name;
        KeyCode key;
    };
    // Lower case and short forms parse too, and a bare digit means the Alpha key. Unknown or empty
    // text gives None, not an error.
    const Case cases[] = {
        {"C", KeyCode::C},
        {"c", KeyCode::C},
        {"Space", KeyCode::Space},
        {"Escape", KeyCode::Escape},
        {"esc", KeyCode::Escape},
        {"F1", KeyCode::F1},
        {"F12", KeyCode::F12},
        {"Up", KeyCode::UpArrow},
        {"UpArrow", KeyCode::UpArrow},
        {"left", KeyCode::LeftArrow},
        {"1", KeyCode::Alpha1},
        {"Alpha0", KeyCode::Alpha0},
        {"Enter", KeyCode::Return},
        {"Return", KeyCode::Return},
        {"Shift", KeyCode::LeftShift},
        {"Ctrl", KeyCode::LeftControl},
        {"Backspace", KeyCode::Backspace},
        {"bogus", KeyCode::None},
        {"", KeyCode::None},
        {"F13", KeyCode::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyFromName(c.name), c.key) << '"' << c.name << '"';
}

TEST(KeyNames, EveryKeyRoundTripsThroughItsName) {
    // Walks the whole enum by number, so a key without a name, or with one that parses to another
    // key, fails here.
    for (int i = 0; i < kKeyCodeCount; ++i) {
        const auto key = static_cast<KeyCode>(i);
        EXPECT_EQ(KeyFromName(KeyName(key)), key) << KeyName(key);
    }
    // A value outside the enum must give a usable string, not a read past the end of the names.
    EXPECT_STREQ(KeyName(static_cast<KeyCode>(9999)), "None");
}

class InputStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Input::State().Reset();
    }
    void Frame() { engine.Step(1.f / 60.f); }
    Engine engine;
    // A reference and not a copy: what a test sets here is what the static Input functions read.
    InputState& state = Input::State();
};

TEST_F(InputStateTest, KeyHeldOverFramesGivesOneDownAndOneUp) {
    state.SetKey(KeyCode::Z, true);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Z));
    EXPECT_TRUE(Input::GetKey(KeyCode::Z));
    state.SetKey(KeyCode::Z, true); // repeats from the window change nothing
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Z));
    EXPECT_TRUE(Input::GetKey(KeyCode::Z));
    state.SetKey(KeyCode::Z, false);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Z));
    EXPECT_FALSE(Input::GetKey(KeyCode::Z));
    Frame();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Z));
    EXPECT_FALSE(Input::GetKey(KeyCode::C)) << "other keys untouched";
}

TEST_F(InputStateTest, TapInsideOneFrameShowsBothEdges) {
    // Press and release both arrive before the frame, so keeping just the latest state would lose
    // the tap. The press position stays at (100, 200) while the pointer has moved on to (110,
    // 205).
    state.SetPointer({100.f, 200.f}, true);
    state.SetPointer({110.f, 205.f}, false);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(state.PointerPressPosition(), glm::vec2(100.f, 200.f));
    EXPECT_EQ(Input::mousePosition(), glm::vec2(110.f, 205.f));
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(InputStateTest, OnlyTheFirstMouseButtonExists) {
    state.SetPointer({1.f, 1.f}, true);
    Frame();
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButtonDown(2));
}

TEST_F(InputStateTest, AppLoopThatBeginsTheFrameIsNotLatchedTwice) {
    // The window code latches before the step; the engine must not latch again and lose the edge.
    state.SetKey(KeyCode::C, true);
    state.BeginFrame();
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::C));
    // The next latch ends the edge: down lasts one frame, while the key stays held.
    state.BeginFrame();
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::C));
    EXPECT_TRUE(Input::GetKey(KeyCode::C));
}

TEST_F(InputStateTest, GamepadStickReadsOnlyWhileConnectedAndIsClamped) {
    // Set before a pad is connected, so it reads as zero. Once connected the stored value appears
    // without being set again, with x clamped from 2 to 1 and y unchanged.
    state.SetGamepadStick({2.f, -0.5f});
    EXPECT_EQ(Input::gamepadStick(), glm::vec2(0.f));
    state.SetGamepadConnected(true, false);
    EXPECT_EQ(Input::gamepadStick(), glm::vec2(1.f, -0.5f));
    EXPECT_FALSE(state.GamepadHasRumble());
}

} // namespace
} // namespace shoreline
