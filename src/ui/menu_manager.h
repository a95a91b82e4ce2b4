// MenuManager: the HUD controller of a map scene, on the scene's canvas. Owns the coin counter (a
// count-up in 0.1 s steps, then one store write), the victory panel (payout, doubling through a
// rewarded advertisement, on to the next map or the reward-box room) and the failure panel (restart,
// or skip through a rewarded advertisement); hosts the settings panel (menu_settings.cpp).
// Coins handed to the counter, and a payout owed by an open victory panel, are committed when the
// scene is left early, each exactly once.
#pragma once

#include <string>

#include "platform/core/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/tween_handle.h"

namespace plovane {

class Button;
class Image;
class Text;
class Toggle;
class UiRect;

class MenuManager : public Component {
  public:
    static inline Handle<MenuManager> UI;  // the HUD controller of the current scene

    Handle<UiRect> _coin;  // the HUD coin counter; flying coins land on it

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    /// Opens the victory panel: 30 … 119 coins (+ 200 with the end box), counted up from 1 s on.
    void GameVictory(bool isBoxReward);
    /// The failure panel's routine: panel in, restart allowed after 2 s.
    Routine GameOver();
    /// Adds `target` coins (negative to spend) to the stored total at once, then counts the counter
    /// up to it in `count` steps of 0.1 s; an amount handed in while a run is going joins it. source
    /// names what paid, in the "coins" event line.
    void HandleCoin(int target, int count, const std::string& source = "other");
    /// Only the counting: `amount` coins already added to the stored total reach the counter in
    /// `count` steps. Until then the counter shows the total less what is still to come.
    void CountUp(int amount, int count);
    /// Coins added to the total that the counter is still to show (its count-up to come).
    void Owe(int amount) { _notShown += amount; }
    /// The doubling after a rewarded advertisement. The routine holds only a handle to this
    /// controller, so it may run on the dispatcher's node and outlive the scene.
    Routine VictoryDoubleBtn();
    /// Counts the level as passed and loads the next map.
    void SkipLevel();
    /// The two advertisement buttons are interactable exactly while a rewarded ad is loaded.
    void AdLoad();

    // Read by tests.
    int getCoinNum() const { return _getCoinNum; }
    bool isRestart() const { return _isRestart; }
    bool isHandleCoin() const { return _isHandleCoin; }

  private:
    void InitAnim();
    void InitSize();
    Routine GetCoinAnim(float time);
    Routine HandleCoinAnim();
    static Routine DoubleRoutine(Handle<MenuManager> ui);
    void VictoryNextBtn();
    void VictoryRewardBtn();
    void RestartGame();
    /// The interstitial rule of the next and restart buttons, else the chosen map loads now.
    void NextSceneThroughInterstitial();
    void SetCoinText(int shown);

    // Settings panel (menu_settings.cpp).
    void InitSetting();
    void OpenSetting(bool isHome);
    void CloseSetting();
    void InvokeCloseSetting();
    /// A victory or failure panel opens: an open settings panel goes at once (no click), so the
    /// result is seen in front; its tweens run back to the start for the next opening.
    void DropSettingForResult();
    void HandleButton(const std::string& current);

    Handle<Text> _coinText;
    Handle<Node> _process;
    Handle<Node> _reward;
    Handle<Node> _victory;
    Handle<Node> _victoryContent;
    Handle<Text> _victoryCoinText;
    Handle<Button> _victoryAdBtn;
    Handle<Node> _victoryNextBtn;
    Handle<Button> _victoryNoBtn;
    Handle<Button> _victoryRewardBtn;
    Handle<Node> _fail;
    Handle<Button> _failSkipBtn;
    bool _isRestart = false;
    TweenHandle _victoryMaskAnim, _victoryContentAnim, _victoryAdBtnAnim, _victoryNextBtnAnim;
    TweenHandle _failMaskAnim, _failTitleAnim, _failSkipBtnAnim, _failRestartBtnAnim;
    int _tempCoinNum = 0;   // handed to the counter, not yet counted up on screen
    int _addCoinCount = 0;  // count-up steps still to run
    int _notShown = 0;      // in the stored total, not yet shown (the count-up, and payouts to come)
    bool _isHandleCoin = false;
    int _getCoinNum = 0;  // this level's payout

    Handle<Button> _homeSettingBtn;
    Handle<Button> _gameSettingBtn;
    Handle<Node> _setting;
    Handle<Node> _settingPlane;
    Handle<Image> _settingMask;
    Handle<Button> _settingHome;
    Handle<Button> _settingClose;
    Handle<Toggle> _settingMusic;
    Handle<Toggle> _settingSound;
    Handle<Toggle> _settingHaptic;
    TweenHandle _settingPlaneAnim;
    TweenHandle _settingMaskAnim;
};

}  // namespace plovane
