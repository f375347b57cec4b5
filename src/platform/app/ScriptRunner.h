// Runs a scenario script against the game: input the way a player gives it, and checks through the
// field registry and the stores. One command per line; see the README for the language.
#pragma once

#include "platform/app/GameSession.h"
#include "platform/app/ScriptBindings.h"

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace shoreline {

struct ScriptCommand {
    int line = 0;
    std::string text; // the line as written, for messages
    std::string name;
    std::vector<std::string> args; // words, with double quotes taken off ("Main Camera" is one word)
    // get and expect: the value path; expect: the operator and the expected value as written.
    std::vector<std::string> path;
    std::string op;
    std::string expected;
};

// Whether the game is up and playable: the bindings' player object is in the scene (a game boots
// through a loading scene first). Always true when the bindings name no player.
bool GameReady(const ScriptBindings& bindings, Engine& engine);
// How long a start may take before the game counts as stuck, in fixed 1/60 s frames (10 s).
constexpr int kReadyFrameLimit = 600;

class ScriptRunner {
public:
    ScriptRunner(ScriptBindings bindings, bool devEnabled);

    // Parses the whole file first; false with `error` = "file:line: message" for a bad script.
    bool Parse(const std::filesystem::path& file, std::string& error);
    bool ParseText(const std::string& text, const std::string& fileName, std::string& error);

    // Runs the parsed script on fresh sessions made from `options` (restart and kill make new ones).
    // Returns 0 when every expectation held, 1 when one failed or a command could not complete, 2 when the
    // game could not start. Prints value lines, ok/FAIL lines and the summary to `out`.
    int Run(const SessionOptions& options, std::ostream& out);

    int passed() const { return m_passed; }
    int failed() const { return m_failed; }

    // What a command's parse step and run step see; the command table in the .cpp pairs them by name.
    struct ParseContext;
    struct RunContext;

private:
    struct Runtime;
    bool Execute(const ScriptCommand& c, Runtime& rt, std::ostream& out);
    bool StepFrame(Runtime& rt, int line, std::ostream& out);
    bool WaitUntilReady(Runtime& rt, int line, std::ostream& out);
    bool OpenWindow(Runtime& rt, std::ostream& out);
    bool ResolveValue(std::vector<std::string> path, GameSession& session, std::string& json,
                      std::string& error);

    ScriptBindings m_bindings;
    bool m_dev;
    std::string m_file;
    std::vector<ScriptCommand> m_commands;
    int m_passed = 0;
    int m_failed = 0;
};

} // namespace shoreline
