// Base of the player component: routes every physics contact of the player's body by the touched
// object's layer (unlock triggers, zones, cone placeholders, customers) and holds the player's handler
// and carry stacks, through which stations reach them.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"
#include "platform/object/PhysicsLayers.h"
#include "player/ICustomerCarrier.h"
#include "player/MovementHandler.h"
#include "player/PlayerStackManager.h"

namespace shoreline {

class CustomerStackManager;

class IdleArcadePlayer : public Component {
    SHORELINE_COMPONENT_TYPE(IdleArcadePlayer)
public:
    Ref<shoreline::MovementHandler> m_MovementHandler;
    Ref<shoreline::PlayerStackManager> m_PlayerStackManager;
    // The customer stack, through the part of it the routing uses.
    Ref<ICustomerCarrier> m_CustomerStackManager;

    int m_ConePlaceholderLayer = PhysicsLayer::ConePlaceholder;
    int m_CoinPickupLayer = PhysicsLayer::CoinPickup;
    int m_CustomerPickupLayer = PhysicsLayer::Customer;
    int m_ZoneTriggerLayer = PhysicsLayer::ZoneTrigger;
    int m_UnlockTriggerLayer = PhysicsLayer::UnlockTrigger;

    static void Describe(Fields<IdleArcadePlayer>& f) { DescribeBase(f); }

    shoreline::MovementHandler* MovementHandler() const { return m_MovementHandler.Get(); }
    shoreline::PlayerStackManager* PlayerStackManager() const { return m_PlayerStackManager.Get(); }
    // Resolved where the caller includes the customer stack's header.
    template <class T = shoreline::CustomerStackManager> T* CustomerStackManager() const {
        return dynamic_cast<T*>(m_CustomerStackManager.Get());
    }

    // The physics engine calls these when the player's body starts and stops touching a collider.
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

protected:
    template <class T> static void DescribeBase(Fields<T>& f) {
        f("m_MovementHandler", &IdleArcadePlayer::m_MovementHandler)("m_PlayerStackManager",
                                                                     &IdleArcadePlayer::m_PlayerStackManager)(
            "m_CustomerStackManager", &IdleArcadePlayer::m_CustomerStackManager);
        f("m_ConePlaceholderLayer", &IdleArcadePlayer::m_ConePlaceholderLayer)(
            "m_CoinPickupLayer", &IdleArcadePlayer::m_CoinPickupLayer)(
            "m_CustomerPickupLayer", &IdleArcadePlayer::m_CustomerPickupLayer)(
            "m_ZoneTriggerLayer", &IdleArcadePlayer::m_ZoneTriggerLayer)(
            "m_UnlockTriggerLayer", &IdleArcadePlayer::m_UnlockTriggerLayer);
    }

private:
    void PlaceCone(GameObject& placeholderObject);
    void PickCustomer(GameObject& customerObject);
};

} // namespace shoreline
