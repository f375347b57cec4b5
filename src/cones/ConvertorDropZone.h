// The patch in front of a convertor where the player unloads cones of the colour it takes, one every
// 0.02 s, until the drop zone is full or the player carries no such cone.
#pragma once

#include "cones/ConvertorMachine.h"
#include "core/IZone.h"
#include "platform/data/FieldRegistry.h"

namespace shoreline {

class PlayerStackManager;

class ConvertorDropZone : public IZone {
    SHORELINE_COMPONENT_TYPE(ConvertorDropZone)
public:
    static constexpr float TIME_DROP_CONE = 0.02f;

    Ref<ConvertorMachine> m_ConvertorMachine;

    static void Describe(Fields<ConvertorDropZone>& f) {
        f("m_ConvertorMachine", &ConvertorDropZone::m_ConvertorMachine);
    }

    void BeginZoneInteraction() override { StartBottleTransfer(); }
    void EndZoneInteraction() override { StopBottleTrasnfer(); }
    void StartBottleTransfer() { m_StartTransfer = true; }
    void StopBottleTrasnfer();

    bool IsTransferring() const { return m_StartTransfer; }

protected:
    void Start() override;
    void Update() override;

private:
    void TransferCone();

    float m_Timer = 0.f;
    bool m_StartTransfer = false;
    Ref<PlayerStackManager> m_PlayerStackManager;
};

} // namespace shoreline
