// The game executable: parses flags, runs `save` subcommands, and drives sessions headless or windowed.
#include "platform/app/App.h"

#include "platform/anim/CharacterRig.h"
#include "platform/app/AppControls.h"
#include "platform/app/CommandLine.h"
#include "platform/app/GameSession.h"
#include "platform/app/Recorder.h"
#include "platform/app/Replayer.h"
#include "platform/app/ScriptRunner.h"
#include "platform/app/Window.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/input/InputModule.h"
#include "platform/render/Screenshot.h"
#include "platform/store/DataDirLock.h"
#include "platform/store/SaveCommands.h"
#include "platform/time/Time.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string_view>

namespace shoreline {

namespace {
std::atomic<bool> g_stopRequested{false};

void OnSignal(int) { g_stopRequested = true; }

// SDL's drivers that open a GL context but show nothing: fine for screenshots and tests, not for play.
bool InvisibleVideoDriver() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy");
}

std::unique_ptr<FrameDriver> MakeAutoplay(const AppOptions& options, const AppHooks& hooks,
                                          GameSession& session) {
    if (!options.autoplay && !options.watch && options.stats.empty()) return nullptr;
    if (hooks.makeAutoplay) return hooks.makeAutoplay(session);
    Log::Warn("this build has no autoplay; running without it");
    return nullptr;
}

// Before either store opens: one game per data dir, and a dir that can hold progress at all, or no play.
// Returns the exit status when the game must not start.
std::optional<int> TakeDataDir(const std::filesystem::path& dir, DataDirLock& lock) {
    std::string message;
    if (lock.Acquire(dir, message) == DataDirLock::Result::Ok) return std::nullopt;
    Log::Console(message);
    return 1;
}

// One loop for every mode. Headless runs take fixed 1/60 s steps with no wall clock, so the same seed and
// input give the same run; so do screenshot runs, whose frame count must mean the same game time on any
// machine. Only a window someone plays in takes real frame times.
int RunLoop(const AppOptions& options, const ScriptBindings& bindings, FrameDriver* driver,
            GameSession& session, Window* window, Recorder* recorder, Replayer* replayer) {
    constexpr float kStep = 1.f / 60.f;
    const bool realTime = window && !options.headless && options.screenshot.empty();
    // A screenshot with no moment given shows the game as a player first sees it, past the loading scene.
    const bool shotWhenReady = !options.screenshot.empty() && options.frames < 0 && options.seconds < 0;
    long readyFrame = -1;
    // The window hands the renderer's GL names back through the engine, so it closes before the session ends.
    auto end = [&](bool abandon) {
        if (!abandon && recorder) recorder->End(session);
        if (!abandon && replayer) replayer->End(session);
        if (driver) driver->End(session);
        if (window) window->Close();
        abandon ? session.Abandon() : session.Quit();
    };
    long frame = 0;
    AppControls::ClearQuitRequest();
    while (!g_stopRequested) {
        if (window && !window->PollEvents(session.engine())) break;
        // The pause menu's Quit: the frame that asked has been shown; end as a closed window does.
        if (AppControls::QuitRequested()) break;
        if (replayer && replayer->Done()) break;
        if (driver) driver->BeforeFrame(session);
        float dt = realTime ? window->FrameDelta() : kStep;
        if (replayer) dt = replayer->BeforeStep(session);
        if (recorder) recorder->BeforeStep(dt);
        session.Step(dt);
        if (session.failed()) {
            Log::Console(session.error());
            end(true);
            return 2;
        }
        if (driver) driver->AfterFrame(session);
        if (recorder) recorder->AfterStep(session);
        if (replayer && !replayer->AfterStep(session)) break;
        ++frame;
        if (shotWhenReady && readyFrame < 0) {
            if (GameReady(bindings, session.engine())) {
                readyFrame = frame;
            } else if (frame >= kReadyFrameLimit) {
                Log::Console("shoreline: cannot take a screenshot: the game was not ready after 10 s");
                end(false);
                return 1;
            }
        }
        bool last = (options.frames >= 0 && frame >= options.frames) ||
                    // Sixty float steps add up to a hair under a second; that frame is the one asked for.
                    (options.seconds >= 0 && Time::time() >= options.seconds - 1e-4) ||
                    (readyFrame >= 0 && frame > readyFrame);
        if (last && window && !options.screenshot.empty() && !SaveScreenshot(options.screenshot)) {
            end(false);
            return 1;
        }
        if (window) window->Present();
        if (last) break;
    }
    end(false);
    return 0;
}
} // namespace

