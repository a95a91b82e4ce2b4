/*
 * Runs the reward room from filling it with boxes to leaving for the next map. Creation finds the
 * nodes, prepares the button tweens and registers the advertisement callbacks; InitReward then
 * restores a stored visit or draws new boxes and saves them. A press leads to OpenBox, which
 * spends a key, pays out and saves the visit in one batch, and leaves the showing to routines.
 * Once the keys are gone, the buttons appear: GetMoreRewardNum refills the keys after an
 * advertisement, and BackHome clears the stored visit and leaves. Nodes and components are held by
 * handles and resolved at each use, since they may be gone by then.
 */
#include "rewards/reward_manager.h"

#include <algorithm>

#include "ads/reward_hand_back.h"
#include "platform/scene/engine.h"
#include "platform/scene/node.h"
#include "platform/scene/particle_effect.h"
#include "platform/scene/random.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/tween.h"
#include "platform/scene/tween_manager.h"
#include "platform/services/event_log.h"
#include "platform/services/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "platform/ui/tween_helpers.h"
#include "platform/ui/ui_rect.h"
#include "progress/game_manager.h"
#include "progress/game_statics.h"
#include "progress/local_data.h"
#include "rewards/reward_box.h"
#include "rewards/reward_visit.h"
#include "rewards/skin_controller.h"
#include "ui/ad_calls.h"
#include "ui/audio_manager.h"
#include "ui/menu_manager.h"

