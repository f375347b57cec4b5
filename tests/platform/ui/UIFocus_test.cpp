// Keyboard and gamepad focus of popups: where focus starts, how arrows and the d-pad move it, what
// confirms and what goes back, scopes that close or stack, and the arrows leaving the stick alone.
#include "platform/base/Screen.h"
#include "platform/input/Input.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Panel.h"
#include "platform/ui/UIEventSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shoreline {
namespace {

class UIFocusTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Input::State().Reset();
        Screen::SetSize(1280, 720);
        engine.BeginBatch();
        canvas = &engine.CreateGameObject("Canvas").AddComponent<Canvas>().transform();
        popup = &engine.CreateGameObject("Popup", canvas);
        // The panel is 600x500 around the canvas centre, and the buttons are placed from its
        // middle. On screen the rows are centred at (640,460), (640,360) and (640,260), and Close
        // at (890,560).
        popup->AddComponent<Panel>().sizeDelta = {600.f, 500.f};
        // A column of three rows and a close button up to the right.
        top = &MakeButton("Top", {0.f, 100.f});
        middle = &MakeButton("Middle", {0.f, 0.f});
        bottom = &MakeButton("Bottom", {0.f, -100.f});
        close = &MakeButton("Close", {250.f, 200.f});
        engine.EndBatch();
        Frame();
    }
    // Key state is global. A test that fails or ends with a key held, as the steering one does
    // with the left arrow, must not pass it on to the next.
    void TearDown() override { Input::State().Reset(); }
    // Without a parent the button goes into the popup. The name pointer is kept by the click
    // handler, so it must be a literal or live as long as the button.
    Button& MakeButton(const char* name, glm::vec2 pos, GameObject* parent = nullptr) {
        Button& b =
            engine.CreateGameObject(name, &(parent ? parent : popup)->transform()).AddComponent<Button>();
        b.anchoredPosition = pos;
        b.sizeDelta = {160.f, 60.f};
        b.onClick.Add(this, [this, name] { clicked.push_back(name); });
        return b;
    }
    void Frame() { engine.Step(1.f / 60.f); }
    // One frame with the key down and one with it up. The second frame lets a following Press of
    // the same key count as a new press instead of a held key.
    void Press(KeyCode key) {
        Input::State().SetKey(key, true);
        Frame();
        Input::State().SetKey(key, false);
        Frame();
    }
    // Activates the root before pushing its scope, as the tests hide it in between. The back
    // action keeps a reference to root, so the object must outlive the scope. It counts the call
    // and hides the root, which is enough to end the scope.
    void Open(GameObject& root) {
        root.SetActive(true);
        UIEventSystem::Current().PushFocusScope(root, [this, &root] {
            ++backs;
            root.SetActive(false);
        });
    }
    UIEventSystem& Events() { return UIEventSystem::Current(); }
    // Gives "none" when nothing has the focus, so the checks can compare strings without handling
    // null.
    std::string Focused() {
        Button* b = Events().FocusedButton();
        return b ? b->gameObject().name : "none";
    }

    Engine engine;
    Transform* canvas = nullptr;
    GameObject* popup = nullptr;
    Button *top = nullptr, *middle = nullptr, *bottom = nullptr, *close = nullptr;
    std::vector<std::string> clicked;
    int backs = 0;
};

TEST_F(UIFocusTest, NoScopeNoFocusAndKeysDoNothing) {
    EXPECT_FALSE(Events().HasFocusScope());
    // Asked through the engine rather than the event system object; with no popup open the keys
    // are free for the game.
    EXPECT_FALSE(UIEventSystem::HoldsKeys(engine));
    // One key of each kind, move, confirm and back, while the popup's buttons are visible: being
    // on screen is not enough, a scope must be pushed.
    Press(KeyCode::DownArrow);
    Press(KeyCode::Return);
    Press(KeyCode::Escape);
    EXPECT_EQ(Focused(), "none");
    EXPECT_TRUE(clicked.empty());
    EXPECT_FALSE(top->IsFocused());
}

