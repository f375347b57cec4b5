// The game's sound: effects by name and the beach music, played through SDL audio when a device is
// open, and recorded always, so headless runs and tests see what the player would have heard.
#pragma once

#include "platform/audio/Sound.h"

#include <cstdint>
#include <vector>

namespace shoreline {

class Audio {
public:
    // Opens the output device and makes every sound (the window calls it); false when there is no
    // device, in which case requests are only recorded.
    static bool Open();
    static void Close();
    static bool IsOpen();

    static void Play(Sound sound, float volume = 1.f);
    // A loop (the car's engine) until StopLoop; returns its handle, never 0.
    static uint32_t StartLoop(Sound sound, float volume = 1.f);
    static void StopLoop(uint32_t loop);
    static void SetLoopVolume(uint32_t loop, float volume);
    static int LoopsPlaying(Sound sound);

    static void SetMusic(bool on);
    static bool MusicOn();
    // Volumes in [0, 1]; mute silences both; focus mute is the window's, apart from the player's.
    static void SetEffectsVolume(float volume);
    static void SetMusicVolume(float volume);
    static void SetMuted(bool muted);
    static void SetFocusMuted(bool muted);
    static float EffectsVolume();
    static float MusicVolume();
    static bool Muted();
    // Muted by the player or by lost focus: nothing is heard.
    static bool Silent();

    // The most recent one-shot and loop requests, oldest first (the last kRecordLimit).
    static const std::vector<Sound>& Played();
    static int PlayedCount(Sound sound);
    static void ClearPlayed();
    static constexpr size_t kRecordLimit = 4096;
};

} // namespace shoreline
