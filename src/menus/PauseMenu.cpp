// The menu follows the application's pause: paused shows it, resumed hides it. Every setting is
// applied and stored in the same click, and applied again from the store at start.
#include "menus/PauseMenu.h"

#include "platform/ui/UIEventSystem.h"

#include "platform/app/AppControls.h"
#include "platform/audio/Audio.h"
#include "platform/object/GameObject.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "presentation/HapticManager.h"

#include <algorithm>
#include <cmath>

namespace shoreline {

// Turns the application's pause flag and the player's clicks into visible pages, sounds and stored
// settings. Start wires the buttons, applies what the store holds and then forces the hidden
// state; from there Update compares the pause flag with m_State each frame and calls ChangeState
// when they disagree. Resume only clears the flag, so hiding goes through that same check. The
// setting handlers share one pattern: change the live value in Audio, AppControls or
// HapticManager, store it, then redraw the labels from the live values.
SHORELINE_REGISTER_COMPONENT(PauseMenu);

// Pairs each scene-set field with its name. m_State is left out because it is runtime state that
// Start sets itself.
void PauseMenu::Describe(Fields<PauseMenu>& f) {
    f("m_Root", &PauseMenu::m_Root)("m_PausePanel", &PauseMenu::m_PausePanel)("m_SettingsPanel",
                                                                              &PauseMenu::m_SettingsPanel);
    f("m_ResumeButton", &PauseMenu::m_ResumeButton)("m_SettingsButton", &PauseMenu::m_SettingsButton);
    f("m_QuitButton", &PauseMenu::m_QuitButton)("m_BackButton", &PauseMenu::m_BackButton);
    f("m_MusicDownButton", &PauseMenu::m_MusicDownButton)("m_MusicUpButton", &PauseMenu::m_MusicUpButton);
    f("m_EffectsDownButton", &PauseMenu::m_EffectsDownButton)("m_EffectsUpButton",
                                                              &PauseMenu::m_EffectsUpButton);
    f("m_MusicText", &PauseMenu::m_MusicText)("m_EffectsText", &PauseMenu::m_EffectsText);
    f("m_MuteButton", &PauseMenu::m_MuteButton)("m_FullscreenButton", &PauseMenu::m_FullscreenButton);
    f("m_ShadowsButton", &PauseMenu::m_ShadowsButton)("m_VibrationButton", &PauseMenu::m_VibrationButton);
    f("m_MuteText", &PauseMenu::m_MuteText)("m_FullscreenText", &PauseMenu::m_FullscreenText);
    f("m_ShadowsText", &PauseMenu::m_ShadowsText)("m_VibrationText", &PauseMenu::m_VibrationText);
    f("m_VolumeStep", &PauseMenu::m_VolumeStep)("m_OnWord", &PauseMenu::m_OnWord)("m_OffWord",
                                                                                  &PauseMenu::m_OffWord);
    f("m_MutedWord", &PauseMenu::m_MutedWord);
}

// Announced in Awake rather than Start, and withdrawn in OnDestroy, so the flag covers the
// component's life from its creation.
void PauseMenu::Awake() { AppControls::SetPauseMenuPresent(true); }

void PauseMenu::OnDestroy() {
    AppControls::SetPauseMenuPresent(false);
    // ApplyStoredSettings switched the music on, so the menu also switches it off when it goes.
    Audio::SetMusic(false);
}

// Adds a click handler under this component as owner. An unset button is skipped, so a scene may
// leave out any of them. The click sound plays before the action runs.
void PauseMenu::Wire(const Ref<Button>& button, void (PauseMenu::*action)()) {
    if (Button* b = button.Get())
        b->onClick.Add(this, [this, action] {
            Audio::Play(Sound::UiClick);
            (this->*action)();
        });
}

void PauseMenu::Start() {
    Wire(m_ResumeButton, &PauseMenu::Resume);
    Wire(m_SettingsButton, &PauseMenu::OpenSettings);
    Wire(m_QuitButton, &PauseMenu::Quit);
    Wire(m_BackButton, &PauseMenu::CloseSettings);
    Wire(m_MuteButton, &PauseMenu::ToggleMute);
    Wire(m_FullscreenButton, &PauseMenu::ToggleFullscreen);
    Wire(m_ShadowsButton, &PauseMenu::ToggleShadows);
    Wire(m_VibrationButton, &PauseMenu::ToggleVibration);
    // The volume buttons need an argument, which Wire's parameterless actions can't carry. The
    // sign is fixed here but m_VolumeStep is read at the click: with a step of 0.1, a down button
    // passes -0.1.
    auto step = [this](const Ref<Button>& button, bool music, float sign) {
        if (Button* b = button.Get())
            b->onClick.Add(this, [this, music, sign] {
                Audio::Play(Sound::UiClick);
                music ? ChangeMusicVolume(sign * m_VolumeStep) : ChangeEffectsVolume(sign * m_VolumeStep);
            });
    };
    step(m_MusicDownButton, true, -1.f);
    step(m_MusicUpButton, true, 1.f);
    step(m_EffectsDownButton, false, -1.f);
    step(m_EffectsUpButton, false, 1.f);
    ApplyStoredSettings();
    m_State = MenuState::PAUSE; // so the first change really hides everything
    ChangeState(MenuState::HIDDEN);
}

// With no store, or no value under a key, the fallbacks apply: music at 0.6, effects at 1, not
// muted, shadows and vibration on. Fullscreen has no fallback and is then left as it is.
void PauseMenu::ApplyStoredSettings() {
    const SettingsStore* store = SettingsStore::Instance();
    auto getFloat = [store](std::string_view key, float fallback) {
        return store ? store->GetFloat(key, fallback) : fallback;
    };
    auto getInt = [store](std::string_view key, int fallback) {
        return store ? store->GetInt(key, fallback) : fallback;
    };
    Audio::SetMusicVolume(getFloat(KEY_SETTINGS_MUSIC_VOLUME, kDefaultMusicVolume));
    Audio::SetEffectsVolume(getFloat(KEY_SETTINGS_EFFECTS_VOLUME, kDefaultEffectsVolume));
    Audio::SetMuted(getInt(KEY_SETTINGS_MUTED, 0) != 0);
    AppControls::SetShadows(getInt(KEY_SETTINGS_SHADOWS, 1) != 0);
    HapticManager::s_VibrationOn = getInt(KEY_SETTINGS_VIBRATION, 1) != 0;
    // Only a stored choice overrides the window (--fullscreen, F11).
    if (store && store->HasKey(KEY_SETTINGS_FULLSCREEN))
        AppControls::SetFullscreen(store->GetInt(KEY_SETTINGS_FULLSCREEN) != 0);
    // Comes after the volumes and the mute, so the music doesn't start at a level the player has
    // not chosen.
    Audio::SetMusic(true);
    RefreshLabels();
}

void PauseMenu::Update() {
    // Follows the application's pause, whoever set it (Esc, focus loss, a script).
    const bool paused = AppControls::Paused();
    // Tests for HIDDEN rather than for "not PAUSE", so a player on the settings page is not thrown
    // back to the pause page on the next frame.
    if (paused && m_State == MenuState::HIDDEN) ChangeState(MenuState::PAUSE);
    if (!paused && m_State != MenuState::HIDDEN) ChangeState(MenuState::HIDDEN);
}

void PauseMenu::ChangeState(MenuState state) {
    // Asking for the current state does nothing. m_State begins as HIDDEN, so without Start's
    // assignment its first call would return here and leave the panels as the scene had them.
    if (state == m_State) return;
    m_State = state;
    auto show = [](const Ref<GameObject>& ref, bool on) {
        // Touches an object only when its own active flag differs, and passes over unset or
        // destroyed ones.
        if (GameObject* go = ref.Get(); go && !go->IsDestroyed() && go->activeSelf() != on) go->SetActive(on);
    };
    // Each page holds the keys and the gamepad while it shows: arrows and the d-pad move the focus, Enter and
    // A press, Esc and B go back (from the settings to the pause page, from there back to the game).
    UIEventSystem& events = UIEventSystem::Current();
    auto release = [&](const Ref<GameObject>& ref) {
        if (GameObject* go = ref.Get()) events.PopFocusScope(*go);
    };
    switch (state) {
    case MenuState::HIDDEN:
        // Both scopes are released because the game may resume from either page; one left behind
        // would keep holding the input.
        release(m_SettingsPanel);
        release(m_PausePanel);
        show(m_Root, false);
        break;
    case MenuState::PAUSE:
        release(m_SettingsPanel);
        show(m_Root, true);
        show(m_PausePanel, true);
        show(m_SettingsPanel, false);
        // The callback is what going back does on this page: it clears the pause, and the next
        // Update hides the menu.
        if (GameObject* page = m_PausePanel.Get()) events.PushFocusScope(*page, [this] { Resume(); });
        break;
    case MenuState::SETTINGS:
        show(m_Root, true);
        show(m_PausePanel, false);
        show(m_SettingsPanel, true);
        // Values can change while the page is hidden, fullscreen through F11 for instance, so the
        // labels are read afresh on opening.
        RefreshLabels();
        if (GameObject* page = m_SettingsPanel.Get())
            events.PushFocusScope(*page, [this] { CloseSettings(); });
        break;
    }
}

void PauseMenu::Resume() { AppControls::SetPaused(false); }
void PauseMenu::OpenSettings() { ChangeState(MenuState::SETTINGS); }
void PauseMenu::CloseSettings() { ChangeState(MenuState::PAUSE); }
void PauseMenu::Quit() { AppControls::RequestQuit(); }

// The overload follows the argument's type and must match the getter in ApplyStoredSettings: int
// for the switches, float for the volumes. Without a store the change still applies but is not
// kept.
void PauseMenu::Store(std::string_view key, int value) {
    if (SettingsStore* store = SettingsStore::Instance()) store->SetInt(key, value);
}
void PauseMenu::Store(std::string_view key, float value) {
    if (SettingsStore* store = SettingsStore::Instance()) store->SetFloat(key, value);
}

namespace {
// Steps land on whole tenths, so ten presses always reach 0 or 1 exactly.
float Stepped(float value, float by) {
    // Rounds to hundredths before clamping, which keeps float error from building up over repeated
    // steps. From 0.95, a step of 0.1 gives 1.05, which is clamped to 1.
    return std::clamp(std::round((value + by) * 100.f) / 100.f, 0.f, 1.f);
}
} // namespace

// The new level starts from the live volume, not the stored one, and the same rounded value is
// applied and saved.
void PauseMenu::ChangeMusicVolume(float by) {
    const float v = Stepped(Audio::MusicVolume(), by);
    Audio::SetMusicVolume(v);
    Store(KEY_SETTINGS_MUSIC_VOLUME, v);
    RefreshLabels();
}

void PauseMenu::ChangeEffectsVolume(float by) {
    const float v = Stepped(Audio::EffectsVolume(), by);
    Audio::SetEffectsVolume(v);
    Store(KEY_SETTINGS_EFFECTS_VOLUME, v);
    RefreshLabels();
}

void PauseMenu::ToggleMute() {
    Audio::SetMuted(!Audio::Muted());
    // Saves the state read back after the change, so the store matches what Audio reports.
    Store(KEY_SETTINGS_MUTED, Audio::Muted() ? 1 : 0);
    RefreshLabels();
}

void PauseMenu::ToggleFullscreen() {
    const bool on = !AppControls::Fullscreen();
    AppControls::SetFullscreen(on);
    Store(KEY_SETTINGS_FULLSCREEN, on ? 1 : 0);
    RefreshLabels();
}

void PauseMenu::ToggleShadows() {
    AppControls::SetShadows(!AppControls::Shadows());
    Store(KEY_SETTINGS_SHADOWS, AppControls::Shadows() ? 1 : 0);
    RefreshLabels();
}

void PauseMenu::ToggleVibration() {
    HapticManager::s_VibrationOn = !HapticManager::s_VibrationOn;
    Store(KEY_SETTINGS_VIBRATION, HapticManager::s_VibrationOn ? 1 : 0);
    RefreshLabels();
}

// Draws every label from the live values, so any handler can call it whatever it changed. The mute
// label shows m_OnWord while sound is audible and m_MutedWord otherwise.
void PauseMenu::RefreshLabels() {
    auto set = [](const Ref<Text>& ref, std::string value) {
        if (Text* t = ref.Get()) t->text = std::move(value);
    };
    // Rounds instead of truncating, so a float just under a whole percent is not shown one too
    // low; 0.6 reads "60%".
    auto percent = [](float v) { return std::to_string(int(std::lround(v * 100.f))) + "%"; };
    set(m_MusicText, percent(Audio::MusicVolume()));
    set(m_EffectsText, percent(Audio::EffectsVolume()));
    set(m_MuteText, Audio::Muted() ? m_MutedWord : m_OnWord);
    set(m_FullscreenText, AppControls::Fullscreen() ? m_OnWord : m_OffWord);
    set(m_ShadowsText, AppControls::Shadows() ? m_OnWord : m_OffWord);
    set(m_VibrationText, HapticManager::s_VibrationOn ? m_OnWord : m_OffWord);
}

} // namespace shoreline
