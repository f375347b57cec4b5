// One camera shot: where the camera would stand and look. The shot is live while its object is active
// and the component enabled; the CameraBrain on the main camera picks and blends between live shots.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <vector>

namespace shoreline {

class VirtualCamera : public Component {
    SHORELINE_COMPONENT_TYPE(VirtualCamera)
public:
    int priority = 10;
    // With follow: position = follow's position + followOffset (world axes). Without: its own position.
    Ref<Transform> follow;
    // With lookAt: faces the target's position + lookAtOffset (world axes). Without: its own rotation.
    Ref<Transform> lookAt;
    glm::vec3 followOffset{0.f, 15.f, -12.f};
    // Aims above or ahead of the target, e.g. at a character's chest rather than its feet.
    glm::vec3 lookAtOffset{0.f};
    float fieldOfView = 50.f;

    static void Describe(Fields<VirtualCamera>& f) {
        f("priority", &VirtualCamera::priority)("follow", &VirtualCamera::follow)(
            "lookAt", &VirtualCamera::lookAt)("followOffset", &VirtualCamera::followOffset)(
            "lookAtOffset", &VirtualCamera::lookAtOffset)("fieldOfView", &VirtualCamera::fieldOfView);
    }

    glm::vec3 ShotPosition() const;
    // The point the shot faces: lookAt's position + lookAtOffset.
    glm::vec3 LookAtPoint() const;
    glm::quat ShotRotation() const;
    bool IsLive() const { return isActiveAndEnabled(); }
    // Grows each time a shot goes live: among equal priorities the latest one wins.
    uint64_t ActivationStamp() const { return m_stamp; }

    // The shot the brain should show now: highest priority, ties to the most recently activated.
    static VirtualCamera* LiveShot();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    uint64_t m_stamp = 0;
};

} // namespace shoreline
