// Drives the main camera from the live virtual camera: cuts to the first shot, then blends position,
// rotation and field of view with an ease-in-out whenever the live shot changes. Runs in LateUpdate,
// after game code has moved the targets.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace shoreline {

class VirtualCamera;

class CameraBrain : public Component {
    SHORELINE_COMPONENT_TYPE(CameraBrain)
public:
    // Seconds; 0 or less cuts.
    float defaultBlendTime = 1.f;
    // Blend in real time, so shots still blend while the game runs in slow motion or is paused.
    bool ignoreTimeScale = false;

    static void Describe(Fields<CameraBrain>& f) {
        f("defaultBlendTime", &CameraBrain::defaultBlendTime)("ignoreTimeScale",
                                                              &CameraBrain::ignoreTimeScale);
    }

    VirtualCamera* ActiveVirtualCamera() const { return m_live.Get(); }
    bool IsBlending() const { return m_blending; }
    // Linear progress of the current blend, 0..1 (1 when not blending).
    float BlendProgress() const;
    // The ease the blend uses on its linear progress.
    static float Ease(float t);

    // One camera update; LateUpdate calls it with this frame's (scaled or real) time.
    void UpdateCamera(float deltaTime);

protected:
    void LateUpdate() override;

private:
    void Apply(const glm::vec3& position, const glm::quat& rotation, float fov);

    Ref<VirtualCamera> m_live;
    glm::vec3 m_fromPosition{0.f};
    glm::quat m_fromRotation{1.f, 0.f, 0.f, 0.f};
    float m_fromFov = 50.f;
    float m_elapsed = 0.f;
    float m_duration = 0.f;
    bool m_blending = false;
};

} // namespace shoreline
