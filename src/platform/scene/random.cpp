#include "platform/core/random.h"

#include <algorithm>
#include <chrono>
#include <random>

namespace plovane {

namespace {

std::mt19937& Engine() {
    static std::mt19937 engine;  // std::mt19937's output is fixed by the standard for a given seed
    return engine;
}

}  // namespace

void Random::Seed(uint32_t seed) {
    Engine().seed(seed);
}

void Random::SeedFromClock() {
    const auto ticks = uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
    Engine().seed(uint32_t(ticks ^ (ticks >> 32)));
}

uint32_t Random::NextUInt32() {
    return uint32_t(Engine()());
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Lemire's multiply-and-reject: unbiased, and usually a single draw.
    const auto span = uint32_t(int64_t(maxExclusive) - int64_t(minInclusive));
    uint64_t product = uint64_t(NextUInt32()) * span;
    if (uint32_t(product) < span) {
        const uint32_t threshold = uint32_t(-span) % span;
        while (uint32_t(product) < threshold) product = uint64_t(NextUInt32()) * span;
    }
    return int(int64_t(minInclusive) + int64_t(product >> 32));
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (!(maxInclusive > minInclusive)) return minInclusive;
    // 2^24 evenly spaced steps from 0 to 1, both included.
    constexpr double kTop = double((1u << 24) - 1);
    const double unit = double(NextUInt32() >> 8) / kTop;
    const double value = double(minInclusive) + (double(maxInclusive) - double(minInclusive)) * unit;
    return std::clamp(float(value), minInclusive, maxInclusive);
}

}  // namespace plovane
