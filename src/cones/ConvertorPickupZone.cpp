// Loading a convertor's converted cones onto the player's stack.
#include "cones/ConvertorPickupZone.h"

#include "platform/object/Engine.h"
#include "platform/time/Time.h"
#include "player/PlayerStackManager.h"

namespace shoreline {

// Moves cones from the machine to the player's stack by letting Update alternate, while the player
// is present, between looking for a ready cone and timing the next transfer, with PickupBottle
// choosing the state again after each attempt.
SHORELINE_REGISTER_COMPONENT(ConvertorPickupZone);

void ConvertorPickupZone::Start() { m_PlayerStackManager = PlayerStackManager::OfPlayer(); }

void ConvertorPickupZone::StartPickingUp() {
    m_HasPlayerAvailable = true;
    CheckForBottles();
}

void ConvertorPickupZone::StopPickingUp() {
    m_Timer = 0.f;
    m_HasPlayerAvailable = false;
    m_StartPickingUpBottles = false;
}

void ConvertorPickupZone::Update() {
    if (!m_HasPlayerAvailable) return;
    if (!m_StartPickingUpBottles) {
        CheckForBottles();
        return;
    }
    m_Timer += Time::deltaTime();
    // At most one cone moves per frame: at 60 frames a second the timer reads 0.017, then 0.033,
    // so a cone moves every second frame.
    if (m_Timer > TIME_PICKINGUP_FILLED_BOTTLES) {
        m_Timer = 0.f;
        PickupBottle();
    }
}

void ConvertorPickupZone::CheckForBottles() {
    if (ConvertorMachine* machine = m_RefillStationManager.Get();
        machine && machine->HasBottleAvailableForPickup())
        m_StartPickingUpBottles = true;
}

void ConvertorPickupZone::PickupBottle() {
    PlayerStackManager* stack = m_PlayerStackManager.Get();
    if (!stack) stack = (m_PlayerStackManager = PlayerStackManager::OfPlayer()).Get();
    ConvertorMachine* machine = m_RefillStationManager.Get();
    // A full stack takes nothing; the zone keeps trying while the player stays.
    if (stack && machine && !stack->HasReachedMaxLimit)
        if (IStackableItem* cone = machine->GetBottleFromPickupList()) stack->AddItemInStack(*cone);
    // CheckForBottles only sets the flag and never clears it, so without this line it would stay
    // on with the machine empty.
    m_StartPickingUpBottles = false;
    CheckForBottles();
}

} // namespace shoreline
