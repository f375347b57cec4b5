// What a driving lane needs of its lesson car; the car component derives from it.
// It keeps the lane free of the car's own header, which pulls in paths, wheels and customers.
#pragma once

#include "platform/object/Component.h"

namespace shoreline {

class ILaneCar : public Component {
public:
    // Called by the lane when a seated customer and a ready lane meet.
    virtual void StartDriving() = 0;
    // A live customer is assigned to the car (walking to it, seated, or riding back).
    virtual bool HasCustomerWaiting() const = 0;
};

} // namespace shoreline
