// The game's desktop window: SDL2 + OpenGL 3.3 core + ImGui, and the event translation into
// InputState. One Impl holds every SDL and ImGui handle, in the manner of ImGui's own backends.
#include <epoxy/gl.h>

#include "platform/app/Window.h"

#include "platform/app/AppControls.h"
#include "platform/app/GameIcon.h"
#include "platform/audio/Audio.h"
#include "platform/base/Log.h"
#include "platform/base/Screen.h"
#include "platform/input/Haptics.h"
#include "platform/input/Input.h"
#include "platform/object/Engine.h"
#include "platform/render/Renderer.h"
#include "platform/render/UiPainter.h"
#include "platform/time/Time.h"
#include "platform/tools/DevTools.h"
#include "platform/tools/FrameProfiler.h"
#include "platform/ui/UIEventSystem.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string_view>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <string_view>
#endif

namespace shoreline {

namespace {

// Stick travel below this length counts as centred. ShapeStick stretches the remaining 0.2 to 1
// back over 0 to 1.
constexpr float kStickDeadZone = 0.2f;

#if defined(__SANITIZE_ADDRESS__)
// Mesa unloads its DRI driver at SDL_Quit; the caches its globals still point to would then show up as
// leaks at exit. Under the sanitizer the driver stays mapped, so only our own leaks are reported.
void KeepGlDriverLoaded() {
    // Visits each shared object mapped at this moment, so it has to run after the GL context has
    // pulled the driver in.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            // RTLD_NOLOAD matches only a library that is already mapped, and RTLD_NODELETE marks
            // it to stay mapped whatever is closed later. The returned handle is not needed.
            if (name.find("_dri.so") != std::string_view::npos ||
                name.find("libgallium") != std::string_view::npos)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            // Zero tells dl_iterate_phdr to go on to the next object; any other value would end
            // the walk.
            return 0;
        },
        nullptr);
}
#endif

// Maps by physical key position, not by the letter printed on it. The three ranges are translated
// by offset (SDL_SCANCODE_C becomes KeyCode::A + 2), so the A to Z, Alpha1 to Alpha9 and F1 to F12
// runs in KeyCode must stay contiguous and in this order. Keys without a mapping give None, which
// HandleKey drops.
KeyCode ToKeyCode(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sc - SDL_SCANCODE_A));
    // SDL places 0 after 9, outside this run, so the switch below handles it on its own.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sc - SDL_SCANCODE_F1));
    switch (sc) {
    case SDL_SCANCODE_0:
        return KeyCode::Alpha0;
    case SDL_SCANCODE_SPACE:
        return KeyCode::Space;
    case SDL_SCANCODE_RETURN:
        return KeyCode::Return;
    // Both Enter keys give the same code, so the game cannot tell them apart.
    case SDL_SCANCODE_KP_ENTER:
        return KeyCode::Return;
    case SDL_SCANCODE_ESCAPE:
        return KeyCode::Escape;
    case SDL_SCANCODE_TAB:
        return KeyCode::Tab;
    case SDL_SCANCODE_BACKSPACE:
        return KeyCode::Backspace;
    case SDL_SCANCODE_LSHIFT:
        return KeyCode::LeftShift;
    case SDL_SCANCODE_RSHIFT:
        return KeyCode::RightShift;
    case SDL_SCANCODE_LCTRL:
        return KeyCode::LeftControl;
    case SDL_SCANCODE_UP:
        return KeyCode::UpArrow;
    case SDL_SCANCODE_DOWN:
        return KeyCode::DownArrow;
    case SDL_SCANCODE_LEFT:
        return KeyCode::LeftArrow;
    case SDL_SCANCODE_RIGHT:
        return KeyCode::RightArrow;
    default:
        return KeyCode::None;
    }
}

