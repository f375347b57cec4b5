// The key index handed to `save show`, in the order the game reads the keys.
#include "core/SaveKeyIndex.h"

#include "core/Currencies.h"
#include "core/MapBlockIds.h"
#include "core/SaveKeys.h"
#include "core/Upgradable.h"

#include <string>

namespace shoreline {

// Builds the list as plain rows of store, key and a text for what holds while the key is absent.
// Save-file rows come first, then settings rows, and the order of the calls is the order of the
// result. Rows for upgrades, currencies and map blocks are generated from their enums and id
// array, so a new value there gains its rows by itself. The texts are written by hand, so a
// default changed in the game must be changed here too.
std::vector<KnownSaveKey> SaveKeyIndex() {
    using Store = KnownSaveKey::Store;
    std::vector<KnownSaveKey> keys;
    // The key is copied into a string because some callers pass a temporary, such as the result of
    // CurrencyCountKey, which a stored view would outlive.
    auto add = [&](Store store, std::string_view key, std::string defaultValue) {
        keys.push_back({store, std::string(key), std::move(defaultValue)});
    };

    add(Store::SaveFile, SaveKeys::DUMMY_KEY_FOR_BOOTSTRAPPING_DB, "nothing (never read)");
    const std::string level = "CurrentLevel " + std::to_string(kFirstUpgradeLevel);
    for (int i = 0; i < EnumCount<Upgradable>(); ++i)
        add(Store::SaveFile, EnumName(static_cast<Upgradable>(i)), level);
    add(Store::SaveFile, SaveKeys::ONBOARDING_STATE_KEY, "InteractionNumber 0, InteractionStatus true");

    for (int i = 0; i < EnumCount<Currencies>(); ++i)
        add(Store::Settings, SaveKeys::CurrencyCountKey(EnumName(static_cast<Currencies>(i))), "0");
    add(Store::Settings, SaveKeys::KEY_COIN_POUCH_STATUS, "0 (not collected yet)");
    add(Store::Settings, SaveKeys::UNLOCKED_FARMS_COUNT_KEY, "0");
    // Two rows per block: "QuickTurn" gives "QuickTurnMap" for the bought flag and "QuickTurn"
    // itself for the price left.
    for (std::string_view block : kMapBlockIds) {
        add(Store::Settings, SaveKeys::MapBlockBoughtKey(block), "nothing (block not bought)");
        add(Store::Settings, SaveKeys::MapBlockRemainingPriceKey(block),
            "the block's full price (nothing paid)");
    }
    add(Store::Settings, SaveKeys::BlueConeCheck, "nothing (set when \"BlueCircleLesson\" is bought)");
    add(Store::Settings, SaveKeys::KEY_UPGRADE_LEVEL_SPRINTSPEED, "1");
    add(Store::Settings, SaveKeys::KEY_UPGRADE_LEVEL_STACKING, "1");
    add(Store::Settings, SaveKeys::KEY_PROGRESSION_SPRINTSPEED, "0");
    add(Store::Settings, SaveKeys::KEY_PROGRESSION_STACKCAPACITY, "0");
    add(Store::Settings, SaveKeys::KEY_SETTINGS_MUSIC_VOLUME, "0.6");
    add(Store::Settings, SaveKeys::KEY_SETTINGS_EFFECTS_VOLUME, "1");
    add(Store::Settings, SaveKeys::KEY_SETTINGS_MUTED, "0 (sound on)");
    add(Store::Settings, SaveKeys::KEY_SETTINGS_FULLSCREEN, "nothing (the window's own choice)");
    add(Store::Settings, SaveKeys::KEY_SETTINGS_SHADOWS, "1 (on)");
    add(Store::Settings, SaveKeys::KEY_SETTINGS_VIBRATION, "1 (on)");
    // The linked upgrade zones' keys, as the game scene names them.
    for (const char* station : {"CONE_STORAGE", "BLUE_CONVERTOR", "YELLOW_CONVERTOR"}) {
        // CONE_STORAGE becomes KEY_CONE_STORAGE_UPGRADE_LEVEL.
        add(Store::Settings, std::string("KEY_") + station + "_UPGRADE_LEVEL", "1");
        add(Store::Settings, std::string("KEY_") + station + "_UPGRADE_REMAINING_COST",
            "nothing (the next level's full price)");
    }
    return keys;
}

} // namespace shoreline
