// Draws the game's UI components into ImGui's background draw list, so ImGui's own windows (the
// inspector) always stay on top. Sprites are procedural: no texture files to load or lose; the game's
// own art comes as named recipes (SpriteRecipes).
#include "platform/render/UiPainter.h"

#include "platform/base/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/SpriteRecipe.h"
#include "platform/ui/Text.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string_view>
#include <vector>

namespace shoreline {

namespace {

// Both stay null until SetFonts runs. DrawText and PaintPauseOverlay test for that and fall back
// to ImGui's current font, so painting works before fonts are loaded.
ImFont* g_regular = nullptr;
ImFont* g_bold = nullptr;
constexpr float kPi = 3.14159265358979f;

// Takes only r, g and b from `c`; c.a is ignored. Callers pass the finished alpha, with the
// element's own alpha and its groups already multiplied in.
ImU32 ToColor(glm::vec4 c, float alpha) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, std::clamp(alpha, 0.f, 1.f)));
}

ImVec2 Im(glm::vec2 p) { return ImVec2(p.x, p.y); }

// Everything here is in points with y growing downwards, so max.y is the bottom edge. DrawSprite
// and DrawText rely on that when they add a share of the height to min.y.
struct Box {
    ImVec2 min, max; // ImGui points, min is top-left
    // Turns sizes given in canvas units, such as font sizes and corner radii, into points.
    float scale;     // points per canvas unit
    ImVec2 centre() const { return ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f); }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
};

Box ToBox(const UIElement& e) {
    const Rect r = e.ScreenRect();
    // The y flip swaps top and bottom, so the top-left corner is built from min.x and max.y. With
    // dpi 2 and a screen 1000 pixels high, a rect from (100, 200) to (300, 400) becomes (50, 300)
    // to (150, 400).
    glm::vec2 a = UiPainter::ToImGui({r.min.x, r.max.y}), b = UiPainter::ToImGui({r.max.x, r.min.y});
    const float dpi = std::max(Screen::dpiScale(), 1e-3f);
    // Only the vertical scale is kept, so under uneven scaling text and corners follow the height.
    return {Im(a), Im(b), e.ScreenScale().y / dpi};
}

// A pie clockwise from twelve o'clock. A fan from the centre is right for any angle, as long as the
// convex anti-aliasing (which assumes a convex outline) is off.
// The alpha of every CanvasGroup on the element and above; each colour's own alpha multiplies it.
float GroupAlpha(const UIElement& e) {
    // Walks from the element's own transform up to the root and multiplies as it goes: groups of
    // 0.5 and 0.4 give 0.2, and one group at 0 hides everything below it.
    float a = 1.f;
    for (const Transform* t = &e.transform(); t; t = t->parent())
        if (const auto* g = t->gameObject().GetComponent<CanvasGroup>()) a *= g->alpha;
    return a;
}

void FillPie(ImDrawList& list, ImVec2 c, float r, float fill, ImU32 color) {
    // Nothing is drawn at zero or below, and a full pie becomes a plain circle, so the arc code
    // below only sees fills strictly between 0 and 1.
    if (fill <= 0.f) return;
    if (fill >= 1.f) {
        list.AddCircleFilled(c, r, color, 48);
        return;
    }
    // With y pointing down, a growing angle turns clockwise on screen, and minus a quarter turn is
    // twelve o'clock. A fill of 0.25 ends at angle 0, which is three o'clock.
    const float a0 = -kPi * 0.5f, a1 = a0 + 2.f * kPi * fill;
    // The list is shared by everything painted this frame, so the flags are put back after this
    // one shape; otherwise later shapes would lose their smooth edges.
    const ImDrawListFlags saved = list.Flags;
    list.Flags &= ~ImDrawListFlags_AntiAliasedFill;
    // The centre has to be the first point, because the fill fans its triangles out from there.
    // From a point on the rim, a pie over one half would be filled wrongly.
    list.PathLineTo(c);
    // Keeps the density of a 48-segment circle but never goes below 4: a fill of 0.25 gets 12
    // segments, while 0.05 would get 2 and is raised to 4.
    list.PathArcTo(c, r, a0, a1, std::max(4, int(48 * fill)));
    list.PathFillConvex(color);
    list.Flags = saved;
}

