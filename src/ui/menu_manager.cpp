/*
 * Runs the coin counter and the result panels of a map scene. OnCreate finds the nodes, wires the
 * buttons and hands the reward payouts to RewardHandBack; InitAnim prepares the tweens that
 * GameVictory and GameOver later play. Won coins enter LocalData at once, while _notShown holds
 * back what the counter has yet to show. Coins must therefore pass through Owe before CountUp,
 * whose single running routine brings the counter up to the total. Both result panels leave
 * through NextSceneThroughInterstitial, the reward-box room or a rewarded advertisement.
 */
#include "ui/menu_manager.h"

#include <algorithm>
#include <string>

#include "ads/reward_hand_back.h"
#include "platform/scene/node.h"
#include "platform/scene/random.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/tween.h"
#include "platform/scene/tween_manager.h"
#include "platform/services/event_log.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/tween_helpers.h"
#include "platform/ui/ui_rect.h"
#include "progress/game_manager.h"
#include "progress/game_statics.h"
#include "progress/local_data.h"
#include "ui/ad_calls.h"
#include "ui/audio_manager.h"
#include "ui/coin_flight.h"

namespace plovane {

// Cleared with the engine that filled it (progress/game_statics.h).
const bool kStaticsCleared = GameStatics::Register([] { MenuManager::UI.Reset(); });

namespace {
constexpr float kCountStepSeconds = 0.1f;
// Seven steps of 0.1 s make the payout count last 0.7 s, close to the 0.8 s until the last of the
// five coins lands.
constexpr int kPayoutSteps = 7;
constexpr int kFlyingCoins = 5;

}  // namespace

void MenuManager::OnCreate() {
    MenuManager* current = UI.Resolve();
    GameStatics::TieToCurrentEngine();
    if (!current || current == this) UI = Handle<MenuManager>(this);
    LocalData::GetCoin();

    Node& root = node();
    // A node that is not found leaves its handle empty, and later uses resolve the handle and skip
    // the step, so a scene without one of the panels still runs.
    _coin = root.FindComponentOrNull<UiRect>("Coin");
    _coinText = root.FindComponentOrNull<Text>("Coin/Text");
    _process = root.FindOrNull("GameProcess");
    _reward = root.FindOrNull("Reward/Plane");
    _victory = root.FindOrNull("GameVictory");
    if (Node* victory = _victory.Resolve()) {
        _victoryContent = victory->FindOrNull("Content");
        _victoryAdBtn = victory->FindComponentOrNull<Button>("Btn/AdButton");
        _victoryNextBtn = victory->FindOrNull("Btn/NextBtn");
        if (Node* content = _victoryContent.Resolve())
            _victoryCoinText = content->FindComponentOrNull<Text>("Coin/Text");
        if (Node* next = _victoryNextBtn.Resolve()) {
            _victoryNoBtn = next->FindComponentOrNull<Button>("NoButton");
            _victoryRewardBtn = next->FindComponentOrNull<Button>("GiftButton");
        }
    }
    _fail = root.FindOrNull("GameOver");
    if (Node* fail = _fail.Resolve()) _failSkipBtn = fail->FindComponentOrNull<Button>("Button/SkipBtn");

    if (Button* ad = _victoryAdBtn.Resolve())
        ad->AddClickListener(this, [this] {
            // The button goes away only when an advertisement is ready, so one panel cannot ask
            // for the doubling twice, and a click with nothing loaded does not lose the offer.
            if (AdCalls::RewardedLoaded())
                if (Button* b = _victoryAdBtn.Resolve()) b->node().SetActive(false);
            AdCalls::ShowRewarded(RewardAdType::VictoryReward);
        });
    if (Button* no = _victoryNoBtn.Resolve()) no->AddClickListener(this, [this] { VictoryNextBtn(); });
    if (Button* gift = _victoryRewardBtn.Resolve())
        gift->AddClickListener(this, [this] { VictoryRewardBtn(); });
    if (Node* fail = _fail.Resolve()) {
        if (Button* restart = fail->FindComponentOrNull<Button>("Button/RestartBtn"))
            restart->AddClickListener(this, [this] { RestartGame(); });
    }
    if (Button* skip = _failSkipBtn.Resolve())
        skip->AddClickListener([] { AdCalls::ShowRewarded(RewardAdType::Skip); });
    SetCoinText(LocalData::coin);
    // Must follow the lookups above, since InitAnim resolves the handles they fill.
    InitAnim();

    // The dispatcher pays rewards back through the field at call time: this scene may be gone by then.
    RewardHandBack::SetPayout(RewardAdType::VictoryReward, [](Component& dispatcher) {
        if (MenuManager* ui = UI.Resolve()) dispatcher.StartRoutine(ui->VictoryDoubleBtn());
    });
    RewardHandBack::SetPayout(RewardAdType::Skip, [](Component&) {
        if (MenuManager* ui = UI.Resolve()) ui->SkipLevel();
    });
    RewardHandBack::SetAdButtons(RewardHandBack::AdButtons::Hud, [] {
        if (MenuManager* ui = UI.Resolve()) ui->AdLoad();
    });
}

// Builds each panel tween once and keeps its handle; GameVictory and GameOver play them when the
// panel opens. The pulses have no handle kept, as nothing here needs to stop them.
void MenuManager::InitAnim() {
    Node* victory = _victory.Resolve();
    Node* fail = _fail.Resolve();
    if (victory) {
        if (Image* mask = victory->FindComponentOrNull<Image>("Mask"))
            _victoryMaskAnim = KeepForLater(TweenAlpha(mask, 0.5f, 0.5f), Ease::Linear);
        if (Node* content = _victoryContent.Resolve())
            _victoryContentAnim = KeepForLater(TweenScale(content, 1.0f, 0.75f), Ease::OutBack);
        if (Node* ad = victory->FindOrNull("Btn/AdButton")) {
            // The pulse changes the scale and the slide below changes local x, so the two can run
            // on the same node together.
            PulseForever(TweenScale(ad, 1.15f, 0.5f), Ease::OutCubic);
            _victoryAdBtnAnim = KeepForLater(TweenLocalX(ad, 0, 0.75f), Ease::OutBack);
        }
        if (Node* next = _victoryNextBtn.Resolve())
            _victoryNextBtnAnim = KeepForLater(TweenLocalX(next, 0, 0.75f), Ease::OutBack);
    }
    if (fail) {
        if (Image* mask = fail->FindComponentOrNull<Image>("Mask"))
            _failMaskAnim = KeepForLater(TweenAlpha(mask, 0.5f, 0.5f), Ease::Linear);
        if (UiRect* title = fail->FindComponentOrNull<UiRect>("Title"))
            _failTitleAnim = KeepForLater(TweenAnchoredPosition(title, {0, 250}, 0.5f), Ease::OutBack);
        if (Node* skip = fail->FindOrNull("Button/SkipBtn"))
            PulseForever(TweenScale(skip, 1.15f, 0.5f), Ease::Linear);
        // Despite the handle's name this scales the parent of both failure buttons. The skip
        // button's own pulse is on the child, so the two scales multiply instead of overwriting
        // each other.
        if (Node* buttons = fail->FindOrNull("Button"))
            _failSkipBtnAnim = KeepForLater(TweenScale(buttons, 1.0f, 0.5f), Ease::Linear);
        // Kept apart from the other failure tweens because GameOver plays it only once a restart
        // is allowed.
        if (CanvasGroup* group = fail->FindComponentOrNull<CanvasGroup>("Button/RestartBtn"))
            _failRestartBtnAnim = KeepForLater(TweenAlpha(group, 1.0f, 0.5f), Ease::Flash);
    }
}

void MenuManager::OnStart() {
    InitSetting();
    InitSize();
}

// Sizes the victory content from the panel's width, with caps reached at about 1080. A width of
// 720 gives content of about 456 by 360 and a title of about 503 by 215; the title's height
// follows the content's width, not its own.
void MenuManager::InitSize() {
    Node* victory = _victory.Resolve();
    UiRect* panel = victory ? victory->GetComponent<UiRect>() : nullptr;
    if (!panel) return;
    const float w = panel->size().x;
    const float c = std::min(w * 0.6333f, 684.0f);
    if (Node* content = _victoryContent.Resolve()) {
        if (auto* rect = content->GetComponent<UiRect>()) rect->SetSizeDelta({c, c * 0.7895f});
        if (UiRect* title = content->FindComponentOrNull<UiRect>("Title"))
            title->SetSizeDelta({std::min(w * 0.6981f, 754.0f), c * 0.4708f});
    }
}

void MenuManager::OnDestroy() {
    // Every coin was stored when it was won; only the counting is left undone.
    _tempCoinNum = _addCoinCount = _notShown = 0;
    // Another controller may hold the field, and it must stay registered when this one goes.
    if (UI.Resolve() == this) UI.Reset();
}

void MenuManager::SetCoinText(int shown) {
    if (Text* t = _coinText.Resolve()) t->SetText(std::to_string(shown));
}

void MenuManager::HandleCoin(int target, int count, const std::string& source) {
    // Stored when won or paid, so that a game killed during the count loses and gives nothing.
    const int before = LocalData::coin;
    LocalData::HandleCoin(target, source.c_str());
    // Takes the change really made to the total, not the amount asked for, so the counter ends on
    // the stored value. The subtraction is done in 64 bits so that it cannot overflow.
    const int moved = int(int64_t(LocalData::coin) - before);
    Owe(moved);
    CountUp(moved, count);
}

void MenuManager::CountUp(int amount, int count) {
    _tempCoinNum += amount;
    _addCoinCount += count;
    // While a run is going, the amount and steps just added are picked up by its loop; a second
    // routine would take steps from the same sums.
    if (!_isHandleCoin) StartRoutine(HandleCoinAnim());
}

Routine MenuManager::HandleCoinAnim() {
    _isHandleCoin = true;
    while (_addCoinCount > 0) {
        co_await WaitSeconds{kCountStepSeconds};
        // Dividing by the steps left absorbs the rounding: 23 coins in 5 steps go 4, 4, 5, 5, 5.
        // With 123 now stored, the counter shows 104, 108, 113, 118, 123. A joining amount is
        // spread over the combined steps.
        int step = _tempCoinNum / _addCoinCount;  // the rest spreads evenly over the steps left
        _tempCoinNum -= step;
        _notShown -= step;
        _addCoinCount -= 1;
        SetCoinText(int(int64_t(LocalData::coin) - _notShown));
    }
    // The last step divides by 1 and leaves nothing over, so this matters for coins handed in with
    // a count of 0, which appear at once. A payout still waiting for its count stays in _notShown.
    _notShown -= _tempCoinNum;
    _tempCoinNum = 0;
    SetCoinText(int(int64_t(LocalData::coin) - _notShown));
    _isHandleCoin = false;
}

void MenuManager::GameVictory(bool isBoxReward) {
    DropSettingForResult();
    AdLoad();
    if (GameManager* game = GameManager::instance.Resolve()) game->gamePlay = false;
    // True for curLevel 1, 11, 21 and so on: the gift button then takes the place of the plain
    // next button. Otherwise both stay as the scene has them.
    if ((LocalData::curLevel - 1) % 10 == 0) {
        if (Button* gift = _victoryRewardBtn.Resolve()) gift->node().SetActive(true);
        if (Button* no = _victoryNoBtn.Resolve()) no->node().SetActive(false);
    }
    int n = Random::Range(30, 120);
    if (isBoxReward) n += 200;
    // Kept for GetCoinAnim and for the doubling, which pays this same amount again, box bonus
    // included.
    _getCoinNum = n;
    if (Text* t = _victoryCoinText.Resolve()) t->SetText("+ " + std::to_string(n));
    if (Node* victory = _victory.Resolve()) victory->SetActive(true);
    for (TweenHandle h : {_victoryMaskAnim, _victoryContentAnim, _victoryAdBtnAnim, _victoryNextBtnAnim})
        PlayForward(h);
    EventLog::Write("panel", {{"name", "GameVictory"}});
    // The payout is the player's from the panel on; the counter shows it arrive from 1 s on.
    LocalData::HandleCoin(n, "victory");
    // Owed now though counted a second later: if another count runs in between, the counter leaves
    // this payout out instead of jumping ahead by it.
    Owe(n);
    StartRoutine(GetCoinAnim(1));
}

Routine MenuManager::GetCoinAnim(float time) {
    co_await WaitSeconds{time};
    // No Owe here, because both callers have already made it. A payout of 50 counts up as six
    // steps of 7 and one of 8.
    CountUp(_getCoinNum, kPayoutSteps);
    Node* content = _victoryContent.Resolve();
    for (int i = 0; i < kFlyingCoins; ++i) {
        FlyCoin(content ? content->FindOrNull("Coin/Icon") : nullptr, _coin.Resolve(), 0.4f);
        co_await WaitSeconds{0.1f};
        // Resolved again after each wait, as the node may have gone meanwhile; FlyCoin then makes
        // no coin.
        content = _victoryContent.Resolve();
    }
}

Routine MenuManager::VictoryDoubleBtn() {
    return DoubleRoutine(Handle<MenuManager>(this));
}

// Static, with the handle passed by value, so the suspended routine holds no this pointer. The
// handle is resolved again after each wait in the loop.
Routine MenuManager::DoubleRoutine(Handle<MenuManager> ui) {
    MenuManager* menu = ui.Resolve();
    if (!menu) co_return;
    const int payout = menu->_getCoinNum;
    LocalData::HandleCoin(payout, "victory");  // earned with the advertisement's reward
    menu->Owe(payout);
    // Runs on the menu and not on the dispatcher, since it works on the menu's members; the coins
    // are already stored if it is cut off.
    menu->StartRoutine(menu->GetCoinAnim(0));
    int shown = payout;
    for (int i = 0; i < 5; ++i) {
        co_await WaitSeconds{0.1f};
        menu = ui.Resolve();
        if (!menu) co_return;  // the scene is gone: touch nothing of it
        shown += payout / 5;
        if (Text* t = menu->_victoryCoinText.Resolve()) t->SetText("+ " + std::to_string(shown));
    }
    // Makes up for the rounding of payout / 5: a payout of 33 shows 39, 45, 51, 57, 63 and then
    // the exact 66.
    if (Text* t = menu->_victoryCoinText.Resolve()) t->SetText("+ " + std::to_string(2 * payout));
}

void MenuManager::NextSceneThroughInterstitial() {
    // The first two games counted go on without an interstitial; from a gameCount of 3 one is
    // shown if loaded. The return keeps the map from being loaded here as well.
    if (LocalData::gameCount > 2 && AdCalls::InterstitialLoaded()) {
        AdCalls::ShowInterstitial();  // its close loads the map
        return;
    }
    if (GameManager* game = GameManager::instance.Resolve()) game->JumpScene();
}

void MenuManager::VictoryNextBtn() {
    NextSceneThroughInterstitial();
}

void MenuManager::VictoryRewardBtn() {
    if (Node* room = _reward.Resolve()) room->SetActive(true);
    if (AudioManager* audio = AudioManager::instance.Resolve()) audio->GetConfettiSound();
}

Routine MenuManager::GameOver() {
    DropSettingForResult();
    AdLoad();
    if (Node* process = _process.Resolve()) process->SetActive(false);
    if (Node* fail = _fail.Resolve()) fail->SetActive(true);
    EventLog::Write("panel", {{"name", "GameOver"}});
    for (TweenHandle h : {_failMaskAnim, _failTitleAnim, _failSkipBtnAnim}) PlayForward(h);
    co_await WaitSeconds{2};
    // Until this is set, RestartGame ignores clicks, so the button does nothing while it is still
    // faded out.
    _isRestart = true;
    PlayForward(_failRestartBtnAnim);
}

void MenuManager::RestartGame() {
    if (!_isRestart) return;
    // Cleared before leaving, so a second click cannot start another interstitial or scene load.
    _isRestart = false;
    NextSceneThroughInterstitial();
}

void MenuManager::SkipLevel() {
    GameManager* game = GameManager::instance.Resolve();
    if (!game) return;
    // Read before CreateMapData moves curMap on; the event needs both the old and the new map. The
    // level is read afterwards, hence the minus 1.
    int map = LocalData::curMap;
    game->CreateMapData(true);
    EventLog::Write("level_passed", {{"map", map},
                                     {"level", LocalData::curLevel - 1},
                                     {"next_map", LocalData::curMap},
                                     {"box", false},
                                     {"skipped", true}});
    game->JumpScene();
}

// Called when either result panel opens and again through RewardHandBack, so the buttons can
// change while a panel is already up.
void MenuManager::AdLoad() {
    bool loaded = AdCalls::RewardedLoaded();
    if (Button* ad = _victoryAdBtn.Resolve()) ad->SetInteractable(loaded);
    if (Button* skip = _failSkipBtn.Resolve()) skip->SetInteractable(loaded);
}

}  // namespace plovane
