// The one place that turns game facts (tutorial steps, bought blocks, hired helpers, bought upgrades)
// into the analytics service's event ids. Callers pass only the game's own ids.
#pragma once

#include "core/SceneSingleton.h"
#include "platform/object/Component.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace shoreline {

class GADesignEvents : public Component, public SceneSingleton<GADesignEvents> {
    SHORELINE_COMPONENT_TYPE(GADesignEvents)
public:
    // Progression events, status complete.
    void FireDesignEvent_ONBOARDING(std::string_view tutorialID);   // "Tutorial_" + id
    void FireDesignEvent_MapBlockUnlock(std::string_view zoneID);   // "Zone_ " + id (the space is kept)
    void FireDesignEvent_HelperUnlocked(std::string_view helperID); // "Helper_" + id
    // Design event "upgrade_" + id + level in at least three digits.
    void FireDesignEvent_Upgrades(std::string_view upgradeID, int level);

    // "upgrade_PLAYER_SPEED002"; a level above 999 keeps all its digits, a negative one its sign.
    static std::string FormatUpgradeLevel(std::string_view upgradeName, int64_t level);

protected:
    void Awake() override { RegisterInstance(*this); }
};

} // namespace shoreline
