// What a paying customer needs of a cash counter: where to stand, and laying its coins out.
// The cash counter derives from it, so the customer and the car need none of the counter's own header.
#pragma once

#include "platform/object/Component.h"

#include <glm/glm.hpp>

namespace shoreline {

class ICustomerCashPoint : public Component {
public:
    // Where a paying customer stands; null leaves the customer to pay where it is.
    virtual Transform* GetCustomerPosition() const = 0;
    // `count` coins pop out at the world point `spawnPos` and hop onto the counter.
    virtual void SpawnCoinsOnCounter(int count, glm::vec3 spawnPos) = 0;

    // The cash point behind any reference to a counter (for example a lane's Ref<CashCounter>, whose class
    // this side never sees); null when the target is gone or is not a cash point.
    static ICustomerCashPoint* Resolve(Handle counter) {
        return dynamic_cast<ICustomerCashPoint*>(ObjectSlots::Resolve(counter));
    }
};

} // namespace shoreline
