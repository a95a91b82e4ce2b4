// The reward room's visit: saved as it changes, and filled again from the record after a kill.
#include "platform/scene/node.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/text.h"
#include "rewards/reward_box.h"
#include "rewards/reward_manager.h"
#include "rewards/reward_visit.h"

namespace plovane {

// Rebuilds the whole record from the live children of the reward list, skipping those without a
// RewardBox, so a save needs no bookkeeping beyond the room itself.
void RewardManager::SaveVisit() const {
    RewardVisit visit;
    if (Node* list = _rewardList.Resolve())
        for (auto& child : list->children())
            if (const RewardBox* box = child->GetComponent<RewardBox>())
                visit.boxes.push_back({int(box->type), box->result, box->opened});
    visit.keys = _rewardNum;
    visit.opened = _rewardOpenNum;
    visit.refills = _refills;
    visit.Save();
}

// Sets the final scales directly instead of playing the opening, and pays nothing; a part the box
// lacks is skipped.
void RewardManager::ShowOpened(RewardBox& box) {
    Node& node = box.node();
    if (Node* closed = node.FindOrNull("Btn")) closed->SetLocalScale({0, 0, 0});
    if (box.type == RewardType::Coin || box.type == RewardType::Normal) {
        if (Text* amount = node.FindComponentOrNull<Text>("Coin/Content/Text"))
            amount->SetText(std::to_string(box.result));
        if (Node* coin = node.FindOrNull("Coin")) coin->SetLocalScale({1, 1, 1});
        if (Node* icon = node.FindOrNull("Coin/Icon")) icon->SetLocalScale({0, 0, 0});  // flown already
    } else {
        const bool role = box.type == RewardType::Role;
        if (Node* shown = node.FindOrNull(role ? "Skin/Content/Role" : "Skin/Content/Stair"))
            shown->SetActive(true);
        if (Node* skin = node.FindOrNull("Skin")) skin->SetLocalScale({1, 1, 1});
    }
    // Types other than Normal mark the best box, so its opening also turns on the "Get" mark of
    // the best-prize display.
    if (box.type != RewardType::Normal)
        if (Node* content = _rewardBestContent.Resolve())
            if (Node* got = content->FindOrNull("Get")) got->SetActive(true);
}

void RewardManager::RestoreVisit(const RewardVisit& visit) {
    Node* list = _rewardList.Resolve();
    for (const RewardVisit::Box& stored : visit.boxes) {
        Node* made = SceneManager::Get().InstantiateTemplate(rewardBtn, list);
        RewardBox* box = made ? made->GetComponent<RewardBox>() : nullptr;
        if (!box) continue;
        // Type and result go in first because ShowOpened picks the coin or skin look and the
        // amount from them.
        box->type = RewardType(stored.type);
        box->result = stored.result;
        box->opened = stored.opened;
        DressBox(*box);
        if (box->opened) ShowOpened(*box);
        BindBox(made);
    }
    // Copied before the key icons and the zero test below, which read the restored count.
    _rewardNum = visit.keys;
    _rewardOpenNum = visit.opened;
    _refills = visit.refills;
    // With two keys left, icons 0 and 1 are on and the rest are off.
    if (Node* keys = _rewardKey.Resolve())
        for (int i = 0; i < keys->childCount(); ++i)
            if (Node* key = keys->GetChildOrNull(i)) key->SetActive(i < _rewardNum);
    if (_rewardNum <= 0) StartRoutine(GetRewardBtnAnim());
}

}  // namespace plovane