// A game-defined sprite: its layers from the back, each a clamped tint of the image's colour (or of
// the recipe's own colour when the image is left white).
void DrawRecipe(ImDrawList& list, const SpriteRecipe& recipe, const Image& img, ImVec2 c, float r, float fill,
                float alpha) {
    // White means "no tint" only when all four components are exactly 1; white at half alpha
    // counts as the image's own colour.
    const glm::vec4 base = img.color == glm::vec4(1.f) ? recipe.baseColor : img.color;
    for (const SpriteLayer& layer : recipe.layers) {
        // Tints above 1 brighten a layer, and the clamp stops them at full: 0.8 times 1.5 gives 1,
        // not 1.2. The layer's opacity comes from `alpha` alone.
        const ImU32 color = ToColor(glm::min(base * layer.tint, glm::vec4(1.f)), alpha);
        const float radius = r * layer.radius;
        // Rings are tested first, so a ring layer is drawn whole under a radial fill even if it is
        // marked followsFill. Linear fills still cut it, through the clip set in DrawSprite.
        if (layer.kind == SpriteLayer::Kind::Ring) {
            // The thickness is a share of the whole sprite's radius, not of this layer's, so rings
            // of different sizes can share one line width.
            list.AddCircle(c, radius, color, layer.segments, std::max(1.f, r * layer.thickness));
        } else if (layer.followsFill && img.fillMethod == ImageFill::Radial360) {
            FillPie(list, c, radius, fill, color);
        } else {
            list.AddCircleFilled(c, radius, color, layer.segments);
        }
    }
}

