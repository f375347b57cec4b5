// The game executable's flags. Numbers are taken as text and read here, so a bad value gets a message a
// person can act on (CLI11's own says "not in range 0.000000 to 1797..." with a 309-digit bound).
#include "platform/app/CommandLine.h"

#include "platform/base/Log.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <system_error>
#include <vector>

namespace shoreline {

namespace {

template <typename T> std::optional<T> ReadWhole(const std::string& text) {
    T value{};
    // from_chars takes no sign for unsigned types and no leading '+' or spaces: exactly what we accept.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> ReadSeconds(const std::string& text) {
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

int Refuse(const std::string& message) {
    Log::Console("shoreline: " + message + " (see --help)");
    return 2;
}

// A replay takes its seed, data and input from the recording and plays all of it; a recording is of one
// plain run (a script restarts the game, which one file of frames cannot hold).
std::optional<std::string> RefuseRecordReplay(const CLI::App& cli, const AppOptions& options) {
    if (cli.count("--record") && options.record.empty()) return "--record needs a file name";
    if (cli.count("--replay") && options.replay.empty()) return "--replay needs a file name";
    if (!options.record.empty() && !options.script.empty()) return "--record does not record a --script run";
    if (options.replay.empty()) return std::nullopt;
    for (const char* flag :
         {"--record", "--script", "--autoplay", "--seed", "--frames", "--seconds", "--screenshot"})
        if (cli.count(flag))
            return std::string("--replay plays the recording as it was; it does not take ") + flag;
    return std::nullopt;
}

} // namespace

std::string GameVersion() { return SHORELINE_VERSION; }

CommandLineResult ParseCommandLine(int argc, char** argv, AppOptions& options) {
    std::string frames, seconds, seed, dataDir;
    bool dataDirGiven = false;
    CLI::App cli{"Shoreline: run a driving school on the beach.\n\n"
                 "Assets are found next to the executable (../share/shoreline) or in the build tree;\n"
                 "set SHORELINE_ASSETS to use another assets dir."};
    cli.set_version_flag("--version", "shoreline " + GameVersion());
    cli.add_flag(
        "--headless", options.headless,
        "No window: fixed 1/60 s steps, as fast as possible (needs --frames, --seconds or --script)");
    cli.add_option("--frames", frames, "Stop after N frames")->type_name("N");
    cli.add_option("--seconds", seconds, "Stop once S seconds of game time have passed")->type_name("S");
    cli.add_option("--seed", seed, "Seed of the run's random stream, 0 to 2^64-1 (default 1)")
        ->type_name("N");
    cli.add_option("--data-dir", dataDir, "Where player data lives (default: $XDG_DATA_HOME/shoreline)")
        ->type_name("DIR");
    cli.add_flag("--autoplay", options.autoplay, "A built-in player drives the joystick");
    cli.add_option("--screenshot", options.screenshot,
                   "Write a PNG of the frame after --frames or --seconds (default: the first frame of play)")
        ->type_name("FILE");
    cli.add_flag("--dev", options.dev, "Debug keys and the inspector");
    cli.add_flag("--fullscreen", options.fullscreen, "Start in fullscreen");
    cli.add_flag("--verbose", options.verbose,
                 "Show info lines on the console (they always go to shoreline.log)");
    cli.add_option("--script", options.script, "Run a scenario script (see the README)")->type_name("FILE");
    cli.add_option("--record", options.record, "Record the run's input and state to FILE, for --replay")
        ->type_name("FILE");
    cli.add_option("--replay", options.replay, "Play a recording back and print the final state hash")
        ->type_name("FILE");
    std::string statsEvery;
    cli.add_flag(
        "--watch", options.watch,
        "Check the books, cones, customers and helpers every frame; a break fails the run (status 3)");
    cli.add_option("--stats", options.stats,
                   "Write a JSON line of the run's numbers every --stats-every game seconds")
        ->type_name("FILE");
    cli.add_option("--stats-every", statsEvery, "Game seconds between --stats lines (default 10)")
        ->type_name("S");

    CLI::App* save = cli.add_subcommand("save", "Look at or erase the player's progress (show | reset)");
    save->require_subcommand(0, 1);
    CLI::App* show = save->add_subcommand("show", "Print the save file and the settings store");
    CLI::App* reset = save->add_subcommand("reset", "Erase all progress (asks first)");
    reset->add_flag("--yes,-y", options.yes, "Do not ask");
    // Lets `shoreline save show --data-dir DIR` take the top-level option after the subcommand.
    for (CLI::App* sub : {save, show, reset})
        sub->fallthrough();

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ExtrasError& e) {
        // `save frobnicate`: name the word and what it could have been, not just "not expected".
        if (save->parsed() && !show->parsed() && !reset->parsed()) {
            const std::vector<std::string> extras = cli.remaining();
            const std::string word = extras.empty() ? std::string() : extras.front();
            return {false, Refuse("unknown save command '" + word + "': expected show or reset")};
        }
        return {false, cli.exit(e) == 0 ? 0 : 2};
    } catch (const CLI::ParseError& e) {
        // --help and --version are a success; any other parse error is a usage error, status 2 like a bad
        // scene.
        const int status = cli.exit(e);
        return {false, status == 0 ? 0 : 2};
    }
    dataDirGiven = cli.count("--data-dir") > 0;

    if (save->parsed()) {
        if (!show->parsed() && !reset->parsed())
            return {false, Refuse("save needs a command: show or reset")};
        options.saveCommand = show->parsed() ? SaveCommand::Show : SaveCommand::Reset;
    }
    if (!frames.empty()) {
        auto value = ReadWhole<int>(frames);
        if (!value || *value < 0)
            return {false, Refuse("--frames takes a whole number 0 or more, not '" + frames + "'")};
        options.frames = *value;
    }
    if (!seconds.empty()) {
        auto value = ReadSeconds(seconds);
        if (!value || *value < 0.0)
            return {false,
                    Refuse("--seconds takes a finite number of seconds 0 or more, not '" + seconds + "'")};
        options.seconds = *value;
    }
    if (!seed.empty()) {
        auto value = ReadWhole<uint64_t>(seed);
        if (!value)
            return {false, Refuse("--seed takes a whole number from 0 to 2^64-1, not '" + seed + "'")};
        options.seed = *value;
    }
    if (!statsEvery.empty()) {
        auto value = ReadSeconds(statsEvery);
        if (!value || *value <= 0.0)
            return {false,
                    Refuse("--stats-every takes a number of seconds above 0, not '" + statsEvery + "'")};
        options.statsEvery = *value;
    }
    if (dataDirGiven) {
        if (dataDir.empty()) return {false, Refuse("--data-dir needs a dir, not an empty name")};
        options.dataDir = dataDir;
    }
    if (auto refusal = RefuseRecordReplay(cli, options)) return {false, Refuse(*refusal)};
    // A headless game has nobody to close it: it must be told when to stop.
    if (options.saveCommand == SaveCommand::None && options.headless && options.frames < 0 &&
        options.seconds < 0 && options.script.empty() && options.screenshot.empty() && options.replay.empty())
        return {false,
                Refuse("a headless run needs --frames N, --seconds S or --script FILE to know when to stop")};
    return {true, 0};
}

} // namespace shoreline
