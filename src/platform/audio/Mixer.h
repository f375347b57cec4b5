// Sums the playing voices into the output: effects and music on their own volumes, a cap on how many
// voices of one sound play at once (the newest takes the oldest one's place), and a soft limit so a
// pile of coins never clips.
#pragma once

#include "platform/audio/Sound.h"

#include <array>
#include <cstdint>
#include <vector>

namespace shoreline {

class Mixer {
public:
    static constexpr int kMaxVoices = 24;
    // Voices of one sound that may play together.
    static int LimitFor(Sound sound);

    // Takes the buffers it plays: one per sound (by enum order) and the music loop.
    Mixer(std::array<std::vector<float>, kSoundCount> effects, std::vector<float> music);

    // A one-shot, or a loop that plays until Stop; returns the voice id (never 0), 0 when refused.
    uint32_t Play(Sound sound, float volume, bool loop = false);
    void Stop(uint32_t voice);
    void SetVoiceVolume(uint32_t voice, float volume);
    int Playing(Sound sound) const;

    float effectsVolume = 1.f;
    float musicVolume = 0.6f;
    bool muted = false;
    bool musicOn = false;

    // Adds nothing to what is there: writes `frames` mono samples.
    void Mix(float* out, int frames);
    const std::vector<float>& Buffer(Sound sound) const { return m_effects[size_t(sound)]; }
    const std::vector<float>& MusicBuffer() const { return m_music; }

private:
    struct Voice {
        uint32_t id = 0; // 0: free
        Sound sound = Sound::UiClick;
        size_t position = 0;
        float volume = 1.f;
        bool loop = false;
        uint64_t started = 0;
    };
    std::array<std::vector<float>, kSoundCount> m_effects;
    std::vector<float> m_music;
    size_t m_musicPosition = 0;
    // Music fades in and out rather than cutting.
    float m_musicLevel = 0.f;
    std::array<Voice, kMaxVoices> m_voices{};
    uint32_t m_nextId = 1;
    uint64_t m_clock = 0;
};

} // namespace shoreline
