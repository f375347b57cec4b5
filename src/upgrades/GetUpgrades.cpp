// Upgrade notifications and their analytics events.
#include "upgrades/GetUpgrades.h"

#include "analytics/GADesignEvents.h"
#include "core/GameSDK.h"
#include "platform/base/Log.h"

namespace shoreline {

// Turns each upgrade notification into two steps: raise the matching event for its subscribers,
// then send an analytics event. Levels are read from the upgrade manager at the moment of sending,
// so the report carries what the manager holds once the subscribers have run.
SHORELINE_REGISTER_COMPONENT(GetUpgrades);

void GetUpgrades::OnEnable() { m_UpgradeManager = GameSDK::Instance()->UpgradeManager(); }

int GetUpgrades::LevelOf(Upgradable upgradable) const {
    const UpgradeManager* manager = m_UpgradeManager.Get();
    // Without a manager the level is the default CurrentLevel of a fresh Payload, so callers still
    // get a number.
    return manager ? manager->GetCurrentLevelForUpgradable(upgradable)
                   : UpgradeManager::Payload{}.CurrentLevel;
}

void GetUpgrades::Raise(Event<>& event) {
    if (event.HasSubscribers()) event.Raise();
}

namespace {
GADesignEvents* Analytics() {
    GADesignEvents* events = GADesignEvents::Instance();
    // A missing analytics component costs only the report; the Update methods have already raised
    // their event by now.
    if (!events) Log::Warn("GetUpgrades: no GADesignEvents in the scene; the purchase is not reported");
    return events;
}
} // namespace

void GetUpgrades::SendUpgrade(Upgradable upgradable, int level) {
    if (GADesignEvents* events = Analytics()) events->FireDesignEvent_Upgrades(EnumName(upgradable), level);
}

void GetUpgrades::SendHelper(const char* helperID) {
    if (GADesignEvents* events = Analytics()) events->FireDesignEvent_HelperUnlocked(helperID);
}

void GetUpgrades::UpdatePlayerSpeedLevel() {
    Raise(OnPlayerSpeedUpgradeEvent);
    SendUpgrade(Upgradable::PLAYER_SPEED, GetPlayerSpeedUpgradeLevel());
}

void GetUpgrades::UpdateStackCapacityLevel() {
    Raise(OnStackCapacityUpgradeEvent);
    SendUpgrade(Upgradable::STACK_CAPACITY, GetStackCapacityUpgradeLevel());
}

void GetUpgrades::UpdateHelperLevel() {
    Raise(OnHelperUpgradeEvent);
    // Helpers are reported by a fixed ID without a level, unlike speed and capacity.
    SendHelper("HELPER 1");
}

void GetUpgrades::UpdateHelperTWOLevel() {
    Raise(OnHelperTWOUpgradeEvent);
    SendHelper("HELPER 2");
}

void GetUpgrades::UpdateHelperTHREELevel() {
    Raise(OnHelperTHREEUpgradeEvent);
    SendHelper("HELPER 3");
}

} // namespace shoreline
