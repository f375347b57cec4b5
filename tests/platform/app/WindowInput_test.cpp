// SDL events through a real (offscreen) window into the input state and the on-screen joystick: key
// codes, the mouse and the first finger as the pointer with y turned up, and a virtual gamepad's stick.
#include "platform/app/Window.h"
#include "platform/base/Screen.h"
#include "platform/input/Haptics.h"
#include "platform/input/Input.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UIEventSystem.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <vector>

namespace glm {
// Readable failures: gtest finds this next to the type.
inline void PrintTo(const vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
} // namespace glm

namespace shoreline {
namespace {

// One over the square root of two: each axis of a diagonal of length 1, as 0.7071 squared twice
// gives 1.
constexpr float kDiag = 0.70710678f;

// Tests queue SDL events or set values on a virtual pad, then call Frame, where the window polls
// them into the shared input state and the engine steps the joystick that reads it. Nothing queued
// has an effect before that Frame.
class WindowInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The final 0 keeps a driver already set in the environment, so the tests can be run on
        // another one. This has to come before the window opens, because SDL picks its video
        // driver when video starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // An offscreen window never holds the keyboard focus, and SDL drops pad input without it.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // Time, input and haptics are shared by the process, so they are cleared here to keep one
        // test from depending on another.
        Time::Reset();
        Input::State().Reset();
        Haptics::ClearPlayed();
        WindowOptions options;
        options.width = 640;
        options.height = 360;
        options.vsync = false;
        window = std::make_unique<Window>();
        ASSERT_TRUE(window->Open(engine, options))
            << "no window through SDL_VIDEODRIVER=" << std::getenv("SDL_VIDEODRIVER") << ": "
            << window->error();
        // The positions expected below count on this height and on one pixel per window point: a y
        // of 60 from the top becomes 360 - 60 = 300 from the bottom.
        ASSERT_EQ(Screen::height(), 360);
        ASSERT_FLOAT_EQ(Screen::dpiScale(), 1.f);
        // Hand-made events must carry the id of the window they are meant for. It is taken from
        // the window whose GL context is current after Open.
        windowId = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
        engine.BeginBatch();
        // The engine owns the joystick; the fixture only borrows the pointer.
        stick = &engine.CreateGameObject("Joystick").AddComponent<Joystick>();
        engine.EndBatch();
        // One frame up front takes in the events caused by opening the window, so a test starts
        // with its own.
        Frame();
    }
    void TearDown() override {
        // A pad that a test has already detached has a null handle and is skipped. The rest are
        // removed while the window is still open, so that the next test does not find them plugged
        // in.
        for (auto& pad : pads)
            if (pad->joystick) DetachPad(*pad);
        window.reset();
        Input::State().Reset();
        // A test that stops while paused would otherwise leave game time standing still for the
        // next one.
        Time::timeScale = 1.f;
    }

    // SDL copies the event into its queue, so a local one will do. A result of 1 means it was
    // queued; 0 would mean a filter dropped it.
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // `repeat` marks the extra key-down events a keyboard sends while a key stays held.
    void Key(SDL_Scancode sc, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = windowId;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = sc;
        // The key symbol follows from the scancode and the current layout, so both fields agree as
        // they do in a real event.
        e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
        Push(e);
    }
    // Window points, origin top-left as SDL gives them.
    void Mouse(float x, float y, bool down, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = windowId;
        // 0 stands for an ordinary mouse, while SDL_TOUCH_MOUSEID marks a mouse event that SDL
        // made out of a touch.
        e.button.which = which;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        // SDL2 mouse events hold whole numbers, so any fraction of a point is dropped here.
        e.button.x = int(x);
        e.button.y = int(y);
        Push(e);
    }
    // Only the absolute position is filled in; the relative movement stays 0, so the pointer has
    // to follow from positions.
    void MouseMove(float x, float y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = windowId;
        e.motion.x = int(x);
        e.motion.y = int(y);
        Push(e);
    }
    // Normalised window coordinates, origin top-left.
    void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        // The touch device is the same for all fingers, which leaves the finger id to tell them
        // apart.
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.pressure = 1.f;
        e.tfinger.windowID = windowId;
        Push(e);
    }
    void WindowEvent(SDL_WindowEventID what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId;
        e.window.event = what;
        Push(e);
    }

