// What the player's contact routing needs of the customer carry stack: whether it is full
// (HasReachedMaxLimit) and taking a picked customer (AAddCustomerInStack). The customer stack derives from
// it.
#pragma once

#include "platform/object/Component.h"

namespace shoreline {

class ICustomerPickup;

class ICustomerCarrier : public Component {
public:
    virtual bool IsCustomerStackFull() const = 0;
    // `customer` is the customer agent; the routing has already switched it to picked up.
    virtual void AddPickedCustomer(ICustomerPickup& customer) = 0;
};

} // namespace shoreline
