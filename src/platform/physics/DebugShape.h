// One physics shape as plain data, for the inspector and debug drawing.
// Size: box full size; sphere (radius, radius, radius); capsule (radius, height, direction).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace shoreline {

class Collider;

struct DebugShape {
    enum class Kind { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 size{0.f};
    int layer = 0;
    bool isTrigger = false;
    bool hasBody = false; // belongs to a Rigidbody
    bool kinematic = false;
    bool sleeping = false;
    const Collider* collider = nullptr; // valid until the next frame
};

} // namespace shoreline
