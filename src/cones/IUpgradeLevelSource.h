// What a station sized by a linked upgrade zone reads of that zone: its level and its purchase notice.
// The linked upgrade zone implements it next to IZone, so the station can hold the zone as an IZone.
#pragma once

#include "platform/event/Event.h"

namespace shoreline {

class IUpgradeLevelSource {
public:
    virtual ~IUpgradeLevelSource() = default;
    // 1 before any purchase.
    virtual int GetLevelOfUpgrade() = 0;
    // Raised after each purchase, once the new level is readable.
    virtual Event<>& ItemUpgradedEvent() = 0;
};

} // namespace shoreline
