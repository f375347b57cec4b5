// A small, fast generator (splitmix64 seeding xoshiro256**) so runs are reproducible on every platform.
#include "platform/base/Random.h"

namespace shoreline {

namespace {
// Produces floats and ints from one four-word state shared by every call. InitState fills it from
// a seed, and each draw advances it through Next, so the order of draws is part of a reproducible
// result.
uint64_t s_state[4] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull, 1};

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

uint64_t Next() {
    const uint64_t result = Rotl(s_state[1] * 5, 7) * 9;
    const uint64_t t = s_state[1] << 17;
    s_state[2] ^= s_state[0];
    s_state[3] ^= s_state[1];
    s_state[1] ^= s_state[2];
    s_state[0] ^= s_state[3];
    s_state[2] ^= t;
    s_state[3] = Rotl(s_state[3], 45);
    return result;
}
} // namespace

void Random::InitState(uint64_t seed) {
    for (auto& s : s_state) {
        seed += 0x9E3779B97F4A7C15ull;
        uint64_t z = seed;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        s = z ^ (z >> 31);
    }
}

// The top 24 bits fit a float exactly, and dividing by 2^24 - 1 lets 1 itself come out.
float Random::value() { return static_cast<float>(Next() >> 40) / static_cast<float>((1ull << 24) - 1); }

float Random::Range(float min, float max) { return min + (max - min) * value(); }

int Random::Range(int min, int maxExclusive) {
    // Also keeps span from being 0 in the modulo below; no draw is used up.
    if (maxExclusive <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    return min + static_cast<int>(Next() % span);
}

} // namespace shoreline
