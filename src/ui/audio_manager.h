// AudioManager: plays the background music and the nine cues. Each cue is gated by the live settings
// of the current map scene at the moment it is called (music flag for the music, sound flag for every
// other cue). Created once per process; its node survives scene loads.
#pragma once

#include "platform/core/handle.h"
#include "platform/scene/component.h"

namespace plovane {

class SoundSource;

class AudioManager : public Component {
  public:
    static inline Handle<AudioManager> instance;  // the single sound player

    // Scene values: the sources of the music and the cues.
    Handle<SoundSource> background;
    Handle<SoundSource> check;
    Handle<SoundSource> createStair;
    Handle<SoundSource> coin;
    Handle<SoundSource> getStair;
    Handle<SoundSource> skin;
    Handle<SoundSource> victory;
    Handle<SoundSource> jumpBed;
    Handle<SoundSource> gameOver;
    Handle<SoundSource> confetti;

    void OnCreate() override;

    /// Music on: the track plays from its beginning; off: it stops.
    void GetBackground();
    /// Stops the music whatever the flags (an advertisement is about to show).
    void StopBackground();
    void GetCheckSound();
    void GetCoinSound();
    /// Only when the cue is not still playing, so a step every 0.055 s does not cut it short.
    void GetCreateStairSound();
    void GetGetStairSound();
    void GetSkinSound();
    void GetVictorySound();
    void GetJumpBedSound();
    void GetGameOverSound();
    void GetConfettiSound();

  private:
    bool GetBackAudio() const;
    bool GetSoundAudio() const;
    void PlayCue(const Handle<SoundSource>& source);
};

}  // namespace plovane
