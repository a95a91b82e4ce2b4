/*
 * Tracks playback as a flag and a start time, with no timer: isPlaying() compares the clock with
 * the clip length when asked. Play and Stop pass each change to the engine's listener through
 * Tell.
 */
#include "platform/scene/sound_source.h"

#include "platform/scene/engine.h"

namespace plovane {

namespace {
struct SoundListener {
    SoundSource::Listener listener;
};

void Tell(SoundSource& source, bool started) {
    Engine* engine = Engine::CurrentOrNull();
    const SoundListener* hook = engine ? engine->stateOrNull<SoundListener>() : nullptr;
    if (hook && hook->listener) hook->listener(source, started);
}

double Now() {
    return Engine::HasCurrent() ? Engine::Current().time().unscaledTime() : 0;
}
}  // namespace

void SoundSource::SetListener(Listener listener) {
    if (Engine* engine = Engine::CurrentOrNull())
        engine->state<SoundListener>().listener = std::move(listener);
}

void SoundSource::Play() {
    playing_ = true;
    startedAt_ = Now();
    ++playCount_;
    Tell(*this, true);
}

void SoundSource::Stop() {
    // A clip that ran out keeps playing_ set, so a later Stop() still reports one stop.
    if (!playing_) return;
    playing_ = false;
    Tell(*this, false);
}

bool SoundSource::isPlaying() const {
    if (!playing_) return false;
    return def_.loop || Now() - startedAt_ < def_.lengthSeconds;
}

}  // namespace plovane
