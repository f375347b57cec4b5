// The time scale each frame, the slow-motion eases and the debug key Z.
// The eases run in game time, so they slow down themselves as the scale falls.
#include "presentation/TimeManager.h"

#include "core/DevMode.h"
#include "platform/input/Input.h"
#include "platform/time/Time.h"
#include "platform/tween/Tweens.h"

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(TimeManager);

void TimeManager::Update() {
    if (DevMode::DebugKeysActive()) {
        if (Input::GetKeyDown(KeyCode::Z)) BeginSlowDown();
        if (Input::GetKeyUp(KeyCode::Z)) EndSlowDown();
    }
    Time::timeScale = m_Timer;
    Time::fixedDeltaTime = Time::timeScale * kFixedStepAtScaleOne;
}

void TimeManager::TweenTimerTo(float target, std::string_view id) {
    Tweens::Float([this] { return m_Timer; }, [this](float v) { m_Timer = v; }, target, kEaseSeconds,
                  Ref<Component>(*this))
        .SetId(id);
}

void TimeManager::BeginSlowDown() {
    Tweens::Kill(kResetTweenId);
    TweenTimerTo(m_SlowedDownTime, kSlowTweenId);
}

void TimeManager::EndSlowDown() {
    Tweens::Kill(kSlowTweenId);
    TweenTimerTo(1.f, kResetTweenId);
}

void TimeManager::SetTimeScaleNow(float scale) {
    Tweens::Kill(kSlowTweenId);
    Tweens::Kill(kResetTweenId);
    m_Timer = scale;
    Time::timeScale = m_Timer;
    Time::fixedDeltaTime = Time::timeScale * kFixedStepAtScaleOne;
}

void TimeManager::SlowDownTimeFor() { StartCoroutine(SlowMotion()); }

Routine TimeManager::SlowMotion() {
    BeginSlowDown();
    co_await WaitForSeconds{kSlowMotionHold};
    EndSlowDown();
}

} // namespace shoreline