// Sets a clip for linear fills, then picks the shape by name. Recipes are looked up first, so a
// recipe may replace a built-in name, and a name nobody knows ends as a plain rectangle. `color`
// already contains `alpha`; `alpha` is passed as well for the parts that mix their own colour.
void DrawSprite(ImDrawList& list, const Image& img, const Box& box, ImU32 color, float alpha) {
    const std::string_view sprite = img.sprite;
    const float fill = img.VisibleFill();
    const ImageFill method = img.fillMethod;
    const ImVec2 c = box.centre();
    // Half the shorter side, so round sprites stay round and inside a box that is not square.
    const float r = std::min(box.width(), box.height()) * 0.5f;
    const bool radial = method == ImageFill::Radial360;

    // Linear fills clip the whole sprite; Unity fills horizontal from the left, vertical from the bottom.
    bool clipped = false;
    if (method == ImageFill::Horizontal) {
        // A box 200 wide starting at x 50 with a fill of 0.25 shows x 50 to 100. The last argument
        // intersects with the clip already in force, so the fill can't draw outside it.
        list.PushClipRect(box.min, ImVec2(box.min.x + box.width() * fill, box.max.y), true);
        clipped = true;
    } else if (method == ImageFill::Vertical) {
        // Moves the top edge down: a box from y 100 to 200 with a fill of 0.3 shows only 170 to
        // 200.
        list.PushClipRect(ImVec2(box.min.x, box.max.y - box.height() * fill), box.max, true);
        clipped = true;
    }

    if (const SpriteRecipe* recipe = SpriteRecipes::Find(sprite)) {
        DrawRecipe(list, *recipe, img, c, r, fill, alpha);
    } else if (sprite == "circle") {
        if (radial)
            FillPie(list, c, r, fill, color);
        else
            list.AddCircleFilled(c, r, color, 48);
    } else if (sprite == "ring") {
        const float thickness = std::max(2.f, r * 0.22f);
        // ImGui centres a stroke on its radius, so the radius is pulled in by half the thickness
        // to keep the ring inside the box. For r = 50 the thickness is 11 and the radius 44.5,
        // which puts the outer edge at 50.
        const float rr = r - thickness * 0.5f;
        if (radial) {
            // A full ring needs AddCircle, which joins its ends; the arc below is stroked as an
            // open path. At zero neither branch draws.
            if (fill >= 1.f) {
                list.AddCircle(c, rr, color, 48, thickness);
            } else if (fill > 0.f) {
                list.PathArcTo(c, rr, -kPi * 0.5f, -kPi * 0.5f + 2.f * kPi * fill,
                               std::max(4, int(48 * fill)));
                list.PathStroke(color, 0, thickness);
            }
        } else {
            list.AddCircle(c, rr, color, 48, thickness);
        }
    } else if (sprite == "arrow") {
        // Points up in its own frame; the element's z rotation turns it (counter-clockwise positive).
        const float angle = -glm::radians(img.transform().eulerAngles().z);
        const float ca = std::cos(angle), sa = std::sin(angle);
        // Flips y for ImGui, then turns the point about the centre. At z = 90 degrees ca is 0 and
        // sa is -1, so the tip (0, 1) lands half a height to the left of the centre: a
        // counter-clockwise quarter turn.
        auto at = [&](float x, float y) { // x right, y up, in units of the half-size
            float px = x * box.width() * 0.5f, py = -y * box.height() * 0.5f;
            return ImVec2(c.x + px * ca - py * sa, c.y + px * sa + py * ca);
        };
        list.AddTriangleFilled(at(0.f, 1.f), at(-1.f, 0.f), at(1.f, 0.f), color);
        // The shaft starts slightly above the base of the head, at 0.02, so no gap shows between
        // the two shapes.
        list.AddQuadFilled(at(-0.42f, 0.02f), at(0.42f, 0.02f), at(0.42f, -1.f), at(-0.42f, -1.f), color);
    } else if (sprite == "person") {
        // A head over shoulders: the icon of a waiting learner.
        const float w = box.width(), h = box.height();
        // In a 100 by 100 box the head covers y 6 to 50 and the shoulders begin at 56, which
        // leaves a narrow neck gap.
        list.AddCircleFilled(ImVec2(c.x, box.min.y + h * 0.28f), std::min(w, h) * 0.22f, color, 24);
        list.AddRectFilled(ImVec2(c.x - w * 0.36f, box.min.y + h * 0.56f), ImVec2(c.x + w * 0.36f, box.max.y),
                           color, w * 0.3f, ImDrawFlags_RoundCornersTop);
    } else if (sprite == "car") {
        // Side view: body, cabin and two wheels; the icon of the lessons a lane has left.
        const float w = box.width(), h = box.height();
        const float bodyTop = box.min.y + h * 0.42f, bodyBottom = box.min.y + h * 0.78f;
        list.AddRectFilled(ImVec2(box.min.x, bodyTop), ImVec2(box.max.x, bodyBottom), color, h * 0.1f);
        // The cabin reaches one point into the body, so rounding can't open a line between them.
        list.AddRectFilled(ImVec2(box.min.x + w * 0.22f, box.min.y + h * 0.12f),
                           ImVec2(box.max.x - w * 0.2f, bodyTop + 1.f), color, h * 0.12f,
                           ImDrawFlags_RoundCornersTop);
        // Tyres keep their dark colour whatever the image's tint, but use `alpha` so they fade
        // with the rest.
        const ImU32 tyre = ToColor(glm::vec4(0.1f, 0.1f, 0.12f, 1.f), alpha);
        for (float x : {0.25f, 0.75f}) {
            list.AddCircleFilled(ImVec2(box.min.x + w * x, bodyBottom), h * 0.17f, tyre, 16);
        }
    } else {
        // Only "rounded" gets soft corners, 12 canvas units wide but at most half the shorter
        // side: a bar 16 points high at scale 1 gets 8.
        const float rounding = sprite == "rounded" ? std::min(r, 12.f * box.scale) : 0.f;
        if (radial)
            FillPie(list, c, r, fill, color);
        else
            list.AddRectFilled(box.min, box.max, color, rounding);
    }
    // Each push needs its pop, or everything painted later in this list would be cut to this
    // sprite's fill.
    if (clipped) list.PopClipRect();
}

