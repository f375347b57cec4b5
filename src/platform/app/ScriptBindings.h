// What a game exposes to scenario scripts: where the player is, named values and debug actions.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace shoreline {

struct ScriptBindings {
    // Object path of the player character, for `walk`.
    std::string playerPath;
    // Short names for longer value paths, e.g. "coins" -> "settings.int KEY_...".
    std::map<std::string, std::string> valueAliases;
    // `dev NAME ARGS`: returns an empty string on success, else an error message.
    std::map<std::string, std::function<std::string(const std::vector<std::string>& args)>> devActions;
};

} // namespace shoreline