    // A gamepad as SDL's virtual joystick driver makes it: the window sees it arrive like a real one.
    struct Pad {
        // The test's own handle on the device, null once the pad has been detached.
        SDL_Joystick* joystick = nullptr;
        SDL_JoystickID id = -1;
        std::vector<Uint16> rumbles; // strong motor of each request
    };
    // The reference stays valid when more pads are attached: the vector holds pointers, so growing
    // it does not move the pads themselves.
    Pad& AttachPad() {
        auto pad = std::make_unique<Pad>();
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test Pad";
        // SDL hands this pointer back with each rumble. Moving the unique_ptr into `pads` later
        // does not move the Pad it points to, so the address remains good.
        desc.userdata = pad.get();
        // SDL wants a plain C function, so the lambda captures nothing and reaches its pad through
        // `user`. Returning 0 reports success.
        desc.Rumble = [](void* user, Uint16 low, Uint16) {
            static_cast<Pad*>(user)->rumbles.push_back(low);
            return 0;
        };
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        // The index is only a position in the current device list; the instance id keeps naming
        // this pad when others come or go.
        pad->id = SDL_JoystickGetDeviceInstanceID(index);
        // The test opens the pad for itself, as setting axes and buttons needs a handle. SDL
        // counts openings, so this one and the window's do not disturb each other.
        pad->joystick = SDL_JoystickOpen(index);
        EXPECT_NE(pad->joystick, nullptr) << SDL_GetError();
        pads.push_back(std::move(pad));
        Frame(); // the device-added event opens it
        return *pads.back();
    }
    // Sets the raw axis value. SDL reports it when it next updates its joysticks, so the input
    // state shows it after the next Frame.
    void Axis(Pad& pad, SDL_GameControllerAxis axis, Sint16 value) {
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(pad.joystick, axis, value), 0) << SDL_GetError();
    }
    // Clearing the handle keeps TearDown from detaching the pad twice. The Pad stays in `pads`, so
    // references to it and the rumbles it recorded remain usable.
    void DetachPad(Pad& pad) {
        SDL_JoystickClose(pad.joystick);
        pad.joystick = nullptr;
        // Device indices shift as pads come and go; the instance id does not.
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == pad.id) SDL_JoystickDetachVirtual(i);
    }

    // Events are polled before the step, so objects see the presses and releases of this very
    // frame.
    void Frame() {
        window->PollEvents(engine);
        engine.Step(1.f / 60.f);
    }
    const InputState& In() const { return Input::State(); }

    // Declared before the window and therefore destroyed after it; the window works on this
    // engine.
    Engine engine;
    std::unique_ptr<Window> window;
    Uint32 windowId = 0;
    Joystick* stick = nullptr;
    std::vector<std::unique_ptr<Pad>> pads;
};

