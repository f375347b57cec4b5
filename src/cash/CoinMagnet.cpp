// Collecting a coin through its magnet.
#include "cash/CoinMagnet.h"

#include "cash/CoinPickup.h"

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(CoinMagnet);

void CoinMagnet::PickupFromMagnet() {
    IsAvailable = false;
    if (CoinPickup* coin = m_CoinPickup.Get()) coin->CoinPickedByPlayer();
}

} // namespace shoreline
