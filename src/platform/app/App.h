// Command line, start-up and the main loop of the game executable.
#pragma once

namespace shoreline {
int RunApp(int argc, char** argv);
}