// Each key goes through three frames: pressed, still held, released. The press edge must show in
// the first one only, and the release edge in the last.
TEST_F(WindowInputTest, KeysArriveAsKeyCodesWithEdges) {
    struct Case {
        SDL_Scancode sc;
        KeyCode key;
    };
    // Two physical keys may share a code: Return and the keypad's Enter both arrive as Return.
    const Case cases[] = {
        {SDL_SCANCODE_A, KeyCode::A},
        {SDL_SCANCODE_W, KeyCode::W},
        {SDL_SCANCODE_Z, KeyCode::Z},
        {SDL_SCANCODE_1, KeyCode::Alpha1},
        {SDL_SCANCODE_9, KeyCode::Alpha9},
        {SDL_SCANCODE_0, KeyCode::Alpha0},
        {SDL_SCANCODE_F2, KeyCode::F2},
        {SDL_SCANCODE_F12, KeyCode::F12},
        {SDL_SCANCODE_SPACE, KeyCode::Space},
        {SDL_SCANCODE_RETURN, KeyCode::Return},
        {SDL_SCANCODE_KP_ENTER, KeyCode::Return},
        {SDL_SCANCODE_TAB, KeyCode::Tab},
        {SDL_SCANCODE_BACKSPACE, KeyCode::Backspace},
        {SDL_SCANCODE_LSHIFT, KeyCode::LeftShift},
        {SDL_SCANCODE_RSHIFT, KeyCode::RightShift},
        {SDL_SCANCODE_LCTRL, KeyCode::LeftControl},
        {SDL_SCANCODE_UP, KeyCode::UpArrow},
        {SDL_SCANCODE_DOWN, KeyCode::DownArrow},
        {SDL_SCANCODE_LEFT, KeyCode::LeftArrow},
        {SDL_SCANCODE_RIGHT, KeyCode::RightArrow},
    };
    for (const Case& c : cases) {
        Key(c.sc, true);
        Frame();
        EXPECT_TRUE(In().KeyDown(c.key)) << KeyName(c.key);
        // Checking all the other codes catches a key that is mapped twice, which a look at the
        // expected one alone would miss.
        for (int k = 1; k < kKeyCodeCount; ++k)
            if (KeyCode(k) != c.key) {
                EXPECT_FALSE(In().Key(KeyCode(k)))
                    << SDL_GetScancodeName(c.sc) << " also holds " << KeyName(KeyCode(k));
            }
        Frame();
        EXPECT_TRUE(In().Key(c.key)) << KeyName(c.key);
        EXPECT_FALSE(In().KeyDown(c.key)) << KeyName(c.key);
        Key(c.sc, false);
        Frame();
        EXPECT_TRUE(In().KeyUp(c.key)) << KeyName(c.key);
        EXPECT_FALSE(In().Key(c.key)) << KeyName(c.key);
    }
    // Keys the game has no name for are dropped.
    Key(SDL_SCANCODE_RCTRL, true);
    Key(SDL_SCANCODE_KP_5, true);
    Frame();
    for (int k = 1; k < kKeyCodeCount; ++k)
        EXPECT_FALSE(In().Key(KeyCode(k))) << KeyName(KeyCode(k));
}

// A letter and an arrow key are mixed on purpose, since both sets must add up to one direction. Up
// and right make (1, 1), of length 1.414, and scaling that to length 1 leaves 0.7071 on each axis.
TEST_F(WindowInputTest, KeyboardDiagonalsAreNormalised) {
    Key(SDL_SCANCODE_W, true);
    Key(SDL_SCANCODE_RIGHT, true);
    Frame();
    EXPECT_NEAR(stick->Horizontal(), kDiag, 1e-5f);
    EXPECT_NEAR(stick->Vertical(), kDiag, 1e-5f);
    Key(SDL_SCANCODE_W, false);
    Frame();
    // A single axis already has length 1, so the result can be compared exactly.
    EXPECT_EQ(stick->Direction(), glm::vec2(1.f, 0.f));
}

TEST_F(WindowInputTest, EscapePausesGameTimeUntilPressedAgain) {
    // Held down long enough to auto-repeat: still one press, one toggle.
    Key(SDL_SCANCODE_ESCAPE, true);
    Key(SDL_SCANCODE_ESCAPE, true, /*repeat=*/true);
    Key(SDL_SCANCODE_ESCAPE, false);
    // Press, repeat and release all arrive in this one frame, and the press edge must still be
    // reported although the key is up again at its end.
    Frame();
    EXPECT_TRUE(window->paused());
    EXPECT_TRUE(In().KeyDown(KeyCode::Escape));
    // Only game time stops. Frames go on being polled, which is what lets the second Esc end the
    // pause.
    EXPECT_EQ(Time::timeScale, 0.f);
    Key(SDL_SCANCODE_ESCAPE, true);
    Frame();
    EXPECT_FALSE(window->paused());
    EXPECT_EQ(Time::timeScale, 1.f);
}

