// The shipped game as the executable runs it, in a window on SDL's offscreen driver and a fresh data dir of
// its own: what the render benchmarks draw. `error` says why it could not start.
#pragma once

#include "platform/app/GameSession.h"
#include "platform/app/Window.h"
#include "platform/base/Paths.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace shoreline::bench {

class OffscreenGame {
public:
    explicit OffscreenGame(const std::string& name) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        m_dir = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_dir);
        session = std::make_unique<GameSession>(SessionOptions{m_dir, Paths::AssetsDir(), 1, 0});
        if (!session->Start()) {
            error = session->error();
            return;
        }
        InputModule::Ensure();
        WindowOptions options;
        options.vsync = false;
        if (!window.Open(session->engine(), options)) error = "no GL context (SDL_VIDEODRIVER=offscreen)";
    }
    ~OffscreenGame() {
        Input::State().Reset();
        // The window hands the renderer's GL names back through the engine, so it closes first.
        window.Close();
        session->Quit();
        std::filesystem::remove_all(m_dir);
    }
    OffscreenGame(const OffscreenGame&) = delete;
    OffscreenGame& operator=(const OffscreenGame&) = delete;

    std::unique_ptr<GameSession> session;
    Window window;
    std::string error;

private:
    std::filesystem::path m_dir;
};

} // namespace shoreline::bench
