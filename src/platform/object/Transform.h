// Position, rotation and scale of a GameObject and its place in the hierarchy.
// Y is up, +Z forward, +X right; Euler angles are in degrees.
#pragma once

#include "platform/object/Object.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string_view>
#include <vector>

namespace shoreline {

class GameObject;

class Transform : public Object {
public:
    explicit Transform(GameObject& owner) : m_gameObject(&owner) {}

    glm::vec3 localPosition{0.f};
    glm::quat localRotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 localScale{1.f};

    GameObject& gameObject() const { return *m_gameObject; }

    glm::vec3 position() const;
    void SetPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& world);
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    glm::vec3 lossyScale() const;

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    // Euler degrees applied Z, then X, then Y.
    static glm::quat EulerToQuaternion(const glm::vec3& degrees);
    static glm::vec3 QuaternionToEuler(const glm::quat& q);

    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const { return rotation() * local; }
    void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = {0, 1, 0});
    void Translate(const glm::vec3& worldOffset) { SetPosition(position() + worldOffset); }

    Transform* parent() const { return m_parent; }
    // Reparents; by default the world pose stays. Activation follows the new parent.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    size_t childCount() const { return m_children.size(); }
    // Room for this many children, for a holder that takes and gives back children in play.
    void ReserveChildren(size_t n) { m_children.reserve(n); }
    Transform* GetChild(size_t i) const { return m_children[i]; }
    const std::vector<Transform*>& children() const { return m_children; }
    Transform* Find(std::string_view nameOrPath) const;
    Transform* root();
    bool IsChildOf(const Transform& other) const;
    size_t GetSiblingIndex() const;

private:
    friend class GameObject;
    friend class Engine;
    GameObject* m_gameObject;
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
};

} // namespace shoreline
