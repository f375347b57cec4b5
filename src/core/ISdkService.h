// A service the GameSDK hub brings up, in its order, once the hub is awake. The hub knows its services
// only through this, so core does not depend on the folders above it (the upgrade shop).
#pragma once

#include "platform/object/Component.h"

namespace shoreline {

class ISdkService : public Component {
public:
    virtual void Init() = 0;
};

} // namespace shoreline
