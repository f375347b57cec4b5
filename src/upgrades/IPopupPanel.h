// A popup the upgrade catalogue can open and close (the upgrade shop); the shop panel derives from it.
#pragma once

#include "platform/object/Component.h"

namespace shoreline {

class IPopupPanel : public Component {
public:
    virtual void ShowPopup() = 0;
    virtual void HidePopup() = 0;
};

} // namespace shoreline
