#include "platform/core/ease.h"

#include <cmath>

namespace plovane {

namespace {

int OddFlashCount(int flashes) {
    if (flashes < 1) return 1;
    return flashes % 2 == 0 ? flashes + 1 : flashes;
}

// Triangle wave with n legs over [0, 1]: even legs rise 0 → 1, odd legs fall 1 → 0.
// With n odd the last leg rises, so the wave ends on 1.
float FlashWave(float t, int n) {
    float x = t * static_cast<float>(n);
    float leg = std::floor(x);
    float within = x - leg;
    bool rising = static_cast<int>(leg) % 2 == 0;
    return rising ? within : 1.0f - within;
}

}  // namespace

float Evaluate(Ease ease, float t, const EaseParams& params) {
    // Written so that NaN lands on 0 as well.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    float u = 1.0f - t;  // time left
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::OutQuad:
            return 1.0f - u * u;
        case Ease::OutCubic:
            return 1.0f - u * u * u;
        case Ease::OutBack: {
            // (t−1)²·((s+1)(t−1) + s) + 1: rises past 1 (by about 10 % for s = 1.70158), then settles.
            float s = params.overshoot;
            float v = t - 1.0f;
            return v * v * ((s + 1.0f) * v + s) + 1.0f;
        }
        case Ease::Flash:
            // Flash(t) = tri(n·t): full swings between start and end, n (odd) legs, ending on the end.
            return FlashWave(t, OddFlashCount(params.flashes));
        case Ease::OutFlash:
            // OutFlash(t) = 1 − (1 − tri(n·t))·(1 − t): the same legs, but each dip back towards the
            // start is shallower in proportion to the time left, so the value settles on the end.
            return 1.0f - (1.0f - FlashWave(t, OddFlashCount(params.flashes))) * u;
    }
    return t;
}

}  // namespace plovane
