// Game time of the frame loop. Delta time is scaled by the time scale (0 pauses, 2 doubles) and capped
// at 1/3 s of real time per frame. Physics runs in fixed steps of 0.02 s of scaled time.
#pragma once

#include <cstdint>

namespace plovane {

class Time {
  public:
    static constexpr float kFixedDeltaTime = 0.02f;  // seconds per physics step
    static constexpr float kMaxDeltaTime = 1.0f / 3.0f;
    static constexpr int kMaxPhysicsStepsPerFrame = 8;

    /// The time of the current engine (Engine::Current()).
    static Time& Get();

    float deltaTime() const { return deltaTime_; }                  // scaled seconds of this frame
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }  // real seconds of this frame
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    double time() const { return time_; }                  // scaled seconds since start
    double unscaledTime() const { return unscaledTime_; }  // real seconds since start
    int64_t frameCount() const { return frameCount_; }
    float fixedDeltaTime() const { return kFixedDeltaTime; }
    int targetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    /// Starts a frame of `realSeconds`; returns the scaled delta.
    float _beginFrame(float realSeconds);

  private:
    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    float timeScale_ = 1;
    double time_ = 0;
    double unscaledTime_ = 0;
    int64_t frameCount_ = 0;
    int targetFrameRate_ = -1;  // -1: as fast as the platform likes
};

}  // namespace plovane
