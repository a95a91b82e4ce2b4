/*
 * Counts scaled frame time from the latest Play() and stops, clock frozen, once the duration is
 * reached.
 */
#include "platform/scene/particle_effect.h"

#include "platform/scene/time.h"

namespace plovane {

void ParticleEffect::Play() {
    playing_ = true;
    seconds_ = 0;
}

void ParticleEffect::OnFrame() {
    if (!playing_) return;
    seconds_ += Time::Get().deltaTime();
    if (seconds_ >= def_.durationSeconds) playing_ = false;
}

}  // namespace plovane
