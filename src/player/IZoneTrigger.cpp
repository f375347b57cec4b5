// Marks a trigger volume as belonging to one interaction zone.
// A trigger whose zone is gone (or was never set) does nothing.
#include "player/IZoneTrigger.h"

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(IZoneTrigger);

void IZoneTrigger::StartInteractions() {
    if (IZone* zone = m_Zone.Get()) zone->BeginZoneInteraction();
}

void IZoneTrigger::StopInteraction() {
    if (IZone* zone = m_Zone.Get()) zone->EndZoneInteraction();
}

} // namespace shoreline
