// The shipped pause menu in a real offscreen window: it shows while paused, its buttons are clicked
// with the pointer as a player would, every setting applies at once and is kept in the settings
// store, a new start applies what was stored, and Quit asks the main loop to end.
// SHORELINE_RENDER_OUT=dir keeps the frames (pause page, settings page) for a look.
#include "menus/PauseMenu.h"
#include "platform/app/AppControls.h"
#include "platform/app/Window.h"
#include "platform/audio/Audio.h"
#include "platform/base/Screen.h"
#include "platform/data/SceneLoader.h"
#include "platform/input/Input.h"
#include "platform/object/Engine.h"
#include "platform/render/Screenshot.h"
#include "platform/store/SettingsStore.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "presentation/HapticManager.h"
#include "support/ScopedGlobals.h"
#include "support/TempDir.h"

#include "platform/input/KeyCode.h"
#include "platform/ui/UIEventSystem.h"
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace shoreline {
namespace {

// The tests drive a menu loaded from the pause_menu prefab inside a live engine and window. Each
// one changes input or AppControls state, steps frames so the menu can react, then checks the
// menu, the audio and haptic state and the store. Stop followed by Start acts as a restart: both
// use the same temporary directory, so stored settings carry over while the engine, window and
// menu are built anew. Static state in Audio, AppControls and HapticManager outlives them and has
// to be reset by hand.
class PauseMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The final 0 keeps a driver already set in the environment. This has to run before Start
        // opens the window.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        const char* keep = std::getenv("SHORELINE_RENDER_OUT");
        // An empty variable counts as unset, and the frames then go to the test's temporary
        // directory.
        shots = keep && *keep ? std::filesystem::path(keep) : dir.path();
        Start();
    }
    void TearDown() override {
        Stop();
        AppControls::ClearQuitRequest();
        HapticManager::s_VibrationOn = true;
        Audio::SetMuted(false);
    }
    // The store opens before the prefab is created because the menu applies stored values as it
    // starts. A failed assertion here leaves only Start, but as a fatal failure during SetUp it
    // also keeps the test body from running.
    void Start() {
        settings.Open(dir.path());
        engine = std::make_unique<Engine>();
        window = std::make_unique<Window>();
        WindowOptions options;
        options.vsync = false;
        ASSERT_TRUE(window->Open(*engine, options)) << window->error();
        SceneLoader loader(std::filesystem::path(SHORELINE_TEST_DIR) / ".." / "assets");
        std::string error;
        engine->BeginBatch();
        root = loader.InstantiatePrefab(*engine, "pause_menu", nullptr, error);
        // The batch is closed before root is checked, so a failed load does not return with it
        // still open.
        engine->EndBatch();
        ASSERT_NE(root, nullptr) << error;
        menu = root->GetComponent<PauseMenu>();
        ASSERT_NE(menu, nullptr);
        // The menu gets one step before a test looks at it.
        Frame();
    }
    // The window goes before the engine it was opened on, and the store closes last. root and menu
    // must not be used again until Start has set them.
    void Stop() {
        window.reset();
        engine.reset();
        settings.Close();
    }
    void Frame() {
        window->PollEvents(*engine);
        engine->Step(1.f / 60.f);
    }
    // Press and release each get their own frame, so the UI sees both states. The target is the
    // centre of the rectangle: x from 100 to 300 gives 200. The button must be on the page now
    // showing.
    void Click(const Ref<Button>& ref) {
        Button* b = ref.Get();
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isActiveAndEnabled()) << b->gameObject().name << " is not on screen";
        const glm::vec2 at = b->ScreenRect().min + (b->ScreenRect().max - b->ScreenRect().min) * 0.5f;
        Input::State().SetPointer(at, true);
        Frame();
        Input::State().SetPointer(at, false);
        Frame();
    }
    std::string TextOf(const Ref<Text>& t) const { return t ? t->text : "<none>"; }
    // The pixel at screen point p (origin bottom-left) of a screenshot written now.
    std::array<int, 3> Shoot(const char* name, glm::vec2 p) {
        const auto file = shots / name;
        EXPECT_TRUE(SaveScreenshot(file));
        int w = 0, h = 0, n = 0;
        // The last argument forces three channels whatever the file holds, hence the stride of 3
        // below; n is the file's own channel count.
        unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &n, 3);
        EXPECT_NE(data, nullptr);
        if (!data) return {0, 0, 0};
        // Image rows run from the top, so y is flipped: with h = 720, p.y = 0 reads row 719. The
        // clamp keeps p.y = 720 on row 0 instead of -1.
        const int x = std::clamp(int(p.x), 0, w - 1), y = std::clamp(h - 1 - int(p.y), 0, h - 1);
        const unsigned char* px = data + (size_t(y) * size_t(w) + size_t(x)) * 3;
        std::array<int, 3> rgb{px[0], px[1], px[2]};
        stbi_image_free(data);
        return rgb;
    }

    // Members are destroyed in reverse order: window, engine, settings, then the directory and the
    // input and time scopes. Keep each one declared after what it relies on.
    test::TimeScope time;
    test::InputScope input;
    test::TempDir dir{"menu"};
    std::filesystem::path shots;
    test::SettingsScope settings;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Window> window;
    GameObject* root = nullptr;
    PauseMenu* menu = nullptr;
};

