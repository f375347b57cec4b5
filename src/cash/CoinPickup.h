// One coin lying in the world: it hops onto a place of a cash counter, and when collected sends one coin
// icon flying to the on-screen counter and adds its whole value to the ledger at that moment.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/event/Event.h"
#include "platform/object/Component.h"

namespace shoreline {

class Rigidbody;
class CurrencyManager;

class CoinPickup : public Component {
    SHORELINE_COMPONENT_TYPE(CoinPickup)
public:
    using OnCoinPickedUpDelegate = Event<CoinPickup&>;
    // Raised for every collected coin, shared by all coins.
    static inline OnCoinPickedUpDelegate OnCoinPickedUpEvent;

    int CoinValue = 1;
    // Active and not yet collected.
    bool IsAvailableForPickup = false;
    Ref<Rigidbody> m_CoinRB;

    static void Describe(Fields<CoinPickup>& f) {
        f("CoinValue", &CoinPickup::CoinValue)("m_CoinRB", &CoinPickup::m_CoinRB);
    }

    // Hops from where it is onto the place: x and z glide, y rises by 4 and drops; then physics settles it.
    void MoveCoinToArrangement(Ref<Transform> arrangementPos);
    // Flight first, then the value goes to the ledger, then the coin hides (a pooled coin is free again).
    // A coin that is already collected is not counted again.
    void CoinPickedByPlayer();

    // For a collection cut short (its runner going away, a quit): counts a coin that has not been counted
    // yet, at once and without a flight. `valueIfGone` is credited when the coin object no longer exists.
    static void CountWithoutFlight(const Ref<CoinPickup>& coin, int valueIfGone);
    // The hub's ledger, never creating a hub (also safe while scenes are torn down).
    static CurrencyManager* Ledger();

protected:
    void OnEnable() override;
};

} // namespace shoreline
