// Spinning the convertor's drum and lighting its lamp from the animator's "Fill".
#include "cones/ConvertorWorkAnimation.h"

#include "cones/ConvertorMachine.h"
#include "platform/anim/Animator.h"
#include "platform/render/MeshRenderer.h"
#include "platform/time/Time.h"

#include <cmath>

namespace shoreline {

// Turns the animator's fill flag into motion and colour: a change of the flag switches the lamp
// and restarts the bob, while the drum moves on every working frame around the rest position saved
// in Start.
SHORELINE_REGISTER_COMPONENT(ConvertorWorkAnimation);

void ConvertorWorkAnimation::Start() {
    if (Transform* drum = m_Drum.Get()) m_DrumRest = drum->localPosition;
    // Update recolours the lamp only when the flag changes, so the idle colour has to be set once
    // here.
    SetLamp(false);
}

void ConvertorWorkAnimation::Update() {
    const Animator* animator = m_Animator.Get();
    const bool working = animator && animator->GetBool(ConvertorMachine::FILL_PARAMETER);
    if (working != m_Working) {
        m_Working = working;
        SetLamp(working);
        m_Phase = 0.f;
    }
    Transform* drum = m_Drum.Get();
    if (!drum) return;
    if (!working) {
        drum->localPosition = m_DrumRest;
        return;
    }
    const float dt = Time::deltaTime();
    const glm::vec3 euler = drum->localEulerAngles();
    drum->SetLocalEulerAngles({euler.x, std::fmod(euler.y + m_SpinSpeed * dt, 360.f), euler.z});
    m_Phase = std::fmod(m_Phase + dt * m_BobRate, 1.f);
    const float bob = m_BobHeight * std::sin(m_Phase * 6.2831853f);
    // The absolute value folds the lower half of the sine upward: at phase 0.75 the sine is -1,
    // yet with a bob height of 0.08 the drum sits 0.08 above rest, not below.
    drum->localPosition = m_DrumRest + glm::vec3(0.f, std::fabs(bob), 0.f);
}

void ConvertorWorkAnimation::SetLamp(bool working) {
    if (MeshRenderer* lamp = m_Lamp.Get()) lamp->color = working ? m_WorkColor : m_IdleColor;
}

} // namespace shoreline
