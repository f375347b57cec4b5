// Entry point of the game executable: the engine's app plus what the game adds to it
// (debug mode, the autoplay bot, the names scenario scripts may use, and the key index `save show` lists).
#include "autoplay/WatchedRun.h"
#include "core/Currencies.h"
#include "core/CurrencyManager.h"
#include "core/DBManager.h"
#include "core/DevMode.h"
#include "core/GameSDK.h"
#include "core/SaveKeyIndex.h"
#include "core/Upgradable.h"
#include "lessons/ConeCensusWatch.h"
#include "map/IMapBlock.h"
#include "map/MapManager.h"
#include "platform/app/App.h"
#include "platform/object/Engine.h"
#include "platform/store/SettingsStore.h"
#include "platform/time/Time.h"
#include "presentation/TimeManager.h"
#include "upgrades/UpgradeManager.h"

#include <memory>
#include <optional>
#include <string>

using namespace shoreline;

namespace {

// `dev coins [N]`: N is a whole number of coins, negative to take some away.
std::string CheckCoins(const DevAction::Args& args) {
    // The checkers for the dev actions share one convention: an empty string accepts the
    // arguments, anything else is the message to show. The matching action parses the same
    // arguments again without guarding against bad input, so whatever gets past here must be
    // parseable there.
    if (args.size() > 1) return "expected: dev coins [N]";
    if (args.empty()) return {};
    try {
        // `used` receives how many characters std::stoi consumed. "12abc" parses as 12 with `used`
        // at 2, not 5, so it falls through to the error. Text with no number, or one too large for
        // an int, throws and ends at the same message.
        size_t used = 0;
        std::stoi(args[0], &used);
        if (used == args[0].size()) return {};
    } catch (...) {
    }
    return "expected: dev coins [N], got '" + args[0] + "'";
}

std::string CheckSlowmo(const DevAction::Args& args) {
    if (args.empty() || (args.size() == 1 && (args[0] == "on" || args[0] == "off"))) return {};
    return "expected: dev slowmo [on|off]";
}

// The position in the name list is cast straight to the enum value, so the names must be listed in
// value order, starting at 0 and without gaps. The match is exact, including case.
std::optional<Upgradable> UpgradeNamed(const std::string& name) {
    const auto& names = EnumNames<Upgradable>();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<Upgradable>(i);
    return std::nullopt;
}

// Just the number of words is checked. Whether a block with that id exists depends on the loaded
// scene, so the action itself reports an unknown one.
std::string CheckUnlock(const DevAction::Args& args) {
    if (args.size() <= 1) return {};
    return "expected: dev unlock [all|BLOCK_ID]";
}

std::string CheckLevel(const DevAction::Args& args) {
    // Both the usage line and the unknown-name message quote this list, so it is built before
    // either test.
    std::string names;
    for (const std::string& n : EnumNames<Upgradable>())
        names += (names.empty() ? "" : ", ") + n;
    if (args.size() != 2) return "expected: dev level UPGRADE N (UPGRADE: " + names + ")";
    if (!UpgradeNamed(args[0])) return "unknown upgrade '" + args[0] + "' (one of " + names + ")";
    size_t used = 0;
    try {
        // "-1" fails the sign test and "3x" fails the length test (1 character used out of 2);
        // both reach the message below. The upper limit is left to the action, which has the
        // upgrade manager to ask.
        if (std::stoi(args[1], &used) >= 0 && used == args[1].size()) return {};
    } catch (...) {
    }
    return "expected a level 0 or more, got '" + args[1] + "'";
}

// Each dev action pairs a checker, or null where there is none, with a body that returns an empty
// string on success and a message on failure. The bodies look up their managers when they run,
// because the bindings are built before the app starts.
ScriptBindings MakeScriptBindings() {
    ScriptBindings b;
    b.playerPath = "Player";
    // Scripts read the balance from the settings store. The key's prefix comes from the currency
    // manager but its ending is spelled out here, so the two must keep matching.
    b.valueAliases["coins"] =
        "settings.int " + std::string(CurrencyManager::KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT) + "COINS";
    b.devActions["coins"] = {CheckCoins, [](const DevAction::Args& args) -> std::string {
                                 const int amount = args.empty() ? 100 : std::stoi(args[0]);
                                 CurrencyManager* ledger = GameSDK::Instance()->CurrencyManager();
                                 if (!ledger) return "the currency ledger is not running";
                                 ledger->IncrementCurrencyCountBy(Currencies::COINS, amount);
                                 return {};
                             }};
    b.devActions["erase"] = {nullptr, [](const DevAction::Args&) -> std::string {
                                 if (!SettingsStore::Instance()) return "no settings store";
                                 SettingsStore::Instance()->DeleteAll();
                                 SettingsStore::Instance()->Save();
                                 return {};
                             }};
    b.devActions["slowmo"] = {CheckSlowmo, [](const DevAction::Args& args) -> std::string {
                                  const float scale = args.empty() || args[0] == "on" ? 0.25f : 1.f;
                                  // The time manager applies its own scale every frame, so it is told.
                                  if (TimeManager* time = TimeManager::Instance())
                                      time->SetTimeScaleNow(scale);
                                  else
                                      Time::timeScale = scale;
                                  return {};
                              }};
    // `dev unlock [all|ID]`: every block not bought yet, or one by its id, as if it had been paid for.
    b.devActions["unlock"] = {CheckUnlock, [](const DevAction::Args& args) -> std::string {
                                  MapManager* map = FindObjectOfType<MapManager>();
                                  if (!map) return "the scene has no map manager";
                                  // The empty test comes first, so args[0] is not read when no
                                  // argument was given.
                                  if (args.empty() || args[0] == "all") {
                                      map->DebugUnlockAllSurface();
                                      return {};
                                  }
                                  for (const Ref<IMapBlock>& ref : map->m_MapBlocks) {
                                      IMapBlock* block = ref.Get();
                                      if (!block || block->UniqueId() != args[0]) continue;
                                      // Unlocking a bought block again would raise OnMapUnlocked a
                                      // second time and add to the unlocked count twice. It still
                                      // counts as success, so a script may repeat the command.
                                      if (!MapManager::IsBought(args[0])) block->Unlock();
                                      return {};
                                  }
                                  return "no map block '" + args[0] + "'";
                              }};
    // `dev level UPGRADE N`: raise an upgrade to level N, one purchase at a time as the shop would.
    b.devActions["level"] = {CheckLevel, [](const DevAction::Args& args) -> std::string {
                                 UpgradeManager* upgrades = GameSDK::Instance()->UpgradeManager();
                                 if (!upgrades) return "the upgrade manager is not running";
                                 // Dereferencing without a test relies on CheckLevel having
                                 // accepted the name.
                                 const Upgradable upgrade = *UpgradeNamed(args[0]);
                                 const int target = std::stoi(args[1]);
                                 const int cap = upgrades->ConfigForUpgradable(upgrade).MaxUpgradeLevel;
                                 // The loop below ends once the level reaches the target, so a
                                 // target above the cap is turned away before it starts.
                                 if (target > cap) return args[0] + " stops at level " + std::to_string(cap);
                                 if (target < upgrades->GetCurrentLevelForUpgradable(upgrade))
                                     return args[0] + " is already past level " + args[1];
                                 // From level 2, a target of 5 makes three increments; a target
                                 // equal to the current level makes none and succeeds.
                                 while (upgrades->GetCurrentLevelForUpgradable(upgrade) < target)
                                     upgrades->IncrementUpgradableLevel(upgrade);
                                 return {};
                             }};
    // The first call starts watching the cones; each later one fails if any cone was lost or doubled since.
    b.devActions["census"] = {nullptr, [](const DevAction::Args&) { return ConeCensusWatch::DevCheck(); }};
    return b;
}

} // namespace

int main(int argc, char** argv) {
    AppHooks hooks;
    // Static, so both capture-free lambdas can use it: `configure` fills it and `makeAutoplay`
    // reads it. Autoplay would get default options if it were created before `configure` ran.
    static AppOptions runOptions;
    hooks.configure = [](const AppOptions& options) {
        DevMode::enabled = options.dev;
        runOptions = options;
    };
    hooks.scriptBindings = MakeScriptBindings();
    hooks.saveKeys = SaveKeyIndex();
    // The function is handed over, not its result, so the save file is looked up when the hook is
    // called.
    hooks.saveFile = &GameSDK::ExistingSaveFile;
    hooks.makeAutoplay = [](GameSession&) -> std::unique_ptr<FrameDriver> {
        return std::make_unique<WatchedRun>(runOptions);
    };
    return RunApp(argc, argv, hooks);
}
