// The player's reactions to the course: contacts and triggers dispatched by the other node's tag, in
// a fixed order; the coin flight, the pickup popup, the corner turn and the tutorial tips.
#include <algorithm>
#include <string>

#include "platform/physics/rigid_body.h"
#include "platform/scene/animator.h"
#include "platform/scene/camera.h"
#include "platform/scene/engine.h"
#include "platform/scene/node.h"
#include "platform/scene/random.h"
#include "platform/scene/time.h"
#include "platform/scene/tween.h"
#include "platform/scene/tween_manager.h"
#include "platform/services/vibration.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/ui/tween_helpers.h"
#include "platform/ui/ui_rect.h"
#include "progress/game_manager.h"
#include "progress/local_data.h"
#include "runner/object_pool.h"
#include "runner/player_manager.h"
#include "runner/ui_world.h"
#include "ui/audio_manager.h"

namespace plovane {

namespace {
constexpr float kJumpBedSpeed = 16;  // upward, units per second
constexpr float kFlightSpeed = 30;   // coin icon, world units per second
// MoveTowards lands exactly on the target in its last step, so this margin only has to absorb
// rounding in the rect positions.
constexpr float kArrivedDistance = 0.01f;
constexpr float kTurnStepDegrees = 4.5f;  // twenty steps make a quarter turn
constexpr int kTurnSteps = 20;
constexpr float kTurnPullSpeed = 30;  // toward the corner line, units per second
constexpr float kRoutineStepSeconds = 0.02f;

GameManager* Game() {
    return GameManager::instance.Resolve();
}
AudioManager* Audio() {
    return AudioManager::instance.Resolve();
}

// Steps from `from` toward `to` without overshooting: with maxDistance 3, going from 0 to 10 gives
// 3, while going from 8 gives 10 itself.
Vec3 MoveTowards(Vec3 from, Vec3 to, float maxDistance) {
    Vec3 d = to - from;
    float length = d.Length();
    if (length <= maxDistance || length == 0) return to;
    return from + d / length * maxDistance;
}
}  // namespace

// The first matching tag decides. Floor and obstacle contacts count only while a game is in play,
// so landing before the start leaves the animator alone; the victory and jump bed branches make no
// such check here.
void PlayerManager::OnContactBegin(Node& other) {
    GameManager* game = Game();
    const bool playing = game && game->gamePlay;
    if (other.CompareTag("Floor")) {
        if (!playing) return;
        SetAnimBool("Jump", false);
        SetAnimBool("Run", true);
    } else if (other.CompareTag("Obstacle")) {
        // A level already recorded as passed on a victory platform cannot also be lost.
        if (!playing || _victoryLanded) return;
        if (game->settingsData.haptic) Vibration::Vibrate();
        if (AudioManager* audio = Audio()) audio->GetGameOverSound();
        // Under the hips the backpack follows that bone through the animation started below. World
        // placement is kept so that it does not jump at the switch; GameInit hangs it back under
        // Knapsack.
        if (Node* backpack = playerKnapsack.Resolve(); backpack && playerModel.IsValid())
            if (Node* hips = playerModel.Resolve()->FindOrNull("mixamorig:Hips"))
                backpack->SetParent(hips, true);
        SetAnimTrigger("Die");
        // The trigger is used up once it fires, while this flag stays set until GameInit clears
        // it.
        SetAnimBool("isDie", true);
        game->GameOver();
    } else if (other.CompareTag("Victory")) {
        OnVictoryPlatform(other);
    } else if (other.CompareTag("VictoryEnd")) {
        OnVictoryEnd();
    } else if (other.CompareTag("JumpBed")) {
        if (AudioManager* audio = Audio()) audio->GetJumpBedSound();
        // The velocity is replaced, not added to, so the bounce is equally strong after a short or
        // a long fall. Zero x and z do not stop the run, because OnPhysicsStep moves the node
        // forward itself.
        if (RigidBody* body = _rigid.Resolve()) body->SetVelocity({0, kJumpBedSpeed, 0});
    }
}

void PlayerManager::OnTriggerEnter(Node& other) {
    GameManager* game = Game();
    if (other.CompareTag("Coin")) {
        if (AudioManager* audio = Audio()) audio->GetCoinSound();
        StartRoutine(GetCoin(Handle<Node>(&other)));
    } else if (other.CompareTag("Gift")) {
        GetBuff(other);
    } else if (other.CompareTag("Stair")) {
        if (AudioManager* audio = Audio()) audio->GetGetStairSound();
        Engine::Current().Destroy(&other);
        // AddToBackpack moves on one column per piece, so a buff of 3 adds six pieces, two to each
        // of the three columns.
        for (int i = 0; i < 2 * _giftBuff; ++i) AddToBackpack();
        StartRoutine(AddStairAnim());
    } else if (other.CompareTag("VictoryCollider")) {
        if (game && !game->gameVictory) OnFinishLine();
    } else if (other.CompareTag("RotateLeft") || other.CompareTag("RotateRight")) {
        // One turn at a time: overlapping turns would add up their rotations and pull the player
        // toward two corners at once.
        if (_isRotate || !game || !game->gamePlay) return;
        // Switched off so that this corner does not start another turn. The node still exists, and
        // PlayerRotate reads the corner position from its parent.
        other.SetActive(false);
        StartRoutine(PlayerRotate(other.CompareTag("RotateLeft") ? -1 : 1, Handle<Node>(&other)));
    } else if (other.CompareTag("TipStair")) {
        ShowTip("TipStair", false);
    } else if (other.CompareTag("TipObstacle")) {
        ShowTip("TipObstacle", false);
    } else if (other.CompareTag("TipJump")) {
        ShowTip("TipJump", true);
    } else if (other.CompareTag("TipJump2")) {
        ShowTip("TipJump2", true);
    }
}

void PlayerManager::ShowTip(const std::string& name, bool pulseArrow) {
    Time::Get().SetTimeScale(0);
    Node* tip = _tip.Resolve();
    Node* panel = tip ? tip->FindOrNull(name) : nullptr;
    if (!panel) return;
    panel->SetActive(true);
    if (!pulseArrow) return;
    // A new pulse on every entry, never stopped; it runs in real time while the game stands still.
    if (Node* arrow = panel->FindOrNull("Arrow")) {
        TweenHandle pulse = TweenScale(arrow, Vec3{1.2f, 1.2f, 1.2f}, 0.5f);
        if (Tween* t = Engine::Current().tweens().Resolve(pulse))
            t->SetLoops(-1, LoopType::Yoyo).SetUpdate(true);
    }
}

// Click handler of the tip buttons, wired in OnStart with the same panel names that ShowTip is
// given. Time runs again even when the panel is not found.
void PlayerManager::CloseTip(const std::string& target) {
    Time::Get().SetTimeScale(1);
    if (Node* tip = _tip.Resolve())
        if (Node* panel = tip->FindOrNull(target)) panel->SetActive(false);
}

// Converts a world position to canvas units measured from the canvas centre. On a screen 1000 wide
// with a canvas 500 wide, screen x 750 becomes (750 − 500) / 1000 × 500 = 125. Without a camera or
// canvas the result is the centre.
Vec2 PlayerManager::WoldToUiPos(Vec3 current) const {
    Camera* camera = Camera::MainOrNull();
    UiRect* canvas = _uiCanvas.Resolve();
    if (!camera || !canvas) return {0, 0};
    Vec2 s = camera->WorldToScreenPoint(current);
    Vec2 screen = Canvas::screenSize();
    Vec2 size = canvas->size();
    return {(s.x - 0.5f * screen.x) / screen.x * size.x, (s.y - 0.5f * screen.y) / screen.y * size.y};
}

// Flies an icon from the touched coin to the counter and credits the coin on arrival, not at the
// touch. Several flights can run at once, each with its own pooled icon.
Routine PlayerManager::GetCoin(Handle<Node> cur) {
    Node* coinNode = cur.Resolve();
    if (!coinNode) co_return;
    coinNode->SetActive(false);  // collected once
    Vec2 p = WoldToUiPos(coinNode->position());
    UiRect* canvas = _uiCanvas.Resolve();
    Node* icon = ObjectPool::Instance().Spawn("AddCoin", {p.x, p.y, 0}, canvas ? &canvas->node() : nullptr);
    UiRect* coin = _coin.Resolve();
    if (!icon || !coin) co_return;
    // Under the tips and every panel after them: a flight frozen by a tip never covers its text.
    if (Node* tip = _tip.Resolve(); tip && tip->parent() == icon->parent())
        icon->SetSiblingIndex(tip->GetSiblingIndex());
    if (auto* rect = icon->GetComponent<UiRect>()) rect->SetLocalPivotPosition(p);
    // The pool keeps world placement when it reparents a node, which can leave a different local
    // scale behind.
    icon->SetLocalScale({1, 1, 1});
    // The icon can be destroyed with its scene during a wait, so the loop keeps a handle and
    // resolves it again afterwards.
    Handle<Node> iconHandle(icon);
    const Vec2 target = UiWorld::PositionOf(*coin);  // where the counter is now
    for (;;) {
        Node* flying = iconHandle.Resolve();
        if (!flying) co_return;
        auto* rect = flying->GetComponent<UiRect>();
        if (!rect) co_return;
        Vec2 at = UiWorld::PositionOf(*rect);
        // One frame's travel per pass: at a delta of 1/60 s that is 30 / 60 = 0.5 units.
        Vec3 next =
            MoveTowards({at.x, at.y, 0}, {target.x, target.y, 0}, kFlightSpeed * Time::Get().deltaTime());
        UiWorld::SetPosition(*rect, {next.x, next.y});
        co_await WaitSeconds{kRoutineStepSeconds};
        flying = iconHandle.Resolve();
        rect = flying ? flying->GetComponent<UiRect>() : nullptr;
        if (!rect) co_return;
        Vec2 now = UiWorld::PositionOf(*rect);
        if (Vec3::Distance({now.x, now.y, 0}, {target.x, target.y, 0}) < kArrivedDistance) {
            // Credited before the text is written, because the label is built from the updated
            // LocalData::coin.
            LocalData::HandleCoin(1, "pickup");
            if (UiRect* counter = _coin.Resolve())
                if (Node* text = counter->node().FindOrNull("Text"))
                    if (auto* t = text->GetComponent<Text>()) t->SetText(std::to_string(LocalData::coin));
            ObjectPool::Instance().UnSpawn(flying);
            co_return;
        }
    }
}

// Starts the popup at the template's anchored position, lets it drift for thirty steps and returns
// it to the pool. The position has to be set afresh because a reused popup still stands where its
// last drift ended.
Routine PlayerManager::AddStairAnim() {
    Vec2 stored = {0, 0};
    if (_stairUi)
        if (auto* rect = _stairUi->GetComponent<UiRect>()) stored = rect->anchoredPosition();
    Node* popup = ObjectPool::Instance().Spawn("AddStairNum", {0, 0, 0}, _canvas.Resolve());
    if (!popup) co_return;
    auto* rect = popup->GetComponent<UiRect>();
    if (rect) rect->SetAnchoredPosition(stored);
    if (auto* text = popup->GetComponentInChildren<Text>()) text->SetText("+ " + std::to_string(_giftBuff));
    Handle<Node> popupHandle(popup);
    for (int i = 0; i < 30; ++i) {
        co_await WaitSeconds{0.01f};
        Node* p = popupHandle.Resolve();
        UiRect* r = p ? p->GetComponent<UiRect>() : nullptr;
        if (!r) co_return;
        // The upper bound is excluded, so each axis gains 1 to 4 units a step, 30 to 120 over the
        // whole drift.
        int a = Random::Range(1, 5);
        int b = Random::Range(1, 5);
        r->SetAnchoredPosition(r->anchoredPosition() + Vec2{float(a), float(b)});
    }
    ObjectPool::Instance().UnSpawn(popupHandle.Resolve());
}

// Turns the player a quarter left (−1) or right (1), 20 × 4.5 = 90 degrees, while pulling it onto
// the corner's line. _isRotate stays set throughout, which makes OnTriggerEnter ignore other
// corner triggers.
Routine PlayerManager::PlayerRotate(int direction, Handle<Node> other) {
    _isRotate = true;
    int i = 0;
    co_await WaitSeconds{kRoutineStepSeconds};
    for (;;) {
        Node* trigger = other.Resolve();
        // If the trigger is destroyed during the turn, the pull ends but the rotation still
        // completes its twenty steps.
        Node* cornerNode = trigger ? trigger->parent() : nullptr;
        Vec3 player = node().position();
        if (cornerNode) {
            Vec3 corner = cornerNode->position();
            // One pull axis per direction: a left turn keeps x, a right turn keeps z.
            Vec3 target =
                direction < 0 ? Vec3{player.x, player.y, corner.z} : Vec3{corner.x, player.y, player.z};
            if (Vec3::Distance(player, target) > 0.1f)
                node().SetPosition(MoveTowards(player, target, kTurnPullSpeed * Time::Get().deltaTime()));
        }
        // About the node's own vertical axis; positive turns right, seen from above.
        node().SetLocalRotation(node().localRotation() *
                                Quat::AngleAxis(direction * kTurnStepDegrees, {0, 1, 0}));
        // Counted after the rotation, so the turn ends right at the twentieth step without a
        // further wait.
        if (++i == kTurnSteps) {
            _isRotate = false;
            co_return;
        }
        co_await WaitSeconds{kRoutineStepSeconds};
    }
}

}  // namespace plovane
