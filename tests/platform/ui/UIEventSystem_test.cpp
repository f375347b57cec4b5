// Button clicks through the UI event system: press and release over the same button, topmost wins,
// and what the UI reports as captured.
#include "platform/base/Screen.h"
#include "platform/input/Input.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIEventSystem.h"

#include <gtest/gtest.h>

namespace shoreline {
namespace {

class UIEventSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        // Input state is global and outlives a test, so a pointer left down by an earlier one must
        // be cleared here.
        Input::State().Reset();
        Screen::SetSize(1280, 720);
        engine.BeginBatch();
        canvas = &engine.CreateGameObject("Canvas").AddComponent<Canvas>().transform();
        // Overlapping: Left (500,300)-(700,400), Right (600,300)-(800,400).
        left = &MakeButton("Left", {-40.f, -10.f});
        // Made after Left under the same parent, so it lies on top where the two overlap, from x
        // 600 to 700.
        right = &MakeButton("Right", {60.f, -10.f});
        engine.EndBatch();
    }
    Button& MakeButton(const char* name, glm::vec2 pos) {
        Button& b = engine.CreateGameObject(name, canvas).AddComponent<Button>();
        // Measured from the middle of the 1280x720 canvas: Left at (-40,-10) is centred on
        // (600,350), and its 200x100 size then gives (500,300)-(700,400).
        b.anchoredPosition = pos;
        b.sizeDelta = {200.f, 100.f};
        // The handler keeps the name pointer, not a copy of the text, so callers must pass a
        // string that outlives the button, such as a literal.
        b.onClick.Add(this, [this, name] { clicked.push_back(name); });
        return b;
    }
    void Frame() { engine.Step(1.f / 60.f); }
    // Steps a frame after the press and another after the release, so the event system sees them
    // in separate frames. A press and release within one frame has its own test.
    void Tap(glm::vec2 down, glm::vec2 up) {
        state.SetPointer(down, true);
        Frame();
        state.SetPointer(up, false);
        Frame();
    }
    Engine engine;
    InputState& state = Input::State();
    Transform* canvas = nullptr;
    Button* left = nullptr;
    Button* right = nullptr;
    std::vector<std::string> clicked;
};

TEST_F(UIEventSystemTest, ClickNeedsPressAndReleaseOverTheSameButton) {
    struct Case {
        const char* what;
        glm::vec2 down, up;
        std::vector<std::string> clicks;
    };
    const Case cases[] = {
        {"on Left only", {520.f, 350.f}, {530.f, 360.f}, {"Left"}},
        {"overlap: the later sibling is on top", {650.f, 350.f}, {650.f, 350.f}, {"Right"}},
        {"dragged off the button", {520.f, 350.f}, {520.f, 100.f}, {}},
        {"pressed on one, released on the other", {520.f, 350.f}, {780.f, 350.f}, {}},
        {"pressed outside, released on a button", {100.f, 100.f}, {520.f, 350.f}, {}},
        {"edge of the rect counts", {500.f, 300.f}, {500.f, 300.f}, {"Left"}},
    };
    for (const Case& c : cases) {
        // The buttons and the click list are shared by all cases, so clicks of the previous case
        // have to go first.
        clicked.clear();
        Tap(c.down, c.up);
        EXPECT_EQ(clicked, c.clicks) << c.what;
        // Holds for the cases without a click too: a release off the button must also end the
        // press, or the next case would start with a stale one.
        EXPECT_EQ(UIEventSystem::Current().PressedButton(), nullptr) << c.what;
    }
}

TEST_F(UIEventSystemTest, QuickTapInsideOneFrameClicks) {
    // Both changes arrive before the engine steps. By the time the frame runs the pointer is
    // already up again, so looking only at its current state would miss the tap.
    state.SetPointer({520.f, 350.f}, true);
    state.SetPointer({520.f, 350.f}, false);
    Frame();
    EXPECT_EQ(clicked, (std::vector<std::string>{"Left"}));
}

