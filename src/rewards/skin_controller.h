// SkinController: the skin shop of a map scene. Two paged lists (role skins, stair skins), nine slots a
// page; coins buy a random draw among the locked slots of the page in front, watched as ten flashes and
// three blinks; unlocked slots are selected by tapping them; a rewarded advertisement gives 1000 coins.
// Closing the shop puts the chosen skins on the player, the scene's stairs and the idle pooled pieces.
// A page's record is saved the moment a slot is won, before any animation, so leaving mid-draw keeps
// the prize. Paging is SkinDrag's; the reward room unlocks through SaveUnlockSkin and ShowUnlockSkin.
// The draw (UnlockSkin), the coin tip and the coin gift live in skin_controller_draw.cpp.
#pragma once

#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/scene/tween_handle.h"
#include "rewards/skin_data.h"
#include "rewards/skin_type.h"

namespace plovane {

class Button;
class Image;
class ScrollView;
class Toggle;
class UiRect;

class SkinController : public Component {
  public:
    static inline Handle<SkinController> instance;  // the shop of the current scene

    static constexpr int kUnlockPrice = 5000;  // coins per draw
    static constexpr int kGiftCoins = 1000;    // the rewarded advertisement's gift

    SkinData defaultSkinData;  // record of a page with nothing stored (set by the scene)
    std::vector<SkinData> roleData;
    std::vector<SkinData> stairData;
    SkinType skinType = SkinType::Role;  // the list in front
    int nowIndex = 0;                    // the page shown by the list in front
    Handle<UiRect> _coin;                // where the gift's coins fly to (set by the scene)
    Handle<ScrollView> _roleRect;        // set by the scene
    Handle<ScrollView> _stairRect;       // set by the scene
    Handle<Button> openButton;           // the home panel's shop button (set by the scene)
    Handle<Button> backButton;           // the shop's back button (set by the scene)

    void OnCreate() override;
    void OnStart() override;
    /// While the shop is open: the unlock buttons look unavailable below the price (a press still
    /// shows the coin tip).
    void OnFrame() override;
    void OnDestroy() override;

    void OpenButton();
    void BackButton();
    void SelectRoleSkin(bool isOn);
    void SelectStairSkin(bool isOn);
    /// Both ad buttons are pressable exactly while a rewarded advertisement is loaded.
    void AdBtn();
    /// The rewarded advertisement's gift: 1000 coins, five flying to the counter.
    void GetMoreCoin();
    /// The unlock button of the list in front is pressable exactly while its page has a locked slot.
    void RefreshList();
    /// Records slot `result` of page `index` as unlocked: page record saved, LocalData told.
    void SaveUnlockSkin(int index, int result, SkinType type);
    /// Shows slot `target` of page `index` unlocked, lifts the draw mask, refreshes the unlock button.
    void ShowUnlockSkin(int index, int target, SkinType type);

    /// The page node `page` of a list's content, or null.
    static Node* PageOrNull(ScrollView* list, int page);
    /// Pages in a list (children of its content).
    static int PageCount(ScrollView* list);

    // Read by tests.
    bool isDrawing() const;
    int lastFlash() const { return _random; }

  private:
    void FindNodes();
    void InitAnim();
    void InitData();
    void InitSelectSkin();
    void InitSize();
    void InitHomeRole();
    void HideCurrent();
    void ToggleRole();
    void ToggleStair();
    void BringToFront(SkinType front);
    void SwapViews(bool roleInFront);
    void SelectSkin(bool isOn, SkinType type);
    void BindSlotToggles(ScrollView* list, SkinType type);
    std::vector<SkinData>& DataOf(SkinType type) { return type == SkinType::Stair ? stairData : roleData; }
    ScrollView* ListOf(SkinType type) const;

    // skin_controller_draw.cpp
    Routine UnlockSkin();
    int RandomResult(const SkinData& page) const;
    int RandomNumber(const std::vector<int>& surplusList);
    void ShowCoinTip();
    void InvokeTip();
    Routine AddCoin(Handle<Node> target);

    Handle<Node> _plane;
    int _random = 0;        // slot lit by the last flash; survives from one draw to the next
    int _unLockRandom = 0;  // slot won by the current draw
    bool _isInit = false;   // the start-up selection has been shown
    TweenHandle _roleRectAnim, _stairRectAnim;
    TweenHandle _tipNeedCoinAnim, _tipTextAnim;
    TweenHandle _viewListAnim, _bgShowAnim, _backBtnAnim, _roleModelAnim, _stairModelAnim;
    float _canvasWidth = 1080;
    float _roleViewY = 0, _stairViewY = 0;
    Handle<Node> _viewList;
    Handle<UiRect> _roleView, _stairView;
    Handle<ScrollView> _curRect;
    Handle<Button> _roleUnLockBtn, _stairUnLockBtn;
    Color _unlockColor{1, 1, 1, 1};  // the unlock buttons' colour in the scene: a draw is affordable
    Handle<Button> _roleAdBtn, _stairAdBtn;
    Handle<Button> _roleToggle, _stairToggle;
    Handle<Node> _drawMask;
    Handle<Image> _tipNeedCoin;
    Handle<Node> skinRoleModel;
    Handle<Node> skinStairModel;
    Handle<Node> homeRoleModel;
};

}  // namespace plovane
