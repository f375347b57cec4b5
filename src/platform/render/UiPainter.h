// Draws the game's UI components (panels, images, text, sliders, buttons) and the held on-screen
// joystick into ImGui's background draw list, in scene order. Engine-internal: needs ImGui running.
#pragma once

#include <glm/glm.hpp>

struct ImFont;
struct ImDrawList;

namespace shoreline {

class UIElement;

class UiPainter {
public:
    // Game text is baked once at this pixel size and scaled when drawn.
    static constexpr float kFontBakeSize = 48.f;
    static void SetFonts(ImFont* regular, ImFont* bold);

    // Every visible UI element, then the joystick; between ImGui::NewFrame and ImGui::Render.
    static void Paint();
    // The Esc overlay: dims the game and says how to go on.
    static void PaintPauseOverlay();

    // Screen pixels (origin bottom-left) to ImGui points (origin top-left).
    static glm::vec2 ToImGui(glm::vec2 screen);

private:
    static void PaintElement(ImDrawList& list, const UIElement& element);
};

} // namespace shoreline
