// The game's desktop window: SDL2 with an OpenGL 3.3 core context, ImGui, and the translation of
// keys, mouse, touch and gamepad into the engine's InputState. SDL_VIDEODRIVER=offscreen gives a
// real GL context without a display (tests, --screenshot).
//
// Driving it, the short way:
//     WindowOptions options;  options.dev = cli.dev;  options.fullscreen = cli.fullscreen;
//     int status = RunWindowed(engine, options, [&] { return ++frames < maxFrames; });
//     engine.SendApplicationQuit();
// or by hand, once per frame:
//     Window window;  if (!window.Open(engine, options)) { log window.error(); exit 1; }
//     while (window.PollEvents(engine)) { engine.Step(window.FrameDelta()); /* screenshot here */
//                                         window.Present(); }
// Keys handled here: F11 fullscreen, Esc pause overlay (time scale 0 until Esc again), and with
// options.dev F1 inspector and F3 frame-time overlay. Focus loss and minimising reach the game as
// OnApplicationFocus(false) and OnApplicationPause(true), and back (or options.onFocus/onPause).
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace shoreline {

class Engine;

struct WindowOptions {
    std::string title = "Shoreline";
    // Window points; HiDPI screens get more framebuffer pixels (Screen::dpiScale()).
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool resizable = true;
    bool vsync = true;
    // Debug tools: F1 inspector, F3 frame-time graph.
    bool dev = false;
    // Focus loss/gain and minimise/restore. Unset, they go straight to the engine as
    // OnApplicationFocus/OnApplicationPause; the app routes them through its session, which also flushes
    // the stores.
    std::function<void(bool focused)> onFocus;
    std::function<void(bool paused)> onPause;
};

class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Creates the window, the GL context and ImGui, makes the engine's Renderer and routes haptics to
    // the gamepad. False with error() set when any of it fails (no display, no GL 3.3).
    bool Open(Engine& engine, const WindowOptions& options);
    // Frees GL objects while the context lives, then the context and the window. Safe to repeat.
    void Close();
    bool isOpen() const;
    const std::string& error() const;

    // Feeds this frame's events into the input state and latches it (InputState::BeginFrame).
    // False once the window was asked to close.
    bool PollEvents(Engine& engine);
    // Real seconds since the previous call (1/60 on the first), for Engine::Step.
    float FrameDelta();
    // Shows the drawn frame. Read pixels (SaveScreenshot) before this, not after.
    void Present();

    void SetFullscreen(bool fullscreen);
    bool fullscreen() const;
    // The Esc overlay: game time stands still while paused.
    void SetPaused(bool paused);
    bool paused() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Opens a window and runs frames until it is closed or perFrame returns false. perFrame runs after
// each Engine::Step and before the frame is shown, so it may take a screenshot. Returns 0, or 1 when
// the window could not be opened (the reason is logged).
int RunWindowed(Engine& engine, const WindowOptions& options, std::function<bool()> perFrame = {});

} // namespace shoreline
