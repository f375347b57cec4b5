// The on-screen joystick: drags, keys and the gamepad feed one direction, and presses the UI takes never
// steer. A small canvas with one button stands in for the game's HUD.
#include "platform/base/Screen.h"
#include "platform/data/FieldRegistry.h"
#include "platform/input/Input.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Panel.h"
#include "support/ScopedGlobals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>

namespace shoreline {
namespace {

// Reads the joystick in its own Update: the direction must already be this frame's.
class StickReader : public Component {
    SHORELINE_COMPONENT_TYPE(StickReader)
public:
    Ref<Joystick> stick;
    // Lies outside the range of the axes, so a reader whose Update did not run cannot pass for a
    // centred stick.
    glm::vec2 seen{-9.f};
    void Update() override { seen = stick->Direction(); }
};

void ExpectNear(glm::vec2 actual, glm::vec2 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

// Owns an engine with a small HUD and drives it through the global input state. The pointer
// helpers change the input and then run one frame, so their effect can be checked right after the
// call. Build can be called again in the middle of a test for a fresh start.
class JoystickTest : public ::testing::Test {
protected:
    void SetUp() override { Build(); }
    // A fresh engine and HUD: the canvas, the joystick and one button.
    void Build() {
        clicks = 0;
        // The old engine goes before the clock, the input and the screen are reset, so its
        // teardown cannot disturb the fresh state. Until the end of Build the raw pointers below
        // refer to objects that no longer exist.
        enginePtr.reset();
        Time::Reset();
        Input::State().Reset();
        Screen::SetSize(1280, 720);
        enginePtr = std::make_unique<Engine>();
        Engine& engine = *enginePtr;
        engine.BeginBatch();
        GameObject& canvasObject = engine.CreateGameObject("Canvas");
        canvasObject.AddComponent<Canvas>();
        canvas = &canvasObject.transform();
        stick = &engine.CreateGameObject("Joystick", canvas).AddComponent<Joystick>();
        // A 200x100 button in the middle of the screen: (540,310)-(740,410).
        button = &engine.CreateGameObject("Button", canvas).AddComponent<Button>();
        button->sizeDelta = {200.f, 100.f};
        button->onClick.Add(this, [this] { ++clicks; });
        engine.EndBatch();
    }
    // Declared ahead of the engine and therefore destroyed after it, as members go in reverse
    // order.
    test::ScreenScope screen{1280, 720}; // Build() may set another size; this one comes back after
    void Frame() { enginePtr->Step(1.f / 60.f); }
    void Press(glm::vec2 p) {
        state.SetPointer(p, true);
        Frame();
    }
    // Moves the pointer without touching its button, so a press in progress goes on.
    void Drag(glm::vec2 p) {
        state.SetPointerPosition(p);
        Frame();
    }
    void Release(glm::vec2 p) {
        state.SetPointer(p, false);
        Frame();
    }
    // Runs no frame, unlike the pointer helpers, so several keys can change together; the caller
    // steps the engine.
    void Keys(std::initializer_list<KeyCode> keys, bool down) {
        for (KeyCode k : keys)
            state.SetKey(k, down);
    }

    std::unique_ptr<Engine> enginePtr;
    // A reference to the one global state, which Build resets in place, so it stays valid across
    // rebuilds.
    InputState& state = Input::State();
    // These three point into the current engine and are renewed by each Build.
    Transform* canvas = nullptr;
    Joystick* stick = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

TEST_F(JoystickTest, DragsMapToAxesWithDeadZoneAndRadius) {
    struct Case {
        const char* what;
        glm::ivec2 screen;
        glm::vec2 drag; // from the press point, in screen pixels
        glm::vec2 axes;
        glm::vec2 knob; // offset from the base
    };
    const float d = 0.70711f;
    // A drag of (40, 40) is 56.57 pixels, or 0.707 of the radius of 80. The dead zone of 0.1 is
    // cut off and the rest stretched to 0..1, giving 0.675, and each axis gets 0.7071 of that,
    // about 0.477.
    const float halfDiag = (0.70711f - 0.1f) / 0.9f * 0.70711f;
    const Case cases[] = {
        {"inside the dead zone", {1280, 720}, {4.f, 3.f}, {0.f, 0.f}, {4.f, 3.f}},
        {"half right: the dead zone edge reads 0", {1280, 720}, {40.f, 0.f}, {0.4f / 0.9f, 0.f}, {40.f, 0.f}},
        {"full down", {1280, 720}, {0.f, -80.f}, {0.f, -1.f}, {0.f, -80.f}},
        {"diagonal", {1280, 720}, {40.f, 40.f}, {halfDiag, halfDiag}, {40.f, 40.f}},
        {"beyond the radius clamps", {1280, 720}, {300.f, 0.f}, {1.f, 0.f}, {80.f, 0.f}},
        {"beyond the radius diagonally", {1280, 720}, {-200.f, 200.f}, {-d, d}, {-80.f * d, 80.f * d}},
        {"a twice larger window doubles the radius",
         {2560, 1440},
         {80.f, 0.f},
         {0.4f / 0.9f, 0.f},
         {80.f, 0.f}},
    };
    for (const Case& c : cases) {
        // Set before the press, since the radius follows the window: 80 pixels at 1280x720 and 160
        // at 2560x1440, where a drag of 80 is therefore half a throw.
        Screen::SetSize(c.screen.x, c.screen.y);
        // Away from the button in the middle.
        const glm::vec2 base(0.25f * c.screen.x, 0.25f * c.screen.y);
        Press(base);
        EXPECT_TRUE(stick->IsHeld()) << c.what;
        // The default joystick floats, so its base appears where the press lands.
        EXPECT_EQ(stick->BasePosition(), base) << c.what;
        Drag(base + c.drag);
        ExpectNear(stick->Direction(), c.axes, c.what);
        // The knob follows the pointer even inside the dead zone, where the axes stay at 0; beyond
        // the radius it stops at the rim.
        ExpectNear(stick->KnobPosition() - base, c.knob, c.what);
        Release(base + c.drag);
        EXPECT_FALSE(stick->IsHeld()) << c.what;
        EXPECT_EQ(stick->Direction(), glm::vec2(0.f)) << c.what << ": release centres";
        EXPECT_EQ(stick->KnobPosition(), stick->BasePosition()) << c.what;
    }
}

TEST_F(JoystickTest, SnappedAxesGoToWholeStepsByAngle) {
    struct Case {
        const char* what;
        bool snapX, snapY;
        float degreesFromUp; // full throw in that direction, clockwise
        glm::vec2 axes;
    };
    // Sine for x and cosine for y count clockwise from up: 0 degrees is (0, 1) and 90 degrees is
    // (1, 0).
    const auto full = [](float deg) {
        return glm::vec2(std::sin(glm::radians(deg)), std::cos(glm::radians(deg)));
    };
    // Only the snapped axis is rounded, the other keeps its analogue value. At 30 degrees the
    // result is (1, 0.866), so a snapped direction can be longer than 1.
    const Case cases[] = {
        {"x: near straight up stays 0", true, false, 10.f, {0.f, full(10.f).y}},
        {"x: 30 degrees off up snaps right", true, false, 30.f, {1.f, full(30.f).y}},
        {"x: down-left snaps left", true, false, 225.f, {-1.f, full(225.f).y}},
        {"y: near horizontal stays 0", false, true, 80.f, {full(80.f).x, 0.f}},
        {"y: 60 degrees snaps up", false, true, 60.f, {full(60.f).x, 1.f}},
        {"both: a diagonal is a corner", true, true, 135.f, {1.f, -1.f}},
    };
    for (const Case& c : cases) {
        // Both flags are written in each case because the same joystick serves them all.
        stick->snapX = c.snapX;
        stick->snapY = c.snapY;
        Press({300.f, 200.f});
        // A drag of the full radius, so the dead zone does not shorten the direction.
        Drag(glm::vec2(300.f, 200.f) + full(c.degreesFromUp) * 80.f);
        ExpectNear(stick->Direction(), c.axes, c.what);
        Release({300.f, 200.f});
        EXPECT_EQ(stick->Direction(), glm::vec2(0.f)) << c.what << ": centred stays 0";
    }
}

TEST_F(JoystickTest, DirectionIsReadyBeforeUpdateInTheSameFrame) {
    Engine& engine = *enginePtr;
    engine.BeginBatch();
    auto& reader = engine.CreateGameObject("Reader").AddComponent<StickReader>();
    // Set before a frame runs, because the reader's Update uses the reference without a check.
    reader.stick = stick;
    engine.EndBatch();
    Press({100.f, 100.f});
    // Moved by 80 pixels, a full throw to the right, which the reader must see in the very next
    // frame.
    state.SetPointerPosition({180.f, 100.f});
    Frame();
    ExpectNear(reader.seen, {1.f, 0.f}, "read in Update of the drag frame");
}

TEST_F(JoystickTest, TapInsideOneFrameNeverSteers) {
    // No frame runs between press and release, so by the time the joystick looks, the pointer is
    // up again. The 80 pixels between them would otherwise be a full throw.
    state.SetPointer({100.f, 100.f}, true);
    state.SetPointer({180.f, 100.f}, false);
    Frame();
    EXPECT_FALSE(stick->IsHeld());
    EXPECT_EQ(stick->Direction(), glm::vec2(0.f));
}

TEST_F(JoystickTest, KeysFeedTheAxesWithDiagonalsNormalised) {
    struct Case {
        std::initializer_list<KeyCode> keys;
        glm::vec2 axes;
    };
    const float d = 0.70711f;
    // WASD and the arrows feed the same axes: opposite keys cancel, two keys for one direction
    // count once, and a diagonal has length 1 and not 1.41.
    const Case cases[] = {
        {{KeyCode::W}, {0.f, 1.f}},
        {{KeyCode::D}, {1.f, 0.f}},
        {{KeyCode::W, KeyCode::D}, {d, d}},
        {{KeyCode::S, KeyCode::A}, {-d, -d}},
        {{KeyCode::UpArrow, KeyCode::LeftArrow}, {-d, d}},
        {{KeyCode::DownArrow}, {0.f, -1.f}},
        {{KeyCode::W, KeyCode::S}, {0.f, 0.f}},
        {{KeyCode::D, KeyCode::RightArrow}, {1.f, 0.f}},
    };
    for (const Case& c : cases) {
        Keys(c.keys, true);
        Frame();
        ExpectNear(stick->Direction(), c.axes, "keys");
        EXPECT_FALSE(stick->IsHeld());
        // Released before the next case, or its keys would add to these.
        Keys(c.keys, false);
        Frame();
        EXPECT_EQ(stick->Direction(), glm::vec2(0.f));
    }
}

TEST_F(JoystickTest, GamepadStickIsTakenAsTheWindowShapedItAndTheStrongestSourceWins) {
    state.SetGamepadConnected(true, true);
    struct Case {
        const char* what;
        glm::vec2 pad;
        glm::vec2 axes;
    };
    // The window removes the pad's drift; the stick's own dead zone is for drags only.
    const Case cases[] = {
        {"a gentle push", {0.05f, -0.05f}, {0.05f, -0.05f}},
        {"full left", {-1.f, 0.f}, {-1.f, 0.f}},
        {"part way", {0.f, 0.55f}, {0.f, 0.55f}},
        {"past the rim", {2.f, 0.f}, {1.f, 0.f}},
    };
    for (const Case& c : cases) {
        state.SetGamepadStick(c.pad);
        Frame();
        ExpectNear(stick->Direction(), c.axes, c.what);
    }

    // A half drag (0.444 right) against a weaker pad push and then a stronger key press.
    state.SetGamepadStick({0.f, 0.3f});
    Press({100.f, 100.f});
    // Forty pixels are half the radius, which reads as (0.5 - 0.1) / 0.9 = 0.444 and beats the
    // pad's 0.3. The sources are not added up, so y stays 0.
    Drag({140.f, 100.f});
    ExpectNear(stick->Direction(), {0.4f / 0.9f, 0.f}, "the drag beats a weak pad push");
    state.SetKey(KeyCode::S, true);
    Frame();
    ExpectNear(stick->Direction(), {0.f, -1.f}, "a full key press beats the half drag");
    // The pointer is still down, so the drag counts again once the key is up.
    state.SetKey(KeyCode::S, false);
    state.SetGamepadConnected(false, false);
    Frame();
    ExpectNear(stick->Direction(), {0.4f / 0.9f, 0.f}, "an unplugged pad stops counting");
}

TEST_F(JoystickTest, ButtonClickReachesOnClickAndNeverTheJoystick) {
    // The centre of the button.
    Press({640.f, 360.f});
    EXPECT_FALSE(stick->IsHeld());
    EXPECT_TRUE(button->IsPressed());
    // Moves 80 pixels across and 20 up, yet stays inside the button, which ends at x = 740 and y =
    // 410.
    Drag({720.f, 380.f}); // still over the button, far enough to be a full stick throw
    EXPECT_EQ(stick->Direction(), glm::vec2(0.f));
    EXPECT_EQ(clicks, 0) << "clicks on release, not on press";
    Release({720.f, 380.f});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(stick->IsHeld());
    EXPECT_EQ(stick->Direction(), glm::vec2(0.f));

    // The next press on the game area steers again.
    Press({100.f, 100.f});
    EXPECT_TRUE(stick->IsHeld());
}

TEST_F(JoystickTest, PressesTheUiCannotTakeGoToTheJoystick) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    // The lambdas reach the button through the fixture when they are called, not when the list is
    // built, so they act on the one that the latest Build created.
    const Case cases[] = {
        {"non-interactable button", [&] { button->interactable = false; }},
        {"group not interactable",
         [&] { button->gameObject().AddComponent<CanvasGroup>().interactable = false; }},
        {"group lets raycasts through",
         [&] { button->gameObject().AddComponent<CanvasGroup>().blocksRaycasts = false; }},
        {"button inactive", [&] { button->gameObject().SetActive(false); }},
    };
    for (const Case& c : cases) {
        // A fresh HUD for each case, so a disabled button or an added group does not carry over
        // into the next one.
        Build();
        c.arrange();
        // The press lands on the middle of the button, which would take it if the case had not
        // been arranged.
        Press({640.f, 360.f});
        EXPECT_TRUE(stick->IsHeld()) << c.what;
        Drag({720.f, 360.f});
        ExpectNear(stick->Direction(), {1.f, 0.f}, c.what);
        Release({720.f, 360.f});
        EXPECT_EQ(clicks, 0) << c.what;
    }
}

TEST_F(JoystickTest, PanelsAndTheRenderersWidgetsTakePresses) {
    Engine& engine = *enginePtr;
    engine.BeginBatch();
    auto& panel = engine.CreateGameObject("Popup", canvas).AddComponent<Panel>();
    // Anchors from 0 to 0.5 with no extra size stretch the panel over the lower left quarter of
    // the canvas, up to (640, 360), so (100, 100) lies on it.
    panel.anchorMin = {0.f, 0.f};
    panel.anchorMax = {0.5f, 0.5f};
    panel.sizeDelta = {0.f, 0.f};
    engine.EndBatch();
    Press({100.f, 100.f});
    EXPECT_FALSE(stick->IsHeld()) << "the popup background is not the game area";
    Release({100.f, 100.f});

    state.SetUiCapturedPointer(true);
    // Clear of both the popup and the button, so the captured pointer alone can refuse this press.
    // The same spot steers once the flag is off.
    Press({1000.f, 600.f});
    EXPECT_FALSE(stick->IsHeld()) << "the inspector has the pointer";
    Release({1000.f, 600.f});
    state.SetUiCapturedPointer(false);
    Press({1000.f, 600.f});
    EXPECT_TRUE(stick->IsHeld());
}

TEST_F(JoystickTest, FixedJoystickGrabsOnlyNearItsBase) {
    Engine& engine = *enginePtr;
    engine.BeginBatch();
    GameObject& go = engine.CreateGameObject("Fixed", canvas);
    auto& area = go.AddComponent<UIElement>();
    // With anchors and pivot in the corner, the position is the area's lower left corner: it spans
    // (100, 100) to (300, 300).
    area.anchorMin = area.anchorMax = area.pivot = {0.f, 0.f};
    area.anchoredPosition = {100.f, 100.f};
    area.sizeDelta = {200.f, 200.f}; // centre (200, 200)
    auto& fixed = go.AddComponent<Joystick>();
    fixed.floating = false;
    engine.EndBatch();
    // The floating joystick from Build would otherwise compete for the same presses.
    stick->SetEnabled(false);

    // This is 300 pixels from the centre, far beyond the radius of 80.
    Press({500.f, 200.f});
    EXPECT_FALSE(fixed.IsHeld()) << "outside the radius";
    Release({500.f, 200.f});
    Press({230.f, 200.f});
    EXPECT_TRUE(fixed.IsHeld());
    EXPECT_EQ(fixed.BasePosition(), glm::vec2(200.f, 200.f)) << "the base stays put";
    // The press alone already steers, as it lies 30 pixels off the base: 30 / 80 = 0.375, which
    // becomes about 0.306 after the dead zone. A floating joystick would start at 0.
    ExpectNear(fixed.Direction(), {(30.f / 80.f - 0.1f) / 0.9f, 0.f}, "measured from the fixed base");
}

TEST_F(JoystickTest, DisablingMidDragCentresTheStick) {
    Press({100.f, 100.f});
    Drag({180.f, 100.f});
    ASSERT_EQ(stick->Direction(), glm::vec2(1.f, 0.f));
    // Deactivating must centre the stick by itself; no frame runs before the checks.
    stick->gameObject().SetActive(false);
    EXPECT_EQ(stick->Direction(), glm::vec2(0.f));
    EXPECT_FALSE(stick->IsHeld());
    stick->gameObject().SetActive(true);
    // The pointer has been down all along, so this is movement without a new press, and the
    // joystick must wait for one.
    Drag({200.f, 100.f});
    EXPECT_FALSE(stick->IsHeld()) << "a press from before it was enabled is not its own";
}

} // namespace
} // namespace shoreline
