// What a game exposes to scenario scripts: where the player is, named values and debug actions.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace shoreline {

// `dev NAME ARGS`. Both return an empty string on success, else an error message.
struct DevAction {
    using Args = std::vector<std::string>;
    // Checks the arguments when the script is read, so a typo stops the run before the game starts.
    // Empty: the action takes no arguments.
    std::function<std::string(const Args&)> check;
    std::function<std::string(const Args&)> run;
};

struct ScriptBindings {
    // Object path of the player character, for `walk`. Its presence in the scene also means the game is
    // ready to play: scripts and screenshots wait for it after each start. Empty: ready at once.
    std::string playerPath;
    // Short names for longer value paths, e.g. "coins" -> "settings.int KEY_...".
    std::map<std::string, std::string> valueAliases;
    std::map<std::string, DevAction> devActions;
};

} // namespace shoreline
