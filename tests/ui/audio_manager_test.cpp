// The sound player's music: each world's track for its maps, and the welcome of the loading scene, which
// follows the stored music flag because no level controller exists yet.
#include "ui/audio_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/scene/sound_source.h"
#include "platform/services/preference_store.h"
#include "platform/services/prefs.h"
#include "progress/local_data.h"
#include "support/test_scene.h"

namespace plovane {
namespace {

// A sound player with three tracks for four worlds (worlds 0 and 3 share the first) and a welcome.
struct MusicPlayer {
    test::EngineFixture f;
    PreferenceStore store = PreferenceStore::InMemory();
    AudioManager* audio = nullptr;
    SoundSource* tracks[3] = {};
    SoundSource* welcome = nullptr;

    MusicPlayer() {
        Prefs::Attach(&store);
        Node* node = f.root->CreateChild("AudioManager");
        audio = node->AddComponent<AudioManager>();
        for (int k = 0; k < 3; ++k)
            tracks[k] =
                node->CreateChild("Track" + std::to_string(k))
                    ->AddComponent<SoundSource>(SoundSourceDef{"music/t" + std::to_string(k), 64, true});
        welcome = node->CreateChild("Loading")->AddComponent<SoundSource>(SoundSourceDef{"loading", 2.6f});
        audio->loading = Handle<SoundSource>(welcome);
        audio->background = Handle<SoundSource>(tracks[0]);
        for (int world : {0, 1, 2, 0}) audio->worldTracks.emplace_back(tracks[world]);
    }
    ~MusicPlayer() {
        Prefs::Attach(nullptr);
        LocalData::curMap = 0;
    }
    void PlayMap(int map) {
        LocalData::curMap = map;
        audio->GetBackground();
    }
    /// The index of the one track playing, or -1 when none or more than one plays.
    int Playing() const {
        int playing = -1;
        for (int k = 0; k < 3; ++k)
            if (tracks[k]->isPlaying()) {
                if (playing >= 0) return -1;
                playing = k;
            }
        return playing;
    }
};

TEST(AudioManagerMusic, EachMapPlaysItsWorldsTrackAndANewWorldsTrackReplacesTheLast) {
    MusicPlayer p;
    struct Case {
        int map;
        int track;
    } cases[] = {{0, 0}, {5, 1}, {6, 2}, {7, 0}, {3, 0}, {11, 0}, {2, 2}};
    for (const Case& c : cases) {
        p.PlayMap(c.map);
        EXPECT_EQ(p.Playing(), c.track) << "map " << c.map;
        EXPECT_EQ(p.audio->background, p.audio->TrackOfMap(c.map)) << "map " << c.map;
    }
    // The same world again starts its track from the beginning, as every new map scene does.
    const int before = p.tracks[2]->playCount();
    p.PlayMap(10);
    EXPECT_EQ(p.Playing(), 2);
    EXPECT_EQ(p.tracks[2]->playCount(), before + 1);
    p.audio->StopBackground();
    EXPECT_EQ(p.Playing(), -1) << "an advertisement stops whichever track plays";
}

TEST(AudioManagerMusic, WithoutWorldTracksTheBackgroundSourcePlaysForEveryMap) {
    MusicPlayer p;
    p.audio->worldTracks.clear();
    p.PlayMap(6);
    EXPECT_EQ(p.Playing(), 0);
    EXPECT_EQ(p.audio->TrackOfMap(-1), p.audio->background) << "no map known yet";
}

TEST(AudioManagerMusic, TheLoadingWelcomeFollowsTheStoredMusicFlag) {
    MusicPlayer p;
    p.audio->GetLoadingSound();
    EXPECT_TRUE(p.welcome->isPlaying()) << "a fresh store: music on";
    p.welcome->Stop();

    Prefs::SetString("Settings", R"({"music":false,"sound":true,"haptic":true})");
    p.audio->GetLoadingSound();
    EXPECT_FALSE(p.welcome->isPlaying());
    p.PlayMap(5);
    EXPECT_EQ(p.tracks[1]->playCount(), 0) << "music off: no track starts";
}

}  // namespace
}  // namespace plovane
