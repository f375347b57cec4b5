// What the player's contact routing needs of a waiting customer: whether it may be picked up, and
// switching it to the picked-up state (it leaves its queue and follows). The customer agent derives from it.
#pragma once

#include "platform/object/Component.h"

namespace shoreline {

class ICustomerPickup : public Component {
public:
    virtual bool IsAvailableForPickup() const = 0;
    // ChangeState(CustomerStates::PICKED_UP); no change when already picked up.
    virtual void ChangeStateToPickedUp() = 0;
};

} // namespace shoreline
