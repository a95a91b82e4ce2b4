/*
 * Runs the skin shop panel: loads each page's unlocked slots from the preferences, shows them in
 * two lists, and puts the chosen skins on the home and player models when the shop closes.
 * OnCreate finds the nodes and builds the tweens; OnStart then loads the records, shows the stored
 * selection and sizes the views. Switching lists sets skinType and nowIndex, which tell
 * RefreshList whose page record and unlock button to use. Taps change the selection in LocalData
 * and the shop's preview models, while a won slot is recorded by SaveUnlockSkin and displayed by
 * ShowUnlockSkin.
 */
#include "rewards/skin_controller.h"

#include <algorithm>
#include <cmath>

#include "ads/reward_hand_back.h"
#include "platform/scene/animator.h"
#include "platform/scene/engine.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/scene/tween.h"
#include "platform/scene/tween_manager.h"
#include "platform/services/event_log.h"
#include "platform/services/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/grid_layout.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/tween_helpers.h"
#include "platform/ui/ui_rect.h"
#include "progress/game_manager.h"
#include "progress/game_statics.h"
#include "progress/local_data.h"
#include "rewards/skin_drag.h"
#include "runner/object_pool.h"
#include "runner/player_manager.h"
#include "ui/ad_calls.h"
#include "ui/audio_manager.h"

