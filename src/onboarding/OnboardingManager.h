// The tutorial: a chain of step markers shown one at a time with an arrow at the player's feet, halted at
// stop steps until the game resumes it, its position kept in the save file across restarts.
#pragma once

#include "core/SaveKeys.h"
#include "core/SceneSingleton.h"
#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"
#include "platform/time/Routine.h"

#include <string_view>
#include <vector>

namespace shoreline {

class DBManager;
class OnboardingInteraction;

class OnboardingManager : public Component, public SceneSingleton<OnboardingManager> {
    SHORELINE_COMPONENT_TYPE(OnboardingManager)
public:
    static constexpr std::string_view ONBOARDING_STATE_KEY = SaveKeys::ONBOARDING_STATE_KEY;

    struct Payload {
        // Index of the current step in m_OnboardingInteractions.
        int InteractionNumber = 0;
        // True while the chain runs; false while it is halted or finished.
        bool InteractionStatus = true;
        static void Describe(Fields<Payload>& f) {
            f("InteractionNumber", &Payload::InteractionNumber)("InteractionStatus",
                                                                &Payload::InteractionStatus);
        }
        bool operator==(const Payload&) const = default;
    };

    Ref<Transform> m_PlayerBodyTransform;
    Ref<GameObject> m_OnboardingsPanel;
    Ref<Transform> m_OnboardingArrow;
    // The step markers in tutorial order; the last is a stop step that ends the tutorial.
    std::vector<Ref<GameObject>> m_OnboardingInteractions;

    static void Describe(Fields<OnboardingManager>& f) {
        f("m_PlayerBodyTransform", &OnboardingManager::m_PlayerBodyTransform)(
            "m_OnboardingsPanel", &OnboardingManager::m_OnboardingsPanel)(
            "m_OnboardingArrow", &OnboardingManager::m_OnboardingArrow)(
            "m_OnboardingInteractions", &OnboardingManager::m_OnboardingInteractions);
        // Run-time state, for the inspector and scripts; Start replaces whatever a scene puts here.
        f("m_CurrentOnboardingState",
          &OnboardingManager::m_CurrentOnboardingState)("m_CanPoint", &OnboardingManager::m_CanPoint);
    }

    Transform* PlayerBody() const { return m_PlayerBodyTransform.Get(); }
    bool CanPoint() const { return m_CanPoint; }
    Transform* ArrowTarget() const { return m_ArrowTarget.Get(); }
    const Payload& GetCurrentState() const { return m_CurrentOnboardingState; }
    int InteractionCount() const { return static_cast<int>(m_OnboardingInteractions.size()); }

    // The step on show (marker and arrow up), or null while hidden, waiting, halted or finished.
    OnboardingInteraction* CurrentInteraction() const;
    bool IsCurrentInteraction(const OnboardingInteraction& step) const {
        return CurrentInteraction() == &step;
    }
    // The current marker is shown but its station is not open yet (a parent of the marker is inactive):
    // the arrow and the step's text wait until it opens instead of pointing at an empty spot.
    bool IsTargetWaitingForStation() const;
    // Finished: every step is done.
    bool IsFinished() const { return m_CurrentOnboardingState.InteractionNumber >= InteractionCount(); }

    void InteractionComplete(bool nextInteractionStatus);
    void InteractionCompleteAfter(bool nextInteractionStatus, float waitTime);
    void _PlayNextOnboarding();
    // Resumes a chain halted at a stop step; ignored while it runs or once every step is done.
    void _PlayerNextStoppedOnboarding();
    void CloseArrow();

protected:
    void Awake() override { RegisterInstance(*this); }
    void Start() override;
    void OnApplicationQuit() override;

private:
    // The marker at the current index, or null when the index is outside the array (finished or a bad save).
    GameObject* CurrentMarker() const;
    // A bad stored index (past the end, negative) is made sound before anything reads it.
    void GuardIndex();
    // After a halt: goes on at once when the stop step just passed waits for a block already bought.
    bool ResumeIfBlockAlreadyBought();
    void StorePayload();
    Routine CompleteAfter(bool nextInteractionStatus, float waitTime);

    bool m_CanPoint = false;
    Ref<Transform> m_ArrowTarget;
    Payload m_CurrentOnboardingState;
    Ref<DBManager> m_DBManager;
    // A delayed step's completion still to come, finished at once on quit so the step is not lost.
    bool m_DelayedPending = false;
    bool m_DelayedStatus = true;
    RoutineId m_DelayedRoutine;
};

} // namespace shoreline
