// The game's icon: a rounded tile of sky, sea and sand with an orange traffic cone, antialiased by taking
// 4×4 samples per pixel.
#include "platform/app/GameIcon.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace shoreline {

namespace {

struct Rgba {
    float r, g, b, a;
};

// The colour at a point of the unit square (x right, y down), transparent outside the rounded tile.
Rgba Sample(float x, float y) {
    constexpr float kCorner = 0.18f;
    const float cx = std::clamp(x, kCorner, 1.f - kCorner), cy = std::clamp(y, kCorner, 1.f - kCorner);
    if (std::hypot(x - cx, y - cy) > kCorner) return {0, 0, 0, 0};

    Rgba c = y < 0.55f   ? Rgba{0.45f + 0.35f * y, 0.75f + 0.2f * y, 0.98f, 1} // sky
             : y < 0.68f ? Rgba{0.10f, 0.55f, 0.80f, 1}                        // sea
                         : Rgba{0.96f, 0.86f, 0.62f, 1};                       // sand
    // The cone: a base plate and a tapering body with two white bands.
    const float dx = std::fabs(x - 0.5f);
    if (y > 0.80f && y < 0.87f && dx < 0.32f) return {0.92f, 0.38f, 0.08f, 1};
    const float top = 0.16f, bottom = 0.80f;
    if (y > top && y <= bottom) {
        const float t = (y - top) / (bottom - top);
        if (dx < 0.05f + 0.21f * t) {
            const bool band = (t > 0.30f && t < 0.42f) || (t > 0.62f && t < 0.74f);
            return band ? Rgba{0.98f, 0.98f, 0.96f, 1} : Rgba{1.0f, 0.45f, 0.08f, 1};
        }
    }
    return c;
}

} // namespace

std::vector<uint8_t> GameIcon::Draw(int size) {
    constexpr int kSamples = 4;
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            Rgba sum{0, 0, 0, 0};
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Rgba s =
                        Sample((px + (sx + 0.5f) / kSamples) / size, (py + (sy + 0.5f) / kSamples) / size);
                    // Premultiplied, so the transparent corners do not darken the edge.
                    sum = {sum.r + s.r * s.a, sum.g + s.g * s.a, sum.b + s.b * s.a, sum.a + s.a};
                }
            }
            uint8_t* out = &pixels[(static_cast<size_t>(py) * size + px) * 4];
            const float a = sum.a / (kSamples * kSamples);
            const auto channel = [&](float premultiplied) {
                return static_cast<uint8_t>(
                    std::lround(std::clamp(sum.a > 0 ? premultiplied / sum.a : 0.f, 0.f, 1.f) * 255));
            };
            out[0] = channel(sum.r);
            out[1] = channel(sum.g);
            out[2] = channel(sum.b);
            out[3] = static_cast<uint8_t>(std::lround(a * 255));
        }
    }
    return pixels;
}

bool GameIcon::WritePng(const std::filesystem::path& file, int size) {
    const std::vector<uint8_t> pixels = Draw(size);
    return stbi_write_png(file.c_str(), size, size, 4, pixels.data(), size * 4) != 0;
}

} // namespace shoreline