namespace plovane {

// Cleared with the engine that filled it (progress/game_statics.h).
const bool kStaticsCleared = GameStatics::Register([] { RewardManager::instance.Reset(); });

namespace {
// Compared only once the keys are spent. With three keys at a time, each refilled after the last
// is used, that happens at 3, 6 and 9 opened boxes, so the first two offer an advertisement and
// the ninth box ends the visit.
constexpr int kOpenedForContinue = 7;  // from this many opened boxes on, only "continue" is offered

Tween* Resolve(TweenHandle h) {
    return Engine::Current().tweens().Resolve(h);
}
AudioManager* Audio() {
    return AudioManager::instance.Resolve();
}
// Accepts null, so a node that a scene lacks just skips its step.
void SetActive(Node* node, bool on) {
    if (node) node->SetActive(on);
}
Node* NodeOf(Component* c) {
    return c ? &c->node() : nullptr;
}
}  // namespace

void RewardManager::OnCreate() {
    GameStatics::TieToCurrentEngine();
    // A room that is already live keeps the static handle; a second one does not replace it.
    if (!instance.Resolve()) instance = Handle<RewardManager>(this);
    // The nodes must be found first: InitAnim builds its tweens on them.
    FindNodes();
    InitAnim();
    // The dispatcher outlives this scene: reach the room through the field at call time.
    RewardHandBack::SetPayout(RewardAdType::RewardBox, [](Component&) {
        if (RewardManager* room = instance.Resolve()) room->GetMoreRewardNum();
    });
    RewardHandBack::SetAdButtons(RewardHandBack::AdButtons::RewardRoom, [] {
        if (RewardManager* room = instance.Resolve()) room->AdLoad();
    });
}

void RewardManager::OnStart() {
    CountSkins();
    // A visit the game was killed in: the room opens again (filling itself from the record).
    if (Node* plane = _plane.Resolve(); plane && !plane->activeSelf() && RewardVisit::Load(kBoxes))
        plane->SetActive(true);
}

void RewardManager::OnDestroy() {
    // Only the registered room clears the handle, so destroying another instance leaves the live
    // one reachable.
    if (instance.Resolve() == this) instance.Reset();
}

// Looks up the room's nodes by path. A path that is not found leaves its handle empty, and the
// code using it skips that part; without "Plane" nothing below is looked up and no button gets a
// listener.
void RewardManager::FindNodes() {
    _plane = node().FindOrNull("Plane");
    Node* plane = _plane.Resolve();
    if (!plane) return;
    _rewardContent = plane->FindOrNull("RewardContent");
    _effects = plane->FindOrNull("Effects");
    if (Node* content = _rewardContent.Resolve()) {
        _rewardKey = content->FindOrNull("BestReward/RewardNum");
        _rewardList = content->FindOrNull("Reward/Viewport/Content");
        _rewardBestContent = content->FindOrNull("BestReward/Content");
    }
    if (Node* best = _rewardBestContent.Resolve()) {
        _rewardBestRole = best->FindComponentOrNull<Image>("Role");
        _rewardBestStair = best->FindComponentOrNull<Image>("Stair");
        _rewardBestCoin = best->FindOrNull("Coin");
    }
    _rewardAdBtn = plane->FindComponentOrNull<Button>("Btn/Button/AdButton");
    _rewardContinueBtn = plane->FindComponentOrNull<Button>("Btn/Button/ContinueButton");
    _rewardNoBtn = plane->FindComponentOrNull<Button>("Btn/NoButton");
    // The listener only asks for the advertisement. The keys come later, through the payout
    // registered in OnCreate.
    if (Button* ad = _rewardAdBtn.Resolve())
        ad->AddClickListener([] { AdCalls::ShowRewarded(RewardAdType::RewardBox); });
    // The listeners hold a handle instead of this, so a press that arrives after the room is
    // destroyed does nothing.
    Handle<RewardManager> self(this);
    for (Button* leave : {_rewardNoBtn.Resolve(), _rewardContinueBtn.Resolve()})
        if (leave)
            leave->AddClickListener([self] {
                if (RewardManager* room = self.Resolve()) room->BackHome();
            });
}

// Nine skins to a page: two role pages give a sum of 18 and the ids 0 to 17. Without a shop both
// sums are 0, which SkinReward takes as nothing left to unlock, so the best box pays coins.
void RewardManager::CountSkins() {
    SkinController* shop = SkinController::instance.Resolve();
    _roleSum = shop ? SkinController::PageCount(shop->_roleRect.Resolve()) * 9 : 0;
    _stairSum = shop ? SkinController::PageCount(shop->_stairRect.Resolve()) * 9 : 0;
    _allRoleSkin.clear();
    _allStairSkin.clear();
    for (int i = 0; i < _roleSum; ++i) _allRoleSkin.push_back(i);
    for (int i = 0; i < _stairSum; ++i) _allStairSkin.push_back(i);
}

void RewardManager::InitAnim() {
    Node* plane = _plane.Resolve();
    if (!plane) return;
    if (Button* ad = _rewardAdBtn.Resolve())
        PulseForever(TweenScale(ad->node().parent(), 1.15f, 0.5f), Ease::OutCubic);
    // This tween and the next are built once and kept by handle: GetRewardBtnAnim plays them
    // forward to show the buttons, and GetMoreRewardNum plays them backwards to hide them again.
    _rewardBtnAnim = KeepForLater(TweenScale(plane->FindOrNull("Btn"), 1.0f, 0.35f), Ease::Linear);
    if (Button* no = _rewardNoBtn.Resolve())
        _rewardBackBtnAnim =
            KeepForLater(TweenAlpha(no->node().GetComponent<CanvasGroup>(), 1, 0.5f), Ease::OutQuad);
}

// Fills the list, either from a stored visit or with new boxes. It does not set the key and opened
// counts for new boxes: those come from their initial values or from ResetRewardList.
void RewardManager::InitReward() {
    if (_roleSum < 0) CountSkins();  // shown before the first frame of the scene
    Node* list = _rewardList.Resolve();
    // Without a list or a box template nothing is made, logged or saved.
    if (!list || rewardBtn.empty()) return;
    EventLog::Write("panel", {{"name", "Reward"}});
    // The stored visit goes first, so showing the room again brings back the same boxes instead of
    // a fresh draw.
    if (std::optional<RewardVisit> stored = RewardVisit::Load(kBoxes)) {
        RestoreVisit(*stored);
        return;
    }
    _refills = 0;
    // One index is drawn before the loop, so no more than one box can be the best one.
    const int best = Random::Range(0, kBoxes);
    for (int i = 0; i < kBoxes; ++i) {
        Node* made = SceneManager::Get().InstantiateTemplate(rewardBtn, list);
        RewardBox* box = made ? made->GetComponent<RewardBox>() : nullptr;
        if (!box) continue;
        if (i == best) {
            // The coin prize is set before the draw because NoSkinReward changes only pictures.
            // Whether the draw picks coins or SkinReward finds no skin to offer, the box already
            // holds 1000 coins.
            box->type = RewardType::Coin;
            box->result = kBestCoins;
            const int k = Random::Range(0, 3);
            if (k == 0)
                RoleSkinReward(*box);
            else if (k == 1)
                StairSkinReward(*box);
            else
                NoSkinReward(*box);
        } else {
            box->type = RewardType::Normal;
            // The upper bound is exclusive: 100 to 199 coins.
            box->result = Random::Range(100, 200);
            DressBox(*box);
        }
        BindBox(made);
    }
    // Saved before any box is opened, so a game killed now finds the same contents at the next
    // start.
    SaveVisit();
}

// The listener keeps handles to both the room and the box, as either may be destroyed before a
// press arrives.
void RewardManager::BindBox(Node* made) {
    Handle<RewardManager> self(this);
    Handle<Node> boxNode(made);
    if (Button* btn = made->FindComponentOrNull<Button>("Btn"))
        btn->AddClickListener([self, boxNode] {
            if (RewardManager* room = self.Resolve()) room->OpenBox(boxNode);
        });
}

void RewardManager::RoleSkinReward(RewardBox& box) {
    SkinReward(box, true);
}
void RewardManager::StairSkinReward(RewardBox& box) {
    SkinReward(box, false);
}

// Draws a skin the player does not own yet, each with the same chance, and falls back to the coins
// already set in the box when there is none.
void RewardManager::SkinReward(RewardBox& box, bool role) {
    const std::vector<int32_t>& owned = role ? LocalData::unlockRoleSkin : LocalData::unlockStairSkin;
    const std::vector<int>& all = role ? _allRoleSkin : _allStairSkin;
    const int sum = role ? _roleSum : _stairSum;
    if (int(owned.size()) >= sum) {
        NoSkinReward(box);
        return;
    }
    // With 18 skins and 0 and 3 owned, 16 candidates remain: 1, 2, 4 and so on to 17. A draw of
    // index 2 then gives skin 4.
    std::vector<int> candidates;
    for (int id : all)
        if (std::find(owned.begin(), owned.end(), id) == owned.end()) candidates.push_back(id);
    if (candidates.empty()) {  // the owned list holds ids the lists do not have: nothing to offer
        NoSkinReward(box);
        return;
    }
    box.type = role ? RewardType::Role : RewardType::Stair;
    box.result = candidates[size_t(Random::Range(0, int(candidates.size())))];
    DressBox(box);
}

// Sets pictures from type and result alone, without drawing or changing the contents. Any type but
// Normal also changes the best-reward panel, so only the best box may carry one.
void RewardManager::DressBox(RewardBox& box) {
    if (box.type == RewardType::Normal) {
        if (Image* card = box.node().FindComponentOrNull<Image>("Coin/Content")) card->SetSprite(cardNormal);
        return;
    }
    if (box.type == RewardType::Coin) {
        NoSkinReward(box);
        return;
    }
    const bool role = box.type == RewardType::Role;
    const std::vector<std::string>& pictures = role ? rewardRoleList : rewardStairList;
    // There may be fewer pictures than skins; the check keeps the index inside the list.
    const std::string picture =
        box.result < int(pictures.size()) ? pictures[size_t(box.result)] : std::string();
    // Only the picture is set here. OpenBox activates the node, so the skin stays hidden in the
    // closed box.
    if (Image* shown =
            box.node().FindComponentOrNull<Image>(role ? "Skin/Content/Role" : "Skin/Content/Stair"))
        shown->SetSprite(picture);
    ShowBestContent(int(box.type));
    if (Image* best = (role ? _rewardBestRole : _rewardBestStair).Resolve()) best->SetSprite(picture);
}

// Dresses the box as the best coin box. Its type and result are left alone, so the caller must
// have set them to Coin and the amount beforehand.
void RewardManager::NoSkinReward(RewardBox& box) {
    ShowBestContent(int(RewardType::Coin));
    if (Image* card = box.node().FindComponentOrNull<Image>("Coin/Content")) card->SetSprite(cardBest);
}

void RewardManager::ShowBestContent(int type) {
    Node* content = _rewardBestContent.Resolve();
    if (!content) return;
    // Hiding every child first leaves just one prize showing. It also hides the "Get" mark that
    // OpenBox turns on when the best box is opened.
    for (auto& child : content->children())
        if (child->activeSelf()) child->SetActive(false);
    if (type == int(RewardType::Role)) SetActive(NodeOf(_rewardBestRole.Resolve()), true);
    if (type == int(RewardType::Stair)) SetActive(NodeOf(_rewardBestStair.Resolve()), true);
    if (type == int(RewardType::Coin)) SetActive(_rewardBestCoin.Resolve(), true);
}

// Pays out at the press and leaves only the showing to animations, so leaving or killing the game
// in the middle of one loses nothing. The click sounds even when the press opens nothing.
void RewardManager::OpenBox(Handle<Node> boxNode) {
    if (AudioManager* audio = Audio()) audio->GetCheckSound();
    Node* node = boxNode.Resolve();
    RewardBox* box = node ? node->GetComponent<RewardBox>() : nullptr;
    // Checked before anything changes, so a second press during the lid's 0.5 s shrink costs no
    // key and pays nothing.
    if (_rewardNum <= 0 || !box || box->opened) return;  // a box opens once, for one key
    box->opened = true;
    _rewardNum -= 1;
    _rewardOpenNum += 1;
    // The count is already lowered, so it is the index of the key to hide: the first box hides key
    // 2, then 1, then 0.
    if (Node* keys = _rewardKey.Resolve()) SetActive(keys->GetChildOrNull(_rewardNum), false);
    TweenScale(node->FindOrNull("Btn"), 0.0f, 0.5f);
    const char* result = RewardTypeName(box->type);
    // What the box holds is the player's at the press, saved in one store write with the visit.
    Prefs::WriteTogether together;
    if (box->type == RewardType::Coin || box->type == RewardType::Normal) {
        if (Text* amount = node->FindComponentOrNull<Text>("Coin/Content/Text"))
            amount->SetText(std::to_string(box->result));
        TweenScale(node->FindOrNull("Coin"), 1.0f, 0.5f);
        // The difference is taken from the total because HandleCoin stops at the int range's end,
        // where fewer coins than the box holds may arrive. The HUD and the flying coin must use
        // the amount that really moved.
        const int before = LocalData::coin;
        LocalData::HandleCoin(box->result, "reward_box");
        const int moved = int(int64_t(LocalData::coin) - before);
        // The total is already raised while the counter still shows the old one. GetRewardAnim
        // later passes this same amount to CountUp.
        if (MenuManager* hud = MenuManager::UI.Resolve()) hud->Owe(moved);
        StartRoutine(GetRewardAnim(Handle<Node>(node->FindOrNull("Coin/Icon")), moved));
    } else {
        const bool role = box->type == RewardType::Role;
        SetActive(node->FindOrNull(role ? "Skin/Content/Role" : "Skin/Content/Stair"), true);
        TweenScale(node->FindOrNull("Skin"), 1.0f, 0.5f);
        const SkinType kind = role ? SkinType::Role : SkinType::Stair;
        if (SkinController* shop = SkinController::instance.Resolve()) {
            // The id splits back into page and slot: 22 is page 2, slot 4.
            shop->SaveUnlockSkin(box->result / 9, box->result % 9, kind);
            shop->ShowUnlockSkin(box->result / 9, box->result % 9, kind);
            Prefs::AfterWrites([kind, id = box->result] {
                EventLog::Write("skin_unlocked",
                                {{"kind", SkinKindName(kind)}, {"id", id}, {"source", "box"}});
            });
        }
    }
    // Must come after the payout and inside the batch: the opened flag and the spent key are then
    // stored together with the prize. Stored apart, a kill in between could pay a box twice or
    // lose its prize.
    SaveVisit();
    // The values are copied now because the line is written only after the batch commits.
    Prefs::AfterWrites([index = node->GetSiblingIndex(), result, amount = box->result] {
        EventLog::Write("reward_box", {{"index", index}, {"type", result}, {"result", amount}});
    });
    // Only the best box has a type other than Normal, so the effects and the confetti sound mark
    // that find.
    if (box->type != RewardType::Normal) {
        if (Node* effects = _effects.Resolve())
            for (auto& child : effects->children())
                if (ParticleEffect* fx = child->GetComponent<ParticleEffect>()) fx->Play();
        if (Node* content = _rewardBestContent.Resolve()) SetActive(content->FindOrNull("Get"), true);
        if (AudioManager* audio = Audio()) audio->GetConfettiSound();
    }
    // This was the last key: the buttons follow once the box has shown its prize.
    if (_rewardNum <= 0) StartRoutine(GetRewardBtnAnim());
}

// Times from the press: at 0.5 s the coin starts its 0.5 s flight, at 0.6 s it starts shrinking
// for 0.4 s while the counter begins to count, at 0.8 s the coin sounds, and at 1.1 s it grows
// back in the box. Handles are resolved again after each wait, since the room or the HUD may go
// meanwhile.
Routine RewardManager::GetRewardAnim(Handle<Node> icon, int amount) {
    co_await WaitSeconds{0.5f};
    // Where the coin sits in its box: a UI node is placed by its rectangle's anchored position.
    UiRect* iconRect = icon.Resolve() ? icon.Resolve()->GetComponent<UiRect>() : nullptr;
    // Read before the flight moves the icon; the last step puts it back here.
    const Vec2 home = iconRect ? iconRect->anchoredPosition() : Vec2{};
    MenuManager* hud = MenuManager::UI.Resolve();
    UiRect* counter = hud ? hud->_coin.Resolve() : nullptr;
    // Without a HUD counter the coin does not fly, but it still shrinks and grows back in its box.
    if (Node* n = icon.Resolve(); n && counter) {
        const Vec2 end = counter->WorldPosition();
        if (Tween* t = Resolve(TweenPosition(n, {end.x, end.y, 0}, 0.5f))) t->SetEase(Ease::Linear);
    }
    co_await WaitSeconds{0.1f};
    if (Tween* t = Resolve(TweenScale(icon.Resolve(), 0.0f, 0.4f))) t->SetEase(Ease::Linear);
    // Stored at the press: the counter only counts up to them now.
    if ((hud = MenuManager::UI.Resolve())) hud->CountUp(amount, 5);
    co_await WaitSeconds{0.2f};
    if (AudioManager* audio = Audio()) audio->GetCoinSound();
    // The opened box keeps a coin with its number: once the flight and the shrinking are over (both
    // end 1 s after the press, so one frame more), one grows back in the box.
    co_await WaitSeconds{0.3f};
    if (Node* n = icon.Resolve()) {
        if (UiRect* rect = n->GetComponent<UiRect>()) rect->SetAnchoredPosition(home);
        if (Tween* t = Resolve(TweenScale(n, 1.0f, 0.3f))) t->SetEase(Ease::OutBack);
    }
}

Routine RewardManager::GetRewardBtnAnim() {
    // Long enough for the last box's coin to finish, which takes about 1.4 s from the press.
    co_await WaitSeconds{1.5f};
    if (Node* content = _rewardContent.Resolve()) SetActive(content->FindOrNull("Tips/Tip2"), false);
    if (Tween* t = Resolve(_rewardBtnAnim)) t->PlayForward();
    // Boxes remain, so the advertisement is offered first and the way out appears 2 s later.
    if (_rewardOpenNum < kOpenedForContinue) {
        co_await WaitSeconds{2};
        // Keys may have been refilled during the wait. The leave button must then stay hidden, as
        // the player has boxes to open.
        if (_rewardNum <= 0)
            if (Tween* t = Resolve(_rewardBackBtnAnim)) t->PlayForward();
        co_return;
    }
    // No more keys are offered from here on, so "continue" takes the place of both other buttons.
    SetActive(NodeOf(_rewardAdBtn.Resolve()), false);
    SetActive(NodeOf(_rewardNoBtn.Resolve()), false);
    SetActive(NodeOf(_rewardContinueBtn.Resolve()), true);
}

// Undoes what the spent keys brought up: the key icons and the tip return, and the button tweens
// run backwards.
void RewardManager::GetMoreRewardNum() {
    if (AudioManager* audio = Audio()) audio->GetCheckSound();
    if (Node* keys = _rewardKey.Resolve())
        for (auto& key : keys->children()) key->SetActive(true);
    // Set, not added, so the player never holds more than three keys, one for each icon.
    _rewardNum = kKeys;
    _refills += 1;
    // The new keys and the refill count are set before this, so the stored visit includes them. A
    // game killed now does not cost the player the keys just earned.
    SaveVisit();
    if (Node* content = _rewardContent.Resolve()) SetActive(content->FindOrNull("Tips/Tip2"), true);
    for (TweenHandle h : {_rewardBtnAnim, _rewardBackBtnAnim})
        if (Tween* t = Resolve(h)) t->PlayBackwards();
}

// Resets the counts, the key icons and the boxes but leaves the stored visit alone, so the next
// InitReward can still restore it. Only BackHome clears that record.
void RewardManager::ResetRewardList() {
    _rewardNum = kKeys;
    _rewardOpenNum = 0;
    if (Node* keys = _rewardKey.Resolve())
        for (auto& key : keys->children()) key->SetActive(true);
    if (Node* list = _rewardList.Resolve())
        for (auto& box : list->children()) Engine::Current().Destroy(box.get());
}

// Reached through the callback registered in OnCreate; it reads the present load state each time
// and keeps none of its own.
void RewardManager::AdLoad() {
    if (Button* ad = _rewardAdBtn.Resolve()) ad->SetInteractable(AdCalls::RewardedLoaded());
}

void RewardManager::BackHome() {
    if (_leaving) return;  // the leave and continue buttons both lead here; one load is enough
    // Never set back, so one room instance leaves only once.
    _leaving = true;
    // Cleared before the jump, while this room is still here to do it.
    RewardVisit::Clear();  // left: the next start does not open the room again
    if (GameManager* game = GameManager::instance.Resolve()) game->JumpScene();
}

}  // namespace plovane
