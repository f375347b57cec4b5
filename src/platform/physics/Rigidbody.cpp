// Rigidbody: the component face of a Bullet body; state lives in the physics world's body record.
// Calls on a body that is not in the world (inactive object) do nothing and read as rest.
#include "platform/physics/Rigidbody.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace shoreline {

// Forwards component calls to the Bullet body that the physics world keeps for this component. The
// lifecycle hooks add, park and drop that body's record, and velocity, force and pose calls look
// it up afresh, so no Bullet pointer is held here. Velocity and force calls go straight to the
// body and skip kinematic ones, while MovePosition and MoveRotation only leave a target in the
// record.
SHORELINE_REGISTER_COMPONENT(Rigidbody);

namespace {
btRigidBody* BodyFor(const Rigidbody& rb) {
    PhysicsWorld* w = PhysicsWorld::Find();
    return w ? w->impl().BodyOf(rb) : nullptr;
}
} // namespace

void Rigidbody::OnEnable() { PhysicsWorld::Get().AddBody(*this); }

// As for colliders: a switched-off body is parked with its Bullet body and shapes.
void Rigidbody::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Find()) w->RemoveBody(*this);
}

void Rigidbody::OnDestroy() {
    if (PhysicsWorld* w = PhysicsWorld::Find()) w->ForgetBody(*this);
}

void Rigidbody::Refresh() {
    if (PhysicsWorld* w = PhysicsWorld::Find()) w->RefreshBody(*this);
}

void Rigidbody::SetIsKinematic(bool value) {
    if (isKinematic == value) return;
    isKinematic = value;
    if (PhysicsWorld* w = PhysicsWorld::Find()) {
        w->RefreshBody(*this);
        // Applied at once, so a body made dynamic can take an impulse in the same call chain.
        w->Flush();
    }
}

glm::vec3 Rigidbody::velocity() const {
    const btRigidBody* b = BodyFor(*this);
    return b ? ToGlm(b->getLinearVelocity()) : glm::vec3(0.f);
}

void Rigidbody::SetVelocity(const glm::vec3& v) {
    btRigidBody* b = BodyFor(*this);
    if (!b || isKinematic) return;
    // The linear factor scales each world axis, so a locked axis gets no speed: (3, 2, 1) with
    // factor (1, 0, 1) sets (3, 0, 1).
    b->setLinearVelocity(ToBt(v) * b->getLinearFactor());
    b->activate(true);
}

glm::vec3 Rigidbody::angularVelocity() const {
    const btRigidBody* b = BodyFor(*this);
    return b ? ToGlm(b->getAngularVelocity()) : glm::vec3(0.f);
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
    btRigidBody* b = BodyFor(*this);
    if (!b || isKinematic) return;
    b->setAngularVelocity(ToBt(w) * b->getAngularFactor());
    b->activate(true);
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    btRigidBody* b = BodyFor(*this);
    if (!b || isKinematic) return;
    const btVector3 f = ToBt(force);
    switch (mode) {
    case ForceMode::Force:
        b->applyCentralForce(f);
        break;
    case ForceMode::Acceleration:
        // Multiplying by mass cancels the division by mass when the force is integrated: mass 2
        // and acceleration 5 give force 10. Masses below 1e-4 count as 1e-4.
        b->applyCentralForce(f * std::max(mass, 1e-4f));
        break;
    case ForceMode::Impulse:
        b->applyCentralImpulse(f);
        break;
    case ForceMode::VelocityChange:
        b->setLinearVelocity(b->getLinearVelocity() + f * b->getLinearFactor());
        break;
    }
    // Bullet does not integrate a sleeping body, so without this the force or new velocity would
    // have no effect until something else woke it.
    b->activate(true);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    btRigidBody* b = BodyFor(*this);
    if (!b || isKinematic) return;
    const btVector3 t = ToBt(torque);
    switch (mode) {
    case ForceMode::Force:
        b->applyTorque(t);
        break;
    case ForceMode::Acceleration: {
        // Torque that gives this angular acceleration: the world inertia tensor times it.
        const btMatrix3x3& inv = b->getInvInertiaTensorWorld();
        // Only the inverse tensor is at hand, so it is inverted back: 0.5 on the diagonal and
        // acceleration 3 give torque 6. A zero determinant has no inverse, so no torque is
        // applied.
        b->applyTorque(inv.determinant() != 0 ? inv.inverse() * t : btVector3(0, 0, 0));
        break;
    }
    case ForceMode::Impulse:
        b->applyTorqueImpulse(t);
        break;
    case ForceMode::VelocityChange:
        b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor());
        break;
    }
    b->activate(true);
}

void Rigidbody::Sleep() {
    btRigidBody* b = BodyFor(*this);
    if (!b || isKinematic) return;
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    // Drops force and torque gathered since the last step, which would otherwise push the body
    // once it wakes.
    b->clearForces();
    b->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (btRigidBody* b = BodyFor(*this)) b->activate(true);
}

bool Rigidbody::IsSleeping() const {
    const btRigidBody* b = BodyFor(*this);
    return b && b->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::MovePosition(const glm::vec3& p) {
    PhysicsWorld* w = PhysicsWorld::Find();
    BodyRecord* r = w ? w->impl().RecordOf(*this) : nullptr;
    if (!r) return;
    // The flag marks the target as set, since any position, the origin included, is a valid one. A
    // second call before the target is used replaces the first.
    r->hasMovePosition = true;
    r->movePosition = p;
}

void Rigidbody::MoveRotation(const glm::quat& q) {
    PhysicsWorld* w = PhysicsWorld::Find();
    BodyRecord* r = w ? w->impl().RecordOf(*this) : nullptr;
    if (!r) return;
    r->hasMoveRotation = true;
    r->moveRotation = glm::normalize(q);
}

glm::vec3 Rigidbody::position() const {
    PhysicsWorld* w = PhysicsWorld::Find();
    BodyRecord* r = w ? w->impl().RecordOf(*this) : nullptr;
    if (!r) return transform().position();
    // The body's pose is the object's pose times com, so the inverse undoes it: unrotated, with
    // com one unit up and the body at height 5, the object is at 4.
    return ToGlm((r->body->getWorldTransform() * r->com.inverse()).getOrigin());
}

glm::quat Rigidbody::rotation() const {
    PhysicsWorld* w = PhysicsWorld::Find();
    BodyRecord* r = w ? w->impl().RecordOf(*this) : nullptr;
    if (!r) return transform().rotation();
    return glm::normalize(ToGlm((r->body->getWorldTransform() * r->com.inverse()).getRotation()));
}

} // namespace shoreline