namespace plovane {

// Cleared with the engine that filled it (progress/game_statics.h).
const bool kStaticsCleared = GameStatics::Register([] { SkinController::instance.Reset(); });

namespace {
constexpr float kHideDelaySeconds = 0.75f;  // the closing tweens end before the panel goes
constexpr float kSwapSeconds = 0.25f;       // each half of a list switch

void Click() {
    if (AudioManager* audio = AudioManager::instance.Resolve()) audio->GetCheckSound();
}
std::string RecordKey(SkinType type, int page) {
    return (type == SkinType::Stair ? "Stair_" : "Role_") + std::to_string(page);
}
void SetActive(Node* node, bool on) {
    if (node) node->SetActive(on);
}
/// Keeps the slots a page can have, each once, in their order (a damaged record loses only its bad entries).
std::vector<int32_t> UsableSlots(const std::vector<int32_t>& slots) {
    // With nine slots a page, {2, 9, 2, 0} becomes {2, 0}. RefreshList relies on this: it compares
    // the list's length with the slot count, so a duplicate or stray entry would make a page look
    // full too early.
    std::vector<int32_t> kept;
    for (int32_t s : slots)
        if (s >= 0 && s < SkinData::kSlotsPerPage && std::find(kept.begin(), kept.end(), s) == kept.end())
            kept.push_back(s);
    return kept;
}
}  // namespace

Node* SkinController::PageOrNull(ScrollView* list, int page) {
    Node* content = list ? list->contentOrNull() : nullptr;
    return content ? content->GetChildOrNull(page) : nullptr;
}

// A missing list or content counts as zero pages, so the loops over pages need no null test of
// their own.
int SkinController::PageCount(ScrollView* list) {
    Node* content = list ? list->contentOrNull() : nullptr;
    return content ? content->childCount() : 0;
}

ScrollView* SkinController::ListOf(SkinType type) const {
    return type == SkinType::Stair ? _stairRect.Resolve() : _roleRect.Resolve();
}

// The draw mask's active state is itself the record of a running draw; ShowUnlockSkin ends it by
// hiding the mask.
bool SkinController::isDrawing() const {
    Node* mask = _drawMask.Resolve();
    return mask && mask->activeSelf();
}

void SkinController::OnCreate() {
    GameStatics::TieToCurrentEngine();
    // The first living shop keeps the instance; a second one leaves it alone, and OnDestroy clears
    // it only for its owner.
    if (!instance.Resolve()) instance = Handle<SkinController>(this);
    // Must come before InitAnim, which builds its tweens on the views, tip and plane found here.
    FindNodes();
    InitAnim();
    // The dispatcher outlives this scene: reach the shop through the field at call time.
    RewardHandBack::SetPayout(RewardAdType::AddCoin, [](Component&) {
        if (SkinController* shop = instance.Resolve()) shop->GetMoreCoin();
    });
    RewardHandBack::SetAdButtons(RewardHandBack::AdButtons::SkinShop, [] {
        if (SkinController* shop = instance.Resolve()) shop->AdBtn();
    });
}

void SkinController::OnStart() {
    // Loading comes first: it shows the "UnLock" nodes of the won slots, and InitSelectSkin then
    // switches on a toggle on one of those nodes.
    InitData();
    InitSelectSkin();
    InitSize();
}

void SkinController::OnDestroy() {
    if (instance.Resolve() == this) instance.Reset();
}

// Nodes that are missing leave their handles empty, and later code tests each handle before use.
// Without "Plane" the method stops at once, so no listener is added and no delayed operation is
// registered.
void SkinController::FindNodes() {
    Node& root = node();
    _plane = root.FindOrNull("Plane");
    Node* plane = _plane.Resolve();
    if (!plane) return;
    // InitSize derives all its sizes from this width; without a rect the member's default of 1080
    // stands.
    if (UiRect* rect = plane->GetComponent<UiRect>()) _canvasWidth = rect->size().x;
    _viewList = plane->FindOrNull("ViewList");
    _roleView = plane->FindComponentOrNull<UiRect>("ViewList/RoleView");
    _stairView = plane->FindComponentOrNull<UiRect>("ViewList/StairView");
    if (UiRect* view = _roleView.Resolve()) {
        _roleUnLockBtn = view->node().FindComponentOrNull<Button>("BottomBtn/UnlockBtn");
        _roleAdBtn = view->node().FindComponentOrNull<Button>("BottomBtn/AdBtn");
        _roleToggle = view->node().FindComponentOrNull<Button>("SelectBtn");
    }
    if (UiRect* view = _stairView.Resolve()) {
        _stairUnLockBtn = view->node().FindComponentOrNull<Button>("BottomBtn/UnlockBtn");
        _stairAdBtn = view->node().FindComponentOrNull<Button>("BottomBtn/AdBtn");
        _stairToggle = view->node().FindComponentOrNull<Button>("SelectBtn");
    }
    // The colour is taken from the role button alone, as the scene set it, and serves as the
    // affordable look later.
    if (Button* unlock = _roleUnLockBtn.Resolve())
        if (Image* look = unlock->node().GetComponent<Image>()) _unlockColor = look->color();
    _drawMask = plane->FindOrNull("DrawMask");
    _tipNeedCoin = plane->FindComponentOrNull<Image>("TipNeedCoin");
    if (Scene* scene = root.scene()) {
        // The preview and home models hang under other roots of the scene, not under the shop's
        // node, so they are searched for by root name.
        for (auto& r : scene->roots()) {
            if (r->name() == "SkinModel") {
                skinRoleModel = r->FindOrNull("Role/Model");
                skinStairModel = r->FindOrNull("Stair/KnapsackStair");
            } else if (r->name() == "Player") {
                homeRoleModel = r->FindOrNull("Model");
            }
        }
    }

    for (Button* ad : {_roleAdBtn.Resolve(), _stairAdBtn.Resolve()})
        if (ad) ad->AddClickListener([] { AdCalls::ShowRewarded(RewardAdType::AddCoin); });
    // Listeners hold a handle rather than the bare pointer and resolve it on each press, so a
    // press after the shop is destroyed does nothing.
    Handle<SkinController> self(this);
    for (Button* unlock : {_roleUnLockBtn.Resolve(), _stairUnLockBtn.Resolve()})
        if (unlock)
            unlock->AddClickListener([self] {
                if (SkinController* shop = self.Resolve()) shop->StartRoutine(shop->UnlockSkin());
            });
    if (Button* b = _roleToggle.Resolve())
        b->AddClickListener([self] {
            if (SkinController* shop = self.Resolve()) shop->ToggleRole();
        });
    if (Button* b = _stairToggle.Resolve())
        b->AddClickListener([self] {
            if (SkinController* shop = self.Resolve()) shop->ToggleStair();
        });
    if (Button* b = openButton.Resolve())
        b->AddClickListener([self] {
            if (SkinController* shop = self.Resolve()) shop->OpenButton();
        });
    if (Button* b = backButton.Resolve())
        b->AddClickListener([self] {
            if (SkinController* shop = self.Resolve()) shop->BackButton();
        });
    BindSlotToggles(_roleRect.Resolve(), SkinType::Role);
    BindSlotToggles(_stairRect.Resolve(), SkinType::Stair);
    // Delayed calls are looked up by these names, so the strings passed to Invoke in BackButton
    // and BringToFront must match them exactly.
    RegisterOperation("HideCurrent", [this] { HideCurrent(); });
    RegisterOperation("InvokeTip", [this] { InvokeTip(); });
    RegisterOperation("InvokeToggleRole", [this] { SwapViews(true); });
    RegisterOperation("InvokeToggleStair", [this] { SwapViews(false); });
}

void SkinController::BindSlotToggles(ScrollView* list, SkinType type) {
    Handle<SkinController> self(this);
    for (int p = 0; p < PageCount(list); ++p) {
        Node* page = PageOrNull(list, p);
        // A null page ends the loop before its child count is read, and s stays below that count,
        // so the child lookup finds a slot.
        for (int s = 0; page && s < page->childCount(); ++s) {
            Toggle* toggle = page->GetChildOrNull(s)->FindComponentOrNull<Toggle>("UnLock");
            if (!toggle) continue;
            Handle<Node> ring(toggle->node().FindOrNull("Selected"));
            // The ring follows both on and off, so the slot losing the selection drops its ring
            // too; SelectSkin acts on the on event alone.
            toggle->AddValueChangedListener([self, ring, type](bool isOn) {
                if (Node* r = ring.Resolve()) r->SetActive(isOn);  // the selected slot wears a ring
                if (SkinController* shop = self.Resolve()) shop->SelectSkin(isOn, type);
            });
        }
    }
}

// Builds each tween once and stores its handle; opening, closing and switching lists then replay
// the same tweens forwards or backwards instead of making new ones.
void SkinController::InitAnim() {
    Node* plane = _plane.Resolve();
    if (!plane) return;
    TweenManager& tweens = Engine::Current().tweens();
    // One sequence slides a view out to outX in 0.25 s and back to 0 in another 0.25 s. Out and
    // back mirror each other, so it looks the same played backwards. A missing view gives an empty
    // handle.
    auto swap = [&](UiRect* view, float outX) {
        if (!view) return TweenHandle{};
        TweenHandle seq = TweenSequence(&view->node());
        if (Tween* s = tweens.Resolve(seq)) {
            TweenHandle out = TweenLocalX(&view->node(), outX, kSwapSeconds);
            TweenHandle back = TweenLocalX(&view->node(), 0, kSwapSeconds);
            if (Tween* t = tweens.Resolve(out)) t->SetEase(Ease::Linear);
            if (Tween* t = tweens.Resolve(back)) t->SetEase(Ease::Linear);
            s->Append(out).Append(back);
        }
        return KeepForLater(seq, Ease::Linear);
    };
    // Opposite signs send the two views to opposite sides, leaving them apart at the halfway
    // point, where SwapViews changes their order.
    _roleRectAnim = swap(_roleView.Resolve(), 2000);
    _stairRectAnim = swap(_stairView.Resolve(), -2000);
    if (Image* tip = _tipNeedCoin.Resolve()) {
        _tipNeedCoinAnim = KeepForLater(TweenAlpha(tip, 1, 0.5f), Ease::Linear);
        _tipTextAnim =
            KeepForLater(TweenAlpha(tip->node().FindComponentOrNull<Text>("Text"), 1, 0.5f), Ease::Linear);
    }
    _viewListAnim = KeepForLater(TweenLocalY(_viewList.Resolve(), 0, 0.5f), Ease::OutBack);
    _bgShowAnim = KeepForLater(TweenAlpha(plane->FindComponentOrNull<Image>("Bg"), 1, 0.5f), Ease::Linear);
    _backBtnAnim = KeepForLater(TweenScale(plane->FindOrNull("BackButton"), 1.0f, 0.5f), Ease::OutFlash);
    // InitSize parks the role model at x 1500 and the stair model at -1500; these tweens end at 0,
    // and playing one backwards takes its model away again.
    _roleModelAnim = KeepForLater(TweenLocalX(plane->FindOrNull("RoleModel"), 0, 0.5f), Ease::Linear);
    _stairModelAnim = KeepForLater(TweenLocalX(plane->FindOrNull("StairModel"), 0, 0.5f), Ease::Linear);
}

void SkinController::InitData() {
    for (SkinType type : {SkinType::Role, SkinType::Stair}) {
        ScrollView* list = ListOf(type);
        std::vector<SkinData>& data = DataOf(type);
        // Entries are appended one per page below, so the index in this vector is the page number
        // that SaveUnlockSkin and RefreshList use.
        data.clear();
        const std::string fallback = JsonUtility::ToJson(defaultSkinData);
        for (int p = 0; p < PageCount(list); ++p) {
            // A page with nothing stored reads the default record through the fallback text.
            SkinData page =
                JsonUtility::FromJsonOr(Prefs::GetString(RecordKey(type, p), fallback), defaultSkinData);
            page.unLuckData = UsableSlots(page.unLuckData);
            if (p == 0 && page.unLuckData.empty()) page.unLuckData.push_back(0);  // slot 0 of page 0 is free
            Node* pageNode = PageOrNull(list, p);
            // A slot number without a node is skipped on screen but stays in the record, so the
            // stored unlock is not lost.
            for (int32_t slot : page.unLuckData) {
                Node* s = pageNode ? pageNode->GetChildOrNull(slot) : nullptr;
                if (!s) continue;
                SetActive(s->FindOrNull("Lock"), false);
                SetActive(s->FindOrNull("UnLock"), true);
            }
            if (type == SkinType::Stair)
                LocalData::GetUnlockStairSkin(p, page.unLuckData);
            else
                LocalData::GetUnlockRoleSkin(p, page.unLuckData);
            // Moved only after LocalData has been given the slots, since the move leaves the local
            // record without them.
            data.push_back(std::move(page));
        }
    }
}

void SkinController::InitSelectSkin() {
    // Copied before any toggle is switched on, because that runs SelectSkin, which can change the
    // current ids while this method still needs the stored ones.
    const int r = LocalData::curRoleSkin, s = LocalData::curStairSkin;
    auto turnOn = [](ScrollView* list, int id) {
        if (id < 0) return;
        // The id counts slots across pages: with nine a page, id 13 is page 1, slot 4. SelectSkin
        // builds ids the same way round.
        Node* page = PageOrNull(list, id / SkinData::kSlotsPerPage);
        Node* slot = page ? page->GetChildOrNull(id % SkinData::kSlotsPerPage) : nullptr;
        if (Toggle* t = slot ? slot->FindComponentOrNull<Toggle>("UnLock") : nullptr) t->SetIsOn(true);
    };
    turnOn(_roleRect.Resolve(), r);
    turnOn(_stairRect.Resolve(), s);
    // Models are switched on here, after the toggles, because SelectSkin hides the current model
    // first and returns before showing one when the toggle was not the event system's selection,
    // as happens at start-up.
    for (auto [holder, id] :
         {std::pair{skinRoleModel.Resolve(), r}, {skinStairModel.Resolve(), s}, {homeRoleModel.Resolve(), r}})
        if (Node* child = holder && id >= 0 ? holder->GetChildOrNull(id) : nullptr) child->SetActive(true);
    // From here on a selection makes the click sound; the start-up selection above stays silent.
    _isInit = true;
}

void SkinController::InitSize() {
    const float w = _canvasWidth;
    // Each size is a share of the canvas width with a cap reached at about 1080: there 1.687 *
    // 1080 gives 1821.96, just under 1822. A wider canvas no longer enlarges the layout, while a
    // width of 540 halves it.
    const float a = std::min(1.687f * w, 1822.0f);
    _roleViewY = std::min(0.4954f * w, 535.0f);
    _stairViewY = std::min(0.5787f * w, 625.0f);
    // A list page, derived from the view size so that both shrink together: at width 1080, b is
    // about 815 and c about 1065.
    const float b = 0.4473f * a, c = 1.3067f * b;
    const float t = std::min(0.3083f * w, 333.0f), d = std::min(0.1852f * w, 200.0f);
    const float e = 0.7903f * a, f = 0.2041f * a, m = std::min(0.6213f * w, 671.0f);
    // With sized false only the position changes and the size from the scene is kept, which is why
    // those calls pass an empty size. A path that is not found is ignored.
    auto place = [](Node* parent, const char* path, Vec2 size, Vec2 at, bool sized = true) {
        UiRect* rect = parent ? parent->FindComponentOrNull<UiRect>(path) : nullptr;
        if (!rect) return;
        if (sized) rect->SetSizeDelta(size);
        rect->SetAnchoredPosition(at);
    };
    UiRect* role = _roleView.Resolve();
    UiRect* stair = _stairView.Resolve();
    for (UiRect* view : {role, stair})
        if (view) view->SetSizeDelta({a, 0.7975f * a});
    if (role) role->SetAnchoredPosition({0, _roleViewY});
    if (stair) stair->SetAnchoredPosition({0, _stairViewY});
    for (ScrollView* list : {_roleRect.Resolve(), _stairRect.Resolve()}) {
        if (!list) continue;
        if (UiRect* r = list->node().GetComponent<UiRect>()) r->SetSizeDelta({b, c});
        // Three cells each way share what is left after 80 across and 100 down; a page of 815 by
        // 1065 gives cells of about 245 by 322.
        for (int p = 0; p < PageCount(list); ++p)
            if (GridLayout* grid = PageOrNull(list, p)->GetComponent<GridLayout>())
                grid->SetCellSize({(b - 80) / 3, (c - 100) / 3});
    }
    // Each cell of the content grid holds a whole page, so it takes the full page size.
    if (ScrollView* list = _roleRect.Resolve())
        if (Node* content = list->contentOrNull())
            if (GridLayout* grid = content->GetComponent<GridLayout>()) grid->SetCellSize({b, c});
    Node* rv = role ? &role->node() : nullptr;
    Node* sv = stair ? &stair->node() : nullptr;
    place(rv, "TapTip", {t, 0.3904f * t}, {0.247f * a, 0.4067f * a});
    place(sv, "TapTip", {t, 0.3904f * t}, {-0.2607f * a, 0.4034f * a});
    place(rv, "CurrentIndex", {d, 6.9545f * d}, {0.2453f * a, -0.0714f * a});
    place(sv, "CurrentIndex", {d, 6.9545f * d}, {-0.2393f * a, -0.0823f * a});
    place(rv, "Info", {}, {0.2453f * a, 0}, false);
    place(sv, "Info", {}, {-0.2453f * a, 0}, false);
    place(rv, "BottomBtn", {e, 0.1824f * e}, {-0.0156f * a, -0.2411f * a});
    place(sv, "BottomBtn", {e, 0}, {0.0609f * a, -0.2415f * a});
    for (Node* v : {rv, sv}) {
        place(v, "BottomBtn/UnlockBtn", {f, 0.4086f * f}, {-0.1218f * a, 0.0121f * a});
        place(v, "BottomBtn/AdBtn", {f, 0.4086f * f}, {0.0944f * a, 0.0121f * a});
    }
    if (Node* plane = _plane.Resolve()) {
        place(plane, "RoleModel", {}, {1500, m}, false);
        place(plane, "StairModel", {}, {-1500, m}, false);
    }
}

// The ad buttons are brought up to date before the panel appears, and the panel is made active
// before its tweens play. Only the front list's model slides in; the other waits off to its side.
void SkinController::OpenButton() {
    Click();
    AdBtn();
    AdCalls::HideBanner();
    if (Node* plane = _plane.Resolve()) plane->SetActive(true);
    for (TweenHandle h : {_viewListAnim, _bgShowAnim, _backBtnAnim}) PlayForward(h);
    PlayForward(skinType == SkinType::Stair ? _stairModelAnim : _roleModelAnim);
    EventLog::Write("panel", {{"name", "SkinShop"}});
}

// The panel stays active while its tweens run backwards for 0.5 s, and HideCurrent switches it off
// after 0.75 s. Meanwhile the choice is carried to the stairs, the pooled pieces and the player,
// since tapping a slot changes only LocalData and the shop's previews.
void SkinController::BackButton() {
    Click();
    for (TweenHandle h : {_bgShowAnim, _viewListAnim, _backBtnAnim}) PlayBackwards(h);
    PlayBackwards(skinType == SkinType::Stair ? _stairModelAnim : _roleModelAnim);
    if (GameManager* game = GameManager::instance.Resolve()) game->SetSceneStair();
    ObjectPool::Instance().InitKnapsackStair("KnapsackStair");
    ObjectPool::Instance().InitKnapsackStair("Stair");
    InitHomeRole();
    Invoke("HideCurrent", kHideDelaySeconds);
}

void SkinController::InitHomeRole() {
    const int r = LocalData::curRoleSkin;
    if (Node* home = homeRoleModel.Resolve()) {
        // Hiding the active children first leaves the chosen role as the only one shown, whichever
        // was shown before.
        for (auto& child : home->children())
            if (child->activeSelf()) child->SetActive(false);
        SetActive(home->GetChildOrNull(r), true);
    }
    PlayerManager* player = PlayerManager::instance.Resolve();
    if (!player) return;
    Node* model = player->node().FindOrNull("Model");
    Node* role = model ? model->GetChildOrNull(r) : nullptr;
    if (role) role->EnsureBuilt();  // it may be shown only later
    // Model and animator are replaced together, so the player never animates a role other than the
    // one it holds; a role that is not found empties both.
    player->playerModel = Handle<Node>(role);
    player->anim = Handle<Animator>(role ? role->GetComponent<Animator>() : nullptr);
    // Hung on the player's own node, the knapsack does not depend on which role model is in use.
    if (Node* knapsack = player->playerKnapsack.Resolve()) knapsack->SetParent(&player->node(), true);
}

void SkinController::HideCurrent() {
    if (Node* plane = _plane.Resolve()) plane->SetActive(false);
    // Restores the banner that OpenButton hid, only once the panel is gone.
    AdCalls::ShowBanner();
}

void SkinController::ToggleRole() {
    BringToFront(SkinType::Role);
}
void SkinController::ToggleStair() {
    BringToFront(SkinType::Stair);
}

// Switches the front list in one pass: tabs, state, tweens and heights change at once, while the
// drawing order waits until the views have moved apart.
void SkinController::BringToFront(SkinType front) {
    const bool role = front == SkinType::Role;
    // The tab and the tip show on the list at the back only.
    if (Button* b = _roleToggle.Resolve()) b->node().SetActive(!role);
    if (Button* b = _stairToggle.Resolve()) b->node().SetActive(role);
    Click();
    if (UiRect* v = _roleView.Resolve()) SetActive(v->node().FindOrNull("TapTip"), !role);
    if (UiRect* v = _stairView.Resolve()) SetActive(v->node().FindOrNull("TapTip"), role);
    // Set before the page lookup and RefreshList, which both work on the list in front.
    skinType = front;
    // Each list keeps its own page in its SkinDrag, so nowIndex is taken over from the list coming
    // forward; otherwise the unlock button would follow the other list's page.
    if (ScrollView* list = ListOf(front))
        if (SkinDrag* drag = list->node().GetComponent<SkinDrag>()) nowIndex = drag->_nowIndex;
    // Both views slide out sideways and back; the role sequence plays backwards to bring it forward.
    for (TweenHandle h : {_roleRectAnim, _stairRectAnim}) role ? PlayBackwards(h) : PlayForward(h);
    role ? PlayForward(_roleModelAnim) : PlayBackwards(_roleModelAnim);
    role ? PlayBackwards(_stairModelAnim) : PlayForward(_stairModelAnim);
    // Despite their names the two heights stand for front and back: the view in front takes
    // _roleViewY and the one behind takes _stairViewY, whichever list it is. At width 1080 that is
    // about 535 and 625.
    if (UiRect* v = _roleView.Resolve()) v->SetAnchoredPosition({0, role ? _roleViewY : _stairViewY});
    if (UiRect* v = _stairView.Resolve()) v->SetAnchoredPosition({0, role ? _stairViewY : _roleViewY});
    Invoke(role ? "InvokeToggleRole" : "InvokeToggleStair", kSwapSeconds);  // when both are farthest out
    RefreshList();
}

// The front view becomes the later sibling, at index 1. BringToFront calls this 0.25 s into the
// slide, at the end of its outward half.
void SkinController::SwapViews(bool roleInFront) {
    UiRect* role = _roleView.Resolve();
    UiRect* stair = _stairView.Resolve();
    if (role) role->node().SetSiblingIndex(roleInFront ? 1 : 0);
    if (stair) stair->node().SetSiblingIndex(roleInFront ? 0 : 1);
}

void SkinController::SelectRoleSkin(bool isOn) {
    SelectSkin(isOn, SkinType::Role);
}
void SkinController::SelectStairSkin(bool isOn) {
    SelectSkin(isOn, SkinType::Stair);
}

void SkinController::SelectSkin(bool isOn, SkinType type) {
    // The toggle being switched off reports too; handling it would run the selection a second time
    // for the same tap.
    if (!isOn) return;
    if (_isInit) Click();
    Node* models = type == SkinType::Stair ? skinStairModel.Resolve() : skinRoleModel.Resolve();
    int& current = type == SkinType::Stair ? LocalData::curStairSkin : LocalData::curRoleSkin;
    // The old model is hidden while LocalData still holds its id; after the setter below, current
    // would already name the new skin.
    if (Node* shown = models ? models->GetChildOrNull(current) : nullptr; shown && shown->activeSelf())
        shown->SetActive(false);
    EventSystem* events = EventSystem::GetOrNull();
    Component* selected = events ? events->currentSelectedOrNull() : nullptr;
    // Only a slot toggle of this list counts; its page is the page it sits on, which is the page in
    // front whenever the player can see it.
    auto* toggle = dynamic_cast<Toggle*>(selected);
    Node* slot = toggle ? toggle->node().parent() : nullptr;
    Node* page = slot ? slot->parent() : nullptr;
    ScrollView* list = ListOf(type);
    // Going by the event system's selection means a toggle switched on by code, or one from the
    // other list, changes no stored skin.
    if (!page || !list || page->parent() != list->contentOrNull()) return;
    // Slot 4 on page 1 gives 4 + 1 * 9 = 13. The same id picks the child of the model holder, so
    // the models must stand in slot order, page after page.
    const int id = slot->GetSiblingIndex() + page->GetSiblingIndex() * SkinData::kSlotsPerPage;
    if (type == SkinType::Stair)
        LocalData::SetCurStairSkin(id);
    else
        LocalData::SetCurRoleSkin(id);
    if (Node* child = models ? models->GetChildOrNull(id) : nullptr) child->SetActive(true);
    EventLog::Write("skin_selected", {{"kind", SkinKindName(type)}, {"id", id}});
}

void SkinController::AdBtn() {
    const bool loaded = AdCalls::RewardedLoaded();
    for (Button* b : {_roleAdBtn.Resolve(), _stairAdBtn.Resolve()})
        if (b) b->SetInteractable(loaded);
}

void SkinController::RefreshList() {
    const std::vector<SkinData>& data = DataOf(skinType);
    // An index outside the loaded pages counts as not locked, so the button goes off. With nine
    // slots, eight unlocked leave it on and nine turn it off; the count is reliable because the
    // lists hold distinct, valid slots.
    const bool locked = nowIndex >= 0 && nowIndex < int(data.size()) &&
                        int(data[size_t(nowIndex)].unLuckData.size()) < SkinData::kSlotsPerPage;
    Button* unlock = skinType == SkinType::Stair ? _stairUnLockBtn.Resolve() : _roleUnLockBtn.Resolve();
    if (unlock) unlock->SetInteractable(locked);
}

// Changes data only and leaves the screen to ShowUnlockSkin. An unknown type, page or slot is
// dropped without writing anything, so InitData must have loaded the pages before a win can be
// saved.
void SkinController::SaveUnlockSkin(int index, int result, SkinType type) {
    if (type != SkinType::Role && type != SkinType::Stair) return;
    std::vector<SkinData>& data = DataOf(type);
    if (index < 0 || index >= int(data.size()) || result < 0 || result >= SkinData::kSlotsPerPage) return;
    std::vector<int32_t>& slots = data[size_t(index)].unLuckData;
    // Winning a slot already in the list adds no second entry, which keeps the length equal to the
    // number of unlocked slots.
    if (std::find(slots.begin(), slots.end(), result) == slots.end()) slots.push_back(result);
    // Written after the slot is added, because the stored text is the page's complete record and
    // replaces the earlier one.
    Prefs::SetString(RecordKey(type, index), JsonUtility::ToJson(data[size_t(index)]));
    if (type == SkinType::Stair)
        LocalData::SetUnlockStairSkin(index, result);
    else
        LocalData::SetUnlockRoleSkin(index, result);
}

// Touches only the display, so SaveUnlockSkin has to run first for the final RefreshList to count
// the new slot.
void SkinController::ShowUnlockSkin(int index, int target, SkinType type) {
    if (type == SkinType::Role) _curRect = _roleRect;
    if (type == SkinType::Stair) _curRect = _stairRect;
    Node* page = PageOrNull(_curRect.Resolve(), index);
    // A page or slot that is not found skips just this step; the mask below is still lifted, so
    // the shop does not stay covered.
    if (Node* slot = page && target >= 0 ? page->GetChildOrNull(target) : nullptr) {
        SetActive(slot->FindOrNull("Lock"), false);
        SetActive(slot->FindOrNull("UnLock"), true);
    }
    SetActive(_drawMask.Resolve(), false);
    RefreshList();
}

}  // namespace plovane
