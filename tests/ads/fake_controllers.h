// Stand-ins for the controllers that offer rewarded ads (the HUD, the reward-box room, the skin shop):
// each registers its payouts and its ad-button refresh with RewardHandBack when created, reaching
// itself through its own static field at call time, as the real controllers do.
#pragma once

#include <string>
#include <thread>
#include <vector>

#include "ads/ads_manager.h"
#include "ads/reward_hand_back.h"
#include "platform/core/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/routine.h"
#include "platform/scene/sound_source.h"
#include "ui/audio_manager.h"

namespace plovane::test {

/// What the controllers saw, in order.
struct HandBackLog {
    struct Call {
        std::string what;           // "SkipLevel", "AdLoad" …
        bool musicPlaying = false;  // the music at that moment
        bool onMainThread = false;
        bool isLoaded = false;  // the dispatcher's flag at that moment
    };
    static inline std::vector<Call> calls;
    static inline std::thread::id mainThread;
    static inline int victoryRoutineSteps = 0;

    static void Record(const std::string& what) {
        AudioManager* audio = AudioManager::instance.Resolve();
        SoundSource* music = audio ? audio->background.Resolve() : nullptr;
        AdsManager* ads = AdsManager::instance.Resolve();
        calls.push_back({what, music && music->isPlaying(), std::this_thread::get_id() == mainThread,
                         ads && ads->isLoaded});
    }
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (auto& c : calls) names.push_back(c.what);
        return names;
    }
    static void Reset() {
        calls.clear();
        mainThread = std::this_thread::get_id();
        victoryRoutineSteps = 0;
    }
};

class FakeHud : public Component {
  public:
    static inline Handle<FakeHud> UI;
    void OnCreate() override {
        UI = this;
        RewardHandBack::SetPayout(RewardAdType::VictoryReward, [](Component& dispatcher) {
            if (FakeHud* ui = UI.Resolve()) dispatcher.StartRoutine(ui->VictoryDoubleBtn());
        });
        RewardHandBack::SetPayout(RewardAdType::Skip, [](Component&) {
            if (FakeHud* ui = UI.Resolve()) ui->SkipLevel();
        });
        RewardHandBack::SetAdButtons(RewardHandBack::AdButtons::Hud, [] {
            if (FakeHud* ui = UI.Resolve()) ui->AdLoad();
        });
    }
    Routine VictoryDoubleBtn() {
        HandBackLog::Record("VictoryDoubleBtn");
        co_await WaitSeconds{0.5f};
        ++HandBackLog::victoryRoutineSteps;  // reached even when the HUD's scene is gone
    }
    void SkipLevel() { HandBackLog::Record("SkipLevel"); }
    void AdLoad() { HandBackLog::Record("MenuManager.AdLoad"); }
};

class FakeRewardRoom : public Component {
  public:
    static inline Handle<FakeRewardRoom> instance;
    void OnCreate() override {
        instance = this;
        RewardHandBack::SetPayout(RewardAdType::RewardBox, [](Component&) {
            if (instance.Resolve()) HandBackLog::Record("GetMoreRewardNum");
        });
        RewardHandBack::SetAdButtons(RewardHandBack::AdButtons::RewardRoom, [] {
            if (instance.Resolve()) HandBackLog::Record("RewardManager.AdLoad");
        });
    }
};

class FakeShop : public Component {
  public:
    static inline Handle<FakeShop> instance;
    void OnCreate() override {
        instance = this;
        RewardHandBack::SetPayout(RewardAdType::AddCoin, [](Component&) {
            if (instance.Resolve()) HandBackLog::Record("GetMoreCoin");
        });
        RewardHandBack::SetAdButtons(RewardHandBack::AdButtons::SkinShop, [] {
            if (instance.Resolve()) HandBackLog::Record("SkinController.AdBtn");
        });
    }
};

}  // namespace plovane::test
