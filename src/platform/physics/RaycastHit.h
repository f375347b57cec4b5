// What a ray cast found: the first surface along the ray.
// The collider pointer is valid for the current call only; keep a Ref<Collider> to hold on to it.
#pragma once

#include <glm/glm.hpp>

namespace shoreline {

class Collider;

struct RaycastHit {
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f};
    float distance = 0.f;
    Collider* collider = nullptr;
};

} // namespace shoreline