// Buttons without a mapping give None, and PollEvents then leaves the input state alone.
KeyCode PadButtonKey(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return KeyCode::GamepadA;
    case SDL_CONTROLLER_BUTTON_B:
        return KeyCode::GamepadB;
    case SDL_CONTROLLER_BUTTON_X:
        return KeyCode::GamepadX;
    case SDL_CONTROLLER_BUTTON_Y:
        return KeyCode::GamepadY;
    case SDL_CONTROLLER_BUTTON_START:
        return KeyCode::GamepadStart;
    case SDL_CONTROLLER_BUTTON_BACK:
        return KeyCode::GamepadBack;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return KeyCode::GamepadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return KeyCode::GamepadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return KeyCode::GamepadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return KeyCode::GamepadRight;
    default:
        return KeyCode::None;
    }
}

// Radial dead zone, rescaled so the stick still reaches full throw.
glm::vec2 ShapeStick(glm::vec2 raw) {
    // Works on the length of the vector, so the direction is kept. With raw (0.6, 0) the length is
    // 0.6, scaled is (0.6 - 0.2) / 0.8 = 0.5, and the result is (0.5, 0).
    float len = glm::length(raw);
    // Also keeps a centred stick, whose length is 0, away from the division below.
    if (len < kStickDeadZone) return glm::vec2(0.f);
    // The cap matters on diagonals: raw (1, 1) has length 1.41, which would scale to about 1.52
    // and make diagonal movement faster.
    float scaled = std::min((len - kStickDeadZone) / (1.f - kStickDeadZone), 1.f);
    return raw / len * scaled;
}

// Returns one of the caller's own pointers, or null when no path exists. The error_code overload
// turns an unreadable path into "not there" instead of an exception.
const char* FirstExisting(std::initializer_list<const char*> paths) {
    for (const char* p : paths) {
        std::error_code ec;
        if (std::filesystem::exists(p, ec)) return p;
    }
    return nullptr;
}

} // namespace

