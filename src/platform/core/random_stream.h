// RandomStream: one sequence of random draws from a Mersenne Twister. The ranges are computed here, not
// by the standard library's distributions, so a seed gives the same draws with every library. The
// engine owns the game's stream (Random forwards to it). Not thread-safe.
#pragma once

#include <cstdint>
#include <random>

namespace plovane {

class RandomStream {
  public:
    /// Restarts the sequence from seed.
    void Seed(uint32_t seed) { engine_.seed(seed); }
    /// Seeds from the clock, so each run draws differently.
    void SeedFromClock();
    /// An integer in [minInclusive, maxExclusive); minInclusive when maxExclusive <= minInclusive.
    int Range(int minInclusive, int maxExclusive);
    /// A float in [minInclusive, maxInclusive], both ends included; minInclusive when
    /// maxInclusive <= minInclusive.
    float Range(float minInclusive, float maxInclusive);
    /// The next raw 32-bit draw.
    uint32_t NextUInt32() { return uint32_t(engine_()); }

  private:
    std::mt19937 engine_;  // its output is fixed by the standard for a given seed
};

}  // namespace plovane
