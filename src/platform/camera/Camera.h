// The rendering camera: a perspective view along its transform's +Z, and the conversions between world
// points and screen pixels (origin bottom-left) that world-anchored UI and flying coins use.
#pragma once

#include "platform/camera/Ray.h"
#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

#include <glm/glm.hpp>

namespace shoreline {

class Camera : public Component {
    SHORELINE_COMPONENT_TYPE(Camera)
public:
    // Vertical, in degrees.
    float fieldOfView = 50.f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 500.f;

    static void Describe(Fields<Camera>& f) {
        f("fieldOfView", &Camera::fieldOfView)("nearClipPlane",
                                               &Camera::nearClipPlane)("farClipPlane", &Camera::farClipPlane);
    }

    // Width over height of the screen.
    float aspect() const;
    // World to right-handed GL view space (camera looking down -Z). The world is +X right, +Y up, +Z
    // forward, so this contains a mirror of Z: front faces wind clockwise on screen after it.
    glm::mat4 ViewMatrix() const;
    // GL clip space, depth -1..1.
    glm::mat4 ProjectionMatrix() const;
    glm::mat4 ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }

    // x, y in screen pixels (origin bottom-left); z = depth in front of the camera along its forward axis
    // (negative behind it).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    // The inverse: the world point under screen pixel (x, y) at depth z in front of the camera.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    // From the near plane through the screen pixel, unit direction.
    Ray ScreenPointToRay(const glm::vec2& screen) const;

    // The first enabled camera on an active object tagged "MainCamera", else the first enabled one.
    static Camera* main();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace shoreline
