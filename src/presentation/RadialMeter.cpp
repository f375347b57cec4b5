// The station's circular progress meter: open with a pop-in, circle once, close.
// Every step starts by stopping the tweens it replaces, so a reopened meter never shows a stale fill.
#include "presentation/RadialMeter.h"

#include "platform/object/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(RadialMeter);

void RadialMeter::OpenRadialTimer() {
    if (Image* fill = m_RadialFill.Get()) {
        Tweens::Kill(*fill);
        fill->fillAmount = 0.f;
    }
    Transform* holder = m_RadialTimerHolder.Get();
    if (!holder) return;
    holder->localScale = glm::vec3(0.f);
    holder->gameObject().SetActive(true);
    Tweens::Sequence()
        .Append(Tweens::Scale(m_RadialTimerHolder, 1.2f, 0.1f).SetEase(Ease::InOutSine))
        .Append(Tweens::Scale(m_RadialTimerHolder, 0.8f, 0.1f).SetEase(Ease::InOutSine))
        .Append(Tweens::Scale(m_RadialTimerHolder, 1.f, 0.05f).SetEase(Ease::InOutSine));
}

void RadialMeter::CirculateRadialTimer(float timeToCompleteOneCircle) {
    Image* fill = m_RadialFill.Get();
    if (!fill) return;
    Tweens::Kill(*fill);
    fill->fillAmount = 0.f;
    Tweens::Fill(m_RadialFill, 1.f, timeToCompleteOneCircle).SetEase(Ease::Linear).SetId(kFillTweenId);
}

void RadialMeter::CloseRadialTimer() {
    Transform* holder = m_RadialTimerHolder.Get();
    if (!holder) return;
    Tweens::Kill(*holder);
    holder->gameObject().SetActive(false);
}

} // namespace shoreline
