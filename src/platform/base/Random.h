// The one seeded random stream of a run; the same seed and input give the same game.
#pragma once

#include <cstdint>

namespace shoreline {

class Random {
public:
    static void InitState(uint64_t seed);
    // Uniform in [min, max] for floats.
    static float Range(float min, float max);
    // Uniform in [min, maxExclusive) for ints; returns min when the range is empty.
    static int Range(int min, int maxExclusive);
    // Uniform in [0, 1].
    static float value();
};

} // namespace shoreline
