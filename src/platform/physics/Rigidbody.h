// A physics body: dynamic (moved by the simulation) or kinematic (follows its transform every fixed step).
// Every collider on this object or below it, up to the next Rigidbody, belongs to this body.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace shoreline {

// Bits of Rigidbody::constraints.
struct RigidbodyConstraints {
    enum : int {
        None = 0,
        FreezePositionX = 2,
        FreezePositionY = 4,
        FreezePositionZ = 8,
        FreezeRotationX = 16,
        FreezeRotationY = 32,
        FreezeRotationZ = 64,
        FreezePosition = 14,
        FreezeRotation = 112,
        FreezeAll = 126,
    };
};

enum class ForceMode {
    Force,          // mass * distance / time², applied over one fixed step
    Impulse,        // mass * distance / time, applied at once
    VelocityChange, // distance / time, applied at once, mass ignored
    Acceleration,   // distance / time², applied over one fixed step, mass ignored
};

class Rigidbody : public Component {
    SHORELINE_COMPONENT_TYPE(Rigidbody)
public:
    float mass = 1.f;
    float drag = 0.f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    int constraints = RigidbodyConstraints::None;

    static void Describe(Fields<Rigidbody>& f) {
        f("mass", &Rigidbody::mass)("drag", &Rigidbody::drag)("angularDrag", &Rigidbody::angularDrag);
        f("useGravity", &Rigidbody::useGravity)("isKinematic", &Rigidbody::isKinematic);
        f("constraints", &Rigidbody::constraints);
    }

    // Switches at run time; the body keeps its pose, and a body made dynamic starts at rest.
    void SetIsKinematic(bool value);
    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& v);
    glm::vec3 angularVelocity() const; // radians per second, world axes
    void SetAngularVelocity(const glm::vec3& w);
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    // A sleeping body costs nothing until something touches it or it is woken.
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;
    // Moves the body at the next fixed step: a kinematic body sweeps there, pushing dynamic ones;
    // a dynamic body is placed there.
    void MovePosition(const glm::vec3& position);
    void MoveRotation(const glm::quat& rotation);
    glm::vec3 position() const;
    glm::quat rotation() const;
    // After changing mass, drag, gravity or constraints at run time.
    void Refresh();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    int m_physicsId = -1;
};

} // namespace shoreline
