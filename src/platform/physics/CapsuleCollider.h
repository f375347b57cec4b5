// A capsule-shaped collider for characters: the player, customers, helpers.
// Height is end to end along `direction` (0 = X, 1 = Y, 2 = Z); both follow the object's lossy scale.
#pragma once

#include "platform/physics/Collider.h"

namespace shoreline {

class CapsuleCollider : public Collider {
    SHORELINE_COMPONENT_TYPE(CapsuleCollider)
public:
    float radius = 0.5f;
    float height = 2.f;
    int direction = 1;

    static void Describe(Fields<CapsuleCollider>& f) {
        DescribeBase(f);
        f("radius", &CapsuleCollider::radius)("height", &CapsuleCollider::height)(
            "direction", &CapsuleCollider::direction);
    }
    ColliderGeometry Geometry() const override;
};

} // namespace shoreline