// Splits the text at newlines and places each line by itself, since alignment depends on a line's
// own width. The block is centred vertically in the box; long lines are neither wrapped nor cut.
void DrawText(ImDrawList& list, const Text& text, const Box& box, ImU32 color) {
    if (text.text.empty()) return;
    ImFont* font = text.bold ? g_bold : g_regular;
    if (!font) font = ImGui::GetFont();
    const float size = std::max(1.f, text.fontSize * box.scale);
    // Descent is negative in ImGui, so the difference is the full line height at the baked size,
    // scaled here to the drawn size. A font baked at 48 with ascent 40 and descent -10 gives 25
    // points at size 24.
    const float lineHeight =
        size * (font->FontSize > 0 ? (font->Ascent - font->Descent) / font->FontSize : 1.f);
    std::vector<std::string_view> lines;
    std::string_view all = text.text;
    // Empty lines count: "a\n\nb" gives three lines, and a trailing newline adds an empty last
    // one, which lifts the text by half a line. The loop ends when no newline is left.
    for (size_t start = 0;;) {
        size_t end = all.find('\n', start);
        lines.push_back(
            all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    float y = box.centre().y - lineHeight * float(lines.size()) * 0.5f;
    for (std::string_view line : lines) {
        // The views are not null-terminated, so both ends of the line are passed here and in
        // AddText.
        const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.f, line.data(), line.data() + line.size());
        float x = box.min.x;
        if (text.alignment == TextAlign::Center)
            x = box.centre().x - extent.x * 0.5f;
        else if (text.alignment == TextAlign::Right)
            x = box.max.x - extent.x;
        // Rounds only the drawn position while `y` keeps its fraction, so rounding errors don't
        // add up over many lines.
        list.AddText(font, size, ImVec2(std::round(x), std::round(y)), color, line.data(),
                     line.data() + line.size());
        y += lineHeight;
    }
}

void DrawJoysticks(ImDrawList& list, std::vector<Joystick*>& sticks) {
    Joystick::CollectEnabled(sticks);
    const float dpi = std::max(Screen::dpiScale(), 1e-3f);
    for (const Joystick* j : sticks) {
        if (!j->isActiveAndEnabled() || !j->IsHeld()) continue;
        const float r = j->ScreenRadius() / dpi;
        const ImVec2 base = Im(UiPainter::ToImGui(j->BasePosition()));
        const ImVec2 knob = Im(UiPainter::ToImGui(j->KnobPosition()));
        // Dark under white: pale sand swallows a white-only stick.
        const float ring = std::max(3.f, r * 0.07f);
        list.AddCircleFilled(base, r, IM_COL32(20, 40, 60, 90), 48);
        // The dark ring is 3 points wider than the white one drawn over it, which leaves a rim of
        // 1.5 points on each side. The knob does the same with two discs, so the order of these
        // calls matters.
        list.AddCircle(base, r, IM_COL32(20, 40, 60, 150), 48, ring + 3.f);
        list.AddCircle(base, r, IM_COL32(255, 255, 255, 220), 48, ring);
        list.AddCircleFilled(knob, r * 0.44f, IM_COL32(20, 40, 60, 160), 32);
        list.AddCircleFilled(knob, r * 0.40f, IM_COL32(255, 255, 255, 235), 32);
    }
}

} // namespace

// Keeps the pointers only: the fonts must stay alive as long as anything is painted. Either may be
// null.
void UiPainter::SetFonts(ImFont* regular, ImFont* bold) {
    g_regular = regular;
    g_bold = bold;
}

glm::vec2 UiPainter::ToImGui(glm::vec2 screen) {
    // The floor keeps a dpi scale of zero from causing a division by zero.
    const float dpi = std::max(Screen::dpiScale(), 1e-3f);
    return {screen.x / dpi, (float(Screen::height()) - screen.y) / dpi};
}