TEST_F(WindowInputTest, EscapeGoesBackInAPopupThatHoldsTheKeysInsteadOfPausing) {
    engine.BeginBatch();
    GameObject& popup = engine.CreateGameObject("Popup");
    popup.AddComponent<Button>();
    engine.EndBatch();
    int backs = 0;
    // The callback stands for the popup's own way of closing. Turning the popup inactive ends its
    // hold on the keys, so the next Esc goes to the pause.
    UIEventSystem::Current().PushFocusScope(popup, [&] {
        ++backs;
        popup.SetActive(false);
    });
    Key(SDL_SCANCODE_ESCAPE, true);
    Key(SDL_SCANCODE_ESCAPE, false);
    Frame();
    EXPECT_FALSE(window->paused());
    EXPECT_EQ(backs, 1);
    EXPECT_FALSE(popup.activeSelf());
    // Closed: the next Esc pauses, and the one after resumes without reaching anything else.
    Key(SDL_SCANCODE_ESCAPE, true);
    Key(SDL_SCANCODE_ESCAPE, false);
    Frame();
    EXPECT_TRUE(window->paused());
    popup.SetActive(true);
    // This second scope is pushed while the game is paused. If Esc reached it, the counter would
    // go to 2 and the last check would fail.
    UIEventSystem::Current().PushFocusScope(popup, [&] { ++backs; });
    Key(SDL_SCANCODE_ESCAPE, true);
    Frame();
    EXPECT_FALSE(window->paused()) << "paused, Esc resumes first";
    EXPECT_EQ(backs, 1);
}

TEST_F(WindowInputTest, MouseDragSteersTheJoystickWithYUp) {
    // The radius is measured in screen pixels, so the drags below are written as fractions of it
    // and hold for any joystick size.
    const float r = stick->ScreenRadius();
    ASSERT_GT(r, 10.f);
    // SDL's y grows downwards; a drag towards the top of the window is a push up.
    struct Case {
        const char* what;
        glm::vec2 drag; // window points from the press, y down
        glm::vec2 axes;
    };
    // The throw beyond the dead zone is stretched to cover 0 to 1. With a dead zone of 0.2, for
    // instance, half a radius gives (0.5 - 0.2) / (1 - 0.2) = 0.375.
    const float halfAfterDeadZone = (0.5f - stick->deadZone) / (1.f - stick->deadZone);
    // The last drag goes 3 radii along each axis, 4.24 in all. The stick cuts that to length 1 but
    // keeps the direction, so each axis ends at 0.7071, and moving up in the window comes out as
    // positive y.
    const Case cases[] = {
        {"inside the dead zone", {0.05f * r, -0.05f * r}, {0.f, 0.f}},
        {"full right", {r, 0.f}, {1.f, 0.f}},
        {"half up", {0.f, -0.5f * r}, {0.f, halfAfterDeadZone}},
        {"half down", {0.f, 0.5f * r}, {0.f, -halfAfterDeadZone}},
        {"diagonal beyond the radius", {-3.f * r, -3.f * r}, {-kDiag, kDiag}},
    };
    const glm::vec2 press{100.f, 60.f};
    // The same point as `press` with y counted from the bottom: 360 - 60 = 300.
    const glm::vec2 pressOnScreen{100.f, 300.f};
    // Every case ends with a release, so the next press starts a new drag, and the joystick's base
    // must land on the press each time.
    for (const Case& c : cases) {
        Mouse(press.x, press.y, true);
        Frame();
        EXPECT_TRUE(In().PointerDown()) << c.what;
        EXPECT_EQ(In().PointerPressPosition(), pressOnScreen) << c.what;
        EXPECT_TRUE(stick->IsHeld()) << c.what;
        EXPECT_EQ(stick->BasePosition(), pressOnScreen) << c.what;

        MouseMove(press.x + c.drag.x, press.y + c.drag.y);
        Frame();
        // The pointer itself is not held to the stick's radius; only the axes are.
        EXPECT_EQ(In().PointerPosition(), pressOnScreen + glm::vec2(c.drag.x, -c.drag.y)) << c.what;
        EXPECT_NEAR(stick->Horizontal(), c.axes.x, 1e-4f) << c.what;
        EXPECT_NEAR(stick->Vertical(), c.axes.y, 1e-4f) << c.what;

        // The button is released where the drag ended, as a real mouse would do, and the stick
        // must still fall back to zero.
        Mouse(press.x + c.drag.x, press.y + c.drag.y, false);
        Frame();
        EXPECT_TRUE(In().PointerUp()) << c.what;
        EXPECT_FALSE(stick->IsHeld()) << c.what;
        EXPECT_EQ(stick->Direction(), glm::vec2(0.f)) << c.what;
    }
}

