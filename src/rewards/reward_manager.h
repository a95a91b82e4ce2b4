// RewardManager: the reward-box room of a map scene, shown from the victory panel after a gift level.
// Nine closed boxes and three keys; each key opens one box. Eight boxes hold 100 … 199 coins; the best
// box holds a role skin, a stair skin or 1000 coins (a third each; a kind with nothing left to unlock
// pays the coins), shown in advance on the best-reward panel. When the keys are spent, a rewarded
// advertisement gives three more, or the player leaves; after the ninth box only "continue" remains.
// Leaving loads the next map. A box's coins are stored at its opening, with the visit (RewardVisit),
// and then fly to the HUD counter, which counts up to them; a visit that a killed game left open is
// opened again, as it was, at the next start.
#pragma once

#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/tween_handle.h"

namespace plovane {

class Button;
class Image;
class RewardBox;
struct RewardVisit;

class RewardManager : public Component {
  public:
    static inline Handle<RewardManager> instance;  // the room of the current scene

    static constexpr int kKeys = 3;  // keys per visit and per refill
    static constexpr int kBoxes = 9;
    static constexpr int kBestCoins = 1000;

    std::string rewardBtn;                     // template of one box (set by the scene)
    std::vector<std::string> rewardRoleList;   // picture of role skin i (set by the scene)
    std::vector<std::string> rewardStairList;  // picture of stair skin i (set by the scene)
    std::string cardBest, cardNormal;          // coin cards of the best box and of an ordinary box

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    /// Fills the room with nine new boxes.
    void InitReward();
    /// Three keys again; every box removed.
    void ResetRewardList();
    /// Opens one box, if a key is left and the box is still closed.
    void OpenBox(Handle<Node> box);
    /// Three more keys, after an earned rewarded advertisement.
    void GetMoreRewardNum();
    /// The advertisement button is pressable exactly while a rewarded advertisement is loaded.
    void AdLoad();
    /// Leaves the room: the next map loads.
    void BackHome();

    // Read by tests.
    int keysLeft() const { return _rewardNum; }
    int openedCount() const { return _rewardOpenNum; }
    Node* boxListOrNull() const { return _rewardList.Resolve(); }

  private:
    void FindNodes();
    void CountSkins();
    void InitAnim();
    void RoleSkinReward(RewardBox& box);
    void StairSkinReward(RewardBox& box);
    void SkinReward(RewardBox& box, bool role);
    void NoSkinReward(RewardBox& box);
    void ShowBestContent(int type);
    /// The pictures of a box of known contents (and the best-reward panel for the best box).
    void DressBox(RewardBox& box);
    /// A press on the box's closed lid opens it.
    void BindBox(Node* made);
    /// Shows an opened box as it stands after its opening.
    void ShowOpened(RewardBox& box);
    /// Saves the visit as it stands (part of the store write of a box's coins or skin).
    void SaveVisit() const;
    /// Fills the room with the boxes of a stored visit, opened ones opened, and its keys.
    void RestoreVisit(const RewardVisit& visit);
    Routine GetRewardAnim(Handle<Node> icon, int amount);
    Routine GetRewardBtnAnim();

    Handle<Node> _plane;
    Handle<Node> _rewardKey;
    Handle<Node> _rewardList;
    Handle<Node> _rewardContent;
    Handle<Node> _effects;
    int _rewardNum = kKeys;
    int _rewardOpenNum = 0;
    int _roleSum = -1, _stairSum = -1;  // -1 until counted
    std::vector<int> _allRoleSkin, _allStairSkin;
    Handle<Node> _rewardBestContent;
    Handle<Image> _rewardBestRole, _rewardBestStair;
    Handle<Node> _rewardBestCoin;
    Handle<Button> _rewardAdBtn, _rewardContinueBtn, _rewardNoBtn;
    TweenHandle _rewardBtnAnim, _rewardBackBtnAnim;
    int _refills = 0;  // keys given again this visit
    bool _leaving = false;
};

}  // namespace plovane
