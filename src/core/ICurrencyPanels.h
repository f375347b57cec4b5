// What the currency ledger needs of the on-screen inventory: one panel per currency with its count.
// The inventory panel manager derives from it; the ledger holds it by reference from the scene.
#pragma once

#include "core/Currencies.h"
#include "platform/object/Component.h"

namespace shoreline {

class ICurrencyPanels : public Component {
public:
    // Builds the panels' lookup on first use, so it may be called before the panels' own Start.
    virtual void EnableCurrencyPanelInLayout(Currencies currency) = 0;
    virtual void UpdateCurrencyText(Currencies currency, int count) = 0;
};

} // namespace shoreline
