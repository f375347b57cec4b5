// A helper's state machine: holds the current HelperState and runs each state's entry action on the
// helper's agent. Arrival and waiting are polled by HelperAI, which moves the machine on.
#pragma once

#include "helpers/HelperState.h"
#include "platform/data/FieldRegistry.h"
#include "platform/event/Event.h"
#include "platform/object/Component.h"

namespace shoreline {

class HelperAI;

class HelperStates : public Component {
    SHORELINE_COMPONENT_TYPE(HelperStates)
public:
    using HelperState = shoreline::HelperState;

    Ref<HelperAI> m_HelperAI;
    // Raised with the new state before its entry action runs, so a chain of changes is seen in order.
    Event<HelperState> OnHelperStateChanged;

    static void Describe(Fields<HelperStates>& f) {
        f("m_HelperAI", &HelperStates::m_HelperAI);
        f.State("state", [](const HelperStates& h) { return h.m_CurrentHelperState; });
    }

    HelperState GetCurrentHelperState() const { return m_CurrentHelperState; }
    // Stores a new state and runs its entry action at once; a change to the current state does nothing.
    // Entry actions may change state again; the chain ends in a state whose entry changes nothing.
    void ChangeState(HelperState newState);

private:
    void OnStateChange(HelperState state);

    // No entry action runs for the initial value.
    HelperState m_CurrentHelperState = HelperState::IDLE;
};

} // namespace shoreline
