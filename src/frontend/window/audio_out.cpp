/*
 * Plays sound events through SDL_mixer and keeps track of which source owns which sound. Open
 * starts SDL audio and the mixer, tries a second driver if that fails, then decodes the cues. Play
 * turns a frame's events into OnSound calls, which send looping sources to _playTrack and give the
 * others a mixer channel. channelOwner_ and trackOwner_ hold the source keys, so a late stop does
 * not cut another source's sound. output_ gates playback: it stays Silent until an open succeeds,
 * and _close sets it back.
 */
#include "frontend/window/audio_out.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace plovane {

namespace {
constexpr int kTrackFadeInMs = 40;  // a track starts mid-phrase: a short fade-in, not a click

// Clamps before scaling: 0.5 gives 64, 1.7 gives 128 and -0.2 gives 0. A negative value must not
// get through, because the mixer takes -1 as a query and would leave the volume unchanged.
int MixVolume(float volume) {
    return int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// With no sound card, ALSA's library prints a handful of complaints on stderr while SDL tries it;
// SDL's error already says why, so they are silenced. SDL loads the library itself later and gets
// this same one, kept open for that.
void QuietAlsa() {
#ifdef __EMSCRIPTEN__
    return;  // a browser has no ALSA (nor dlopen)
#endif
    static bool done = false;
    if (done) return;
    done = true;
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&IgnoreAlsaMessage);
}
}  // namespace

AudioOut::AudioOut(AudioOutDef def) : def_(std::move(def)) {}

AudioOut::~AudioOut() {
    _close();
}

