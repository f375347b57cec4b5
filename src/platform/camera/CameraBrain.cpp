// Moves the camera it sits on to the live shot. A change of shot blends from wherever the camera is at
// that moment (also from the middle of another blend), so quick switches never jump.
#include "platform/camera/CameraBrain.h"

#include "platform/camera/Camera.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/object/Transform.h"
#include "platform/time/Time.h"

#include <algorithm>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(CameraBrain);

float CameraBrain::Ease(float t) { return glm::smoothstep(0.f, 1.f, t); }

float CameraBrain::BlendProgress() const {
    if (!m_blending || m_duration <= 0.f) return 1.f;
    return std::clamp(m_elapsed / m_duration, 0.f, 1.f);
}

void CameraBrain::Apply(const glm::vec3& position, const glm::quat& rotation, float fov) {
    transform().SetPosition(position);
    transform().SetRotation(rotation);
    if (Camera* cam = GetComponent<Camera>()) cam->fieldOfView = fov;
}

void CameraBrain::UpdateCamera(float deltaTime) {
    VirtualCamera* shot = VirtualCamera::LiveShot();
    if (!shot) {
        // Nothing live: the camera stays where it is, and the next shot cuts in.
        m_live.Reset();
        m_blending = false;
        return;
    }
    if (shot != m_live.Get()) {
        const bool hadShot = static_cast<bool>(m_live);
        m_live = shot;
        m_blending = hadShot && defaultBlendTime > 0.f;
        if (m_blending) {
            const Camera* cam = GetComponent<Camera>();
            m_fromPosition = transform().position();
            m_fromRotation = transform().rotation();
            m_fromFov = cam ? cam->fieldOfView : shot->fieldOfView;
            m_elapsed = 0.f;
            m_duration = defaultBlendTime;
        }
    }
    const glm::vec3 position = shot->ShotPosition();
    const glm::quat rotation = shot->ShotRotation();
    if (!m_blending) {
        Apply(position, rotation, shot->fieldOfView);
        return;
    }
    m_elapsed += deltaTime;
    // Frame times summed in floats fall a hair short of the duration; that last hair is no blend.
    if (m_elapsed >= m_duration - 1e-4f) m_elapsed = m_duration;
    const float w = Ease(BlendProgress());
    Apply(glm::mix(m_fromPosition, position, w), glm::slerp(m_fromRotation, rotation, w),
          m_fromFov + (shot->fieldOfView - m_fromFov) * w);
    if (m_elapsed >= m_duration) m_blending = false;
}

void CameraBrain::LateUpdate() {
    UpdateCamera(ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime());
}

} // namespace shoreline
