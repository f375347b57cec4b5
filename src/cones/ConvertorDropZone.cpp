// Unloading the player's cones of the machine's input colour into its drop zone.
#include "cones/ConvertorDropZone.h"

#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "player/PlayerStackManager.h"

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(ConvertorDropZone);

void ConvertorDropZone::Start() { m_PlayerStackManager = PlayerStackManager::OfPlayer(); }

void ConvertorDropZone::StopBottleTrasnfer() {
    m_StartTransfer = false;
    m_Timer = 0.f;
}

void ConvertorDropZone::Update() {
    if (!m_StartTransfer) return;
    m_Timer += Time::deltaTime();
    if (m_Timer < TIME_DROP_CONE) return;
    m_Timer = 0.f;
    TransferCone();
}

void ConvertorDropZone::TransferCone() {
    PlayerStackManager* stack = m_PlayerStackManager.Get();
    if (!stack) stack = (m_PlayerStackManager = PlayerStackManager::OfPlayer()).Get();
    ConvertorMachine* machine = m_ConvertorMachine.Get();
    if (stack && machine && !stack->m_ActiveStackList.empty() && machine->HasSpaceInDropZone()) {
        if (IStackableItem* cone = stack->GetItemFromStack(machine->GetConeTypeRequired())) {
            machine->AddBottleToRefillWaitList(*cone);
            return;
        }
    }
    // Nothing to give, or no room: off until the player steps in again.
    StopBottleTrasnfer();
}

} // namespace shoreline
