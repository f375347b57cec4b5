// The game executable's flags: parsing, the checks CLI11 cannot express, and the messages a person reads.
#pragma once

#include "platform/app/AppOptions.h"

#include <string>

namespace shoreline {

struct CommandLineResult {
    bool run = false; // false: stop now with `status` (help, version, or a refusal already printed)
    int status = 0;
};

// Parses argv into options. Help and --version print to stdout and stop with 0; a bad flag or value prints
// one message to stderr and stops with 2.
CommandLineResult ParseCommandLine(int argc, char** argv, AppOptions& options);

// The version this build reports.
std::string GameVersion();

} // namespace shoreline