// SDL can send a mouse copy of each touch. If that copy counted, one finger would press the
// pointer twice, once as a touch and once as a mouse.
TEST_F(WindowInputTest, OnlyTheLeftButtonOfARealMouseIsThePointer) {
    Mouse(50.f, 50.f, true, SDL_BUTTON_RIGHT);
    Mouse(60.f, 60.f, true, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID); // SDL's copy of a touch
    Frame();
    EXPECT_FALSE(In().PointerHeld());
    EXPECT_FALSE(stick->IsHeld());
}

TEST_F(WindowInputTest, TheFirstFingerIsThePointerUntilItLifts) {
    Finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f);
    Finger(SDL_FINGERDOWN, 9, 0.75f, 0.75f); // a second finger is ignored
    Frame();
    EXPECT_TRUE(In().PointerDown());
    // A quarter of 640 is 160 across; a quarter of 360 is 90 from the top, which is 270 from the
    // bottom.
    EXPECT_EQ(In().PointerPressPosition(), glm::vec2(160.f, 270.f));
    EXPECT_EQ(stick->BasePosition(), glm::vec2(160.f, 270.f));

    // Neither the second finger nor the mouse may move the pointer while finger 7 leads.
    Finger(SDL_FINGERMOTION, 9, 0.9f, 0.9f);
    MouseMove(600.f, 10.f); // a mouse resting on the screen does not tug at the touch
    Frame();
    EXPECT_EQ(In().PointerPosition(), glm::vec2(160.f, 270.f));

    // Up the screen by a whole radius: full throw upwards.
    const float r = stick->ScreenRadius();
    // Finger positions run from 0 to 1, so a radius in pixels is divided by the window height. It
    // is subtracted because SDL's y grows downwards.
    Finger(SDL_FINGERMOTION, 7, 0.25f, 0.25f - r / 360.f);
    Frame();
    EXPECT_NEAR(In().PointerPosition().y, 270.f + r, 1e-3f);
    EXPECT_NEAR(stick->Vertical(), 1.f, 1e-4f);
    EXPECT_NEAR(stick->Horizontal(), 0.f, 1e-4f);

    Finger(SDL_FINGERUP, 9, 0.9f, 0.9f);
    Frame();
    EXPECT_TRUE(In().PointerHeld()) << "lifting the other finger keeps the pointer down";
    // Only the release of the leading finger ends the press.
    Finger(SDL_FINGERUP, 7, 0.25f, 0.1f);
    Frame();
    EXPECT_TRUE(In().PointerUp());
    EXPECT_EQ(stick->Direction(), glm::vec2(0.f));

    // Any finger may lead the next touch.
    Finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f);
    Frame();
    EXPECT_TRUE(In().PointerDown());
    // Finger 9 was ignored while it came second; now it leads, and the middle of the window is
    // (320, 180).
    EXPECT_EQ(In().PointerPressPosition(), glm::vec2(320.f, 180.f));
}

