// AudioManager: plays the background music and the nine cues. Each cue is gated by the live settings
// of the current map scene at the moment it is called (music flag for the music, sound flag for every
// other cue). Created once per process; its node survives scene loads.
// Each world has its track: map n plays worldTracks[n mod their count], as map n lies in world n mod 7.
// Before any map, in the loading scene, the music flag is the stored one.
#pragma once

#include <vector>

#include "platform/core/handle.h"
#include "platform/scene/component.h"

namespace plovane {

class SoundSource;

class AudioManager : public Component {
  public:
    static inline Handle<AudioManager> instance;  // the single sound player

    // Scene values: the sources of the music and the cues.
    Handle<SoundSource> background;  // the track playing or last played; the first one before any map
    std::vector<Handle<SoundSource>> worldTracks;  // the track of each world, by world number
    Handle<SoundSource> loading;                   // the welcome the loading scene plays once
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

    /// Music on: the current map's world track plays from its beginning (another track that plays
    /// stops); off: the music stops.
    void GetBackground();
    /// The loading scene's welcome, when the music is on.
    void GetLoadingSound();
    /// The track of map `map`'s world (`background` when there are no world tracks).
    Handle<SoundSource> TrackOfMap(int map) const;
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
