// One run of the game on a data dir: the engine, the settings store, the scene loader and the frame loop.
// The script runner restarts sessions in the same process, so a session owns everything it opens.
#pragma once

#include "platform/data/SceneLoader.h"
#include "platform/object/Engine.h"
#include "platform/store/SettingsStore.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace shoreline {

struct SessionOptions {
    std::filesystem::path dataDir;
    std::filesystem::path assetsDir;
    uint64_t seed = 1;
    int firstBuildIndex = 0;
};

class GameSession {
public:
    explicit GameSession(SessionOptions options);
    ~GameSession();

    // Loads the first scene; false with error() set when the scene data is bad.
    bool Start();
    void Step(float realDeltaSeconds);
    // As a player quitting: OnApplicationQuit everywhere, then every store flushed.
    void Quit();
    // As a crash: nothing is flushed; uncommitted writes are dropped.
    void Abandon();
    void SetFocus(bool focused);
    void SetPaused(bool paused);

    Engine& engine() { return *m_engine; }
    SettingsStore& settings() { return *m_settings; }
    SceneLoader& loader() { return *m_loader; }
    // The last scene-data error (also after a LoadScene during play); empty when all is well.
    const std::string& error() const;
    bool failed() const { return !error().empty(); }
    // Why the data dir cannot keep progress (the settings store runs from memory); nullopt when it can.
    // The game must not be played then: what it showed would be lost, or would hide what is stored.
    std::optional<std::string> StoreProblem() const;

private:
    SessionOptions m_options;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<SceneLoader> m_loader;
    std::unique_ptr<Engine> m_engine;
    std::string m_startError;
    bool m_ended = false;
};

} // namespace shoreline
