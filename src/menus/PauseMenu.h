// The pause menu and its settings page: shown while the game is paused (Esc, or the window losing
// focus), Resume / Settings / Quit, and the player's music and effects volume, mute, fullscreen,
// shadows and vibration, each applied at once and kept in the settings store.
#pragma once

#include "core/SaveKeys.h"
#include "platform/data/FieldRegistry.h"
#include "platform/object/Component.h"

#include <string>
#include <string_view>

namespace shoreline {

class Button;
class Text;

class PauseMenu : public Component {
    SHORELINE_COMPONENT_TYPE(PauseMenu)
public:
    static constexpr std::string_view KEY_SETTINGS_MUSIC_VOLUME = SaveKeys::KEY_SETTINGS_MUSIC_VOLUME;
    static constexpr std::string_view KEY_SETTINGS_EFFECTS_VOLUME = SaveKeys::KEY_SETTINGS_EFFECTS_VOLUME;
    static constexpr std::string_view KEY_SETTINGS_MUTED = SaveKeys::KEY_SETTINGS_MUTED;
    static constexpr std::string_view KEY_SETTINGS_FULLSCREEN = SaveKeys::KEY_SETTINGS_FULLSCREEN;
    static constexpr std::string_view KEY_SETTINGS_SHADOWS = SaveKeys::KEY_SETTINGS_SHADOWS;
    static constexpr std::string_view KEY_SETTINGS_VIBRATION = SaveKeys::KEY_SETTINGS_VIBRATION;
    static constexpr float kDefaultMusicVolume = 0.6f;
    static constexpr float kDefaultEffectsVolume = 1.f;

    enum class MenuState { HIDDEN, PAUSE, SETTINGS };

    Ref<GameObject> m_Root;
    Ref<GameObject> m_PausePanel;
    Ref<GameObject> m_SettingsPanel;
    Ref<Button> m_ResumeButton, m_SettingsButton, m_QuitButton, m_BackButton;
    Ref<Button> m_MusicDownButton, m_MusicUpButton, m_EffectsDownButton, m_EffectsUpButton;
    Ref<Text> m_MusicText, m_EffectsText;
    Ref<Button> m_MuteButton, m_FullscreenButton, m_ShadowsButton, m_VibrationButton;
    Ref<Text> m_MuteText, m_FullscreenText, m_ShadowsText, m_VibrationText;
    float m_VolumeStep = 0.1f;
    std::string m_OnWord = "On";
    std::string m_OffWord = "Off";
    std::string m_MutedWord = "Muted";

    static void Describe(Fields<PauseMenu>& f);

    MenuState GetState() const { return m_State; }
    void Resume();
    void OpenSettings();
    void CloseSettings();
    void Quit();
    void ChangeMusicVolume(float by);
    void ChangeEffectsVolume(float by);
    void ToggleMute();
    void ToggleFullscreen();
    void ToggleShadows();
    void ToggleVibration();

    // Reads the stored settings and applies them; the music starts here.
    void ApplyStoredSettings();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ChangeState(MenuState state);
    void Wire(const Ref<Button>& button, void (PauseMenu::*action)());
    void RefreshLabels();
    static void Store(std::string_view key, int value);
    static void Store(std::string_view key, float value);

    MenuState m_State = MenuState::HIDDEN;
};

} // namespace shoreline
