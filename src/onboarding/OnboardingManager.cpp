// The tutorial chain: showing, completing, halting and resuming steps, and keeping the position saved.
#include "onboarding/OnboardingManager.h"

#include "core/DBManager.h"
#include "core/GameSDK.h"
#include "onboarding/OnboardingInteraction.h"
#include "platform/audio/Audio.h"
#include "platform/object/GameObject.h"
#include "platform/store/SettingsStore.h"

#include <string>

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(OnboardingManager);

void OnboardingManager::Start() {
    if (GameSDK* sdk = GameSDK::Instance())
        if (DBManager* db = sdk->DBManager()) m_DBManager = *db;
    if (DBManager* db = m_DBManager.Get())
        m_CurrentOnboardingState = db->GetPayload(std::string(ONBOARDING_STATE_KEY), Payload{});
    GuardIndex();
    // Only the current marker may be up, whatever the scene left switched on.
    for (auto& marker : m_OnboardingInteractions)
        if (GameObject* m = marker.Get()) m->SetActive(false);
    if (Transform* arrow = m_OnboardingArrow.Get()) arrow->gameObject().SetActive(false);

    if (m_CurrentOnboardingState.InteractionStatus) {
        if (GameObject* panel = m_OnboardingsPanel.Get()) panel->SetActive(true);
        _PlayNextOnboarding();
    } else {
        // Halted at a stop step whose block was bought in an earlier run, with the resume lost (bought before
        // the step was reached, or a crash between the two stores' writes): go on now.
        ResumeIfBlockAlreadyBought();
    }
}

void OnboardingManager::GuardIndex() {
    Payload& s = m_CurrentOnboardingState;
    if (s.InteractionNumber < 0) s.InteractionNumber = 0;
    // Past the last step the tutorial is over, whatever the status says: nothing may read a marker there.
    // The save is left as it is; the next start reads it the same way.
    if (s.InteractionNumber >= InteractionCount()) {
        s.InteractionNumber = InteractionCount();
        s.InteractionStatus = false;
    }
}

GameObject* OnboardingManager::CurrentMarker() const {
    const int i = m_CurrentOnboardingState.InteractionNumber;
    if (i < 0 || i >= InteractionCount()) return nullptr;
    return m_OnboardingInteractions[static_cast<size_t>(i)].Get();
}

OnboardingInteraction* OnboardingManager::CurrentInteraction() const {
    if (!m_CanPoint || !m_CurrentOnboardingState.InteractionStatus) return nullptr;
    GameObject* marker = CurrentMarker();
    return marker ? marker->GetComponent<OnboardingInteraction>() : nullptr;
}

bool OnboardingManager::IsTargetWaitingForStation() const {
    Transform* target = m_ArrowTarget.Get();
    return m_CanPoint && target && !target->gameObject().activeInHierarchy();
}

void OnboardingManager::InteractionComplete(bool nextInteractionStatus) {
    if (IsFinished()) return;
    CloseArrow();
    Audio::Play(Sound::TutorialStep);
    Payload& s = m_CurrentOnboardingState;
    ++s.InteractionNumber;
    s.InteractionStatus = nextInteractionStatus;
    // A continue step last in the array is a data error: the tutorial ends there instead of reading past it.
    GuardIndex();
    StorePayload();
    _PlayNextOnboarding();
    if (!s.InteractionStatus) ResumeIfBlockAlreadyBought();
}

void OnboardingManager::InteractionCompleteAfter(bool nextInteractionStatus, float waitTime) {
    CloseArrow();
    if (m_DelayedPending) return;
    m_DelayedPending = true;
    m_DelayedStatus = nextInteractionStatus;
    m_DelayedRoutine = StartCoroutine(CompleteAfter(nextInteractionStatus, waitTime));
}

Routine OnboardingManager::CompleteAfter(bool nextInteractionStatus, float waitTime) {
    co_await WaitForSeconds{waitTime};
    m_DelayedPending = false;
    InteractionComplete(nextInteractionStatus);
}

void OnboardingManager::OnApplicationQuit() {
    // Quitting during a delayed step's wait: the step was done and reported, so it is kept done.
    if (!m_DelayedPending) return;
    StopCoroutine(m_DelayedRoutine);
    m_DelayedPending = false;
    InteractionComplete(m_DelayedStatus);
}

void OnboardingManager::_PlayNextOnboarding() {
    if (!m_CurrentOnboardingState.InteractionStatus) return;
    GameObject* marker = CurrentMarker();
    if (!marker) return;
    // A chain resumed after a halted start has not shown its panel yet.
    if (GameObject* panel = m_OnboardingsPanel.Get()) panel->SetActive(true);
    m_ArrowTarget = marker->transform();
    m_CanPoint = true;
    marker->SetActive(true);
    if (Transform* arrow = m_OnboardingArrow.Get()) arrow->gameObject().SetActive(true);
}

void OnboardingManager::_PlayerNextStoppedOnboarding() {
    Payload& s = m_CurrentOnboardingState;
    if (s.InteractionStatus || IsFinished()) return;
    s.InteractionStatus = true;
    StorePayload();
    _PlayNextOnboarding();
}

bool OnboardingManager::ResumeIfBlockAlreadyBought() {
    const Payload& s = m_CurrentOnboardingState;
    if (s.InteractionStatus || IsFinished() || s.InteractionNumber == 0) return false;
    GameObject* stopMarker = m_OnboardingInteractions[static_cast<size_t>(s.InteractionNumber - 1)].Get();
    OnboardingInteraction* stop = stopMarker ? stopMarker->GetComponent<OnboardingInteraction>() : nullptr;
    if (!stop || stop->m_InteractionType != OnboardingInteractionType::STOP ||
        stop->m_ResumeOnMapBlock.empty())
        return false;
    SettingsStore* store = SettingsStore::Instance();
    if (!store || !store->HasKey(SaveKeys::MapBlockBoughtKey(stop->m_ResumeOnMapBlock))) return false;
    _PlayerNextStoppedOnboarding();
    return true;
}

void OnboardingManager::CloseArrow() {
    m_CanPoint = false;
    m_ArrowTarget = Ref<Transform>();
    if (GameObject* marker = CurrentMarker()) marker->SetActive(false);
    if (Transform* arrow = m_OnboardingArrow.Get()) arrow->gameObject().SetActive(false);
}

void OnboardingManager::StorePayload() {
    // Written through at once: a step is rare, and a crash right after one must not hand the player the
    // same step (and its analytics event) again.
    if (DBManager* db = m_DBManager.Get()) {
        db->SetPayload(std::string(ONBOARDING_STATE_KEY), m_CurrentOnboardingState);
        db->CommitDB();
    }
}

} // namespace shoreline
