// Saves the frame just drawn as a PNG through stb_image_write.
#include <epoxy/gl.h>

#include "platform/render/Screenshot.h"

#include "platform/base/Log.h"
#include "platform/base/Screen.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <cstring>
#include <vector>

namespace shoreline {

// Call it with the GL context current, after drawing and before the buffer swap, since it reads
// the back buffer. The read framebuffer binding and pack alignment stay changed afterwards.
bool SaveScreenshot(const std::filesystem::path& file) {
    if (!SDL_GL_GetCurrentContext()) {
        Log::Error("Screenshot: no GL context, nothing was drawn");
        return false;
    }
    const int w = std::max(Screen::width(), 1), h = std::max(Screen::height(), 1);
    std::vector<unsigned char> pixels(size_t(w) * size_t(h) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Rows must be packed tightly to fit the vector: at width 3 a row is 12 bytes, and an
    // alignment of 8 left set elsewhere would pad it to 16 and overrun.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run bottom-up, PNG rows top-down.
    const size_t row = size_t(w) * 4;
    std::vector<unsigned char> line(row);
    // With an odd height the middle row stays put: for h = 5, rows 0 and 4 swap, then 1 and 3.
    for (int y = 0; y < h / 2; ++y) {
        unsigned char* a = pixels.data() + size_t(y) * row;
        unsigned char* b = pixels.data() + size_t(h - 1 - y) * row;
        std::memcpy(line.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, line.data(), row);
    }
    // Alpha from the framebuffer is whatever blending left; a screenshot is opaque.
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    std::error_code ec;
    // The error code keeps a failed creation from throwing; it is not checked, as the write below
    // then fails and reports it.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!stbi_write_png(file.string().c_str(), w, h, 4, pixels.data(), int(row))) {
        Log::Error("Screenshot: could not write " + file.string());
        return false;
    }
    Log::Info("Screenshot saved to " + file.string());
    return true;
}

} // namespace shoreline
