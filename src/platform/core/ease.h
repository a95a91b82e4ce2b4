// Easing curves: they map the normalised time of one tween leg (0 … 1) to its progress from the start
// value (0) to the end value (1). OutQuad is what a tween uses when no ease is set.
#pragma once

namespace plovane {

enum class Ease { Linear, OutQuad, OutCubic, OutBack, Flash, OutFlash };

/// Shape parameters of the eases that have any; the defaults suit the game's panels and pulses.
struct EaseParams {
    float overshoot = 1.70158f;  // OutBack: swing past the end; 1.70158 overshoots by about 10 %
    int flashes = 3;  // Flash, OutFlash: legs start→end, end→start, …; made odd (and ≥ 1) so
                      // the last leg lands on the end
};

/// Progress at normalised time t01 (clamped to [0, 1]); exactly 0 at 0 and exactly 1 at 1 for every ease.
float Evaluate(Ease ease, float t01, const EaseParams& params = {});

}  // namespace plovane