TEST_F(UIEventSystemTest, CaptureLastsFromPressToRelease) {
    UIEventSystem& events = UIEventSystem::Current();
    state.SetPointer({520.f, 350.f}, true);
    Frame();
    EXPECT_TRUE(state.PointerCaptured());
    EXPECT_EQ(events.PressedButton(), left);
    EXPECT_TRUE(left->IsPressed());
    state.SetPointerPosition({100.f, 100.f}); // leaving the button keeps the press the UI's
    Frame();
    EXPECT_TRUE(state.PointerCaptured());
    state.SetPointer({100.f, 100.f}, false);
    Frame();
    EXPECT_FALSE(left->IsPressed());
    // Capture is checked one frame after the one that handles the release, while the button itself
    // must be up in the release frame already.
    Frame();
    EXPECT_FALSE(state.PointerCaptured());

    // (100,100) lies outside both buttons, so this press must not be taken by the UI.
    state.SetPointer({100.f, 100.f}, true);
    Frame();
    EXPECT_FALSE(state.PointerCaptured()) << "a press on the game area";
}

TEST_F(UIEventSystemTest, GatedButtonsAreSkippedForTheOneBelow) {
    // With Right gated, the overlap belongs to Left.
    struct Case {
        const char* what;
        std::function<void()> gate;
    };
    const Case cases[] = {
        {"not interactable", [&] { right->interactable = false; }},
        {"disabled", [&] { right->SetEnabled(false); }},
        {"group not interactable",
         [&] { right->gameObject().AddComponent<CanvasGroup>().interactable = false; }},
    };
    for (const Case& c : cases) {
        // Undoes the gate of the previous case, so that only one is in force at a time. The group
        // is null until the last case adds it.
        right->interactable = true;
        right->SetEnabled(true);
        if (auto* g = right->gameObject().GetComponent<CanvasGroup>()) g->interactable = true;
        c.gate();
        clicked.clear();
        // This point lies in both rects. Without a gate Right would take the click, as the overlap
        // case of the first test shows.
        Tap({650.f, 350.f}, {650.f, 350.f});
        EXPECT_EQ(clicked, (std::vector<std::string>{"Left"})) << c.what;
    }
}

TEST_F(UIEventSystemTest, ButtonMadeNonInteractableMidPressDoesNotClick) {
    state.SetPointer({520.f, 350.f}, true);
    Frame();
    // Changed between the press and release frames: the press was accepted, so the button has to
    // be checked again on release.
    left->interactable = false;
    state.SetPointer({520.f, 350.f}, false);
    Frame();
    EXPECT_TRUE(clicked.empty());
}

TEST_F(UIEventSystemTest, RaycastTargetImageOnTopBlocksTheButton) {
    engine.BeginBatch();
    Image& cover = engine.CreateGameObject("Cover", canvas).AddComponent<Image>();
    // The cover is the last sibling, so it is on top of Left. Its right edge at 585 stays short of
    // Right, which begins at 600.
    cover.anchoredPosition = {-80.f, -10.f};
    cover.sizeDelta = {50.f, 50.f}; // (535,325)-(585,375), over Left only
    engine.EndBatch();
    Tap({560.f, 350.f}, {560.f, 350.f});
    EXPECT_EQ(clicked, (std::vector<std::string>{"Left"})) << "a decorative image lets presses through";
    cover.raycastTarget = true;
    clicked.clear();
    // The same tap as before, with only raycastTarget changed. The image now takes the press, and
    // as it is no button nothing is clicked.
    Tap({560.f, 350.f}, {560.f, 350.f});
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(UIEventSystem::Current().Raycast({560.f, 350.f}), &cover);
}

TEST_F(UIEventSystemTest, HandlerThatHidesItsButtonIsSafe) {
    // A second handler beside the one that records the name. It deactivates the button's object
    // while the click is still being delivered, and the recorded click must survive that.
    left->onClick.Add(this, [this] { left->gameObject().SetActive(false); });
    Tap({520.f, 350.f}, {520.f, 350.f});
    EXPECT_EQ(clicked, (std::vector<std::string>{"Left"}));
    Tap({520.f, 350.f}, {520.f, 350.f});
    EXPECT_EQ(clicked.size(), 1u) << "a hidden button takes no more clicks";
}

} // namespace
} // namespace shoreline
