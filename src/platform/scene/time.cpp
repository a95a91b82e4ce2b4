/*
 * Advances both frame clocks from one clamped delta, so a 2 s stall at time scale 0.5 adds 1/3 s
 * unscaled and 1/6 s scaled.
 */
#include "platform/scene/time.h"

#include <algorithm>

#include "platform/scene/engine.h"

namespace plovane {

Time& Time::Get() {
    return Engine::Current().time();
}

float Time::_beginFrame(float realSeconds) {
    unscaledDeltaTime_ = std::clamp(realSeconds, 0.0f, kMaxDeltaTime);
    deltaTime_ = unscaledDeltaTime_ * timeScale_;
    time_ += deltaTime_;
    unscaledTime_ += unscaledDeltaTime_;
    ++frameCount_;
    return deltaTime_;
}

}  // namespace plovane
