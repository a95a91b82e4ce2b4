// AudioOut: the window front end's sound, on SDL2_mixer. It plays the sound events of each frame
// description: the clip content/sounds/<clip>.ogg (or .wav) at the source's volume: a looping source (a music
// track, such as "music/meadow") streamed as SDL_mixer's one music, looping without a gap, every other source
// (a cue, decoded when the output opens) on a free channel. Playing a source that still sounds halts it and
// starts the clip again; stopping it halts it; a track that starts ends the one before. Opening tries the
// audio device SDL picks, then SDL's "dummy" driver (no sound card: the mixer runs, nothing is heard); when
// neither opens, the game runs silently and every call is a no-op. Main thread only; at most one AudioOut is
// open at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "frontend/api/frame_description.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace plovane {

struct AudioOutDef {
    std::filesystem::path soundsDir;       // where <clip>.ogg files are
    std::string fallbackDriver = "dummy";  // SDL audio driver tried when the default one fails
    int frequency = 44100;                 // output samples per second
    int bufferSamples = 1024;              // per channel; about 23 ms at 44.1 kHz
    int channels = 16;                     // mixing channels of the cues
};

/// Where the sound goes.
enum class AudioOutput {
    Device,  // a real audio device
    Dummy,   // the fallback driver: mixed, not heard
    Silent,  // nothing opened
};

class AudioOut {
  public:
    explicit AudioOut(AudioOutDef def);
    ~AudioOut();
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    /// Starts SDL audio and the mixer and loads every clip. Anything but Device comes with the reason
    /// in `why` (one line, for stderr).
    AudioOutput Open(std::string* why);
    AudioOutput output() const { return output_; }
    /// The SDL audio driver in use ("pulseaudio", "dummy"); empty when silent.
    std::string driverName() const;

    /// Plays the sound events of `frame`.
    void Play(const PlvFrame& frame);
    /// Plays (started) or halts (not started) the clip of the source `sourceKey`.
    void OnSound(uint64_t sourceKey, const std::string& clip, float volume, bool loop, bool started);
    /// Mixing channels now sounding, the music counting as one (tests).
    int playingChannels() const;
    /// The clip of the track now playing; empty when none plays.
    std::string playingTrack() const;
    /// Cues loaded from the sounds directory.
    size_t clipCount() const { return clips_.size(); }

  private:
    Mix_Chunk* _clipOrNull(const std::string& clip);
    Mix_Music* _trackOrNull(const std::string& clip);
    void _playTrack(uint64_t key, const std::string& clip, float volume, bool started);
    /// The file of `clip`: <clip>.ogg, else <clip>.wav when only that exists.
    std::filesystem::path _fileOf(const std::string& clip) const;
    void _reportMissing(const std::string& clip);
    /// The channel `source` plays on, or -1.
    int _channelOf(uint64_t sourceKey) const;
    /// The first silent channel, or -1.
    int _freeCueChannel() const;
    void _close();

    AudioOutDef def_;
    AudioOutput output_ = AudioOutput::Silent;
    bool sdlAudio_ = false;  // SDL's audio subsystem was started here
    std::map<std::string, Mix_Chunk*> clips_;
    std::map<std::string, Mix_Music*> tracks_;  // opened when first played, kept open
    uint64_t trackOwner_ = 0;                   // the source key whose track plays, or 0
    std::string trackClip_;
    std::map<std::string, bool> reportedMissing_;  // clips asked for that have no file, told once
    std::vector<uint64_t> channelOwner_;           // the source key last started on each channel
};

}  // namespace plovane
