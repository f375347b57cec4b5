// Voice bookkeeping and the per-sample sum; runs on the audio thread under the device lock.
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace shoreline {

int Mixer::LimitFor(Sound sound) {
    switch (sound) {
    case Sound::CoinPickup:
    case Sound::CoinLand:
        return 4;
    case Sound::ConePickup:
    case Sound::ConePlace:
    case Sound::CarEngine:
        return 3;
    default:
        return 2;
    }
}

Mixer::Mixer(std::array<std::vector<float>, kSoundCount> effects, std::vector<float> music)
    : m_effects(std::move(effects)), m_music(std::move(music)) {}

uint32_t Mixer::Play(Sound sound, float volume, bool loop) {
    const size_t index = size_t(sound);
    if (index >= m_effects.size() || m_effects[index].empty()) return 0;
    ++m_clock;
    Voice* slot = nullptr;
    Voice* oldestSame = nullptr;
    int same = 0;
    for (Voice& v : m_voices) {
        if (v.id == 0) {
            if (!slot) slot = &v;
            continue;
        }
        if (v.sound != sound) continue;
        ++same;
        if (!v.loop && (!oldestSame || v.started < oldestSame->started)) oldestSame = &v;
    }
    if (same >= LimitFor(sound)) {
        // At the cap: the newest one-shot takes the oldest one's place; a loop over the cap is refused.
        if (loop || !oldestSame) return 0;
        slot = oldestSame;
    }
    if (!slot) {
        // Every voice busy: the oldest one-shot of any sound gives way.
        for (Voice& v : m_voices)
            if (!v.loop && (!slot || v.started < slot->started)) slot = &v;
        if (!slot) return 0;
    }
    *slot = Voice{m_nextId++, sound, 0, std::clamp(volume, 0.f, 2.f), loop, m_clock};
    if (m_nextId == 0) m_nextId = 1;
    return slot->id;
}

void Mixer::Stop(uint32_t voice) {
    for (Voice& v : m_voices)
        if (voice && v.id == voice) v.id = 0;
}

void Mixer::SetVoiceVolume(uint32_t voice, float volume) {
    for (Voice& v : m_voices)
        if (voice && v.id == voice) v.volume = std::clamp(volume, 0.f, 2.f);
}

int Mixer::Playing(Sound sound) const {
    int n = 0;
    for (const Voice& v : m_voices)
        n += v.id != 0 && v.sound == sound;
    return n;
}

void Mixer::Mix(float* out, int frames) {
    std::fill(out, out + frames, 0.f);
    for (Voice& v : m_voices) {
        if (v.id == 0) continue;
        const std::vector<float>& buffer = m_effects[size_t(v.sound)];
        for (int i = 0; i < frames; ++i) {
            if (v.position >= buffer.size()) {
                if (!v.loop) {
                    v.id = 0;
                    break;
                }
                v.position = 0;
            }
            out[i] += buffer[v.position++] * v.volume;
        }
    }
    const float fx = muted ? 0.f : effectsVolume;
    const float target = muted || !musicOn ? 0.f : musicVolume;
    // About a quarter second to fade the music in or out.
    const float fade = 1.f / (0.25f * 44100.f);
    for (int i = 0; i < frames; ++i) {
        float s = out[i] * fx;
        if (!m_music.empty() && (m_musicLevel > 0.f || target > 0.f)) {
            m_musicLevel += std::clamp(target - m_musicLevel, -fade, fade);
            s += m_music[m_musicPosition] * m_musicLevel;
            if (++m_musicPosition >= m_music.size()) m_musicPosition = 0;
        }
        // Soft limit: unchanged when quiet, never past 1.
        out[i] = std::tanh(s);
    }
}

} // namespace shoreline
