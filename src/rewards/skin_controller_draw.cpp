// The skin shop's paid draw, its coin tip and the rewarded advertisement's coin gift.
#include <algorithm>

#include "platform/scene/engine.h"
#include "platform/scene/node.h"
#include "platform/scene/random.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/tween.h"
#include "platform/scene/tween_manager.h"
#include "platform/services/event_log.h"
#include "platform/services/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "platform/ui/tween_helpers.h"
#include "platform/ui/ui_rect.h"
#include "progress/local_data.h"
#include "rewards/skin_controller.h"
#include "ui/audio_manager.h"
#include "ui/coin_flight.h"
#include "ui/menu_manager.h"

namespace plovane {

namespace {
constexpr int kFlashes = 10;
constexpr float kFlashSeconds = 0.15f;
constexpr int kBlinks = 3;
constexpr float kBlinkSeconds = 0.1f;
constexpr int kGiftFlyingCoins = 5;
constexpr float kTipSeconds = 2;
constexpr Color kUnaffordableColor{0.40f, 0.44f, 0.42f, 1};  // grey: white on it still reads at 4.5 : 1

AudioManager* Audio() {
    return AudioManager::instance.Resolve();
}

/// The highlight of slot `slot` on page `page` of `list`, or null.
Node* HighlightOrNull(ScrollView* list, int page, int slot) {
    Node* p = SkinController::PageOrNull(list, page);
    Node* s = p ? p->GetChildOrNull(slot) : nullptr;
    return s ? s->FindOrNull("Anim") : nullptr;
}
}  // namespace

void SkinController::OnFrame() {
    Node* plane = _plane.Resolve();
    if (!plane || !plane->activeSelf()) return;
    const Color look = LocalData::coin >= kUnlockPrice ? _unlockColor : kUnaffordableColor;
    for (Button* unlock : {_roleUnLockBtn.Resolve(), _stairUnLockBtn.Resolve()})
        if (Image* image = unlock ? unlock->node().GetComponent<Image>() : nullptr) image->SetColor(look);
}

Routine SkinController::UnlockSkin() {
    if (AudioManager* audio = Audio()) audio->GetCheckSound();
    if (isDrawing()) co_return;  // the mask covers the shop; a second start from code changes nothing
    if (LocalData::coin < kUnlockPrice) {
        ShowCoinTip();
        co_return;
    }
    MenuManager* hud = MenuManager::UI.Resolve();
    std::vector<SkinData>& data = DataOf(skinType);
    const int page = nowIndex;
    if (!hud || page < 0 || page >= int(data.size()) ||
        int(data[size_t(page)].unLuckData.size()) >= SkinData::kSlotsPerPage)
        co_return;  // no counter to pay through, or nothing left to win on this page
    std::vector<int> surplusList;
    for (int s = 0; s < SkinData::kSlotsPerPage; ++s)
        if (std::find(data[size_t(page)].unLuckData.begin(), data[size_t(page)].unLuckData.end(), s) ==
            data[size_t(page)].unLuckData.end())
            surplusList.push_back(s);
    const SkinType type = skinType;
    {
        // The price and the prize are saved in one store write, at the press: a game killed at any
        // moment of the draw has neither paid for nothing nor won for free. Owned from here on,
        // whatever becomes of the animation.
        Prefs::WriteTogether together;
        hud->HandleCoin(-kUnlockPrice, 5, "skin_draw");
        _unLockRandom = RandomResult(data[size_t(page)]);
        SaveUnlockSkin(page, _unLockRandom, type);
        const int id = page * SkinData::kSlotsPerPage + _unLockRandom;
        Prefs::AfterWrites([type, id] {
            EventLog::Write("skin_unlocked", {{"kind", SkinKindName(type)}, {"id", id}, {"source", "draw"}});
        });
    }
    if (Node* mask = _drawMask.Resolve()) mask->SetActive(true);
    _curRect = type == SkinType::Stair ? _stairRect : _roleRect;

    if (int(data[size_t(page)].unLuckData.size()) < SkinData::kSlotsPerPage) {
        for (int i = 0; i < kFlashes; ++i) {
            const int flash = RandomNumber(surplusList);
            if (AudioManager* audio = Audio()) audio->GetSkinSound();
            Handle<Node> lit(HighlightOrNull(_curRect.Resolve(), page, flash));
            if (Node* n = lit.Resolve()) n->SetActive(true);
            co_await WaitSeconds{kFlashSeconds};
            if (Node* n = lit.Resolve()) n->SetActive(false);
        }
    }
    co_await WaitSeconds{0.1f};
    for (int i = 0; i < kBlinks; ++i) {
        if (i > 0) co_await WaitSeconds{kBlinkSeconds};
        if (AudioManager* audio = Audio()) audio->GetSkinSound();
        Handle<Node> lit(HighlightOrNull(_curRect.Resolve(), page, _unLockRandom));
        if (Node* n = lit.Resolve()) n->SetActive(true);
        co_await WaitSeconds{kBlinkSeconds};
        if (Node* n = lit.Resolve()) n->SetActive(false);
    }
    co_await WaitSeconds{0.2f};
    ShowUnlockSkin(page, _unLockRandom, type);
}

// Redraws until the slot is not in the record, so a full page would loop forever; UnlockSkin turns
// those away first.
int SkinController::RandomResult(const SkinData& page) const {
    int slot = 0;
    do {
        slot = Random::Range(0, SkinData::kSlotsPerPage);
    } while (std::find(page.unLuckData.begin(), page.unLuckData.end(), slot) != page.unLuckData.end());
    return slot;
}

int SkinController::RandomNumber(const std::vector<int>& surplusList) {
    // Never the slot lit last; with one candidate left that is the last lit, there is no other choice.
    const int count = int(surplusList.size());
    if (count == 0) return _random;
    if (count == 1) return _random = surplusList[0];
    int slot = 0;
    // Ends because two or more distinct candidates exist, so one differs from _random. With
    // {2,5,7} and 5 lit last, the result is 2 or 7.
    do {
        slot = surplusList[size_t(Random::Range(0, count))];
    } while (slot == _random);
    return _random = slot;
}

void SkinController::ShowCoinTip() {
    for (TweenHandle h : {_tipNeedCoinAnim, _tipTextAnim})
        if (Tween* t = Engine::Current().tweens().Resolve(h)) t->Restart(false);
    // Drops the hide pending from an earlier call, which would otherwise cut the restarted tip
    // short.
    CancelInvoke("InvokeTip");
    Invoke("InvokeTip", kTipSeconds);
}

void SkinController::InvokeTip() {
    // Paused before the alphas are zeroed, so the tweens can't write over them.
    for (TweenHandle h : {_tipNeedCoinAnim, _tipTextAnim})
        if (Tween* t = Engine::Current().tweens().Resolve(h)) t->Pause();
    if (Image* tip = _tipNeedCoin.Resolve()) {
        tip->SetColor({1, 1, 1, 0});
        if (Text* text = tip->node().FindComponentOrNull<Text>("Text")) text->SetAlpha(0);
    }
}

void SkinController::GetMoreCoin() {
    UiRect* view = skinType == SkinType::Stair ? _stairView.Resolve() : _roleView.Resolve();
    if (!view) return;
    StartRoutine(AddCoin(Handle<Node>(view->node().FindOrNull("BottomBtn/AdBtn"))));
}

Routine SkinController::AddCoin(Handle<Node> target) {
    // Credited before the first wait, so the gift doesn't depend on the flights, which start 0.1
    // seconds apart.
    if (MenuManager* hud = MenuManager::UI.Resolve()) hud->HandleCoin(kGiftCoins, 5, "ad_gift");
    for (int i = 0; i < kGiftFlyingCoins; ++i) {
        if (i > 0) co_await WaitSeconds{0.1f};
        FlyCoin(target.Resolve(), _coin.Resolve(), 0.5f);
    }
}

}  // namespace plovane
