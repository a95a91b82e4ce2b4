// SoundSource: one clip that plays from its start. Playing is a matter of game state, also headless:
// isPlaying() is true for the clip's length after Play(), so "not while still playing" rules hold
// without an audio device. The audio output (window front end) listens for starts and stops.
#pragma once

#include <functional>
#include <string>

#include "platform/scene/component.h"

namespace plovane {

struct SoundSourceDef {
    std::string clip;            // resource name under content/sounds ("coin", "music")
    float lengthSeconds = 0.5f;  // the clip's length
    bool loop = false;
    float volume = 1;
};

class SoundSource final : public Component {
  public:
    /// Told of every start (true) and stop (false) of any source of the current engine; the audio
    /// output plays the clip. The listener belongs to the current engine (with none, it is dropped).
    using Listener = std::function<void(SoundSource& source, bool started)>;
    static void SetListener(Listener listener);

    explicit SoundSource(SoundSourceDef def = {}) : def_(std::move(def)) {}

    const SoundSourceDef& def() const { return def_; }
    /// Starts the clip from its beginning, restarting it if it plays.
    void Play();
    void Stop();
    /// True from Play() for the clip's length of real time (for ever when looping) until Stop().
    bool isPlaying() const;
    /// How many times Play() was called (tests).
    int playCount() const { return playCount_; }

    void OnDisable() override { Stop(); }

  private:
    SoundSourceDef def_;
    bool playing_ = false;
    double startedAt_ = 0;  // unscaled seconds
    int playCount_ = 0;
};

}  // namespace plovane
