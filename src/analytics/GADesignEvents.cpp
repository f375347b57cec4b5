// Event ids of the game's progress reports.
#include "analytics/GADesignEvents.h"

#include "platform/analytics/AnalyticsClient.h"
#include "platform/data/FieldRegistry.h"

namespace shoreline {

// Puts a fixed prefix before the id a caller passes and hands the result to AnalyticsClient:
// tutorial steps, zones and helpers as completed progression events, upgrades as a design event
// whose id also carries the level.
SHORELINE_REGISTER_COMPONENT(GADesignEvents);

namespace {
// The result owns its characters, so it does not depend on the views passed in.
std::string Join(std::string_view prefix, std::string_view id) {
    std::string out(prefix);
    out += id;
    return out;
}
} // namespace

void GADesignEvents::FireDesignEvent_ONBOARDING(std::string_view tutorialID) {
    AnalyticsClient::ProgressionEvent(ProgressionStatus::Complete, Join("Tutorial_", tutorialID));
}

void GADesignEvents::FireDesignEvent_MapBlockUnlock(std::string_view zoneID) {
    AnalyticsClient::ProgressionEvent(ProgressionStatus::Complete, Join("Zone_ ", zoneID));
}

void GADesignEvents::FireDesignEvent_HelperUnlocked(std::string_view helperID) {
    AnalyticsClient::ProgressionEvent(ProgressionStatus::Complete, Join("Helper_", helperID));
}

void GADesignEvents::FireDesignEvent_Upgrades(std::string_view upgradeID, int level) {
    AnalyticsClient::DesignEvent(FormatUpgradeLevel(upgradeID, level));
}

std::string GADesignEvents::FormatUpgradeLevel(std::string_view upgradeName, int64_t level) {
    // Magnitude as unsigned so the most negative level has one too.
    uint64_t magnitude = level < 0 ? 0 - static_cast<uint64_t>(level) : static_cast<uint64_t>(level);
    std::string digits = std::to_string(magnitude);
    // Level 2 becomes "002" and 1000 stays as it is; without the size check the unsigned
    // subtraction would wrap for four digits or more.
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    std::string out = Join("upgrade_", upgradeName);
    // The sign comes before the padding and is not counted in the width, so -5 ends in "-005".
    if (level < 0) out += '-';
    return out + digits;
}

} // namespace shoreline
