// A half-line in world space: picking from the screen, ground probes.
// The direction is unit length when it comes from the camera.
#pragma once

#include <glm/glm.hpp>

namespace shoreline {

struct Ray {
    glm::vec3 origin{0.f};
    glm::vec3 direction{0.f, 0.f, 1.f};
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

} // namespace shoreline
