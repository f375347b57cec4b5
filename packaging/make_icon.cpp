// Build tool: writes the game's icon as a PNG for the desktop entry (the window draws the same picture).
#include "platform/app/GameIcon.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icon FILE SIZE\n");
        return 2;
    }
    const int size = std::atoi(argv[2]);
    if (size < 16 || size > 1024 || !shoreline::GameIcon::WritePng(argv[1], size)) {
        std::fprintf(stderr, "make_icon: cannot write a %s px icon to %s\n", argv[2], argv[1]);
        return 1;
    }
    return 0;
}
