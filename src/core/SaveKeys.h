// Every key the game persists, in both stores: the save file (payload records through DBManager)
// and the small-settings store (ints and floats). Keys are data on players' disks: never rename one.
#pragma once

#include <string>
#include <string_view>

namespace shoreline::SaveKeys {

// ---- Save file "gameData.es3" ----

// Written once, straight to the file, so a fresh install has a file to load. Never read.
inline constexpr std::string_view DUMMY_KEY_FOR_BOOTSTRAPPING_DB = "DUMMY_KEY_FOR_BOOTSTRAPPING_DB";
// UpgradeManager::Payload per upgrade, under the name of its Upgradable value.
inline constexpr std::string_view PLAYER_SPEED = "PLAYER_SPEED";
inline constexpr std::string_view STACK_CAPACITY = "STACK_CAPACITY";
inline constexpr std::string_view HELPER = "HELPER";
inline constexpr std::string_view HELPER_TWO = "HELPER_TWO";
inline constexpr std::string_view HELPER_THREE = "HELPER_THREE";
// OnboardingManager::Payload: InteractionNumber, InteractionStatus.
inline constexpr std::string_view ONBOARDING_STATE_KEY = "ONBOARDING_STATE_KEY";

// ---- Small-settings store ----

// Followed by the name of a Currencies value: the count of that currency.
inline constexpr std::string_view KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT =
    "KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT_";
// 1 once the coin pouch was collected.
inline constexpr std::string_view KEY_COIN_POUCH_STATUS = "KEY_COIN_POUCH_STATUS";
// A map block's UniqueId followed by this: 1 once the block is bought.
inline constexpr std::string_view MAP_BLOCK_BOUGHT_SUFFIX = "Map";
// Number of blocks bought.
inline constexpr std::string_view UNLOCKED_FARMS_COUNT_KEY = "UNLOCKED_FARMS_COUNT_KEY";
// Set once, when the block "BlueCircleLesson" is bought.
inline constexpr std::string_view BlueConeCheck = "BlueConeCheck";
// Progression levels and accumulated seconds of running and carrying.
inline constexpr std::string_view KEY_UPGRADE_LEVEL_SPRINTSPEED = "KEY_UPGRADE_LEVEL_SPRINTSPEED";
inline constexpr std::string_view KEY_UPGRADE_LEVEL_STACKING = "KEY_UPGRADE_LEVEL_STACKING";
inline constexpr std::string_view KEY_PROGRESSION_SPRINTSPEED = "KEY_PROGRESSION_SPRINTSPEED";
inline constexpr std::string_view KEY_PROGRESSION_STACKCAPACITY = "KEY_PROGRESSION_STACKCAPACITY";
// The pause menu's settings page: volumes (0..1), mute, fullscreen, shadows and vibration (0 or 1).
inline constexpr std::string_view KEY_SETTINGS_MUSIC_VOLUME = "SETTINGS_MUSIC_VOLUME";
inline constexpr std::string_view KEY_SETTINGS_EFFECTS_VOLUME = "SETTINGS_EFFECTS_VOLUME";
inline constexpr std::string_view KEY_SETTINGS_MUTED = "SETTINGS_MUTED";
inline constexpr std::string_view KEY_SETTINGS_FULLSCREEN = "SETTINGS_FULLSCREEN";
inline constexpr std::string_view KEY_SETTINGS_SHADOWS = "SETTINGS_SHADOWS";
inline constexpr std::string_view KEY_SETTINGS_VIBRATION = "SETTINGS_VIBRATION";
// A linked upgrade zone's level and remaining cost live under keys the scene gives the zone
// (its KEY_UPRGADE_ITEM_NAME and KEY_UPRGADE_ITEM_REMAINING_COST), so they have no constant here.

inline std::string CurrencyCountKey(std::string_view currencyName) {
    return std::string(KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT) + std::string(currencyName);
}
inline std::string MapBlockBoughtKey(std::string_view uniqueId) {
    return std::string(uniqueId) + std::string(MAP_BLOCK_BOUGHT_SUFFIX);
}
// The price still to pay for a block is stored under its UniqueId alone.
inline std::string MapBlockRemainingPriceKey(std::string_view uniqueId) { return std::string(uniqueId); }

} // namespace shoreline::SaveKeys