int RunApp(int argc, char** argv, const AppHooks& hooks) {
    AppOptions options;
    if (CommandLineResult parsed = ParseCommandLine(argc, argv, options); !parsed.run) return parsed.status;

    // A replay plays in a data dir of its own, holding the player data the recording started from.
    std::unique_ptr<Replayer> replayer;
    if (!options.replay.empty()) {
        int status = 2;
        std::string problem;
        replayer = Replayer::Open(options.replay, options.dataDir, Paths::AssetsDir(), problem, status);
        if (!replayer) {
            Log::Console("shoreline: " + problem);
            return status;
        }
        options.dataDir = replayer->dataDir();
        options.seed = replayer->header().seed;
        options.dev = replayer->header().dev;
        std::fputs(replayer->notice().c_str(), stderr);
    }
    if (options.dataDir.empty()) options.dataDir = Paths::DefaultDataDir();
    if (options.saveCommand == SaveCommand::Show)
        return ShowSaveData(options.dataDir, std::cout, hooks.saveKeys);
    DataDirLock dataDirLock; // held until the process ends
    if (auto status = TakeDataDir(options.dataDir, dataDirLock)) return *status;
    if (options.saveCommand == SaveCommand::Reset)
        return ResetSaveData(options.dataDir, options.yes, std::cin, std::cout);

    std::string assetsProblem;
    const std::filesystem::path assets = Paths::FindAssetsDir(assetsProblem);
    if (assets.empty()) {
        Log::Console("shoreline: " + assetsProblem);
        return 1;
    }
    Log::Init(options.dataDir, options.verbose);
    Log::Info("assets from " + assets.string());
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (hooks.configure) hooks.configure(options);

    SessionOptions sessionOptions{options.dataDir, assets, options.seed, 0};
    if (!options.script.empty()) {
        ScriptRunner runner(hooks.scriptBindings, options.dev);
        std::string error;
        if (!runner.Parse(options.script, error)) {
            Log::Console(error);
            return 2;
        }
        int status = runner.Run(sessionOptions, std::cout);
        Log::Shutdown();
        return status;
    }
    // Refused before any store opens: nothing of the player's is touched for a run nobody could see.
    if (!options.headless && options.screenshot.empty() && options.frames < 0 && options.seconds < 0 &&
        options.replay.empty() && InvisibleVideoDriver()) {
        Log::Console(std::string("shoreline: SDL_VIDEODRIVER=") + std::getenv("SDL_VIDEODRIVER") +
                     " shows no window, so this run would never end.\n"
                     "Unset it to play in a window, or run with --headless and --frames N or --seconds S.");
        Log::Shutdown();
        return 1;
    }
    std::unique_ptr<Recorder> recorder;
    if (!options.record.empty()) {
        std::string problem;
        recorder =
            Recorder::Open(options.record, options.dataDir, assets, options.seed, options.dev, problem);
        if (!recorder) {
            Log::Console("shoreline: " + problem);
            Log::Shutdown();
            return 2;
        }
    }
    GameSession session(sessionOptions);
    if (auto problem = session.StoreProblem()) {
        Log::Console("shoreline: cannot use the data dir " + options.dataDir.string() + ": " + *problem);
        session.Abandon();
        Log::Shutdown();
        return 1;
    }
    if (!session.Start()) {
        Log::Console(session.error());
        session.Abandon();
        return 2;
    }
    std::unique_ptr<FrameDriver> driver = MakeAutoplay(options, hooks, session);
    if (recorder) recorder->Attach(session, hooks.saveFile);
    if (replayer) replayer->Attach(session, hooks.saveFile);
    InputModule::Ensure();
    std::unique_ptr<Window> window;
    if (!options.headless || !options.screenshot.empty()) {
        // A headless screenshot still needs GL: the offscreen driver gives it without a display.
        if (options.headless) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window = std::make_unique<Window>();
        WindowOptions windowOptions;
        windowOptions.dev = options.dev;
        windowOptions.fullscreen = options.fullscreen;
        windowOptions.vsync = !options.headless;
        // Through the session: losing focus or being minimised flushes the stores.
        // A replay's focus and minimise come from the recording; a recording keeps them.
        windowOptions.onFocus = [&](bool focused) {
            if (recorder) recorder->OnAppEvent(focused ? AppEvent::FocusGained : AppEvent::FocusLost);
            if (!replayer) session.SetFocus(focused);
        };
        windowOptions.onPause = [&](bool paused) {
            if (recorder) recorder->OnAppEvent(paused ? AppEvent::Minimised : AppEvent::Restored);
            if (!replayer) session.SetPaused(paused);
        };
        if (!window->Open(session.engine(), windowOptions)) {
            if (!options.screenshot.empty()) {
                Log::Console("shoreline: cannot take a screenshot: " + window->error());
                session.Quit();
                return 1;
            }
            Log::Console(
                "shoreline: cannot open a window: " + window->error() +
                "\nTo play without a window, run with --headless and --frames N, --seconds S or --script "
                "FILE.");
            session.Quit();
            Log::Shutdown();
            return 1;
        }
    }
    // Nothing drawn, nothing compared: limbs need no pose (a recording's state hashes cover them).
    CharacterRig::SetPosingEnabled(window || recorder || replayer);
    int status = RunLoop(options, hooks.scriptBindings, driver.get(), session, window.get(), recorder.get(),
                         replayer.get());
    CharacterRig::SetPosingEnabled(true);
    if (driver && status == 0) {
        std::string summary = driver->Summary();
        if (!summary.empty()) std::printf("%s\n", summary.c_str());
        status = driver->ExitStatus();
    }
    if (recorder) status = recorder->Report(status);
    if (replayer) status = replayer->Report(status);
    Log::Shutdown();
    return status;
}

} // namespace shoreline