AudioOutput AudioOut::Open(std::string* why) {
    _close();
    QuietAlsa();
    // One attempt with the driver SDL currently prefers; an empty string means success. A failed
    // mixer open stops the subsystem again, because SDL chooses its driver when the subsystem
    // starts and a second attempt could not change it otherwise.
    auto start = [this]() -> std::string {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return SDL_GetError();
        sdlAudio_ = true;
        if (Mix_OpenAudioDevice(def_.frequency, MIX_DEFAULT_FORMAT, 2, def_.bufferSamples, nullptr,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0) {
            std::string error = Mix_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            sdlAudio_ = false;
            return error;
        }
        return "";
    };
    std::string error = start();
    if (error.empty()) {
        output_ = AudioOutput::Device;
    } else if (!def_.fallbackDriver.empty()) {
        // The fallback wins over SDL_AUDIODRIVER for this one attempt, then the choice is SDL's again.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, def_.fallbackDriver.c_str(), SDL_HINT_OVERRIDE);
        std::string fallbackError = start();
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (fallbackError.empty()) {
            output_ = AudioOutput::Dummy;
            *why = "no audio device (" + error + "); playing silently";
        } else {
            *why = "no audio device (" + error + "), and no " + def_.fallbackDriver + " driver either (" +
                   fallbackError + "); playing silently";
        }
    } else {
        *why = "no audio device (" + error + "); playing silently";
    }
    if (output_ == AudioOutput::Silent) return output_;

    Mix_Init(MIX_INIT_OGG);
    const int channels = std::max(1, def_.channels);
    Mix_AllocateChannels(channels);
    channelOwner_.assign(size_t(channels), 0);
    // The cues, decoded now (the tracks in folders below are streamed when played).
    std::error_code ec;
    // A folder that cannot be opened sets ec and gives an empty range: the output still opens,
    // with no cues.
    for (auto& entry : std::filesystem::directory_iterator(def_.soundsDir, ec)) {
        const auto ext = entry.path().extension();
        if (ext != ".ogg" && ext != ".wav") continue;
        const std::string clip = entry.path().stem().string();
        // Directory order is unspecified. With the .ogg first, the .wav is skipped here; with the
        // .wav first, the .ogg passes and, once decoded, replaces and frees the .wav's chunk. An
        // .ogg that fails to decode leaves an earlier .wav in place.
        if (clips_.count(clip) && ext == ".wav") continue;  // the .ogg of a clip wins
        if (Mix_Chunk* chunk = Mix_LoadWAV(entry.path().c_str())) {
            if (Mix_Chunk* old = clips_[clip]) Mix_FreeChunk(old);
            clips_[clip] = chunk;
        } else {
            std::fprintf(stderr, "plovane: sound %s unreadable: %s\n", entry.path().c_str(), Mix_GetError());
        }
    }
    return output_;
}

// May run in any state, also twice. Playback halts first, sounds are freed while the mixer is
// still open, and the audio subsystem stops last. reportedMissing_ is kept, so reopening does not
// repeat those messages.
void AudioOut::_close() {
    if (output_ != AudioOutput::Silent) {
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
        for (auto& [name, chunk] : clips_) Mix_FreeChunk(chunk);
        for (auto& [name, track] : tracks_)
            if (track) Mix_FreeMusic(track);
        Mix_CloseAudio();
        Mix_Quit();
    }
    clips_.clear();
    tracks_.clear();
    trackOwner_ = 0;
    trackClip_.clear();
    channelOwner_.clear();
    if (sdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlAudio_ = false;
    output_ = AudioOutput::Silent;
}

std::string AudioOut::driverName() const {
    const char* name = output_ != AudioOutput::Silent ? SDL_GetCurrentAudioDriver() : nullptr;
    return name ? name : "";
}

std::filesystem::path AudioOut::_fileOf(const std::string& clip) const {
    std::filesystem::path ogg = def_.soundsDir / (clip + ".ogg");
    std::filesystem::path wav = def_.soundsDir / (clip + ".wav");
    std::error_code ec;
    return !std::filesystem::exists(ogg, ec) && std::filesystem::exists(wav, ec) ? wav : ogg;
}

void AudioOut::_reportMissing(const std::string& clip) {
    if (!reportedMissing_[clip]) std::fprintf(stderr, "plovane: no sound %s\n", _fileOf(clip).c_str());
    reportedMissing_[clip] = true;
}

Mix_Chunk* AudioOut::_clipOrNull(const std::string& clip) {
    if (auto it = clips_.find(clip); it != clips_.end()) return it->second;
    _reportMissing(clip);
    return nullptr;
}

Mix_Music* AudioOut::_trackOrNull(const std::string& clip) {
    // A null entry is a hit too: it stands for a failed load and returns without touching the disk
    // until _close empties the map.
    if (auto it = tracks_.find(clip); it != tracks_.end()) return it->second;
    const std::filesystem::path file = _fileOf(clip);
    std::error_code ec;
    Mix_Music* track = nullptr;
    if (!std::filesystem::exists(file, ec))
        _reportMissing(clip);
    else if (!(track = Mix_LoadMUS(file.c_str())))
        std::fprintf(stderr, "plovane: sound %s unreadable: %s\n", file.c_str(), Mix_GetError());
    tracks_[clip] = track;  // a missing or bad file is told once
    return track;
}

// A stop counts only from the track's owner: if source 7 starts a track and source 9 then starts
// another, a later stop from 7 changes nothing.
void AudioOut::_playTrack(uint64_t key, const std::string& clip, float volume, bool started) {
    if (!started) {
        if (trackOwner_ != key) return;  // another track has taken over since
        Mix_HaltMusic();
        trackOwner_ = 0;
        trackClip_.clear();
        return;
    }
    // The old track ends before the new one is looked up, so a missing file leaves silence with no
    // owner. The key and clip are recorded only once playback has begun.
    Mix_HaltMusic();
    trackOwner_ = 0;
    trackClip_.clear();
    Mix_Music* track = _trackOrNull(clip);
    if (!track) return;
    Mix_VolumeMusic(MixVolume(volume));
    if (Mix_FadeInMusic(track, -1, kTrackFadeInMs) < 0) return;
    trackOwner_ = key;
    trackClip_ = clip;
}

std::string AudioOut::playingTrack() const {
    return output_ != AudioOutput::Silent && Mix_PlayingMusic() ? trackClip_ : "";
}

int AudioOut::_channelOf(uint64_t sourceKey) const {
    for (size_t c = 0; c < channelOwner_.size(); ++c)
        if (channelOwner_[c] == sourceKey) return int(c);
    return -1;
}

void AudioOut::Play(const PlvFrame& frame) {
    for (uint32_t i = 0; i < frame.soundCount; ++i) {
        const PlvSoundEvent& e = frame.sounds[i];
        if (e.clip >= frame.clipCount) continue;
        OnSound(e.source, frame.strings + frame.clipNames[e.clip], e.volume, e.loop != 0,
                e.kind == PLV_SOUND_PLAY);
    }
}

// The source's old cue is halted before a channel is chosen, so a restart can reuse the channel it
// just freed. A stop returns before the clip is looked up and so reports no missing file.
void AudioOut::OnSound(uint64_t key, const std::string& clip, float volume, bool loop, bool started) {
    if (output_ == AudioOutput::Silent) return;
    if (loop) return _playTrack(key, clip, volume, started);
    // A channel that another source took since, or that ran out, is no longer this source's.
    if (int channel = _channelOf(key); channel >= 0) {
        if (Mix_Playing(channel)) Mix_HaltChannel(channel);
        channelOwner_[size_t(channel)] = 0;
    }
    if (!started) return;
    Mix_Chunk* chunk = _clipOrNull(clip);
    if (!chunk) return;
    int channel = _freeCueChannel();
    if (channel < 0) return;                 // every cue channel busy: this cue is dropped
    Mix_Volume(channel, MixVolume(volume));  // before it sounds
    if (Mix_PlayChannel(channel, chunk, 0) < 0) return;
    // Replaces the key of a cue that ran out here, so a late stop from that source no longer finds
    // this channel.
    channelOwner_[size_t(channel)] = key;
}

// Asks the mixer rather than channelOwner_, which keeps a cue's key after it has run out.
int AudioOut::_freeCueChannel() const {
    for (int c = 0; c < int(channelOwner_.size()); ++c)
        if (!Mix_Playing(c)) return c;
    return -1;
}

int AudioOut::playingChannels() const {
    return output_ == AudioOutput::Silent ? 0 : Mix_Playing(-1) + (Mix_PlayingMusic() ? 1 : 0);
}

}  // namespace plovane