// The buttons are set on the virtual device rather than pushed as events, so SDL's own mapping
// from joystick to gamepad is exercised too.
TEST_F(WindowInputTest, GamepadButtonsArriveAsKeys) {
    Pad& pad = AttachPad();
    struct Case {
        SDL_GameControllerButton button;
        KeyCode key;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, KeyCode::GamepadA},
        {SDL_CONTROLLER_BUTTON_B, KeyCode::GamepadB},
        {SDL_CONTROLLER_BUTTON_X, KeyCode::GamepadX},
        {SDL_CONTROLLER_BUTTON_Y, KeyCode::GamepadY},
        {SDL_CONTROLLER_BUTTON_START, KeyCode::GamepadStart},
        {SDL_CONTROLLER_BUTTON_BACK, KeyCode::GamepadBack},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, KeyCode::GamepadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, KeyCode::GamepadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, KeyCode::GamepadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, KeyCode::GamepadRight},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SDL_JoystickSetVirtualButton(pad.joystick, c.button, SDL_PRESSED), 0) << SDL_GetError();
        Frame();
        EXPECT_TRUE(In().KeyDown(c.key)) << KeyName(c.key);
        // No other code may be held, which also shows that the previous button was fully released.
        for (int k = 1; k < kKeyCodeCount; ++k)
            if (KeyCode(k) != c.key) {
                EXPECT_FALSE(In().Key(KeyCode(k))) << KeyName(c.key) << " also holds " << KeyName(KeyCode(k));
            }
        ASSERT_EQ(SDL_JoystickSetVirtualButton(pad.joystick, c.button, SDL_RELEASED), 0) << SDL_GetError();
        Frame();
        EXPECT_TRUE(In().KeyUp(c.key)) << KeyName(c.key);
    }
    EXPECT_EQ(In().GamepadStick(), glm::vec2(0.f)) << "the d-pad does not steer";
}

// The dead zone is measured on the length of the throw, not on each axis by itself, and what lies
// beyond it is stretched to the full range.
TEST_F(WindowInputTest, GamepadStickHasARadialDeadZoneAndRoundDiagonals) {
    Pad& pad = AttachPad();
    ASSERT_TRUE(In().GamepadConnected()) << "the window opens a pad that arrives";
    EXPECT_TRUE(Haptics::Supported());
    struct Case {
        const char* what;
        float x, y; // raw throw, SDL's y down
        glm::vec2 stick;
    };
    // 60 percent giving 0.5 fits a dead zone of 0.2: (0.6 - 0.2) / (1 - 0.2) = 0.5. (0.14, 0.14)
    // has length 0.198 and stays just inside it. The corner (1, 1) has length 1.414 and is cut to
    // 1, or 0.7071 on each axis.
    const Case cases[] = {
        {"resting noise", 0.1f, -0.1f, {0.f, 0.f}},
        {"just inside the dead zone on both axes", 0.14f, 0.14f, {0.f, 0.f}},
        {"full left", -1.f, 0.f, {-1.f, 0.f}},
        {"full up", 0.f, -1.f, {0.f, 1.f}},
        {"full down", 0.f, 1.f, {0.f, -1.f}},
        {"corner of the square", 1.f, 1.f, {kDiag, -kDiag}},
        {"60 percent right", 0.6f, 0.f, {0.5f, 0.f}},
    };
    for (const Case& c : cases) {
        // Scaling by 32767 sends -1 to -32767, and the lower bound keeps the number within 16
        // bits. 0.6 becomes 19660, so results are compared with a small tolerance.
        Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, Sint16(std::lround(std::max(c.x * 32767.f, -32768.f))));
        Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, Sint16(std::lround(std::max(c.y * 32767.f, -32768.f))));
        Frame();
        EXPECT_NEAR(In().GamepadStick().x, c.stick.x, 1e-3f)
            << c.what << " " << ::testing::PrintToString(In().GamepadStick());
        EXPECT_NEAR(In().GamepadStick().y, c.stick.y, 1e-3f)
            << c.what << " " << ::testing::PrintToString(In().GamepadStick());
    }
    // The full 16-bit range: -32768 is no further than -1.
    Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    // The last case left a throw on y, which has to go before x can be tested alone.
    Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
    Frame();
    EXPECT_EQ(In().GamepadStick(), glm::vec2(-1.f, 0.f));
    EXPECT_EQ(stick->Direction(), glm::vec2(-1.f, 0.f)) << "the pad steers the on-screen joystick";

    Haptics::Play(HapticKind::Success);
    Haptics::Play(HapticKind::LightImpact);
    // ASSERT, because the next line reads both entries.
    ASSERT_EQ(pad.rumbles.size(), 2u) << "rumbles reach the pad";
    EXPECT_GT(pad.rumbles[0], pad.rumbles[1]) << "success is the stronger rumble";

    DetachPad(pad);
    Frame();
    EXPECT_FALSE(In().GamepadConnected());
    EXPECT_FALSE(Haptics::Supported());
    // The axis was still at full left when the pad went, so the stick must be cleared on removal
    // and not keep its last value.
    EXPECT_EQ(In().GamepadStick(), glm::vec2(0.f));
}

