// Random: the game's random draws, a facade that forwards to the current engine's RandomStream (so a
// new Engine starts an unseeded sequence). With no engine a draw is a fault: it asserts, and in a
// release build gives the low end of the range (0 for NextUInt32) and seeding does nothing.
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
