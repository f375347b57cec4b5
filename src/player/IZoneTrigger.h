// Marks a trigger volume on the zone-trigger layer as belonging to one interaction zone.
// Several volumes may name the same zone.
#pragma once

#include "core/IZone.h"
#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

namespace shoreline {

class IZoneTrigger : public Component {
    SHORELINE_COMPONENT_TYPE(IZoneTrigger)
public:
    Ref<IZone> m_Zone;

    static void Describe(Fields<IZoneTrigger>& f) { f("m_Zone", &IZoneTrigger::m_Zone); }

    // For the scene to bind; the player's routing calls the zone directly. Nothing happens without a zone.
    void StartInteractions();
    void StopInteraction();
};

} // namespace shoreline
