// Lets scenes and pools reference carried items through this base.
#include "player/IStackableItem.h"

#include "platform/data/FieldRegistry.h"

namespace shoreline {

SHORELINE_REGISTER_REF_TYPE(IStackableItem);

} // namespace shoreline
