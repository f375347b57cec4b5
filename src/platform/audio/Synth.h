// Makes every effect and the beach music from oscillators, envelopes and filtered noise at start-up,
// so the game ships no audio files at all. Mono float samples in [-1, 1].
#pragma once

#include "platform/audio/Sound.h"

#include <vector>

namespace shoreline {

class Synth {
public:
    static constexpr int kRate = 44100;
    // One effect; CarEngine is a seamless loop of whole cycles.
    static std::vector<float> Effect(Sound sound);
    // The looping music: a four-chord tune with bass over slow waves; its end runs into its start.
    static std::vector<float> BeachMusic();
    static constexpr float kMusicSeconds = 20.f; // eight bars at 96 beats a minute
};

} // namespace shoreline