// Everything Open acquires is recorded here as soon as it exists, so Close can undo a start that
// failed halfway by looking at which handles and flags are set.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    SDL_GameController* pad = nullptr;
    // SDL's instance id of the open pad, not its device index. Button, axis and removal events
    // carry this id; -1 matches no pad.
    SDL_JoystickID padId = -1;
    // Not owned. Close still needs it to reach the renderer, so it is cleared last.
    Engine* engine = nullptr;
    std::unique_ptr<DevTools> devTools;
    std::string error;
    WindowOptions options;
    bool sdlStarted = false;
    // True once both ImGui backends run. It is separate from imguiContext because fonts and
    // backends can fail after the context has been made.
    bool imgui = false;
    bool imguiContext = false; // ours to destroy
    bool paused = false;
    // Paused because the window lost focus: focus coming back resumes.
    bool pausedByFocus = false;
    // Holds the game's time scale from the moment of pausing; it has meaning only while paused is
    // true.
    float savedTimeScale = 1.f;
    // Pairs the pause messages: a restore or maximise reports a resume only if a minimise came
    // before it.
    bool minimised = false;
    // The finger acting as the pointer; valid only while fingerDown is true.
    SDL_FingerID finger = -1;
    bool fingerDown = false;
    // Raw axis values before the dead zone. SDL reports one axis per event, so the other one must
    // be remembered here.
    glm::vec2 stick{0.f};
    // Performance counter at the last FrameDelta call; 0 means there has been none since the
    // window opened.
    Uint64 lastTicks = 0;

    // The scale is framebuffer pixels per window point: a 1280 point window with a 2560 pixel
    // drawable gives 2. Sizes are kept to at least 1, and a zero window width gives scale 1, so
    // later divisions have something to work with.
    void UpdateScreenSize() {
        int ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        Screen::SetSize(std::max(dw, 1), std::max(dh, 1), ww > 0 ? float(dw) / float(ww) : 1.f);
    }
    // SDL window points (top-left origin) to screen pixels (bottom-left origin).
    glm::vec2 ToScreen(float x, float y) const {
        // With scale 2 and a screen height of 1440, window point (100, 50) becomes pixel (200,
        // 1340).
        float s = Screen::dpiScale();
        return {x * s, float(Screen::height()) - y * s};
    }
    // Takes a device index, which is what SDL_NumJoysticks counts and what the device-added event
    // carries. The first pad opened stays in use; while it is open further calls do nothing, so it
    // does no harm that a pad can be offered twice, by Open's loop and by its event.
    void OpenPad(int deviceIndex) {
        if (pad || !SDL_IsGameController(deviceIndex)) return;
        pad = SDL_GameControllerOpen(deviceIndex);
        if (!pad) return;
        padId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        Input::State().SetGamepadConnected(true, SDL_GameControllerHasRumble(pad) == SDL_TRUE);
        Log::Info(std::string("Gamepad connected: ") + SDL_GameControllerName(pad));
    }
    void ClosePad() {
        if (!pad) return;
        SDL_GameControllerClose(pad);
        pad = nullptr;
        padId = -1;
        // Without this a stick held at the moment of unplugging would go on steering, since no
        // further axis event will centre it.
        stick = glm::vec2(0.f);
        Input::State().SetGamepadStick(stick);
        Input::State().SetGamepadConnected(false, false);
    }
    // Keys and touches lifted while the window was unfocused never report their release; the pad is
    // still plugged in, though, and must keep reading as connected.
    void LetGo(InputState& input) {
        // After this a finger still on the glass no longer moves the pointer: with fingerDown
        // false its motion events are skipped until a new touch begins.
        input.Reset();
        fingerDown = false;
        stick = glm::vec2(0.f);
        if (pad) input.SetGamepadConnected(true, SDL_GameControllerHasRumble(pad) == SDL_TRUE);
    }
    // The two numbers are the strengths of the low and high frequency motors, the last one the
    // length in milliseconds: a success is a strong 150 ms buzz, the other kinds a light 40 ms
    // tick.
    void Rumble(HapticKind kind) {
        if (!pad) return;
        if (kind == HapticKind::Success)
            SDL_GameControllerRumble(pad, 0xA000, 0xFFFF, 150);
        else
            SDL_GameControllerRumble(pad, 0x2800, 0x4800, 40);
    }
    void LoadFonts() {
        ImGuiIO& io = ImGui::GetIO();
        // The tools font is baked at 15 * dpi pixels and then drawn at 1 / dpi through
        // FontGlobalScale below. At scale 2 that is a 30 pixel bake shown at 15 points, which
        // stays sharp on HiDPI screens.
        const float dpi = std::max(Screen::dpiScale(), 1.f);
        const char* regular = FirstExisting({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
        const char* bold = FirstExisting({"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"});
        ImFontConfig config;
        config.OversampleH = 1; // keeps the atlas small; text is drawn at or below its size
        ImFont* tools = regular ? io.Fonts->AddFontFromFileTTF(regular, 15.f * dpi, &config) : nullptr;
        // Also covers a font file that exists but cannot be loaded, so tools is a usable font for
        // the fallbacks below.
        if (!tools) tools = io.Fonts->AddFontDefault();
        // Game text is drawn scaled from one large bake, so every size stays sharp enough.
        ImFont* uiRegular =
            regular ? io.Fonts->AddFontFromFileTTF(regular, UiPainter::kFontBakeSize, &config) : nullptr;
        ImFont* uiBold =
            bold ? io.Fonts->AddFontFromFileTTF(bold, UiPainter::kFontBakeSize, &config) : nullptr;
        if (!regular) Log::Warn("DejaVu fonts not found; drawing text with ImGui's built-in font");
        io.FontGlobalScale = 1.f / dpi;
        // Missing faces fall back step by step: bold to regular, regular to the tools font.
        UiPainter::SetFonts(uiRegular ? uiRegular : tools, uiBold ? uiBold : (uiRegular ? uiRegular : tools));
    }
    // A callback in the options replaces the engine's message rather than adding to it, so whoever
    // sets onFocus must pass the news on to the engine. Pause below works the same way.
    void Focus(Engine& running, bool focused) {
        if (options.onFocus)
            options.onFocus(focused);
        else
            running.SendApplicationFocus(focused);
    }
    // The application-level pause sent on minimise and restore. It does not touch the time scale;
    // SetPaused does that.
    void Pause(Engine& running, bool value) {
        if (options.onPause)
            options.onPause(value);
        else
            running.SendApplicationPause(value);
    }
    void SetPaused(bool value) {
        // Cleared before the early return on purpose: any explicit call, even one that changes
        // nothing, takes the pause over from the focus handling. The focus-lost case must
        // therefore set the flag after calling this.
        pausedByFocus = false;
        // Pausing twice would otherwise save the zero time scale as the game's own, and resuming
        // would leave the game frozen.
        if (value == paused) return;
        paused = value;
        if (paused) {
            savedTimeScale = Time::timeScale;
            Time::timeScale = 0.f;
        } else {
            Time::timeScale = savedTimeScale;
        }
    }
    void HandleKey(const SDL_KeyboardEvent& key) {
        const bool down = key.type == SDL_KEYDOWN;
        // Shortcuts act once per press and come before the ImGui check below, so they work even
        // while the inspector owns the keyboard. Except for the Esc that resumes, the key then
        // also goes on to the game.
        if (down && !key.repeat) {
            switch (key.keysym.scancode) {
            case SDL_SCANCODE_F11:
                SetFullscreenNow(!(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP));
                break;
            case SDL_SCANCODE_ESCAPE:
                // A popup holding the keys takes Esc as "back" (through the key below) before it pauses.
                if (!paused && engine && UIEventSystem::HoldsKeys(*engine)) break;
                SetPaused(!paused);
                if (!paused) return; // the press that resumes is not also a "back"
                break;
            case SDL_SCANCODE_F1:
                // devTools exists only when the window was opened with options.dev; otherwise F1
                // and F3 have no effect here.
                if (devTools) devTools->showInspector = !devTools->showInspector;
                break;
            case SDL_SCANCODE_F3:
                if (devTools) devTools->showFrameTimes = !devTools->showFrameTimes;
                break;
            default:
                break;
            }
        }
        if (key.repeat) return;
        // A text field of the inspector owns typing; releases always pass so no key sticks.
        if (down && imgui && ImGui::GetIO().WantCaptureKeyboard) return;
        KeyCode code = ToKeyCode(key.keysym.scancode);
        if (code != KeyCode::None) Input::State().SetKey(code, down);
    }
    // SDL_WINDOW_FULLSCREEN_DESKTOP covers the screen at the desktop's own resolution without a
    // mode change. The size is read back at once, also after a failure, so the next frame is laid
    // out for the window as it really is.
    void SetFullscreenNow(bool on) {
        if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            Log::Warn(std::string("Fullscreen toggle failed: ") + SDL_GetError());
        UpdateScreenSize();
    }
};

Window::Window() : m_impl(std::make_unique<Impl>()) {}
// Close copes with a window that never opened or is closed already, so no check is needed here.
Window::~Window() { Close(); }

bool Window::isOpen() const { return m_impl->window != nullptr; }
const std::string& Window::error() const { return m_impl->error; }
bool Window::paused() const { return m_impl->paused; }
void Window::SetPaused(bool paused) { m_impl->SetPaused(paused); }
bool Window::fullscreen() const {
    return m_impl->window && (SDL_GetWindowFlags(m_impl->window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}
void Window::SetFullscreen(bool on) {
    if (m_impl->window) m_impl->SetFullscreenNow(on);
}

// SDL, the GL context and ImGui's backends are process-wide: a second window would take them over.
const Window* g_openWindow = nullptr;

bool Window::Open(Engine& engine, const WindowOptions& options) {
    Impl& d = *m_impl;
    // Opening an open window succeeds without doing anything; the new engine and options are
    // ignored.
    if (d.window) return true;
    if (g_openWindow) {
        d.error = "another window is already open; the game shows one window at a time";
        Log::Error("Window: " + d.error);
        return false;
    }
    d.options = options;
    d.engine = &engine;
    // Shared exit for each failing step. The SDL error text is copied before Close, whose own SDL
    // calls could replace it. Steps that fail outside SDL put their reason in with SDL_SetError
    // first, so the message is built the same way.
    auto fail = [&](const std::string& what) {
        d.error = what + ": " + SDL_GetError();
        Log::Error("Window: " + d.error);
        Close();
        return false;
    };
    // Touches arrive as touches; SDL's synthetic mouse copies would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        // A machine without controller support can still play with keys and mouse.
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("SDL could not start");
    }
    // Set before the next step that can fail, so that Close shuts SDL down again.
    d.sdlStarted = true;
    // SDL reads these attributes when it creates the window and context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    d.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                options.width, options.height, flags);
    if (!d.window) return fail("the window could not be created");
    {
        constexpr int kIconSize = 64;
        std::vector<uint8_t> icon = GameIcon::Draw(kIconSize);
        // The surface only borrows the pixels in icon, which must therefore live until the surface
        // is freed.
        if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
                icon.data(), kIconSize, kIconSize, 32, kIconSize * 4, SDL_PIXELFORMAT_RGBA32)) {
            SDL_SetWindowIcon(d.window, surface); // SDL copies the pixels
            SDL_FreeSurface(surface);
        }
    }
    d.context = SDL_GL_CreateContext(d.window);
    if (!d.context) return fail("no OpenGL 3.3 core context");
    SDL_GL_MakeCurrent(d.window, d.context);
#if defined(__SANITIZE_ADDRESS__)
    KeepGlDriverLoaded();
#endif
    // Epoxy packs the version as major * 10 + minor, so 3.3 reads as 33. It asks the current
    // context, hence the MakeCurrent above.
    if (epoxy_gl_version() < 33) {
        SDL_SetError("OpenGL %d.%d found, 3.3 needed", epoxy_gl_version() / 10, epoxy_gl_version() % 10);
        return fail("OpenGL too old");
    }
    // -1 asks for adaptive vsync, which shows a late frame at once instead of waiting for another
    // refresh. Drivers without it refuse, and plain vsync is used.
    if (options.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!options.vsync) SDL_GL_SetSwapInterval(0);
    // Must come before LoadFonts, which picks its bake size from Screen::dpiScale().
    d.UpdateScreenSize();

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    d.imguiContext = true;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // no imgui.ini next to wherever the game was started
    ImGui::StyleColorsDark();
    d.LoadFonts();
    if (!ImGui_ImplSDL2_InitForOpenGL(d.window, d.context) || !ImGui_ImplOpenGL3_Init("#version 330 core")) {
        SDL_SetError("ImGui backends failed");
        return fail("ImGui could not start");
    }
    d.imgui = true;

    Renderer& renderer = engine.GetModule<Renderer>();
    renderer.devMode = options.dev;
    if (!renderer.EnsureGpu()) {
        SDL_SetError("%s", renderer.lastError().c_str());
        return fail("the renderer could not start");
    }
    // Called for its effect only: Present looks the profiler up with FindModule and records
    // nothing when it is absent.
    engine.GetModule<FrameProfiler>();
    renderer.AddImGuiLayer([] { UiPainter::Paint(); });
    if (options.dev) {
        d.devTools = std::make_unique<DevTools>();
        // The layers hold a bare pointer to the tools, so Close has to clear the renderer's hooks
        // before it destroys them.
        DevTools* tools = d.devTools.get();
        renderer.AddImGuiLayer([tools] { tools->Draw(); });
        renderer.AddPreDrawHook([tools](Renderer& r) { tools->AddOverlayLines(r); });
    }
    // Capturing d by reference works because Impl sits on the heap at a fixed address; the hook
    // must still be gone before the Window is destroyed. The built-in overlay steps aside when the
    // game brings its own pause menu.
    renderer.AddImGuiLayer([&d] {
        if (d.paused && !AppControls::PauseMenuPresent()) UiPainter::PaintPauseOverlay();
    });
    // These callbacks point into this window, so Close replaces them with empty ones.
    AppControls::SetWindowSide({[&d] { return d.paused; }, [&d](bool on) { d.SetPaused(on); },
                                [this] { return fullscreen(); }, [this](bool on) { SetFullscreen(on); }});

    // Takes the first device SDL knows as a game controller; once a pad is open the remaining
    // calls return at once.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        d.OpenPad(i);
    Haptics::SetSink([&d](HapticKind kind) { d.Rumble(kind); });
    // Offscreen windows draw tests and screenshots: they stay silent and only record sounds.
    const char* video = SDL_GetCurrentVideoDriver();
    if (!video || (std::string_view(video) != "offscreen" && std::string_view(video) != "dummy"))
        Audio::Open();
    // Makes the first FrameDelta after a reopen return 1/60 instead of the whole time the window
    // was closed.
    d.lastTicks = 0;
    g_openWindow = this;
    return true;
}

