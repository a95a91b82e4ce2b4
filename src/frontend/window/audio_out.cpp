#include "frontend/window/audio_out.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/scene/sound_source.h"

namespace plovane {

namespace {
constexpr int kMusicChannel = 0;  // looping sources; cues take the others
AudioOut* g_open = nullptr;       // the AudioOut that the sound sources' listener reaches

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

    const int channels = std::max(2, def_.channels);
    Mix_AllocateChannels(channels);
    channelOwner_.assign(size_t(channels), 0);
    std::error_code ec;
    for (auto& entry : std::filesystem::directory_iterator(def_.soundsDir, ec)) {
        if (entry.path().extension() != ".wav") continue;
        if (Mix_Chunk* chunk = Mix_LoadWAV(entry.path().c_str()))
            clips_[entry.path().stem().string()] = chunk;
        else
            std::fprintf(stderr, "plovane: sound %s unreadable: %s\n", entry.path().c_str(), Mix_GetError());
    }
    g_open = this;
    SoundSource::SetListener([](SoundSource& source, bool started) {
        if (g_open) g_open->OnSound(source, started);
    });
    return output_;
}

void AudioOut::_close() {
    if (g_open == this) {
        SoundSource::SetListener(nullptr);
        g_open = nullptr;
    }
    if (output_ != AudioOutput::Silent) {
        Mix_HaltChannel(-1);
        for (auto& [name, chunk] : clips_) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
    }
    clips_.clear();
    channelOwner_.clear();
    if (sdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlAudio_ = false;
    output_ = AudioOutput::Silent;
}

std::string AudioOut::driverName() const {
    const char* name = output_ != AudioOutput::Silent ? SDL_GetCurrentAudioDriver() : nullptr;
    return name ? name : "";
}

Mix_Chunk* AudioOut::_clipOrNull(const std::string& clip) {
    if (auto it = clips_.find(clip); it != clips_.end()) return it->second;
    if (!reportedMissing_[clip])
        std::fprintf(stderr, "plovane: no sound %s\n", (def_.soundsDir / (clip + ".wav")).c_str());
    reportedMissing_[clip] = true;
    return nullptr;
}

int AudioOut::_channelOf(uint64_t sourceKey) const {
    for (size_t c = 0; c < channelOwner_.size(); ++c)
        if (channelOwner_[c] == sourceKey) return int(c);
    return -1;
}

void AudioOut::OnSound(SoundSource& source, bool started) {
    if (output_ == AudioOutput::Silent) return;
    const uint64_t key = source.key();
    // A channel that another source took since, or that ran out, is no longer this source's.
    if (int channel = _channelOf(key); channel >= 0) {
        if (Mix_Playing(channel)) Mix_HaltChannel(channel);
        channelOwner_[size_t(channel)] = 0;
    }
    if (!started) return;
    Mix_Chunk* chunk = _clipOrNull(source.def().clip);
    if (!chunk) return;
    const bool loop = source.def().loop;
    int channel = loop ? kMusicChannel : _freeCueChannel();
    if (channel < 0) return;                              // every cue channel busy: this cue is dropped
    Mix_Volume(channel, MixVolume(source.def().volume));  // before it sounds
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) return;
    channelOwner_[size_t(channel)] = key;
}

int AudioOut::_freeCueChannel() const {
    for (int c = kMusicChannel + 1; c < int(channelOwner_.size()); ++c)
        if (!Mix_Playing(c)) return c;
    return -1;
}

int AudioOut::playingChannels() const {
    return output_ == AudioOutput::Silent ? 0 : Mix_Playing(-1);
}

}  // namespace plovane
