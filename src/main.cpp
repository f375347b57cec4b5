// Entry point of the game executable: the engine's app plus what the game adds to it
// (debug mode, the autoplay bot, and the names scenario scripts may use).
#include "autoplay/AutoplayDriver.h"
#include "core/Currencies.h"
#include "core/CurrencyManager.h"
#include "core/DevMode.h"
#include "core/GameSDK.h"
#include "platform/app/App.h"
#include "platform/store/SettingsStore.h"
#include "platform/time/Time.h"

#include <memory>
#include <string>

using namespace shoreline;

namespace {

ScriptBindings MakeScriptBindings() {
    ScriptBindings b;
    b.playerPath = "Player";
    b.valueAliases["coins"] =
        "settings.int " + std::string(CurrencyManager::KEY_PREFIX_CURRENCY_MANAGER_CURRENCY_COUNT) + "COINS";
    b.devActions["coins"] = [](const std::vector<std::string>& args) -> std::string {
        int amount = 100;
        if (!args.empty()) {
            try {
                amount = std::stoi(args[0]);
            } catch (...) {
                return "expected: dev coins N";
            }
        }
        CurrencyManager* ledger = GameSDK::Instance()->CurrencyManager();
        if (!ledger) return "the currency ledger is not running";
        ledger->IncrementCurrencyCountBy(Currencies::COINS, amount);
        return {};
    };
    b.devActions["erase"] = [](const std::vector<std::string>&) -> std::string {
        if (!SettingsStore::Instance()) return "no settings store";
        SettingsStore::Instance()->DeleteAll();
        SettingsStore::Instance()->Save();
        return {};
    };
    b.devActions["slowmo"] = [](const std::vector<std::string>& args) -> std::string {
        bool on = args.empty() || args[0] == "on";
        Time::timeScale = on ? 0.25f : 1.f;
        return {};
    };
    return b;
}

} // namespace

int main(int argc, char** argv) {
    AppHooks hooks;
    hooks.configure = [](const AppOptions& options) { DevMode::enabled = options.dev; };
    hooks.scriptBindings = MakeScriptBindings();
    hooks.makeAutoplay = [](GameSession&) -> std::unique_ptr<FrameDriver> {
        return std::make_unique<AutoplayDriver>();
    };
    return RunApp(argc, argv, hooks);
}
