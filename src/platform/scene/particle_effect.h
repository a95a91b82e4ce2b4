// ParticleEffect: a burst of particles (victory effects, the end box's sparkle, confetti). Play()
// starts it; it counts as playing for its duration. The renderer draws it from its def and
// playSeconds().
#pragma once

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace plovane {

struct ParticleEffectDef {
    float durationSeconds = 1.5f;
    int count = 40;      // particles per burst
    float speed = 3;     // units per second
    float size = 0.12f;  // units
    Color color{1, 0.85f, 0.2f, 1};
    bool playOnEnable = false;  // effects under a node that is activated start by themselves
};

class ParticleEffect final : public Component {
  public:
    explicit ParticleEffect(ParticleEffectDef def = {}) : def_(def) {}

    const ParticleEffectDef& def() const { return def_; }
    void Play();
    bool isPlaying() const { return playing_; }
    /// Scaled seconds since the last Play().
    float playSeconds() const { return seconds_; }

    void OnEnable() override {
        if (def_.playOnEnable) Play();
    }
    void OnFrame() override;

  private:
    ParticleEffectDef def_;
    bool playing_ = false;
    float seconds_ = 0;
};

}  // namespace plovane
