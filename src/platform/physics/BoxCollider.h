// A box-shaped collider: crates, lanes, ground slabs, trigger volumes.
// Size is in the object's local space and follows its lossy scale.
#pragma once

#include "platform/physics/Collider.h"

namespace shoreline {

class BoxCollider : public Collider {
    SHORELINE_COMPONENT_TYPE(BoxCollider)
public:
    glm::vec3 size{1.f};

    static void Describe(Fields<BoxCollider>& f) {
        DescribeBase(f);
        f("size", &BoxCollider::size);
    }
    ColliderGeometry Geometry() const override;
};

} // namespace shoreline
