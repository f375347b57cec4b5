// A sphere-shaped collider; the radius follows the largest axis of the object's lossy scale.
// Used for pickups and round trigger zones.
#pragma once

#include "platform/physics/Collider.h"

namespace shoreline {

class SphereCollider : public Collider {
    SHORELINE_COMPONENT_TYPE(SphereCollider)
public:
    float radius = 0.5f;

    static void Describe(Fields<SphereCollider>& f) {
        DescribeBase(f);
        f("radius", &SphereCollider::radius);
    }
    ColliderGeometry Geometry() const override;
};

} // namespace shoreline
