// The window front end's sound: sources play and stop their clips on mixer channels (through the sound
// events of the frame description); with no usable audio device the dummy driver takes over, and
// without that the game plays silently.
#include "frontend/window/audio_out.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "frame/frame_describer.h"
#include "platform/scene/sound_source.h"
#include "support/run_program.h"
#include "support/test_scene.h"

namespace plovane {
namespace {

const std::filesystem::path kSounds = std::filesystem::path(PLOVANE_CONTENT_DIR) / "sounds";

// SDL_AUDIODRIVER names a driver that does not exist, so the first attempt always fails.
class NoAudioDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old;
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        describer_.ListenToSounds();
    }
    void TearDown() override {
        if (old_)
            setenv("SDL_AUDIODRIVER", old_->c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }
    /// The sounds since the last frame, handed to `audio` as the window does.
    void Present(AudioOut& audio) { audio.Play(describer_.DescribeStateOnly({540, 960})); }
    SoundSource* AddSource(const std::string& clip, bool loop = false) {
        return f_.root->CreateChild(clip)->AddComponent<SoundSource>(SoundSourceDef{clip, 1, loop, 0.5f});
    }

    std::optional<std::string> old_;
    test::EngineFixture f_;
    FrameDescriber describer_;
};

TEST_F(NoAudioDevice, FallsBackToTheDummyDriverWhereMusicAndCuesStillPlayRestartAndStop) {
    AudioOut audio(AudioOutDef{.soundsDir = kSounds});
    std::string why;
    ASSERT_EQ(audio.Open(&why), AudioOutput::Dummy) << why;
    EXPECT_EQ(audio.driverName(), "dummy");
    EXPECT_NE(why.find("no audio device"), std::string::npos) << why;
    EXPECT_EQ(why.find('\n'), std::string::npos) << "one line: " << why;
    EXPECT_EQ(audio.clipCount(), 10u) << "nine cues and the welcome; the tracks are streamed when played";

    // The longest cues, so that none runs out while the test looks.
    SoundSource* music = AddSource("music/meadow", true);
    SoundSource* victory = AddSource("victory");
    SoundSource* gameOver = AddSource("game_over");
    music->Play();
    victory->Play();
    gameOver->Play();
    Present(audio);
    EXPECT_EQ(audio.playingChannels(), 3);
    EXPECT_EQ(audio.playingTrack(), "music/meadow");
    victory->Play();  // a restart takes no second channel
    music->Play();
    Present(audio);
    EXPECT_EQ(audio.playingChannels(), 3);

    // Another world's track takes over; the stop of the one it replaced leaves it playing.
    SoundSource* snow = AddSource("music/snow", true);
    snow->Play();
    Present(audio);
    EXPECT_EQ(audio.playingTrack(), "music/snow");
    music->Stop();
    Present(audio);
    EXPECT_EQ(audio.playingTrack(), "music/snow");
    snow->Stop();
    Present(audio);
    EXPECT_EQ(audio.playingTrack(), "");
    EXPECT_EQ(audio.playingChannels(), 2);
    AddSource("no_such_clip")->Play();  // reported, not played
    AddSource("music/no_such_track", true)->Play();
    Present(audio);
    EXPECT_EQ(audio.playingChannels(), 2);
    EXPECT_EQ(audio.playingTrack(), "");
}

TEST_F(NoAudioDevice, PlaysSilentlyWhenTheFallbackDriverFailsToo) {
    AudioOut audio(AudioOutDef{.soundsDir = kSounds, .fallbackDriver = "no-such-fallback"});
    std::string why;
    EXPECT_EQ(audio.Open(&why), AudioOutput::Silent);
    EXPECT_EQ(audio.driverName(), "");
    EXPECT_NE(why.find("playing silently"), std::string::npos) << why;
    EXPECT_EQ(why.find('\n'), std::string::npos) << "one line: " << why;
    SoundSource* coin = AddSource("coin");
    coin->Play();
    coin->Stop();
    Present(audio);
    EXPECT_EQ(audio.playingChannels(), 0);
    EXPECT_EQ(audio.clipCount(), 0u);
}

TEST_F(NoAudioDevice, LeavesTheGameRunningInTheWindowWithOneLineAboutSound) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto dir = test::MakeTempDir("no-audio");
    auto run = test::RunProgram({"--seconds", "1", "--data-dir", dir.string(), "--events"});
    std::filesystem::remove_all(dir);
    if (run.err.find("cannot open the window") != std::string::npos) GTEST_SKIP() << run.err;
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    nlohmann::json exit = run.FirstEvent("exit");
    ASSERT_TRUE(exit.is_object()) << run.out;
    EXPECT_EQ(exit["reason"], "seconds");
    int soundLines = 0;
    for (size_t at = 0; (at = run.err.find("audio", at)) != std::string::npos; at = run.err.find('\n', at))
        ++soundLines;
    EXPECT_EQ(soundLines, 1) << run.err;
}

}  // namespace
}  // namespace plovane
