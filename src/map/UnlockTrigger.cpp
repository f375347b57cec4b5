// Forwards the player's standing to the block and listens for the block opening, by purchase or restore.
// Subscribed only while enabled: an inactive trigger has nothing to hide.
#include "map/UnlockTrigger.h"

#include "map/IMapBlock.h"

namespace shoreline {

SHORELINE_REGISTER_COMPONENT(UnlockTrigger);

void UnlockTrigger::StartInteraction() {
    if (IMapBlock* block = m_MapBlock.Get()) block->StartInteraction();
}

void UnlockTrigger::EndInteraction() {
    if (IMapBlock* block = m_MapBlock.Get()) block->EndInteraction();
}

void UnlockTrigger::OnEnable() {
    IMapBlock* block = m_MapBlock.Get();
    if (!block) return;
    m_Subscribed = m_MapBlock;
    block->OnMapUnlocked.Add(this, [this](IMapBlock& b) { OnMapBlockUnlocked(b); });
    block->OnMapAvailable.Add(this, [this](IMapBlock& b) { OnMapBlockUnlocked(b); });
}

void UnlockTrigger::OnDisable() {
    if (IMapBlock* block = m_Subscribed.Get()) {
        block->OnMapUnlocked.Remove(this);
        block->OnMapAvailable.Remove(this);
    }
    m_Subscribed = {};
}

void UnlockTrigger::OnMapBlockUnlocked(IMapBlock&) {
    if (GameObject* marker = m_UnlockMarker.Get()) marker->SetActive(false);
    gameObject().SetActive(false);
}

} // namespace shoreline
