// Sphere collider geometry: a sphere stays a sphere, so the largest scale axis sets the radius.
// Uneven scale is rare on round pickups, and a slightly large trigger is the friendlier mistake.
#include "platform/physics/SphereCollider.h"

#include <algorithm>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(SphereCollider);

ColliderGeometry SphereCollider::Geometry() const {
    const glm::vec3 s = glm::abs(transform().lossyScale());
    ColliderGeometry g;
    g.shape = ColliderShape::Sphere;
    g.radius = std::abs(radius) * std::max({s.x, s.y, s.z});
    g.halfExtents = glm::vec3(g.radius);
    return g;
}

} // namespace shoreline
