// The patch of ground that sells a map block: the player's contact routing starts and stops the payment
// through it, and it hides itself (with its marker) once the block is open.
#pragma once

#include "platform/data/FieldRegistry.h"
#include "platform/object/GameObject.h"
#include "player/IUnlockInteraction.h"

namespace shoreline {

class IMapBlock;

class UnlockTrigger : public IUnlockInteraction {
    SHORELINE_COMPONENT_TYPE(UnlockTrigger)
public:
    Ref<IMapBlock> m_MapBlock;
    Ref<GameObject> m_UnlockMarker;

    static void Describe(Fields<UnlockTrigger>& f) {
        f("m_MapBlock", &UnlockTrigger::m_MapBlock)("m_UnlockMarker", &UnlockTrigger::m_UnlockMarker);
    }

    void StartInteraction() override;
    void EndInteraction() override;
    void OnMapBlockUnlocked(IMapBlock& mapBlock);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // The block the handler is subscribed to, so a block swapped in the inspector is still left cleanly.
    Ref<IMapBlock> m_Subscribed;
};

} // namespace shoreline
