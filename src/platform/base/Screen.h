// Size of the game's drawing area in pixels; headless runs use the default window size.
#pragma once

namespace shoreline {

class Screen {
public:
    static int width() { return s_width; }
    static int height() { return s_height; }
    // Framebuffer pixels per window point (HiDPI).
    static float dpiScale() { return s_dpiScale; }
    static void SetSize(int w, int h, float dpi = 1.f) {
        s_width = w;
        s_height = h;
        s_dpiScale = dpi;
    }

private:
    static inline int s_width = 1280;
    static inline int s_height = 720;
    static inline float s_dpiScale = 1.f;
};

} // namespace shoreline
