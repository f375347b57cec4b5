// An axis-aligned rectangle in screen pixels (origin bottom-left, y up).
// UI layout, hit tests and drawing all speak in these.
#pragma once

#include <glm/glm.hpp>

namespace shoreline {

struct Rect {
    glm::vec2 min{0.f};
    glm::vec2 max{0.f};

    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    // Edges included, so a press on the border of a button still hits it.
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    bool operator==(const Rect&) const = default;
};

} // namespace shoreline
