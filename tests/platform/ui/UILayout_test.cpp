// UI layout against the canvas and parent elements at different window sizes, world-anchored labels,
// and the alpha a CanvasGroup gives its subtree.
#include "platform/base/Screen.h"
#include "platform/camera/Camera.h"
#include "platform/data/FieldRegistry.h"
#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/ScopedGlobals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace shoreline {
namespace {

// Compares the four edges one by one, so a failure tells which edge is off. The tolerance of a
// thousandth of a pixel absorbs float rounding from the scale factors.
void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.min.x, expected.min.x, 1e-3f) << what;
    EXPECT_NEAR(actual.min.y, expected.min.y, 1e-3f) << what;
    EXPECT_NEAR(actual.max.x, expected.max.x, 1e-3f) << what;
    EXPECT_NEAR(actual.max.y, expected.max.y, 1e-3f) << what;
}

class UILayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.BeginBatch();
        canvas = &engine.CreateGameObject("Canvas").AddComponent<Canvas>();
        engine.EndBatch();
    }
    // The two scopes are declared before the engine on purpose: members are built in order and
    // destroyed in reverse, so time and screen are set up before the engine exists and are let go
    // only after it is gone.
    test::TimeScope time;
    test::ScreenScope screen{1280, 720};
    // Without a type it makes a bare UIElement, enough for pure layout checks; without a parent it
    // goes directly under the canvas. Each call is a batch of its own, so it must not be used
    // inside an open one.
    template <class T = UIElement> T& Add(const char* name, Transform* parent = nullptr) {
        engine.BeginBatch();
        T& e = engine.CreateGameObject(name, parent ? parent : &canvas->transform()).AddComponent<T>();
        engine.EndBatch();
        return e;
    }
    Engine engine;
    Canvas* canvas = nullptr;
};