TEST_F(PauseMenuTest, ShowsWhilePausedAndResumeHidesIt) {
    EXPECT_EQ(menu->GetState(), PauseMenu::MenuState::HIDDEN);
    EXPECT_FALSE(menu->m_Root->activeSelf());
    EXPECT_TRUE(AppControls::PauseMenuPresent());
    EXPECT_TRUE(Audio::MusicOn()) << "the beach music starts with the game";
    AppControls::SetPaused(true);
    Frame();
    EXPECT_EQ(menu->GetState(), PauseMenu::MenuState::PAUSE);
    EXPECT_EQ(Time::timeScale, 0.f);
    EXPECT_TRUE(menu->m_PausePanel->activeInHierarchy());
    EXPECT_FALSE(menu->m_SettingsPanel->activeInHierarchy());
    // The panel is drawn, opaque, over the middle of the screen.
    const auto middle =
        Shoot("pause_menu.png", {float(Screen::width()) * 0.5f, float(Screen::height()) * 0.5f + 160.f});
    // 0.07 * 255 is 17.85, cut to 17, so red may be 14 to 20; blue is 76, give or take 3. The
    // margin absorbs rounding in the drawn colour.
    EXPECT_NEAR(middle[0], int(0.07f * 255), 3);
    EXPECT_NEAR(middle[2], int(0.3f * 255), 3);
    // Time scale is still 0 here, so the menu has to handle clicks without scaled time passing.
    Click(menu->m_ResumeButton);
    EXPECT_FALSE(AppControls::Paused());
    EXPECT_EQ(Time::timeScale, 1.f);
    EXPECT_EQ(menu->GetState(), PauseMenu::MenuState::HIDDEN);
    EXPECT_FALSE(menu->m_Root->activeSelf());
}

TEST_F(PauseMenuTest, TheKeyboardWorksTheMenuWithoutAPointer) {
    // Down and up fall in separate frames, so tapping the same key twice, as with GamepadB below,
    // gives two distinct presses.
    auto tap = [&](KeyCode key) {
        Input::State().SetKey(key, true);
        Frame();
        Input::State().SetKey(key, false);
        Frame();
    };
    AppControls::SetPaused(true);
    Frame();
    ASSERT_EQ(menu->GetState(), PauseMenu::MenuState::PAUSE);
    EXPECT_EQ(UIEventSystem::Current().FocusedButton(), menu->m_ResumeButton.Get())
        << "the first button has focus";
    tap(KeyCode::DownArrow);
    EXPECT_EQ(UIEventSystem::Current().FocusedButton(), menu->m_SettingsButton.Get());
    tap(KeyCode::Return);
    ASSERT_EQ(menu->GetState(), PauseMenu::MenuState::SETTINGS);
    ASSERT_NE(UIEventSystem::Current().FocusedButton(), nullptr) << "the settings page takes the keys";
    tap(KeyCode::GamepadB);
    EXPECT_EQ(menu->GetState(), PauseMenu::MenuState::PAUSE) << "back leaves the settings for the pause page";
    tap(KeyCode::GamepadB);
    EXPECT_EQ(menu->GetState(), PauseMenu::MenuState::HIDDEN) << "back from the pause page resumes";
    EXPECT_FALSE(AppControls::Paused());
    EXPECT_EQ(UIEventSystem::Current().FocusedButton(), nullptr);
}

