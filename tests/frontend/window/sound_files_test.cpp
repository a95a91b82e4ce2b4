// The sound files as the mixer decodes them: Ogg Vorbis at 44.1 kHz stereo; the music tracks a minute or
// more long, looping without a click or a gap; the cues short and ending in silence.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace plovane {
namespace {

const std::filesystem::path kSounds = std::filesystem::path(PLOVANE_CONTENT_DIR) / "sounds";
constexpr int kRate = 44100;

struct VorbisFormat {
    int channels = 0;
    int rate = 0;
};

// The identification header at the start of an Ogg Vorbis file: "\x01vorbis", version, channels, rate.
VorbisFormat FormatOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string head(256, '\0');
    in.read(head.data(), std::streamsize(head.size()));
    size_t at = head.find("\x01vorbis");
    if (head.rfind("OggS", 0) != 0 || at == std::string::npos || at + 16 > head.size()) return {};
    auto byte = [&](size_t i) { return uint32_t(uint8_t(head[at + i])); };
    return {int(byte(11)), int(byte(12) | byte(13) << 8 | byte(14) << 16 | byte(15) << 24)};
}

// The mixer opened on SDL's dummy driver at 44.1 kHz, 16-bit stereo, so decoded clips keep their samples.
class DecodedSounds : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 2, 1024, nullptr, 0), 0) << Mix_GetError();
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    /// Interleaved stereo samples of the file; empty when it does not decode.
    static std::vector<int16_t> Decode(const std::filesystem::path& file) {
        Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
        if (!chunk) return {};
        const auto* samples = reinterpret_cast<const int16_t*>(chunk->abuf);
        std::vector<int16_t> out(samples, samples + chunk->alen / sizeof(int16_t));
        Mix_FreeChunk(chunk);
        return out;
    }
    static std::vector<std::filesystem::path> Files(const std::filesystem::path& dir) {
        std::vector<std::filesystem::path> files;
        for (auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().extension() == ".ogg") files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    }
};

double Rms(const std::vector<int16_t>& s, size_t firstFrame, size_t frames) {
    double sum = 0;
    for (size_t i = 2 * firstFrame; i < 2 * (firstFrame + frames); ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(2 * frames));
}

// A click is a jump in the waveform's slope: the largest second difference across the loop point, over
// the 99.9th percentile of second differences within the track.
double SeamRatio(const std::vector<int16_t>& s) {
    const long n = long(s.size() / 2);
    auto at = [&](long frame, int channel) { return int(s[size_t(2 * (((frame % n) + n) % n) + channel)]); };
    int seam = 0;
    for (int c = 0; c < 2; ++c)
        for (long i = n - 3; i < n + 3; ++i)
            seam = std::max(seam, std::abs(at(i + 1, c) - 2 * at(i, c) + at(i - 1, c)));
    std::vector<int> inner;
    for (long i = 1; i + 1 < n; i += 7) inner.push_back(std::abs(at(i + 1, 0) - 2 * at(i, 0) + at(i - 1, 0)));
    std::nth_element(inner.begin(), inner.begin() + long(inner.size() * 999 / 1000), inner.end());
    return double(seam) / std::max(1, inner[inner.size() * 999 / 1000]);
}

TEST_F(DecodedSounds, EveryFileIsOggVorbisAt44100HzStereoAndDecodes) {
    std::vector<std::filesystem::path> all = Files(kSounds);
    for (auto& track : Files(kSounds / "music")) all.push_back(track);
    ASSERT_GE(all.size(), 13u) << "ten cues with the welcome, three tracks or more";
    for (auto& file : all) {
        VorbisFormat format = FormatOf(file);
        EXPECT_EQ(format.rate, kRate) << file;
        EXPECT_EQ(format.channels, 2) << file;
        EXPECT_FALSE(Decode(file).empty()) << file << ": " << Mix_GetError();
    }
}

TEST_F(DecodedSounds, TracksLastAMinuteAndLoopWithoutAClickOrAGap) {
    auto tracks = Files(kSounds / "music");
    ASSERT_GE(tracks.size(), 3u);
    for (auto& file : tracks) {
        std::vector<int16_t> s = Decode(file);
        const size_t frames = s.size() / 2;
        ASSERT_GE(frames, size_t(60 * kRate)) << file;
        EXPECT_LT(SeamRatio(s), 1.0) << file;
        // The music runs on through the loop point: neither end is a silence.
        const size_t edge = kRate / 20;
        const double whole = Rms(s, 0, frames);
        EXPECT_GT(Rms(s, 0, edge), whole / 10) << file << ": the start";
        EXPECT_GT(Rms(s, frames - edge, edge), whole / 10) << file << ": the end";
    }
}

TEST_F(DecodedSounds, CuesAreShortAndFadeToSilence) {
    for (auto& file : Files(kSounds)) {
        std::vector<int16_t> s = Decode(file);
        const size_t frames = s.size() / 2;
        EXPECT_LE(frames, size_t(3 * kRate)) << file;
        ASSERT_GT(frames, size_t(kRate / 50)) << file;
        int last = 0;
        for (size_t i = s.size() - 2 * (kRate / 1000); i < s.size(); ++i)
            last = std::max(last, std::abs(int(s[i])));
        EXPECT_LT(last, 32768 / 50) << file << ": its last millisecond is under -34 dB";
    }
}

}  // namespace
}  // namespace plovane
