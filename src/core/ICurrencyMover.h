// What the currency ledger needs of the currency flights: start one and return at once.
// The currency mover derives from it; flights never change a count.
#pragma once

#include "core/Currencies.h"
#include "platform/object/Component.h"
#include "platform/object/Transform.h"

namespace shoreline {

class ICurrencyMover : public Component {
public:
    // `count` items of `currency` fly from `startingTarget` into the currency's panel icon.
    virtual void MoveObjectToCanvas(Currencies currency, Ref<Transform> startingTarget, int count) = 0;
    // `count` items fly out of the panel icon to `endTarget`.
    virtual void MoveObjectFromCanvas(Currencies currency, Ref<Transform> endTarget, int count) = 0;
};

} // namespace shoreline
