// Command-line options of the game executable.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace shoreline {

// What `shoreline save ...` asked for.
enum class SaveCommand { None, Show, Reset };

struct AppOptions {
    bool headless = false;
    int frames = -1;       // stop after this many frames (-1: no limit)
    double seconds = -1.0; // stop after this much game time (-1: no limit)
    uint64_t seed = 1;
    std::filesystem::path dataDir;
    bool autoplay = false;
    std::filesystem::path screenshot;
    bool dev = false;
    bool fullscreen = false;
    bool verbose = false; // info lines on the console too, not only in shoreline.log
    std::filesystem::path script;
    std::filesystem::path record; // --record FILE: write the run's input and state hashes
    std::filesystem::path replay; // --replay FILE: play a recording back
    bool watch = false;           // the long-run watcher checks every frame; a break fails the run
    std::filesystem::path stats;  // samples of the run, one JSON line each statsEvery game seconds
    double statsEvery = 10.0;
    SaveCommand saveCommand = SaveCommand::None;
    bool yes = false; // `save reset --yes`: do not ask
};

} // namespace shoreline
