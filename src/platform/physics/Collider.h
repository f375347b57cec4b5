// Base of the shapes that take part in physics: solid colliders, triggers, and what navigation rasterises.
// The layer and tag are those of the collider's object; the enabled flag adds it to or removes it from the
// world.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"
#include "platform/physics/Bounds.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace shoreline {

class Rigidbody;

enum class ColliderShape { Box, Sphere, Capsule };

// A collider's shape in its own frame, already scaled by the transform's lossy scale.
struct ColliderGeometry {
    ColliderShape shape = ColliderShape::Box;
    glm::vec3 halfExtents{0.5f}; // box
    float radius = 0.5f;         // sphere, capsule
    float height = 2.f;          // capsule, end to end
    int direction = 1;           // capsule axis: 0 = X, 1 = Y, 2 = Z
};

class Collider : public Component {
public:
    bool isTrigger = false;
    glm::vec3 center{0.f}; // in the object's local space

    // The nearest Rigidbody on this object or a parent; null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // World axis-aligned box around the shape.
    Bounds bounds() const;
    // An oriented box that covers the shape.
    virtual void GetWorldBox(glm::vec3& center, glm::quat& rotation, glm::vec3& halfExtents) const;
    virtual ColliderGeometry Geometry() const = 0;
    // World pose of the shape's own frame (object rotation, centre moved by the transform).
    void GetWorldFrame(glm::vec3& position, glm::quat& rotation) const;

    // Size, centre, trigger flag or scale are read when the collider enters the world; call this after
    // changing them at run time.
    void Refresh();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    template <class T> static void DescribeBase(Fields<T>& f) {
        f("isTrigger", &T::isTrigger)("center", &T::center);
    }

private:
    friend class PhysicsWorld;
    int m_physicsId = -1;
};

} // namespace shoreline