// Tears down in reverse order of dependence: callbacks first, then GL objects while their context
// is alive, then ImGui, the pad, the context, the window and SDL itself. Each step checks its own
// handle or flag, which lets Open call this after a failure at any point.
void Window::Close() {
    Impl& d = *m_impl;
    if (g_openWindow == this) g_openWindow = nullptr;
    // A window that was refused because another one is open never started SDL, and so leaves the
    // other window's haptics in place.
    if (d.sdlStarted) Haptics::SetSink({});
    // Time::timeScale outlives the window; closing while paused would otherwise leave it at 0.
    d.SetPaused(false);
    if (g_openWindow == nullptr && d.sdlStarted) AppControls::SetWindowSide({});
    Audio::Close();
    Audio::SetFocusMuted(false);
    if (d.engine && d.context) {
        // The renderer outlives the window inside the engine; give its GL names back while we can.
        if (Renderer* r = d.engine->FindModule<Renderer>()) {
            r->ReleaseGpu();
            r->ClearHooks();
        }
    }
    // The backends go before the ImGui context they are registered with, and before the GL context
    // that holds their buffers and textures.
    if (d.imgui) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        d.imgui = false;
    }
    if (d.imguiContext && ImGui::GetCurrentContext()) ImGui::DestroyContext();
    d.imguiContext = false;
    // Only now, after ClearHooks, does no layer point at the tools any more.
    d.devTools.reset();
    d.ClosePad();
    if (d.context) SDL_GL_DeleteContext(d.context);
    if (d.window) SDL_DestroyWindow(d.window);
    // Cleared handles make a second Close skip these steps and let isOpen report false.
    d.context = nullptr;
    d.window = nullptr;
    if (d.sdlStarted) SDL_Quit();
    d.sdlStarted = false;
    d.engine = nullptr;
}