// With two pads attached, the one that came first is in use and the other is ignored until the
// first is gone.
TEST_F(WindowInputTest, UnpluggingThePadInUseHandsOverToAnotherOne) {
    Pad& first = AttachPad();
    Pad& second = AttachPad();
    Axis(second, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Frame();
    EXPECT_EQ(In().GamepadStick(), glm::vec2(0.f)) << "one pad steers at a time";
    DetachPad(first);
    Frame();
    EXPECT_TRUE(In().GamepadConnected()) << "the other pad is still plugged in";
    // The opposite direction from before, so a reading of -1 can only come from a value sent after
    // the handover.
    Axis(second, SDL_CONTROLLER_AXIS_LEFTX, -32767);
    Frame();
    EXPECT_EQ(In().GamepadStick(), glm::vec2(-1.f, 0.f));
}

// What is held on keys and touch is dropped with the focus, while the pad stays open and is ready
// when the window comes back.
TEST_F(WindowInputTest, LosingFocusLetsGoOfKeysAndTouchesButKeepsThePad) {
    Pad& pad = AttachPad();
    Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Key(SDL_SCANCODE_D, true);
    Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f);
    Frame();
    // Without these two the checks after the focus loss would pass even if nothing had been held.
    ASSERT_TRUE(In().Key(KeyCode::D));
    ASSERT_TRUE(In().PointerHeld());

    // Alt-tab: the key and the finger lift elsewhere, and their releases never arrive.
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Frame();
    EXPECT_FALSE(In().Key(KeyCode::D));
    EXPECT_FALSE(In().PointerHeld());
    EXPECT_TRUE(In().GamepadConnected()) << "the pad is still plugged in";
    EXPECT_TRUE(Haptics::Supported());

    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    // Finger 3 never sent a release. If the window still took it for the leading finger, finger 4
    // would be ignored as a second one.
    Finger(SDL_FINGERDOWN, 4, 0.25f, 0.5f);
    Frame();
    EXPECT_TRUE(In().PointerDown()) << "a new touch after focus returns is the pointer";
    EXPECT_EQ(In().PointerPressPosition(), glm::vec2(160.f, 180.f));
    // The finger has to lift first, since the mouse does not move the pointer during a touch.
    // After that, y 100 from the top becomes 360 - 100 = 260.
    Finger(SDL_FINGERUP, 4, 0.25f, 0.5f);
    Frame();
    MouseMove(400.f, 100.f);
    Frame();
    EXPECT_EQ(In().PointerPosition(), glm::vec2(400.f, 260.f)) << "the mouse moves the pointer again";

    // x has been at full right since the start of the test, so it is put back to 0 for a straight
    // push up. SDL's y is negative upwards, hence -32767 for (0, 1).
    Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
    Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32767);
    Frame();
    EXPECT_EQ(In().GamepadStick(), glm::vec2(0.f, 1.f)) << "the pad still steers";
}

} // namespace
} // namespace shoreline
