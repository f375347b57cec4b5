// The entry action of every helper state.
#include "helpers/HelperStates.h"

#include "helpers/HelperAI.h"

namespace shoreline {

// Turns each change of state into calls on the helper's agent. ChangeState stores the state,
// raises the event and then lets OnStateChange pick the entry action, which may itself call
// ChangeState again. Stopping distance and availability carry over from state to state, so an
// entry that doesn't set them works with what an earlier one left.
SHORELINE_REGISTER_COMPONENT(HelperStates);

// The new state is stored before the event and the entry action, so a nested change is compared
// with this state and not with the one being left.
void HelperStates::ChangeState(HelperState newState) {
    if (newState == m_CurrentHelperState) return;
    m_CurrentHelperState = newState;
    if (OnHelperStateChanged.HasSubscribers()) OnHelperStateChanged.Raise(newState);
    OnStateChange(newState);
}

// Without an agent the state still changes and subscribers still hear of it, but no action runs.
void HelperStates::OnStateChange(HelperState state) {
    HelperAI* ai = m_HelperAI.Get();
    if (!ai) return;
    switch (state) {
    case HelperState::IDLE:
        ai->IsAvailable = true;
        ai->_PlayIdleAnimation();
        ai->SetAgentStoppingDistance(ai->GetStoppingDistanceNormal());
        // Stays where it is.
        ai->StopAIAgent();
        break;
    case HelperState::MOVE_TO_CUSTOMER:
        ai->_PlayRunAnimations();
        // Set before the walk starts; PICKUP_CUSTOMER puts the normal distance back, which the
        // walk to the car then relies on.
        ai->SetAgentStoppingDistance(ai->GetStoppingDistanceForCustomerPick());
        ai->WalkToCustomer();
        break;
    case HelperState::PICKUP_CUSTOMER:
        ai->_PlayIdleAnimation();
        ai->SetAgentStoppingDistance(ai->GetStoppingDistanceNormal());
        ai->PickupCustomer();
        break;
    case HelperState::MOVE_TO_CAR_DROP:
        ai->_PlayRunAnimations();
        ai->WalkToDropPoint();
        break;
    case HelperState::DROP_CUSTOMER:
        ai->_PlayIdleAnimation();
        ai->DropCustomer();
        break;
    case HelperState::MOVE_TO_CONE_STORAGE:
        ai->_PlayRunAnimations();
        ai->WalkToConeStorage();
        break;
    case HelperState::PICKUP_CONES:
        ai->PickupCones();
        break;
    case HelperState::MOVE_TO_CONE_PLACEHOLDER:
        ai->_PlayRunAnimations();
        ai->ChooseNextPlaceholder();
        break;
    case HelperState::DROP_CONE:
        ai->DropConeInPlaceholder();
        break;
    case HelperState::MOVE_TO_IDLE:
        // The helper counts as available while it is still walking back, not only once it stands
        // in IDLE.
        ai->IsAvailable = true;
        ai->_PlayRunAnimations();
        ai->SetAgentStoppingDistance(ai->GetStoppingDistanceNormal());
        ai->WalkToIdlePoint();
        break;
    case HelperState::MOVE_TO_CONVERTOR_DROP:
        ai->_PlayRunAnimations();
        ai->WalkToConvertorDrop();
        break;
    case HelperState::DROP_IN_CONVERTOR:
        ai->_PlayIdleAnimation();
        ai->Convertor_DropCone();
        break;
    case HelperState::MOVE_TO_CONVERTOR_PICKUP:
        ai->_PlayRunAnimations();
        ai->WalkToConvertorPickup();
        break;
    case HelperState::PICKUP_CONVERTOR:
        ai->_PlayIdleAnimation();
        ai->Convertor_PickupCone();
        break;
    // Starts no work of its own; the helper stands here until HelperAI moves it on.
    case HelperState::WAIT_FOR_CONVERTOR:
        ai->_PlayIdleAnimation();
        break;
    }
}

} // namespace shoreline
