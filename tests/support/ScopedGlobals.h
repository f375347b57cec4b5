// The engine's process-wide state set for one test and put back after it, so no test leaks a time scale,
// a held key, a screen size, a settings store or dev mode into the next.
#pragma once

#include "core/DevMode.h"
#include "platform/base/Screen.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "platform/time/Time.h"

#include <filesystem>
#include <memory>

namespace shoreline::test {

// Game time from zero, scale 1, on entry and on exit.
class TimeScope {
public:
    TimeScope() { Time::Reset(); }
    ~TimeScope() { Time::Reset(); }
    TimeScope(const TimeScope&) = delete;
    TimeScope& operator=(const TimeScope&) = delete;
};

// No key, pointer or stick held, on entry and on exit.
class InputScope {
public:
    InputScope() { Input::State().Reset(); }
    ~InputScope() { Input::State().Reset(); }
    InputScope(const InputScope&) = delete;
    InputScope& operator=(const InputScope&) = delete;
};

class ScreenScope {
public:
    ScreenScope(int width, int height, float dpi = 1.f)
        : m_width(Screen::width()), m_height(Screen::height()), m_dpi(Screen::dpiScale()) {
        Screen::SetSize(width, height, dpi);
    }
    ~ScreenScope() { Screen::SetSize(m_width, m_height, m_dpi); }
    ScreenScope(const ScreenScope&) = delete;
    ScreenScope& operator=(const ScreenScope&) = delete;

private:
    int m_width, m_height;
    float m_dpi;
};

class DevModeScope {
public:
    explicit DevModeScope(bool enabled) : m_previous(DevMode::enabled) { DevMode::enabled = enabled; }
    ~DevModeScope() { DevMode::enabled = m_previous; }
    DevModeScope(const DevModeScope&) = delete;
    DevModeScope& operator=(const DevModeScope&) = delete;

private:
    bool m_previous;
};

// The settings store of a data dir, open and installed as the game's until closed; Reopen() is a restart
// on the same file.
class SettingsScope {
public:
    SettingsScope() = default;
    explicit SettingsScope(const std::filesystem::path& dir) { Open(dir); }
    ~SettingsScope() { Close(); }
    SettingsScope(const SettingsScope&) = delete;
    SettingsScope& operator=(const SettingsScope&) = delete;

    void Open(const std::filesystem::path& dir) {
        Close();
        m_dir = dir;
        m_store = std::make_unique<SettingsStore>(dir / "settings.sqlite");
        SettingsStore::SetInstance(m_store.get());
    }
    void Close() {
        if (m_store && SettingsStore::Instance() == m_store.get()) SettingsStore::SetInstance(nullptr);
        m_store.reset();
    }
    void Reopen() { Open(m_dir); }

    SettingsStore* get() const { return m_store.get(); }
    SettingsStore* operator->() const { return m_store.get(); }
    SettingsStore& operator*() const { return *m_store; }
    explicit operator bool() const { return m_store != nullptr; }

private:
    std::filesystem::path m_dir;
    std::unique_ptr<SettingsStore> m_store;
};

} // namespace shoreline::test
