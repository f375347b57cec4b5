// The patch beside a convertor where the player loads its converted cones, one every 0.02 s, for as
// long as the player stays and has room.
#pragma once

#include "cones/ConvertorMachine.h"
#include "core/IZone.h"
#include "platform/data/FieldRegistry.h"

namespace shoreline {

class PlayerStackManager;

class ConvertorPickupZone : public IZone {
    SHORELINE_COMPONENT_TYPE(ConvertorPickupZone)
public:
    static constexpr float TIME_PICKINGUP_FILLED_BOTTLES = 0.02f;

    Ref<ConvertorMachine> m_RefillStationManager;

    static void Describe(Fields<ConvertorPickupZone>& f) {
        f("m_RefillStationManager", &ConvertorPickupZone::m_RefillStationManager);
    }

    void BeginZoneInteraction() override { m_HasPlayerAvailable = true; }
    void EndZoneInteraction() override { StopPickingUp(); }
    void StartPickingUp();
    void StopPickingUp();

    bool HasPlayerAvailable() const { return m_HasPlayerAvailable; }
    bool IsPickingUp() const { return m_StartPickingUpBottles; }

protected:
    void Start() override;
    void Update() override;

private:
    void CheckForBottles();
    void PickupBottle();

    float m_Timer = 0.f;
    bool m_HasPlayerAvailable = false;
    bool m_StartPickingUpBottles = false;
    Ref<PlayerStackManager> m_PlayerStackManager;
};

} // namespace shoreline
