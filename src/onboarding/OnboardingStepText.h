// The tutorial's line of text on screen ("Pick up cones"): the current step's own text, shown with the
// step's marker and hidden whenever no step is on show (between steps, halted, finished).
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

namespace shoreline {

class Text;

class OnboardingStepText : public Component {
    SHORELINE_COMPONENT_TYPE(OnboardingStepText)
public:
    // The box switched on and off with the step, and the label inside it.
    Ref<GameObject> m_Box;
    Ref<shoreline::Text> m_Label;

    static void Describe(Fields<OnboardingStepText>& f) {
        f("m_Box", &OnboardingStepText::m_Box)("m_Label", &OnboardingStepText::m_Label);
    }

protected:
    void Update() override;
};

} // namespace shoreline
