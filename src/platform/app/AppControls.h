// What the game's menus may ask of the application: pause, quit, fullscreen and shadows. The window
// answers while it is open; without one (headless runs, tests) pause stops game time here and the
// rest is only remembered, so menus behave the same everywhere.
#pragma once

#include <functional>

namespace shoreline {

class AppControls {
public:
    static bool Paused();
    static void SetPaused(bool paused);
    // The main loop ends after the current frame, saving as on any quit.
    static void RequestQuit();
    static bool QuitRequested();
    static void ClearQuitRequest();
    static bool Fullscreen();
    static void SetFullscreen(bool on);
    static bool Shadows();
    static void SetShadows(bool on);

    // A game menu shows the pause: the window leaves out its own "Paused" overlay.
    static void SetPauseMenuPresent(bool present);
    static bool PauseMenuPresent();

    struct WindowSide {
        std::function<bool()> paused;
        std::function<void(bool)> setPaused;
        std::function<bool()> fullscreen;
        std::function<void(bool)> setFullscreen;
    };
    // The window installs itself while open; an empty WindowSide removes it.
    static void SetWindowSide(WindowSide side);
};

} // namespace shoreline
