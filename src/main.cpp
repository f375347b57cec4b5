// Entry point of the game executable: the engine's app plus what the game adds to it
// (debug mode, the autoplay bot, the names scenario scripts may use, and the key index `save show` lists).
#include "autoplay/AutoplayDriver.h"
#include "core/Currencies.h"
#include "core/CurrencyManager.h"
#include "core/DevMode.h"
#include "core/GameSDK.h"
#include "core/SaveKeyIndex.h"
#include "map/MapManager.h"
#include "platform/app/App.h"
#include "platform/object/Engine.h"
#include "platform/store/SettingsStore.h"
#include "platform/time/Time.h"
#include "presentation/TimeManager.h"

#include <memory>
#include <string>

using namespace shoreline;

namespace {

// `dev coins [N]`: N is a whole number of coins, negative to take some away.
std::string CheckCoins(const DevAction::Args& args) {
    if (args.size() > 1) return "expected: dev coins [N]";
    if (args.empty()) return {};
    try {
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

ScriptBindings MakeScriptBindings() {
    ScriptBindings b;
    b.playerPath = "Player";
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
    // Opens every map block not bought yet, as the U debug key does.
    b.devActions["unlock"] = {nullptr, [](const DevAction::Args&) -> std::string {
                                  MapManager* map = FindObjectOfType<MapManager>();
                                  if (!map) return "the scene has no map manager";
                                  map->DebugUnlockAllSurface();
                                  return {};
                              }};
    return b;
}

} // namespace

int main(int argc, char** argv) {
    AppHooks hooks;
    hooks.configure = [](const AppOptions& options) { DevMode::enabled = options.dev; };
    hooks.scriptBindings = MakeScriptBindings();
    hooks.saveKeys = SaveKeyIndex();
    hooks.makeAutoplay = [](GameSession&) -> std::unique_ptr<FrameDriver> {
        return std::make_unique<AutoplayDriver>();
    };
    return RunApp(argc, argv, hooks);
}
