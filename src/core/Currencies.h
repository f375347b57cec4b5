// The currencies the ledger counts. Only coins take part in the rules; surfboards are kept and shown.
#pragma once

#include "platform/data/Enum.h"

namespace shoreline {

SHORELINE_ENUM(Currencies, COINS, SURFBOARD)

} // namespace shoreline
