// The convertor's working look: while its animator's "Fill" is on, the drum spins and bobs and the
// lamp glows; when it goes off, both settle back.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

#include <glm/glm.hpp>

namespace shoreline {

class Animator;
class MeshRenderer;

class ConvertorWorkAnimation : public Component {
    SHORELINE_COMPONENT_TYPE(ConvertorWorkAnimation)
public:
    Ref<Animator> m_Animator;
    // Spins about its local up axis while working.
    Ref<Transform> m_Drum;
    float m_SpinSpeed = 360.f; // degrees per second
    float m_BobHeight = 0.08f;
    float m_BobRate = 6.f; // bobs per second
    Ref<MeshRenderer> m_Lamp;
    glm::vec4 m_IdleColor{0.3f, 0.3f, 0.3f, 1.f};
    glm::vec4 m_WorkColor{0.3f, 1.f, 0.4f, 1.f};

    static void Describe(Fields<ConvertorWorkAnimation>& f) {
        f("m_Animator", &ConvertorWorkAnimation::m_Animator)("m_Drum", &ConvertorWorkAnimation::m_Drum);
        f("m_SpinSpeed", &ConvertorWorkAnimation::m_SpinSpeed);
        f("m_BobHeight", &ConvertorWorkAnimation::m_BobHeight)("m_BobRate",
                                                               &ConvertorWorkAnimation::m_BobRate);
        f("m_Lamp", &ConvertorWorkAnimation::m_Lamp);
        f("m_IdleColor", &ConvertorWorkAnimation::m_IdleColor)("m_WorkColor",
                                                               &ConvertorWorkAnimation::m_WorkColor);
    }

    bool IsWorking() const { return m_Working; }

protected:
    void Start() override;
    void Update() override;

private:
    void SetLamp(bool working);

    glm::vec3 m_DrumRest{0.f};
    float m_Phase = 0.f;
    bool m_Working = false;
};

} // namespace shoreline
