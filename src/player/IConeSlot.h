// What the player's contact routing needs of a course's cone slot: whether a cone stands there, the colour
// it takes, and placing one. The lessons' cone placeholder derives from it.
#pragma once

#include "platform/object/Component.h"
#include "player/ConeType.h"

namespace shoreline {

class IStackableItem;

class IConeSlot : public Component {
public:
    virtual bool HasConeInPlace() const = 0;
    virtual ConeType GetConeTypeRequired() const = 0;
    // The caller makes sure the slot is empty and picks the cone.
    virtual void AddConeInPlace(IStackableItem& cone, bool playerCheck) = 0;
};

} // namespace shoreline
