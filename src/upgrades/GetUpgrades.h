// The scene's upgrade notification hub: level getters for the player, the carry stack and the helper
// dispatcher, and one event per upgrade, raised by the shop after a purchase and reported to analytics.
#pragma once

#include "core/SceneSingleton.h"
#include "platform/data/FieldRegistry.h"
#include "platform/event/Event.h"
#include "platform/object/Component.h"
#include "upgrades/UpgradeManager.h"

namespace shoreline {

class GetUpgrades : public Component, public SceneSingleton<GetUpgrades> {
    SHORELINE_COMPONENT_TYPE(GetUpgrades)
public:
    Event<> OnPlayerSpeedUpgradeEvent;
    Event<> OnStackCapacityUpgradeEvent;
    Event<> OnHelperUpgradeEvent;
    Event<> OnHelperTWOUpgradeEvent;
    Event<> OnHelperTHREEUpgradeEvent;

    // Level 1 (not bought) until the hub's catalogue is reachable.
    int GetPlayerSpeedUpgradeLevel() const { return LevelOf(Upgradable::PLAYER_SPEED); }
    int GetStackCapacityUpgradeLevel() const { return LevelOf(Upgradable::STACK_CAPACITY); }
    int GetHelperUpgradeLevel() const { return LevelOf(Upgradable::HELPER); }
    int GetHelperTWOUpgradeLevel() const { return LevelOf(Upgradable::HELPER_TWO); }
    int GetHelperTHREEUpgradeLevel() const { return LevelOf(Upgradable::HELPER_THREE); }

    // Called after the level was raised: the event first (new level readable), then one analytics event.
    void UpdatePlayerSpeedLevel();
    void UpdateStackCapacityLevel();
    void UpdateHelperLevel();
    void UpdateHelperTWOLevel();
    void UpdateHelperTHREELevel();

protected:
    void Awake() override { RegisterInstance(*this); }
    void OnEnable() override;

private:
    int LevelOf(Upgradable upgradable) const;
    static void Raise(Event<>& event);
    void SendUpgrade(Upgradable upgradable, int level);
    static void SendHelper(const char* helperID);

    Ref<UpgradeManager> m_UpgradeManager;
};

} // namespace shoreline
