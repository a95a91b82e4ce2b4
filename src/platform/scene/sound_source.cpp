#include "platform/scene/sound_source.h"

#include "platform/scene/engine.h"

namespace plovane {

namespace {
double Now() {
    return Engine::HasCurrent() ? Engine::Current().time().unscaledTime() : 0;
}
}  // namespace

void SoundSource::Play() {
    playing_ = true;
    startedAt_ = Now();
    ++playCount_;
    if (listener_) listener_(*this, true);
}

void SoundSource::Stop() {
    if (!playing_) return;
    playing_ = false;
    if (listener_) listener_(*this, false);
}

bool SoundSource::isPlaying() const {
    if (!playing_) return false;
    return def_.loop || Now() - startedAt_ < def_.lengthSeconds;
}

}  // namespace plovane
