// Forwards to the window when one is open; otherwise keeps the state itself.
#include "platform/app/AppControls.h"

#include "platform/object/Engine.h"
#include "platform/render/Renderer.h"
#include "platform/time/Time.h"

namespace shoreline {

namespace {
// Menus, the window and the main loop meet in one static record, built on first use. Pause and
// fullscreen go through whichever callbacks are installed, while shadows go to the current
// engine's renderer. Quit is only a flag: RunLoop clears it on entry, so an earlier request is
// lost, then polls it before each step.
struct ControlsData {
    AppControls::WindowSide window;
    bool paused = false;
    float savedTimeScale = 1.f;
    bool quit = false;
    bool fullscreen = false;
    bool shadows = true;
    bool menu = false;
};
ControlsData& Data() {
    static ControlsData data;
    return data;
}
Renderer* TheRenderer() {
    Engine* engine = Engine::TryCurrent();
    return engine ? engine->FindModule<Renderer>() : nullptr;
}
} // namespace

bool AppControls::Paused() {
    const ControlsData& d = Data();
    // Each callback is tested on its own, because calling an empty std::function throws.
    return d.window.paused ? d.window.paused() : d.paused;
}

void AppControls::SetPaused(bool paused) {
    ControlsData& d = Data();
    if (d.window.setPaused) {
        d.window.setPaused(paused);
        return;
    }
    // Without this check a second pause would save the already zeroed scale: 1.5 is saved, then 0,
    // and resuming would leave game time stopped.
    if (paused == d.paused) return;
    d.paused = paused;
    if (paused) {
        d.savedTimeScale = Time::timeScale;
        Time::timeScale = 0.f;
    } else {
        Time::timeScale = d.savedTimeScale;
    }
}

void AppControls::RequestQuit() { Data().quit = true; }
bool AppControls::QuitRequested() { return Data().quit; }
void AppControls::ClearQuitRequest() { Data().quit = false; }

bool AppControls::Fullscreen() {
    const ControlsData& d = Data();
    return d.window.fullscreen ? d.window.fullscreen() : d.fullscreen;
}

void AppControls::SetFullscreen(bool on) {
    ControlsData& d = Data();
    // Stored even when the window takes the call, so Fullscreen() still has the last request to
    // report once the callbacks are removed.
    d.fullscreen = on;
    if (d.window.setFullscreen) d.window.setFullscreen(on);
}

bool AppControls::Shadows() {
    // The renderer's own setting wins; the remembered flag answers only when no engine or renderer
    // is found.
    if (const Renderer* r = TheRenderer()) return r->settings.shadows;
    return Data().shadows;
}

void AppControls::SetShadows(bool on) {
    Data().shadows = on;
    if (Renderer* r = TheRenderer()) r->settings.shadows = on;
}

void AppControls::SetPauseMenuPresent(bool present) { Data().menu = present; }
bool AppControls::PauseMenuPresent() { return Data().menu; }

void AppControls::SetWindowSide(WindowSide side) {
    ControlsData& d = Data();
    // The window keeps a pause of its own; the headless one starts clear after a hand-over.
    d.window = std::move(side);
    d.paused = false;
}

} // namespace shoreline
