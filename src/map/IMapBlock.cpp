// The base's two event-raising steps, shared by every kind of block.
// Events are raised only when someone listens, as everywhere in the game.
#include "map/IMapBlock.h"

#include "platform/data/FieldRegistry.h"

namespace shoreline {

// Blocks are named by their base in scene data: the manager's list and the connections.
SHORELINE_REGISTER_REF_TYPE(IMapBlock);

void IMapBlock::MarkAvailable() {
    if (OnMapAvailable.HasSubscribers()) OnMapAvailable.Raise(*this);
}

void IMapBlock::MarkReadyForUnlock() {
    if (OnMapBlockReadyForUnlock.HasSubscribers()) OnMapBlockReadyForUnlock.Raise(*this);
}

} // namespace shoreline
