// What the player's contact routing needs of a map block's unlock trigger: start and stop paying.
// The unlock trigger derives from it; the routing finds it on objects of the unlock-trigger layer.
#pragma once

#include "platform/object/Component.h"

namespace shoreline {

class IUnlockInteraction : public Component {
public:
    virtual void StartInteraction() = 0;
    virtual void EndInteraction() = 0;
};

} // namespace shoreline
