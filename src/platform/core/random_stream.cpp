/*
 * Turns raw 32-bit engine draws into integers and floats within the caller's bounds, and can seed
 * the engine from the clock.
 */
#include "platform/core/random_stream.h"

#include <algorithm>
#include <chrono>

namespace plovane {

void RandomStream::SeedFromClock() {
    const auto ticks = uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
    engine_.seed(uint32_t(ticks ^ (ticks >> 32)));
}

int RandomStream::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Lemire's multiply-and-reject: unbiased, and usually a single draw.
    const auto span = uint32_t(int64_t(maxExclusive) - int64_t(minInclusive));
    uint64_t product = uint64_t(NextUInt32()) * span;
    // Low words of span or more need no rejection, so small spans rarely pay for the division.
    if (uint32_t(product) < span) {
        // This is 2^32 mod span: for span 6 it is 4, so low words 0 to 3 are redrawn.
        const uint32_t threshold = uint32_t(-span) % span;
        while (uint32_t(product) < threshold) product = uint64_t(NextUInt32()) * span;
    }
    return int(int64_t(minInclusive) + int64_t(product >> 32));
}

float RandomStream::Range(float minInclusive, float maxInclusive) {
    // The negated test also catches a NaN bound.
    if (!(maxInclusive > minInclusive)) return minInclusive;
    // 2^24 evenly spaced steps from 0 to 1, both included.
    constexpr double kTop = double((1u << 24) - 1);
    const double unit = double(NextUInt32() >> 8) / kTop;
    const double value = double(minInclusive) + (double(maxInclusive) - double(minInclusive)) * unit;
    return std::clamp(float(value), minInclusive, maxInclusive);
}

}  // namespace plovane
