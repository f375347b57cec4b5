// Each sound is a few partials with an envelope; the music is chords, bass, a plucked tune and
// surf made of low-passed noise, all on a grid of beats so the loop closes on itself.
#include "platform/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace shoreline {

namespace {

constexpr float kTwoPi = 6.28318530718f;

// A small deterministic noise source: the same sounds on every run.
struct Noise {
    uint32_t state = 0x9E3779B9u;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state) / 2147483648.f - 1.f;
    }
};

size_t Samples(float seconds) { return size_t(seconds * float(Synth::kRate)); }

// A note with a quick attack and an exponential fall; `bright` adds the octave partial.
void Tone(std::vector<float>& out, float start, float seconds, float freqFrom, float freqTo, float gain,
          float decay, float bright = 0.3f) {
    const size_t from = Samples(start), n = Samples(seconds);
    if (out.size() < from + n) out.resize(from + n, 0.f);
    float phase = 0.f;
    for (size_t i = 0; i < n; ++i) {
        const float t = float(i) / float(Synth::kRate);
        const float k = float(i) / float(n);
        const float freq = freqFrom + (freqTo - freqFrom) * k;
        phase += kTwoPi * freq / float(Synth::kRate);
        const float attack = std::min(1.f, t / 0.004f);
        const float env = attack * std::exp(-decay * t) * (1.f - k * k * k);
        out[from + i] += gain * env * (std::sin(phase) + bright * std::sin(2.f * phase));
    }
}

void NoiseBurst(std::vector<float>& out, float start, float seconds, float gain, float smooth, float decay) {
    const size_t from = Samples(start), n = Samples(seconds);
    if (out.size() < from + n) out.resize(from + n, 0.f);
    Noise noise;
    float low = 0.f;
    for (size_t i = 0; i < n; ++i) {
        const float t = float(i) / float(Synth::kRate);
        low += (noise.Next() - low) * smooth;
        out[from + i] += gain * low * std::exp(-decay * t) * (1.f - float(i) / float(n));
    }
}

// Scales the whole buffer so its loudest sample sits at `peak`.
void Normalise(std::vector<float>& out, float peak) {
    float m = 0.f;
    for (float s : out)
        m = std::max(m, std::abs(s));
    if (m <= 0.f) return;
    for (float& s : out)
        s *= peak / m;
}

float Note(int semitonesFromA4) { return 440.f * std::pow(2.f, float(semitonesFromA4) / 12.f); }

} // namespace