TEST(CanvasScale, BlendsWidthAndHeightInLogSpace) {
    struct Case {
        glm::vec2 screen;
        float match;
        float scale;
    };
    // The expected scale is (width / 1280)^(1 - match) * (height / 720)^match. For 2560x720 at 0.5
    // that is the square root of 2 * 1, about 1.414, where a plain average would give 1.5. For
    // 640x1440 the ratios 0.5 and 2 cancel out to 1.
    const Case cases[] = {
        {{1280.f, 720.f}, 0.5f, 1.f},
        {{2560.f, 1440.f}, 0.5f, 2.f},
        {{2560.f, 720.f}, 0.f, 2.f},             // width only
        {{2560.f, 720.f}, 1.f, 1.f},             // height only
        {{2560.f, 720.f}, 0.5f, std::sqrt(2.f)}, // geometric mean, not 1.5
        {{640.f, 1440.f}, 0.5f, 1.f},            // half as wide, twice as tall
        {{0.f, 720.f}, 0.5f, 1.f},               // a minimised window must not give inf
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Canvas::ScaleFactorFor(c.screen, {1280.f, 720.f}, c.match), c.scale, 1e-4f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

TEST_F(UILayoutTest, AnchorsPlaceElementsAtTwoWindowSizes) {
    struct Case {
        const char* what;
        glm::vec2 anchorMin, anchorMax, pivot, pos, size;
        Rect at720; // at the reference 1280x720; at 1920x1080 everything is 1.5 times larger
    };
    // sizeDelta is added to the span between the anchors. The top bar spans 1280, less 40 is 1240,
    // centred by its pivot: x from 20 to 1260, and 80 down from 720 to 640. With equal anchors the
    // span is zero and sizeDelta is the size itself: the off-centre pivot case starts at 640 -
    // 0.25 * 80 = 620 and ends at 700.
    const Case cases[] = {
        {"centre",
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {0.f, 0.f},
         {100.f, 100.f},
         {{590.f, 310.f}, {690.f, 410.f}}},
        {"bottom-left corner",
         {0.f, 0.f},
         {0.f, 0.f},
         {0.f, 0.f},
         {20.f, 30.f},
         {100.f, 50.f},
         {{20.f, 30.f}, {120.f, 80.f}}},
        {"top-right corner",
         {1.f, 1.f},
         {1.f, 1.f},
         {1.f, 1.f},
         {-10.f, -10.f},
         {200.f, 40.f},
         {{1070.f, 670.f}, {1270.f, 710.f}}},
        {"stretched full screen",
         {0.f, 0.f},
         {1.f, 1.f},
         {.5f, .5f},
         {0.f, 0.f},
         {0.f, 0.f},
         {{0.f, 0.f}, {1280.f, 720.f}}},
        {"top bar with margins",
         {0.f, 1.f},
         {1.f, 1.f},
         {.5f, 1.f},
         {0.f, 0.f},
         {-40.f, 80.f},
         {{20.f, 640.f}, {1260.f, 720.f}}},
        {"off-centre pivot",
         {.5f, 0.f},
         {.5f, 0.f},
         {.25f, 0.f},
         {0.f, 100.f},
         {80.f, 20.f},
         {{620.f, 100.f}, {700.f, 120.f}}},
    };
    for (const Case& c : cases) {
        // Elements of earlier cases stay under the canvas. That does not disturb the next case, as
        // anchors refer to the parent's rect and not to siblings.
        UIElement& e = Add(c.what);
        e.anchorMin = c.anchorMin;
        e.anchorMax = c.anchorMax;
        e.pivot = c.pivot;
        e.anchoredPosition = c.pos;
        e.sizeDelta = c.size;
        // Needed in each pass, because the previous case left the window at 1920x1080.
        Screen::SetSize(1280, 720);
        ExpectRect(e.ScreenRect(), c.at720, std::string(c.what) + " at 1280x720");
        Screen::SetSize(1920, 1080);
        // Both window ratios are 1.5 here (1920 / 1280 and 1080 / 720), so the blend is exactly
        // 1.5 whatever the match. The rect is asked for directly after the resize, with no frame
        // stepped.
        ExpectRect(e.ScreenRect(), Rect{c.at720.min * 1.5f, c.at720.max * 1.5f},
                   std::string(c.what) + " at 1920x1080");
        EXPECT_NEAR(e.ScreenScale().x, 1.5f, 1e-5f);
    }
}

TEST_F(UILayoutTest, WideWindowKeepsCornersOnTheEdgesAndScalesSizesByTheBlend) {
    UIElement& e = Add("top-right");
    e.anchorMin = e.anchorMax = e.pivot = {1.f, 1.f};
    e.anchoredPosition = {-10.f, -10.f};
    e.sizeDelta = {100.f, 50.f};
    Screen::SetSize(2560, 720);
    // The width ratio is 2 and the height ratio 1, blended half and half. The corner itself stays
    // at (2560,720), and only margin and size are scaled: the left edge is 10 + 100 = 110 units
    // in, or about 155.6 pixels.
    const float s = std::sqrt(2.f);
    ExpectRect(e.ScreenRect(),
               Rect{{2560.f - 110.f * s, 720.f - 60.f * s}, {2560.f - 10.f * s, 720.f - 10.f * s}},
               "2560x720");
}

TEST_F(UILayoutTest, ChildrenLayOutInTheirParentsRectAndItsScale) {
    UIElement& parent = Add("Parent");
    parent.anchorMin = parent.anchorMax = parent.pivot = {0.f, 0.f};
    parent.anchoredPosition = {20.f, 30.f};
    parent.sizeDelta = {100.f, 50.f}; // (20,30)-(120,80)
    UIElement& corner = Add("Corner", &parent.transform());
    // Anchor and pivot both sit at the parent's top-right corner (120,80), so the 20x10 box
    // extends left and down from there to (100,70).
    corner.anchorMin = corner.anchorMax = corner.pivot = {1.f, 1.f};
    corner.sizeDelta = {20.f, 10.f};
    UIElement& fill = Add("Fill", &parent.transform());
    fill.anchorMin = {0.f, 0.f};
    fill.anchorMax = {1.f, 1.f};
    // Stretched over the 100x50 parent, less 10 each way, gives 90x40 about the centre (70,55): a
    // margin of 5 on all sides.
    fill.sizeDelta = {-10.f, -10.f};
    // A plain transform between elements changes nothing.
    engine.BeginBatch();
    GameObject& group = engine.CreateGameObject("Group", &parent.transform());
    engine.EndBatch();
    UIElement& nested = Add("Nested", &group.transform());
    // Group has no rect of its own, so these anchors refer to Parent's bottom-left corner (20,30).
    nested.anchorMin = nested.anchorMax = nested.pivot = {0.f, 0.f};
    nested.sizeDelta = {10.f, 10.f};

    ExpectRect(corner.ScreenRect(), {{100.f, 70.f}, {120.f, 80.f}}, "top-right of the parent");
    ExpectRect(fill.ScreenRect(), {{25.f, 35.f}, {115.f, 75.f}}, "stretched inside with a margin");
    ExpectRect(nested.ScreenRect(), {{20.f, 30.f}, {30.f, 40.f}}, "through a plain transform");

    // A punch-scale on the parent grows the subtree about the parent's pivot.
    parent.transform().localScale = glm::vec3(2.f);
    ExpectRect(parent.ScreenRect(), {{20.f, 30.f}, {220.f, 130.f}}, "scaled parent");
    // The parent's corner is now at (220,130), and the child's 20x10 doubles to 40x20, which puts
    // its lower left at (180,110).
    ExpectRect(corner.ScreenRect(), {{180.f, 110.f}, {220.f, 130.f}}, "child of a scaled parent");
    EXPECT_EQ(corner.ScreenScale(), glm::vec2(2.f));
    // The local size is in layout units and leaves the scale out; otherwise it would be counted
    // twice when multiplied by ScreenScale.
    EXPECT_EQ(corner.LocalSize(), glm::vec2(20.f, 10.f));

    // The banner pops in from zero scale: an empty rect, no NaNs.
    parent.transform().localScale = glm::vec3(0.f);
    // The whole subtree collapses onto the parent's pivot point (20,30).
    ExpectRect(corner.ScreenRect(), {{20.f, 30.f}, {20.f, 30.f}}, "zero scale");
}

TEST_F(UILayoutTest, WorldAnchoredLabelFollowsItsTargetAndHidesBehindTheCamera) {
    engine.BeginBatch();
    GameObject& camObject = engine.CreateGameObject("Main Camera");
    camObject.tag = "MainCamera";
    camObject.AddComponent<Camera>();
    GameObject& station = engine.CreateGameObject("Station");
    // Straight ahead of the camera, so it projects to the middle of the window, (640,360).
    station.transform().localPosition = {0.f, 0.f, 10.f};
    engine.EndBatch();

    Text& label = Add<Text>("Label");
    label.worldTarget = &station.transform();
    label.sizeDelta = {60.f, 20.f};
    // While pinned, this offset counts from the projected point: 360 + 20 = 380. The 60x20 label
    // is centred there, giving (610,370)-(670,390).
    label.anchoredPosition = {0.f, 20.f};
    label.anchorMin = label.anchorMax = {0.f, 0.f}; // ignored while pinned to the world
    EXPECT_NEAR(label.ScreenPosition().x, 640.f, 1e-3f);
    EXPECT_NEAR(label.ScreenPosition().y, 380.f, 1e-3f);
    ExpectRect(label.ScreenRect(), {{610.f, 370.f}, {670.f, 390.f}}, "pinned to the station");
    EXPECT_TRUE(label.IsVisible());

    // worldOffset moves the point before projection, in world units, unlike anchoredPosition,
    // which shifts it on screen. The exact pixels depend on the camera, so only the direction is
    // checked.
    label.worldOffset = {0.f, 2.f, 0.f};
    EXPECT_GT(label.ScreenPosition().y, 380.f) << "an offset above the station raises the label";
    label.worldOffset = glm::vec3(0.f);
    station.transform().localPosition = {2.f, 0.f, 10.f};
    EXPECT_GT(label.ScreenPosition().x, 640.f) << "a station to the right (+X) shows right of centre";

    // Behind the camera the target still exists, but the label must not be drawn at a mirrored
    // position.
    station.transform().localPosition = {0.f, 0.f, -30.f};
    EXPECT_TRUE(label.IsBehindCamera());
    EXPECT_FALSE(label.IsVisible());
    // The child has no target of its own and takes the hidden state from the label above it.
    Text& child = Add<Text>("Child", &label.transform());
    EXPECT_TRUE(child.IsBehindCamera()) << "children of a hidden label hide too";

    camObject.SetActive(false);
    // Put back in front, where the label was visible before, so the inactive camera is the only
    // reason left for hiding it.
    station.transform().localPosition = {0.f, 0.f, 10.f};
    EXPECT_TRUE(label.IsBehindCamera()) << "no camera, no place on screen";
}

TEST_F(UILayoutTest, CanvasGroupsMultiplyAlphaDownTheirSubtree) {
    UIElement& panel = Add("Panel");
    CanvasGroup& outer = panel.gameObject().AddComponent<CanvasGroup>();
    outer.alpha = 0.5f;
    engine.BeginBatch();
    GameObject& middle = engine.CreateGameObject("Middle", &panel.transform());
    // This group sits on a plain object without a UI element, and must still count for what is
    // below it.
    CanvasGroup& inner = middle.AddComponent<CanvasGroup>();
    inner.alpha = 0.5f;
    engine.EndBatch();
    Image& icon = Add<Image>("Icon", &middle.transform());
    icon.color = {1.f, 1.f, 1.f, 0.8f};
    Text& beside = Add<Text>("Beside");

    // The icon's own alpha times both groups: 0.8 * 0.5 * 0.5 = 0.2. With the inner group disabled
    // below, 0.8 * 0.5 = 0.4 remains.
    EXPECT_NEAR(icon.EffectiveAlpha(), 0.2f, 1e-6f);
    EXPECT_NEAR(panel.EffectiveAlpha(), 0.5f, 1e-6f) << "a group on the element's own object counts";
    EXPECT_NEAR(beside.EffectiveAlpha(), 1.f, 1e-6f) << "outside the group";
    inner.SetEnabled(false);
    EXPECT_NEAR(icon.EffectiveAlpha(), 0.4f, 1e-6f) << "a disabled group has no say";
    // One zero in the chain makes the product zero, which counts as not visible although the icon
    // itself is active and enabled.
    outer.alpha = 0.f;
    EXPECT_FALSE(icon.IsVisible());
    EXPECT_TRUE(beside.IsVisible());
}

TEST_F(UILayoutTest, DrawOrderIsDepthFirstNotCreationOrder) {
    UIElement& a = Add("A");
    UIElement& b = Add("B");
    UIElement& a1 = Add("A1", &a.transform()); // made after B, drawn before it
    UIElement& hidden = Add("Hidden", &b.transform());
    // Hidden after it was created under B, so it must drop out of the order while B itself stays.
    hidden.gameObject().SetActive(false);
    std::vector<UIElement*> order;
    UIElement::CollectInDrawOrder(order);
    EXPECT_EQ(order, (std::vector<UIElement*>{&a, &a1, &b}));
}

TEST(ImageFill, VisibleFillIsClampedAndOnlyForFilledImages) {
    Engine engine;
    engine.BeginBatch();
    Image& image = engine.CreateGameObject("Fill").AddComponent<Image>();
    engine.EndBatch();
    image.fillAmount = 0.3f;
    EXPECT_EQ(image.VisibleFill(), 1.f) << "plain images ignore the amount";
    // From here on the amount counts. The same 0.3 that was ignored above is now returned.
    image.fillMethod = ImageFill::Radial360;
    EXPECT_FLOAT_EQ(image.VisibleFill(), 0.3f);
    // The field takes values outside 0 to 1, and VisibleFill limits them when read: 1.7 gives 1
    // and -0.2 gives 0.
    image.fillAmount = 1.7f;
    EXPECT_EQ(image.VisibleFill(), 1.f);
    image.fillAmount = -0.2f;
    EXPECT_EQ(image.VisibleFill(), 0.f);
}

} // namespace
} // namespace shoreline

