// Random draws for the whole game from one process-wide Mersenne Twister. The ranges are computed here,
// not by the standard library's distributions, so a seed gives the same draws with every library.
// Main thread only.
#pragma once

#include <cstdint>

namespace plovane {

class Random {
  public:
    /// Restarts the sequence from seed (the --seed option).
    static void Seed(uint32_t seed);
    /// Seeds from the clock, so each run draws differently.
    static void SeedFromClock();
    /// An integer in [minInclusive, maxExclusive); minInclusive when maxExclusive <= minInclusive.
    static int Range(int minInclusive, int maxExclusive);
    /// A float in [minInclusive, maxInclusive], both ends included; minInclusive when
    /// maxInclusive <= minInclusive.
    static float Range(float minInclusive, float maxInclusive);
    /// The next raw 32-bit draw.
    static uint32_t NextUInt32();
};

}  // namespace plovane
