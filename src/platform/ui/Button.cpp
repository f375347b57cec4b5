// A button takes presses only while it can be clicked, so a greyed-out button lets the player steer.
#include "platform/ui/Button.h"

#include "platform/object/GameObject.h"

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(Button);

bool Button::IsInteractable() const { return interactable && GroupsInteractable(); }

bool Button::IsRaycastTarget() const {
    return isActiveAndEnabled() && IsInteractable() && GroupsBlockRaycasts() && !IsBehindCamera();
}

} // namespace shoreline
