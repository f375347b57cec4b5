// Fades and gates a whole UI subtree: its alpha multiplies every element on this object and below,
// and it can switch off interaction or let presses fall through to the game.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

namespace shoreline {

class CanvasGroup : public Component {
    SHORELINE_COMPONENT_TYPE(CanvasGroup)
public:
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;

    static void Describe(Fields<CanvasGroup>& f) {
        f("alpha", &CanvasGroup::alpha)("interactable", &CanvasGroup::interactable)(
            "blocksRaycasts", &CanvasGroup::blocksRaycasts);
    }
};

} // namespace shoreline