TEST_F(UIFocusTest, ArrowsAndDpadMoveToTheNearestButtonThatWay) {
    Open(*popup);
    EXPECT_TRUE(UIEventSystem::HoldsKeys(engine));
    EXPECT_EQ(Focused(), "Top") << "focus starts on the first button in draw order";
    EXPECT_TRUE(top->IsFocused());
    struct Step {
        KeyCode key;
        const char* expected;
    };
    // Each step starts where the last one ended. From Middle, only Close lies to the right. From
    // Close, all three rows are 250 to the left, but Top is 100 lower, Middle 200 and Bottom 300,
    // so Top is nearest. Up from Top finds Close, as its centre is 100 higher.
    const Step steps[] = {
        {KeyCode::DownArrow, "Middle"}, {KeyCode::GamepadDown, "Bottom"},
        {KeyCode::DownArrow, "Bottom"}, // nothing below: stays
        {KeyCode::UpArrow, "Middle"},   {KeyCode::RightArrow, "Close"},
        {KeyCode::GamepadLeft, "Top"}, // back across to the nearest one on the left: the top row
        {KeyCode::GamepadUp, "Close"},  {KeyCode::LeftArrow, "Top"},
    };
    for (const Step& s : steps) {
        Press(s.key);
        EXPECT_EQ(Focused(), s.expected) << KeyName(s.key);
    }
    EXPECT_FALSE(middle->IsFocused());
    EXPECT_TRUE(top->IsFocused());
}

TEST_F(UIFocusTest, ButtonsThatCannotBeClickedAreSkippedButFocusMayRestOnOne) {
    // Set before the popup opens, so the first move down from Top has to pass over Middle and land
    // on Bottom.
    middle->interactable = false;
    Open(*popup);
    Press(KeyCode::DownArrow);
    EXPECT_EQ(Focused(), "Bottom");
    // The focused button going grey (bought to the maximum) keeps the focus; confirming does nothing.
    bottom->interactable = false;
    Press(KeyCode::Return);
    EXPECT_EQ(Focused(), "Bottom");
    EXPECT_TRUE(clicked.empty());
    // Focus can still leave a button that is no longer clickable, and passes over the grey Middle
    // again on its way to Top.
    Press(KeyCode::UpArrow);
    EXPECT_EQ(Focused(), "Top");
}

TEST_F(UIFocusTest, EnterSpaceAndGamepadAClickTheFocusedButton) {
    Open(*popup);
    Press(KeyCode::Return);
    Press(KeyCode::DownArrow);
    Press(KeyCode::Space);
    Press(KeyCode::DownArrow);
    Press(KeyCode::GamepadA);
    EXPECT_EQ(clicked, (std::vector<std::string>{"Top", "Middle", "Bottom"}));
}

TEST_F(UIFocusTest, EscAndGamepadBRunTheScopesBackAction) {
    // Both passes use the same popup. The first back press hides it, and Open shows it again and
    // pushes a new scope.
    for (KeyCode back : {KeyCode::Escape, KeyCode::GamepadB}) {
        SCOPED_TRACE(KeyName(back));
        Open(*popup);
        Press(KeyCode::DownArrow);
        // The counter runs on across both passes, so the checks compare against its value before
        // the press, not against 1.
        const int before = backs;
        Press(back);
        EXPECT_EQ(backs, before + 1);
        EXPECT_FALSE(Events().HasFocusScope()) << "the popup closed, so its scope is gone";
        EXPECT_EQ(Focused(), "none");
        EXPECT_FALSE(middle->IsFocused());
        Press(back);
        EXPECT_EQ(backs, before + 1) << "nothing open: back goes nowhere";
    }
}

