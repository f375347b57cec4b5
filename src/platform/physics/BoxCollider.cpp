// Box collider geometry: the local size scaled by the transform.
// Negative scale mirrors the box, which leaves its extent unchanged.
#include "platform/physics/BoxCollider.h"

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(BoxCollider);

ColliderGeometry BoxCollider::Geometry() const {
    ColliderGeometry g;
    g.shape = ColliderShape::Box;
    g.halfExtents = glm::abs(size * transform().lossyScale()) * 0.5f;
    return g;
}

} // namespace shoreline