bool Window::PollEvents(Engine& engine) {
    Impl& d = *m_impl;
    if (!d.window) return false;
    InputState& input = Input::State();
    bool keepRunning = true;
    SDL_Event e;
    // Drains the whole queue even after a quit request; the request only shows in the return
    // value, so input and focus changes queued behind it still take effect.
    while (SDL_PollEvent(&e)) {
        if (d.imgui) ImGui_ImplSDL2_ProcessEvent(&e);
        switch (e.type) {
        case SDL_QUIT:
            keepRunning = false;
            break;
        case SDL_WINDOWEVENT:
            // Window events can belong to other SDL windows; those must not resize or close this
            // one.
            if (e.window.windowID != SDL_GetWindowID(d.window)) break;
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                keepRunning = false;
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                d.UpdateScreenSize();
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                // Let go of everything: keys released while unfocused never arrive.
                d.LetGo(input);
                d.Focus(engine, false);
                // As desktop games do: away from the window, the game holds still and is quiet.
                Audio::SetFocusMuted(true);
                // A pause the player made with Esc is left unmarked, so regaining focus does not
                // lift it. The flag is set after SetPaused because that call clears it.
                if (!d.paused) {
                    d.SetPaused(true);
                    d.pausedByFocus = true;
                }
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                d.Focus(engine, true);
                Audio::SetFocusMuted(false);
                if (d.pausedByFocus) d.SetPaused(false);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                if (!d.minimised) d.Pause(engine, true);
                d.minimised = true;
                break;
            case SDL_WINDOWEVENT_RESTORED:
            // A minimised window may come back directly as maximised, so both events end the
            // minimised state.
            case SDL_WINDOWEVENT_MAXIMIZED:
                if (d.minimised) d.Pause(engine, false);
                d.minimised = false;
                d.UpdateScreenSize();
                break;
            default:
                break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            d.HandleKey(e.key);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Only the left button acts as the pointer. Mouse events SDL makes up from touches are
            // skipped, as the finger events already cover them.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            input.SetPointer(d.ToScreen(float(e.button.x), float(e.button.y)), e.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_MOUSEMOTION:
            // While a finger is the pointer, mouse movement must not pull it away.
            if (e.motion.which == SDL_TOUCH_MOUSEID || d.fingerDown) break;
            input.SetPointerPosition(d.ToScreen(float(e.motion.x), float(e.motion.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // The first finger is the pointer; the others are ignored until it lifts.
            if (e.type == SDL_FINGERDOWN && !d.fingerDown) {
                d.fingerDown = true;
                d.finger = e.tfinger.fingerId;
            } else if (!d.fingerDown || e.tfinger.fingerId != d.finger) {
                break;
            }
            // Touch positions run from 0 to 1 with the origin at the top left. On a 1280 x 720
            // screen (0.25, 0.25) becomes pixel (320, 540) counted from the bottom.
            glm::vec2 p{e.tfinger.x * float(Screen::width()), (1.f - e.tfinger.y) * float(Screen::height())};
            if (e.type == SDL_FINGERMOTION) {
                input.SetPointerPosition(p);
            } else {
                const bool down = e.type == SDL_FINGERDOWN;
                input.SetPointer(p, down);
                if (!down) d.fingerDown = false;
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // For this event which is a device index; for the removal below it is an instance id,
            // which is why only that one is compared with padId.
            d.OpenPad(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (e.cdevice.which != d.padId) break;
            d.ClosePad();
            // Another pad that was plugged in all along takes over.
            for (int i = 0; i < SDL_NumJoysticks() && !d.pad; ++i)
                d.OpenPad(i);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (e.cbutton.which != d.padId) break;
            if (KeyCode code = PadButtonKey(e.cbutton.button); code != KeyCode::None)
                input.SetKey(code, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            // Only the pad that was opened steers; other connected controllers are ignored here
            // and for buttons.
            if (e.caxis.which != d.padId) break;
            // SDL's axes run from -32768 to 32767, so the lowest value divides to slightly below
            // -1 and is clamped. A stick pushed fully up reads -32768 and ends as y = 1.
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                d.stick.x = std::max(e.caxis.value / 32767.f, -1.f);
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                d.stick.y = -std::max(e.caxis.value / 32767.f, -1.f); // SDL's y points down
            else
                break;
            // The dead zone is radial and needs both axes, so the whole stick is shaped again
            // after each change.
            input.SetGamepadStick(ShapeStick(d.stick));
            break;
        default:
            break;
        }
    }
    // Presses on the inspector or overlays belong to them, not to the joystick.
    input.SetUiCapturedPointer(d.imgui && ImGui::GetIO().WantCaptureMouse);
    // The game may set the time scale every frame; the pause overlay wins while it shows.
    if (d.paused) Time::timeScale = 0.f;
    // Comes last so that the frame latches the events gathered above, including those from this
    // very call.
    input.BeginFrame();
    return keepRunning;
}

float Window::FrameDelta() {
    Impl& d = *m_impl;
    const Uint64 now = SDL_GetPerformanceCounter();
    // The subtraction is done on integers and the division in double, so precision does not suffer
    // as the counter grows; only the short result becomes a float.
    float dt =
        d.lastTicks ? float(double(now - d.lastTicks) / double(SDL_GetPerformanceFrequency())) : 1.f / 60.f;
    d.lastTicks = now;
    return dt;
}

void Window::Present() {
    Impl& d = *m_impl;
    if (!d.window) return;
    // The swap is timed by itself because it may block waiting for the display, and the profiler
    // receives that time apart from the rest.
    const auto start = std::chrono::steady_clock::now();
    SDL_GL_SwapWindow(d.window);
    const float seconds = std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
    if (d.engine)
        if (FrameProfiler* profiler = d.engine->FindModule<FrameProfiler>())
            profiler->AddPresentTime(seconds);
}

int RunWindowed(Engine& engine, const WindowOptions& options, std::function<bool()> perFrame) {
    // A local, so each return below destroys it and closes the window while the caller's engine
    // still exists.
    Window window;
    if (!window.Open(engine, options)) return 1;
    while (window.PollEvents(engine)) {
        engine.Step(window.FrameDelta());
        // A false from perFrame ends the loop only after Present, so the last frame is still
        // shown.
        const bool more = !perFrame || perFrame();
        window.Present();
        if (!more) break;
    }
    return 0;
}

} // namespace shoreline
