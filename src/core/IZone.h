// A station that acts for as long as the player stands in it (storage, upgrade zones, drop points,
// convertor zones). Its trigger volumes carry an IZoneTrigger naming it; the player's routing calls these.
#pragma once

#include "platform/object/Component.h"

namespace shoreline {

class IZone : public Component {
public:
    // The player has entered the zone.
    virtual void BeginZoneInteraction() = 0;
    // The player has left the zone.
    virtual void EndZoneInteraction() = 0;
};

} // namespace shoreline