namespace shoreline {
namespace {

// Scene files set layout fields on every UI type, and Instantiate copies them: the base fields must be
// described on each derived type, not only on UIElement.
TEST(UIFields, EveryUiTypeDescribesTheLayoutFields) {
    for (const char* type : {"UIElement", "Text", "Image", "Slider", "Button", "Panel"}) {
        const ComponentType* t = ComponentRegistry::Get().Find(type);
        // Stops the test if a type is not registered, since t is used right below. A missing field
        // only fails its own check, so one run can list several.
        ASSERT_NE(t, nullptr) << type;
        for (const char* field : {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta",
                                  "worldTarget", "worldOffset", "raycastTarget"})
            EXPECT_NE(t->FindField(field), nullptr) << type << "." << field;
    }
    Engine engine;
    engine.BeginBatch();
    GameObject& row = engine.CreateGameObject("Row");
    Button& button = engine.CreateGameObject("Buy", &row.transform()).AddComponent<Button>();
    button.sizeDelta = {240.f, 60.f};
    button.interactable = false;
    // Points at the row, which is the root being copied, so the copy has a counterpart for it. The
    // other two values differ from those of a usual button so that fields left at their defaults
    // would show.
    button.worldTarget = &row.transform();
    engine.EndBatch();
    GameObject& copy = engine.Instantiate(row);
    const Button* copied = copy.GetComponentInChildren<Button>(true);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->sizeDelta, glm::vec2(240.f, 60.f));
    EXPECT_FALSE(copied->interactable);
    // If the reference were copied as it is, a copied label would go on following the original
    // row.
    EXPECT_EQ(copied->worldTarget.Get(), &copy.transform())
        << "a reference inside the copy points into the copy";
}

} // namespace
} // namespace shoreline
