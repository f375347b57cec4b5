// Follows the tutorial's current step with the on-screen line.
#include "onboarding/OnboardingStepText.h"

#include "onboarding/OnboardingInteraction.h"
#include "onboarding/OnboardingManager.h"
#include "platform/object/GameObject.h"
#include "platform/ui/Text.h"

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(OnboardingStepText);

void OnboardingStepText::Update() {
    OnboardingManager* manager = OnboardingManager::Instance();
    OnboardingInteraction* step = manager ? manager->CurrentInteraction() : nullptr;
    // A step whose station is not open yet says nothing: its marker is not there to walk to.
    const bool show = step && !step->m_StepText.empty() && !manager->IsTargetWaitingForStation();
    if (show)
        if (shoreline::Text* label = m_Label.Get(); label && label->text != step->m_StepText)
            label->text = step->m_StepText;
    if (GameObject* box = m_Box.Get(); box && box->activeSelf() != show) box->SetActive(show);
}

} // namespace shoreline
