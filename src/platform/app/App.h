// Command line, start-up and the main loop of the game executable.
#pragma once

#include "platform/app/AppOptions.h"
#include "platform/app/ScriptBindings.h"
#include "platform/store/SaveCommands.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace shoreline {

class GameSession;
class SaveFile;

// Something that plays along with the frame loop: the autoplay bot, a scenario script.
class FrameDriver {
public:
    virtual ~FrameDriver() = default;
    virtual void BeforeFrame(GameSession&) {}
    virtual void AfterFrame(GameSession&) {}
    // Printed as one line when the run ends (e.g. a JSON summary); empty for nothing.
    virtual std::string Summary() const { return {}; }
    // Once, before the session ends, while the scene is still there.
    virtual void End(GameSession&) {}
    // Non-zero fails a run that otherwise ended well (e.g. a watcher that saw a fault).
    virtual int ExitStatus() const { return 0; }
};

// What the game adds to the engine's executable.
struct AppHooks {
    // Called once the options are known, before any scene loads.
    std::function<void(const AppOptions&)> configure;
    // Makes the built-in player for --autoplay (also asked for --watch and --stats); null when the game has
    // none.
    std::function<std::unique_ptr<FrameDriver>(GameSession&)> makeAutoplay;
    // Names and debug actions scenario scripts may use.
    ScriptBindings scriptBindings;
    // Every fixed key the game keeps, so `save show` lists a fresh save in full.
    std::vector<KnownSaveKey> saveKeys;
    // The game's open save file, for the state hash of --record and --replay; null while none is open.
    std::function<const SaveFile*()> saveFile;
};

int RunApp(int argc, char** argv, const AppHooks& hooks = {});

} // namespace shoreline