std::vector<float> Synth::Effect(Sound sound) {
    std::vector<float> out;
    switch (sound) {
    case Sound::CoinPickup: // two bright notes up: B6, E7
        Tone(out, 0.f, 0.09f, 1975.5f, 1975.5f, 0.5f, 30.f, 0.2f);
        Tone(out, 0.05f, 0.22f, 2637.f, 2637.f, 0.5f, 14.f, 0.2f);
        Normalise(out, 0.55f);
        break;
    case Sound::CoinLand: // a small tick as the coin drops into the counter
        Tone(out, 0.f, 0.07f, 3136.f, 2900.f, 0.5f, 60.f, 0.1f);
        NoiseBurst(out, 0.f, 0.02f, 0.2f, 0.7f, 200.f);
        Normalise(out, 0.35f);
        break;
    case Sound::ConePickup: // a soft rising pop
        Tone(out, 0.f, 0.1f, 320.f, 620.f, 0.6f, 25.f, 0.4f);
        NoiseBurst(out, 0.f, 0.03f, 0.25f, 0.3f, 120.f);
        Normalise(out, 0.45f);
        break;
    case Sound::ConePlace: // a plastic thunk onto the ground
        Tone(out, 0.f, 0.16f, 190.f, 85.f, 0.8f, 22.f, 0.5f);
        NoiseBurst(out, 0.f, 0.04f, 0.4f, 0.25f, 90.f);
        Normalise(out, 0.6f);
        break;
    case Sound::CarEngine: {
        // One second of a small engine: 60 Hz firing with its harmonics and an 8 Hz throb, whole
        // cycles only, so the loop has no seam.
        const size_t n = Samples(1.f);
        out.assign(n, 0.f);
        Noise noise;
        float low = 0.f;
        for (size_t i = 0; i < n; ++i) {
            const float t = float(i) / float(kRate);
            const float p = kTwoPi * 60.f * t;
            float s = 0.55f * std::sin(p) + 0.3f * std::sin(2.f * p + 0.4f) +
                      0.18f * std::sin(3.f * p + 1.1f) + 0.1f * std::sin(5.f * p);
            s *= 0.75f + 0.25f * std::sin(kTwoPi * 8.f * t);
            low += (noise.Next() - low) * 0.08f;
            out[i] = s + 0.35f * low;
        }
        Normalise(out, 0.4f);
        break;
    }
    case Sound::BlockOpen: // a rising arpeggio, C E G C, over a whoosh
        for (int k = 0; k < 4; ++k) {
            const int steps[] = {3, 7, 10, 15}; // C5 E5 G5 C6 from A4
            Tone(out, 0.085f * float(k), 0.45f, Note(steps[k]), Note(steps[k]), 0.4f, 7.f, 0.35f);
        }
        NoiseBurst(out, 0.f, 0.5f, 0.35f, 0.05f, 5.f);
        Normalise(out, 0.6f);
        break;
    case Sound::Purchase: // the till: two high notes and a shimmer
        Tone(out, 0.f, 0.12f, 1568.f, 1568.f, 0.5f, 18.f, 0.3f);
        Tone(out, 0.07f, 0.35f, 2093.f, 2093.f, 0.5f, 9.f, 0.3f);
        NoiseBurst(out, 0.05f, 0.25f, 0.2f, 0.9f, 14.f);
        Normalise(out, 0.6f);
        break;
    case Sound::TutorialStep: // a soft bell, A5 with its fifth
        Tone(out, 0.f, 0.6f, 880.f, 880.f, 0.5f, 6.f, 0.15f);
        Tone(out, 0.f, 0.6f, 1320.f, 1320.f, 0.25f, 8.f, 0.f);
        Normalise(out, 0.45f);
        break;
    case Sound::UiClick:
        Tone(out, 0.f, 0.03f, 1200.f, 900.f, 0.5f, 90.f, 0.f);
        Normalise(out, 0.3f);
        break;
    }
    return out;
}

std::vector<float> Synth::BeachMusic() {
    const size_t n = Samples(kMusicSeconds);
    std::vector<float> out(n, 0.f);
    const float beat = 60.f / 96.f;
    // C, G, Am, F: two bars (eight beats) each; notes as semitones from A4.
    const int chords[4][3] = {{-9, -5, -2}, {-14, -10, -7}, {-12, -9, -5}, {-16, -12, -9}};
    const int roots[4] = {-21, -26, -24, -28};
    // A plucked tune from the C major pentatonic, one note per beat, rests as 99.
    const int tune[32] = {3, 7, 10, 7,  12, 10, 7, 99, 5, 10, 14, 10, 7, 5, 2, 99,
                          3, 7, 12, 10, 7,  3,  0, 99, 0, 3,  5,  7,  5, 3, 0, 99};
    for (int b = 0; b < 32; ++b) {
        const float at = float(b) * beat;
        const int chord = b / 8;
        // Pads: one soft triad a bar, held.
        if (b % 4 == 0)
            for (int v = 0; v < 3; ++v)
                Tone(out, at, beat * 4.f, Note(chords[chord][v]), Note(chords[chord][v]), 0.07f, 0.6f, 0.1f);
        // Bass on beats one and three.
        if (b % 2 == 0) Tone(out, at, beat * 1.8f, Note(roots[chord]), Note(roots[chord]), 0.22f, 2.5f, 0.5f);
        if (tune[b] != 99) Tone(out, at, beat * 0.9f, Note(tune[b]), Note(tune[b]), 0.12f, 5.f, 0.25f);
    }
    // Notes ringing past the end wrap onto the start, so the loop closes.
    for (size_t i = n; i < out.size(); ++i)
        out[i - n] += out[i];
    out.resize(n);
    // Surf: low-passed noise swelling twice in the loop, quiet at its seam.
    Noise noise;
    float low = 0.f, lower = 0.f;
    for (size_t i = 0; i < n; ++i) {
        const float k = float(i) / float(n);
        low += (noise.Next() - low) * 0.05f;
        lower += (low - lower) * 0.05f;
        const float swell = 0.5f - 0.5f * std::cos(kTwoPi * 2.f * k);
        out[i] += 1.6f * lower * (0.15f + 0.85f * swell);
    }
    Normalise(out, 0.5f);
    return out;
}

} // namespace shoreline