// Tries the known component types in turn and paints the first that matches; an element of another
// type draws nothing, so a new component needs its own branch here.
void UiPainter::PaintElement(ImDrawList& list, const UIElement& element) {
    const float group = GroupAlpha(element);
    // 0.002 is about half a step of an 8-bit alpha (0.002 * 255 = 0.51), so what is skipped would
    // hardly show.
    if (group <= 0.002f) return;
    const float alpha = element.Color().a * group;
    const Box box = ToBox(element);
    if (const auto* text = dynamic_cast<const Text*>(&element)) {
        DrawText(list, *text, box, ToColor(text->color, alpha));
    } else if (const auto* image = dynamic_cast<const Image*>(&element)) {
        DrawSprite(list, *image, box, ToColor(image->color, alpha), alpha);
    } else if (const auto* panel = dynamic_cast<const Panel*>(&element)) {
        list.AddRectFilled(box.min, box.max, ToColor(panel->color, alpha), 10.f * box.scale);
    } else if (const auto* slider = dynamic_cast<const Slider*>(&element)) {
        const float rounding = std::min(box.height() * 0.5f, 8.f * box.scale);
        list.AddRectFilled(box.min, box.max, ToColor(slider->backgroundColor, alpha), rounding);
        // The fill covers this share of the width from the left: 0.25 of 200 points is 50. It uses
        // its own colour's alpha times the group, not `alpha`, which comes from Color().
        const float v = slider->NormalizedValue();
        if (v > 0.f)
            list.AddRectFilled(box.min, ImVec2(box.min.x + box.width() * v, box.max.y),
                               ToColor(slider->fillColor, slider->fillColor.a * group), rounding);
    } else if (const auto* button = dynamic_cast<const Button*>(&element)) {
        glm::vec4 c = button->color;
        float a = alpha;
        // Tested before the pressed state, so a disabled button looks disabled even while a finger
        // is on it.
        if (!button->IsInteractable()) {
            c = glm::vec4(glm::vec3(c) * 0.6f, c.a);
            a *= 0.75f;
        } else if (button->IsPressed()) {
            c = glm::vec4(glm::vec3(c) * 0.8f, c.a);
        }
        list.AddRectFilled(box.min, box.max, ToColor(c, a), 12.f * box.scale);
        if (button->IsFocused()) {
            // The outline is moved out by its own thickness so it doesn't cover the button: at
            // scale 1 the 3-point stroke runs from 1.5 to 4.5 points outside the edge. It takes
            // only the group's alpha, so it stays visible around a translucent button.
            const float ring = std::max(2.f, 3.f * box.scale);
            list.AddRect(ImVec2(box.min.x - ring, box.min.y - ring),
                         ImVec2(box.max.x + ring, box.max.y + ring),
                         ToColor(glm::vec4(1.f, 1.f, 1.f, 1.f), group), 14.f * box.scale, 0, ring);
        }
    }
}

void UiPainter::Paint() {
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    if (!list) return;
    // Kept between frames: painting allocates nothing once the lists have grown.
    static std::vector<UIElement*> elements;
    static std::vector<Joystick*> sticks;
    // Later elements cover earlier ones, so this order decides what is on top. The joysticks come
    // after the loop and lie over all of them.
    UIElement::CollectInDrawOrder(elements);
    for (const UIElement* e : elements)
        if (e->IsVisible()) PaintElement(*list, *e);
    DrawJoysticks(*list, sticks);
}

void UiPainter::PaintPauseOverlay() {
    // The foreground list lies above ImGui's windows too, so the dimming covers the inspector as
    // well as the game.
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    list->AddRectFilled(ImVec2(0, 0), size, IM_COL32(10, 20, 40, 140));
    ImFont* font = g_bold ? g_bold : ImGui::GetFont();
    const char* title = "Paused";
    const char* hint = "Press Esc to resume";
    // A tenth of the height, at most 64: a view 400 points high gets a title of 40 and a hint of
    // 16.
    const float big = std::min(64.f, size.y * 0.1f), small = big * 0.4f;
    ImVec2 t = font->CalcTextSizeA(big, FLT_MAX, 0.f, title);
    // The title's bottom edge sits at mid-height and the hint starts half its own size below, so
    // the pair stays together at any window size.
    list->AddText(font, big, ImVec2((size.x - t.x) * 0.5f, size.y * 0.5f - t.y), IM_COL32_WHITE, title);
    ImFont* regular = g_regular ? g_regular : font;
    ImVec2 h = regular->CalcTextSizeA(small, FLT_MAX, 0.f, hint);
    list->AddText(regular, small, ImVec2((size.x - h.x) * 0.5f, size.y * 0.5f + small * 0.5f),
                  IM_COL32(230, 235, 245, 255), hint);
}

} // namespace shoreline
