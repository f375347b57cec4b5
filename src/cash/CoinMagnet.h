// A companion of a coin that collects it on request, for scene bindings that pull coins in.
// It does not check IsAvailable first: the coin itself refuses to be counted twice.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

namespace shoreline {

class CoinPickup;

class CoinMagnet : public Component {
    SHORELINE_COMPONENT_TYPE(CoinMagnet)
public:
    Ref<CoinPickup> m_CoinPickup;
    bool IsAvailable = true;

    static void Describe(Fields<CoinMagnet>& f) { f("m_CoinPickup", &CoinMagnet::m_CoinPickup); }

    void PickupFromMagnet();

protected:
    void OnEnable() override { IsAvailable = true; }
};

} // namespace shoreline