TEST_F(PauseMenuTest, SettingsApplyAtOnceAreStoredAndComeBackOnTheNextStart) {
    AppControls::SetPaused(true);
    Frame();
    Click(menu->m_SettingsButton);
    ASSERT_EQ(menu->GetState(), PauseMenu::MenuState::SETTINGS);
    EXPECT_EQ(TextOf(menu->m_MusicText), "60%");
    // Only the saved picture matters here; the returned pixel is ignored.
    Shoot("settings_menu.png", {0.f, 0.f});
    Click(menu->m_MusicDownButton);
    Click(menu->m_MusicDownButton);
    EXPECT_FLOAT_EQ(Audio::MusicVolume(), 0.4f);
    EXPECT_EQ(TextOf(menu->m_MusicText), "40%");
    for (int i = 0; i < 3; ++i)
        Click(menu->m_EffectsUpButton);
    EXPECT_FLOAT_EQ(Audio::EffectsVolume(), 1.f) << "never past full";
    // One step down from full must give 0.9, as the store check below confirms. A hidden overshoot
    // to 1.1 would come back as 1.0.
    Click(menu->m_EffectsDownButton);
    // Mute is kept apart from the volumes: the music volume is still stored as 0.4 below.
    Click(menu->m_MuteButton);
    EXPECT_TRUE(Audio::Silent());
    EXPECT_EQ(TextOf(menu->m_MuteText), menu->m_MutedWord);
    Click(menu->m_ShadowsButton);
    EXPECT_FALSE(AppControls::Shadows());
    EXPECT_EQ(TextOf(menu->m_ShadowsText), menu->m_OffWord);
    Click(menu->m_VibrationButton);
    EXPECT_FALSE(HapticManager::s_VibrationOn);
    EXPECT_FLOAT_EQ(settings->GetFloat(PauseMenu::KEY_SETTINGS_MUSIC_VOLUME), 0.4f);
    EXPECT_FLOAT_EQ(settings->GetFloat(PauseMenu::KEY_SETTINGS_EFFECTS_VOLUME), 0.9f);
    EXPECT_EQ(settings->GetInt(PauseMenu::KEY_SETTINGS_MUTED), 1);
    EXPECT_EQ(settings->GetInt(PauseMenu::KEY_SETTINGS_SHADOWS), 0);
    EXPECT_EQ(settings->GetInt(PauseMenu::KEY_SETTINGS_VIBRATION), 0);
    Click(menu->m_BackButton);
    EXPECT_EQ(menu->GetState(), PauseMenu::MenuState::PAUSE);

    // Everything back to defaults in memory; a new start reads the store.
    Stop();
    // These values survive Stop. Left as they were, they would match the checks after Start even
    // if the store were never read.
    Audio::SetMuted(false);
    Audio::SetMusicVolume(0.6f);
    HapticManager::s_VibrationOn = true;
    Start();
    EXPECT_FLOAT_EQ(Audio::MusicVolume(), 0.4f);
    EXPECT_FLOAT_EQ(Audio::EffectsVolume(), 0.9f);
    EXPECT_TRUE(Audio::Muted());
    EXPECT_FALSE(AppControls::Shadows());
    EXPECT_FALSE(HapticManager::s_VibrationOn);
}

TEST_F(PauseMenuTest, QuitAsksTheMainLoopToEnd) {
    AppControls::SetPaused(true);
    Frame();
    // Rules out a request left over from an earlier test, since the flag is static and TearDown
    // clears it.
    EXPECT_FALSE(AppControls::QuitRequested());
    Click(menu->m_QuitButton);
    EXPECT_TRUE(AppControls::QuitRequested());
}

} // namespace
} // namespace shoreline
