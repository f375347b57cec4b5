// Entry point of the game executable.
#include "platform/app/App.h"

int main(int argc, char** argv) { return shoreline::RunApp(argc, argv); }
