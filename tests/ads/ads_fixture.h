// A real engine with the ad platform of the game: the main-thread queue and both sandbox networks on
// a node kept across loads, a map scene (build index 1) as the active scene, the sound player with its
// music, and a level controller (whose settings switch the music on). The fixture's own engine gives the
// ad code a clean world (store, device, hand-backs, and the game statics, cleared when it goes); only
// the sandbox's ad overlay, which lives beside the program, is reset on both ends.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "ads/ads_manager.h"
#include "ads/reward_hand_back.h"
#include "platform/scene/engine.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/scene/sound_source.h"
#include "platform/services/device.h"
#include "platform/services/main_thread_queue.h"
#include "platform/services/prefs.h"
#include "progress/config.h"
#include "progress/game_manager.h"
#include "progress/local_data.h"
#include "sandbox/ad_overlay.h"
#include "sandbox/sandbox_first_network.h"
#include "sandbox/sandbox_second_network.h"
#include "support/test_scene.h"
#include "ui/audio_manager.h"

namespace plovane::test {

struct AdsFixture {
    static constexpr float kFrame = 1.0f / 60.0f;

    FunctionSceneSource source;
    std::unique_ptr<Engine> engine;
    MainThreadQueue* queue = nullptr;
    SandboxFirstNetwork* first = nullptr;
    SandboxSecondNetwork* second = nullptr;
    SoundSource* music = nullptr;
    GameManager* game = nullptr;
    std::thread::id mainThread = std::this_thread::get_id();

    explicit AdsFixture(SandboxNetworkDef def = {}) {
        AdOverlay::_reset();
        engine = std::make_unique<Engine>();
        engine->scenes().SetSource(&source);
        for (const char* name : {"Loading", "Map0", "Map1", "Map2"}) {
            engine->scenes().RegisterScene(name);
            source.scenes[name] = [](Scene& scene) { scene.CreateRoot("Ground"); };
        }
        Node* platform = engine->scenes().persistentScene().CreateRoot("AdPlatform");
        queue = platform->AddComponent<MainThreadQueue>();
        first = platform->AddComponent<SandboxFirstNetwork>(def);
        second = platform->AddComponent<SandboxSecondNetwork>(def);
        Node* sound = engine->scenes().persistentScene().CreateRoot("Audio");
        music = sound->AddComponent<SoundSource>(SoundSourceDef{"music", 60, true});
        sound->SetActive(false);
        auto* audio = sound->AddComponent<AudioManager>();
        audio->background = music;
        sound->SetActive(true);
        ActivateMap(1);
    }
    ~AdsFixture() {
        engine.reset();
        AdOverlay::_reset();
    }

    /// A fresh active scene "Map<n>" (build index n + 1 for n < 2) holding a level controller.
    void ActivateMap(int buildIndex) {
        auto scene = std::make_unique<Scene>(
            buildIndex == 0 ? "Loading" : "Map" + std::to_string(buildIndex - 1), buildIndex);
        scene->CreateRoot("Level")->AddComponent<GameManager>();
        engine->scenes()._activate(std::move(scene));
        game = GameManager::instance.Resolve();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame(kFrame);
    }
    /// Frames of 1/60 s until `done` holds or `seconds` of game time have passed; true when it holds.
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < int(seconds / kFrame) + 1; ++i) {
            if (done()) return true;
            engine->Frame(kFrame);
        }
        return done();
    }
    /// Frames with a short real pause between them, for work of other threads (HTTP), until `done`
    /// holds or `wallSeconds` of real time have passed.
    bool RunUntilReal(const std::function<bool()>& done, double wallSeconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine->Frame(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
};

}  // namespace plovane::test