TEST_F(UIFocusTest, TheNewestScopeHasTheKeysAndTheOneBelowGetsThemBack) {
    engine.BeginBatch();
    GameObject& dialog = engine.CreateGameObject("Dialog", canvas);
    dialog.AddComponent<Panel>();
    Button& yes = MakeButton("Yes", {-100.f, 0.f}, &dialog);
    MakeButton("No", {100.f, 0.f}, &dialog);
    // Hidden until Open shows it, so the popup is alone on screen while its focus is moved first.
    dialog.SetActive(false);
    engine.EndBatch();
    Open(*popup);
    // Moves the popup's focus to Middle before the dialog covers it. Getting Top back later shows
    // that the popup starts over and does not remember where it was.
    Press(KeyCode::DownArrow);
    Open(dialog);
    EXPECT_EQ(Focused(), "Yes");
    Press(KeyCode::RightArrow);
    EXPECT_EQ(Focused(), "No");
    Press(KeyCode::DownArrow);
    EXPECT_EQ(Focused(), "No") << "buttons of the popup below are out of reach";
    Events().SetFocus(top);
    EXPECT_EQ(Focused(), "No") << "so is focusing one by hand";
    Press(KeyCode::GamepadB);
    EXPECT_FALSE(dialog.activeSelf());
    EXPECT_EQ(Focused(), "Top") << "the popup below takes the keys again at its first button";
    EXPECT_FALSE(yes.IsFocused());
    // Popping by hand, as a popup closed by its own button does.
    Events().PopFocusScope(*popup);
    EXPECT_FALSE(Events().HasFocusScope());
}

TEST_F(UIFocusTest, TabCyclesInDrawOrderAndAPressMovesTheFocus) {
    Open(*popup);
    Press(KeyCode::Tab);
    EXPECT_EQ(Focused(), "Middle");
    // Shift stays down over both Tab presses: from Middle back to Top, then past the start of the
    // order to Close.
    Input::State().SetKey(KeyCode::LeftShift, true);
    Press(KeyCode::Tab);
    Press(KeyCode::Tab);
    Input::State().SetKey(KeyCode::LeftShift, false);
    EXPECT_EQ(Focused(), "Close") << "backwards from the first wraps to the last";
    Press(KeyCode::Tab);
    EXPECT_EQ(Focused(), "Top");
    // The pointer and the keys share one focus: a tap on a button moves it there.
    const glm::vec2 onBottom = bottom->ScreenRect().center();
    Input::State().SetPointer(onBottom, true);
    Frame();
    Input::State().SetPointer(onBottom, false);
    Frame();
    EXPECT_EQ(Focused(), "Bottom");
    // The one click comes from the tap; the Tab presses before it moved the focus without
    // clicking.
    EXPECT_EQ(clicked, std::vector<std::string>{"Bottom"});
}

TEST_F(UIFocusTest, AHiddenFocusedButtonHandsTheFocusToTheFirstOne) {
    Open(*popup);
    Press(KeyCode::DownArrow);
    // The focus goes to the first button in draw order, not to the nearest one: Bottom is just as
    // close to Middle as Top is.
    middle->gameObject().SetActive(false);
    Frame();
    EXPECT_EQ(Focused(), "Top");
    // With Top destroyed and Middle still hidden, Bottom is the first one left. Two frames leave
    // time for the object to go and for the focus to settle.
    engine.Destroy(top->gameObject());
    Frame();
    Frame();
    EXPECT_EQ(Focused(), "Bottom");
}

TEST_F(UIFocusTest, WhileAScopeIsOpenTheArrowsStopSteeringButWasdStillWalks) {
    engine.BeginBatch();
    Joystick& stick = engine.CreateGameObject("Joystick").AddComponent<Joystick>();
    engine.EndBatch();
    // Pressed before the popup opens and kept down, so the test covers a key already steering when
    // the scope takes it over.
    Input::State().SetKey(KeyCode::UpArrow, true);
    Frame();
    EXPECT_EQ(stick.Direction(), glm::vec2(0.f, 1.f));
    Open(*popup);
    Frame();
    EXPECT_EQ(stick.Direction(), glm::vec2(0.f)) << "held arrows belong to the popup now";
    Input::State().SetKey(KeyCode::UpArrow, false);
    // D must steer while the scope is still open: only the arrows are shared with focus movement.
    Input::State().SetKey(KeyCode::D, true);
    Frame();
    EXPECT_EQ(stick.Direction(), glm::vec2(1.f, 0.f));
    Input::State().SetKey(KeyCode::D, false);
    // The scope is not popped by hand. Hiding its root is enough to give the arrows back to the
    // stick.
    popup->SetActive(false);
    Input::State().SetKey(KeyCode::LeftArrow, true);
    Frame();
    EXPECT_EQ(stick.Direction(), glm::vec2(-1.f, 0.f)) << "closed: the arrows steer again";
}

} // namespace
} // namespace shoreline
