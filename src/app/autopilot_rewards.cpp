// The built-in player in the reward room and the skin shop. It looks only at the scene (which boxes
// are still closed, how many key icons show, which slots are locked) and taps through the pointer.
#include <string>

#include "app/autopilot.h"
#include "app/pointer_tapper.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "progress/local_data.h"
#include "ui/ad_calls.h"

namespace plovane {

namespace {
constexpr double kBoxSeconds = 0.7;  // between two boxes: let the last one open
constexpr int kShopPrice = 5000;

bool Pressable(Node* n) {
    Button* b = n ? n->GetComponent<Button>() : nullptr;
    return IsActiveNode(n) && b && b->IsInteractable();
}
int ActiveChildren(Node* n) {
    int count = 0;
    if (n)
        for (auto& c : n->children()) count += c->activeSelf();
    return count;
}
}  // namespace

bool Autopilot::PlayRewardRoom(Node& canvas, double now) {
    Node* plane = canvas.FindOrNull("Reward/Plane");
    if (!IsActiveNode(plane)) {
        roomRefills_ = 0;
        return false;
    }
    const int keys = ActiveChildren(plane->FindOrNull("RewardContent/BestReward/RewardNum"));
    if (roomAwaitingKeys_ && keys > 0) {  // the advertisement paid
        roomAwaitingKeys_ = false;
        roomWaitUntil_ = now;
    }
    if (now < roomWaitUntil_) return true;
    roomAwaitingKeys_ = false;
    Node* bar = plane->FindOrNull("Btn");
    if (keys > 0) {
        if (bar && bar->localScale().x > 0.01f)
            return true;  // after a refill the button bar shrinks away over the boxes
        if (Node* boxes = plane->FindOrNull("RewardContent/Reward/Viewport/Content"))
            for (auto& box : boxes->children()) {
                Node* btn = box->FindOrNull("Btn");
                if (!IsActiveNode(btn) || btn->localScale().x < 0.99f) continue;  // opened or opening
                Tap(btn);
                roomWaitUntil_ = now + kBoxSeconds;
                return true;
            }
        return true;
    }
    if (!bar || bar->localScale().x < 0.99f) return true;  // the button bar is still growing in
    if (Node* next = plane->FindOrNull("Btn/Button/ContinueButton"); Pressable(next)) {
        Tap(next);
        roomWaitUntil_ = now + 5;
        return true;
    }
    if (Node* ad = plane->FindOrNull("Btn/Button/AdButton");
        roomRefills_ < 2 && Pressable(ad) && AdCalls::RewardedLoaded()) {
        ++roomRefills_;
        Tap(ad);
        // The advertisement plays (headless too, without an overlay); nothing is pressed until its
        // keys arrive, or for long enough that it surely ended without paying.
        roomAwaitingKeys_ = true;
        roomWaitUntil_ = now + 15;
        return true;
    }
    Node* leave = plane->FindOrNull("Btn/NoButton");
    CanvasGroup* fade = leave ? leave->GetComponent<CanvasGroup>() : nullptr;
    if (Pressable(leave) && fade && fade->alpha() >= 0.99f) {
        Tap(leave);
        roomWaitUntil_ = now + 5;
    }
    return true;
}

bool Autopilot::PlaySkinShop(Scene& scene, Node& canvas, double now) {
    Node* shop = canvas.FindOrNull("SkinShop");
    Node* plane = shop ? shop->FindOrNull("Plane") : nullptr;
    if (!plane) return false;
    if (shopScene_ != &scene) {  // a new scene: its shop is closed
        shopScene_ = nullptr;
        shopStep_ = 0;
    }
    if (shopStep_ == 0) {
        Node* open = canvas.FindOrNull("GamePlay/ShopBtn");
        if (shopScene_ || LocalData::coin < kShopPrice || !Pressable(open) ||
            !IsActiveNode(canvas.FindOrNull("GamePlay/StartBtn")))
            return false;
        shopScene_ = &scene;
        shopStep_ = 1;
        shopWaitUntil_ = now + 1;  // the lists slide in
        Tap(open);
        return true;
    }
    if (shopStep_ == 5) return false;  // visited: on to the run
    if (now < shopWaitUntil_) return true;
    if (!IsActiveNode(plane)) {  // the shop did not open (the tap was lost): try again
        shopStep_ = 0;
        shopScene_ = nullptr;
        return false;
    }
    Node* front = plane->FindOrNull("ViewList/RoleView/SelectBtn");
    const bool roleInFront = !IsActiveNode(front);
    Node* view = plane->FindOrNull(roleInFront ? "ViewList/RoleView" : "ViewList/StairView");
    Node* content = view ? view->FindOrNull("Scroll/Viewport/Content") : nullptr;
    Node* markers = view ? view->FindOrNull("CurrentIndex") : nullptr;
    auto lockedOn = [&](int page) {
        std::vector<bool> locked;
        Node* p = content ? content->GetChildOrNull(page) : nullptr;
        for (int s = 0; p && s < p->childCount(); ++s)
            locked.push_back(IsActiveNode(p->GetChildOrNull(s)->FindOrNull("Lock")));
        return locked;
    };
    auto shownPage = [&] {
        for (int i = 0; markers && i < markers->childCount(); ++i)
            if (Node* d = markers->GetChildOrNull(i)->FindOrNull("Default"); d && !d->activeSelf()) return i;
        return 0;
    };
    if (shopStep_ == 1) {
        // A page with a locked slot: this one, or the first other one, brought up through its marker.
        const int pages = content ? content->childCount() : 0;
        int target = -1;
        for (int k = 0; k < pages && target < 0; ++k) {
            int page = (shownPage() + k) % pages;
            for (bool l : lockedOn(page))
                if (l) target = page;
        }
        if (target < 0) {
            shopStep_ = 4;
            return true;
        }
        if (target != shownPage()) {
            Tap(markers->GetChildOrNull(target));
            shopWaitUntil_ = now + 1;
            return true;
        }
        shopPage_ = target;
        shopLocked_ = lockedOn(target);
        Tap(view->FindOrNull("BottomBtn/UnlockBtn"));
        shopStep_ = 2;
        shopWaitUntil_ = now + 0.5;
        return true;
    }
    if (shopStep_ == 2) {
        if (IsActiveNode(plane->FindOrNull("DrawMask"))) return true;  // the draw is running
        std::vector<bool> after = lockedOn(shopPage_);
        for (size_t s = 0; s < after.size() && s < shopLocked_.size(); ++s)
            if (shopLocked_[s] && !after[s]) {
                Tap(content->GetChildOrNull(shopPage_)->GetChildOrNull(int(s))->FindOrNull("UnLock"));
                break;
            }
        shopStep_ = 4;
        shopWaitUntil_ = now + 0.5;
        return true;
    }
    Tap(plane->FindOrNull("BackButton"));
    shopStep_ = 5;
    return true;
}

}  // namespace plovane
