// World/local conversions and reparenting.
// World values are computed from the parent chain on demand; hierarchies here are shallow.
#include "platform/object/Transform.h"

#include "platform/object/Engine.h"
#include "platform/object/GameObject.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

namespace shoreline {

// Converts poses between local and world space and keeps the parent and child links. Only local
// values are stored; world getters recurse up the parents, and world setters convert their input
// into the parent's space before storing it. Nothing is cached, so a change to a parent shows in
// its children at the next read. SetParent relies on these conversions to hold an object in place
// while its parent changes.
glm::mat4 Transform::localToWorldMatrix() const {
    glm::mat4 local = glm::translate(glm::mat4(1.f), localPosition) * glm::mat4_cast(localRotation) *
                      glm::scale(glm::mat4(1.f), localScale);
    return m_parent ? m_parent->localToWorldMatrix() * local : local;
}

glm::vec3 Transform::position() const {
    return m_parent ? m_parent->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(const glm::vec3& world) {
    localPosition = m_parent ? m_parent->InverseTransformPoint(world) : world;
}

glm::quat Transform::rotation() const {
    return m_parent ? m_parent->rotation() * localRotation : localRotation;
}

void Transform::SetRotation(const glm::quat& world) {
    // Normalising keeps rounding error from leaving a quaternion that is no longer of unit length.
    localRotation = m_parent ? glm::normalize(glm::inverse(m_parent->rotation()) * world) : world;
}

namespace {
glm::quat FromEuler(const glm::vec3& degrees) {
    // Applied Z, then X, then Y, as in the usual game-engine convention.
    glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}
glm::vec3 ToEuler(const glm::quat& q) {
    glm::mat3 m = glm::mat3_cast(q);
    // m = Ry * Rx * Rz; m[2][1] = -sin(x)
    float sx = -m[2][1];
    // Rounding can push the value just past 1, where asin would return NaN.
    sx = std::clamp(sx, -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Near 90 degrees of pitch, Y and Z turn about the same axis and cannot be told apart, so
        // Z is set to 0 and Y takes the whole turn: (90, 30, 10) comes back as (90, 20, 0), the
        // same rotation.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.f;
    }
    glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
    // Angles are reported from 0 up to 360, so -90 reads as 270.
    for (int i = 0; i < 3; ++i)
        if (deg[i] < 0.f) deg[i] += 360.f;
    return deg;
}
} // namespace

glm::quat Transform::EulerToQuaternion(const glm::vec3& degrees) { return FromEuler(degrees); }
glm::vec3 Transform::QuaternionToEuler(const glm::quat& q) { return ToEuler(q); }

glm::vec3 Transform::eulerAngles() const { return ToEuler(rotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(FromEuler(degrees)); }
glm::vec3 Transform::localEulerAngles() const { return ToEuler(localRotation); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { localRotation = FromEuler(degrees); }

glm::vec3 Transform::lossyScale() const {
    // Scales are multiplied axis by axis without regard to rotation, so the result is approximate
    // when a rotated child sits under an unevenly scaled parent.
    return m_parent ? m_parent->lossyScale() * localScale : localScale;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    // Scale, then rotate, then move, the same order as the matrix in localToWorldMatrix;
    // InverseTransformPoint undoes the steps in reverse.
    glm::vec3 p = localPosition + localRotation * (localScale * local);
    return m_parent ? m_parent->TransformPoint(p) : p;
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    glm::vec3 p = m_parent ? m_parent->InverseTransformPoint(world) : world;
    glm::vec3 s = localScale;
    // An axis scaled to zero has no inverse, so it maps to 0 instead of dividing by zero. With
    // position 4, scale 2 and no rotation or parent, world 10 becomes (10 - 4) / 2 = 3.
    for (int i = 0; i < 3; ++i)
        s[i] = s[i] == 0.f ? 0.f : 1.f / s[i];
    return s * (glm::inverse(localRotation) * (p - localPosition));
}

void Transform::LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp) {
    glm::vec3 dir = worldTarget - position();
    // A target at the object's own position gives no direction to normalise, so the rotation is
    // kept.
    if (glm::length(dir) < 1e-6f) return;
    SetRotation(glm::quatLookAtLH(glm::normalize(dir), worldUp));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == m_parent || newParent == this) return;
    if (newParent && newParent->IsChildOf(*this)) return; // would make a cycle
    // The world pose has to be read before the links change; afterwards the same calls would
    // answer for the new parent.
    glm::vec3 wp = position();
    glm::quat wr = rotation();
    glm::vec3 ws = lossyScale();
    if (m_parent) std::erase(m_parent->m_children, this);
    m_parent = newParent;
    if (m_parent) m_parent->m_children.push_back(this);
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        glm::vec3 ps = m_parent ? m_parent->lossyScale() : glm::vec3(1.f);
        // Dividing by the parent's scale keeps the world size: 6 under a parent of 2 is stored as
        // 3. Where the parent's scale is zero, the old world scale is stored as it is.
        for (int i = 0; i < 3; ++i)
            localScale[i] = ps[i] == 0.f ? ws[i] : ws[i] / ps[i];
    }
    // The new parent chain may be active where the old one was not, or the reverse, though the
    // object's own flag is unchanged.
    if (auto* e = Engine::TryCurrent()) e->OnActiveChanged(*m_gameObject);
}

Transform* Transform::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (Transform* c : m_children) {
        if (c->m_gameObject->name != head) continue;
        if (slash == std::string_view::npos) return c;
        // Siblings may share a name, so when one lacks the rest of the path the loop goes on to
        // the next.
        if (Transform* t = c->Find(path.substr(slash + 1))) return t;
    }
    return nullptr;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->m_parent)
        t = t->m_parent;
    return t;
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == &other) return true;
    return false;
}

size_t Transform::GetSiblingIndex() const {
    if (!m_parent) return 0;
    auto& c = m_parent->m_children;
    return static_cast<size_t>(std::find(c.begin(), c.end(), this) - c.begin());
}

} // namespace shoreline
