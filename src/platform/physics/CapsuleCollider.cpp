// Capsule collider geometry: height follows the scale along the axis, radius the larger of the other two.
// A capsule never gets shorter than its two end caps.
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(CapsuleCollider);

ColliderGeometry CapsuleCollider::Geometry() const {
    const glm::vec3 s = glm::abs(transform().lossyScale());
    const int axis = std::clamp(direction, 0, 2);
    ColliderGeometry g;
    g.shape = ColliderShape::Capsule;
    g.direction = axis;
    g.radius = std::abs(radius) * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    g.height = std::max(std::abs(height) * s[axis], 2.f * g.radius);
    g.halfExtents = glm::vec3(g.radius);
    g.halfExtents[axis] = g.height * 0.5f;
    return g;
}

} // namespace shoreline
