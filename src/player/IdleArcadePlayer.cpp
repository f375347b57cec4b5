// Routes the player's physics contacts by the layer of the touched object. Each contact takes at most one
// branch; an object on a known layer without the expected component is ignored.
#include "player/IdleArcadePlayer.h"

#include "platform/base/Log.h"
#include "platform/physics/Collider.h"
#include "player/IConeSlot.h"
#include "player/ICustomerPickup.h"
#include "player/IStackableItem.h"
#include "player/IUnlockInteraction.h"
#include "player/IZoneTrigger.h"
#include "player/PlayerStackManager.h"

namespace shoreline {

// Compares the touched object's layer with the scene-set layer fields in a fixed order, so if two
// fields held the same number the earlier branch would win. Unlock triggers and zones are begun on
// enter and ended on exit, while cones and customers are settled once, on enter. Placing a cone
// takes it off the carry stack, and picking a customer hands it to the customer stack.
SHORELINE_REGISTER_COMPONENT(IdleArcadePlayer);

void IdleArcadePlayer::OnTriggerEnter(Collider& other) {
    GameObject& object = other.gameObject();
    const int layer = object.layer;
    if (layer == m_UnlockTriggerLayer) {
        if (auto* unlock = object.GetComponent<IUnlockInteraction>()) unlock->StartInteraction();
    } else if (layer == m_ZoneTriggerLayer) {
        if (auto* trigger = object.GetComponent<IZoneTrigger>())
            if (IZone* zone = trigger->m_Zone.Get()) zone->BeginZoneInteraction();
    } else if (layer == m_CoinPickupLayer) {
        // Coins are collected by the cash counter and the pouch, not by touching the player.
    } else if (layer == m_ConePlaceholderLayer) {
        PlaceCone(object);
    } else if (layer == m_CustomerPickupLayer) {
        PickCustomer(object);
    }
}

void IdleArcadePlayer::OnTriggerExit(Collider& other) {
    GameObject& object = other.gameObject();
    const int layer = object.layer;
    if (layer == m_UnlockTriggerLayer) {
        if (auto* unlock = object.GetComponent<IUnlockInteraction>()) unlock->EndInteraction();
    } else if (layer == m_ZoneTriggerLayer) {
        if (auto* trigger = object.GetComponent<IZoneTrigger>())
            if (IZone* zone = trigger->m_Zone.Get()) zone->EndZoneInteraction();
    }
}

void IdleArcadePlayer::PickCustomer(GameObject& customerObject) {
    Debug::Log("Picked Customer");
    auto* customer = customerObject.GetComponent<ICustomerPickup>();
    if (!customer || !customer->IsAvailableForPickup()) return;
    ICustomerCarrier* carrier = m_CustomerStackManager.Get();
    // Checked before the state change: a customer switched to picked up with no room on the stack
    // would have left its queue with nobody carrying it.
    if (!carrier || carrier->IsCustomerStackFull()) return;
    customer->ChangeStateToPickedUp();
    carrier->AddPickedCustomer(*customer);
}

void IdleArcadePlayer::PlaceCone(GameObject& placeholderObject) {
    auto* placeholder = placeholderObject.GetComponent<IConeSlot>();
    // An occupied slot must be ruled out before a cone is taken, since AddConeInPlace leaves that
    // check to its caller.
    if (!placeholder || placeholder->HasConeInPlace()) return;
    shoreline::PlayerStackManager* stack = m_PlayerStackManager.Get();
    if (!stack || stack->m_ActiveStackList.empty()) return;
    // A returned cone is already off the stack, so it has to go into the slot at once. Null means
    // no carried cone has the colour, and the stack is unchanged.
    if (IStackableItem* cone = stack->GetItemFromStack(placeholder->GetConeTypeRequired()))
        placeholder->AddConeInPlace(*cone, true);
}

} // namespace shoreline
