// The small circular progress meter a station shows while the player waits there. It only opens,
// circles once over a given time and closes; the station times completion itself.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

namespace shoreline {

class Image;

class RadialMeter : public Component {
    SHORELINE_COMPONENT_TYPE(RadialMeter)
public:
    static constexpr const char* kFillTweenId = "RadialFill";

    Ref<Transform> m_RadialTimerHolder;
    Ref<Image> m_RadialFill;

    static void Describe(Fields<RadialMeter>& f) {
        f("m_RadialTimerHolder", &RadialMeter::m_RadialTimerHolder)("m_RadialFill",
                                                                    &RadialMeter::m_RadialFill);
    }

    // Shows the meter with an empty fill and a pop-in.
    void OpenRadialTimer();
    // Fills the circle once from empty over the given seconds.
    void CirculateRadialTimer(float timeToCompleteOneCircle);
    // Hides the meter; a running fill goes on unseen until the next open or circle.
    void CloseRadialTimer();

    Transform* GetRadialMeterHolder() const { return m_RadialTimerHolder.Get(); }
};

} // namespace shoreline
