/*
 * Runs the player forward while a game is in play and turns a held finger into stairs built from
 * the backpack. OnFrame decides whether input counts, UpdateInput lifts the body, and CreateStair
 * spends a piece per build step and starts AddStair, which places the step and later returns it to
 * the pool. AddToBackpack refills three columns in turn and raises curStairNum, the counter that
 * permits building. OnStart has to come first, since it clears the pools and finds the nodes the
 * other methods use. GameInit puts everything back to the starting state, and GamePlay sets the
 * runner going.
 */
#include "runner/player_manager.h"

#include <utility>

#include "platform/physics/rigid_body.h"
#include "platform/scene/animator.h"
#include "platform/scene/input.h"
#include "platform/scene/node.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_source.h"
#include "platform/scene/time.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_rect.h"
#include "progress/game_manager.h"
#include "progress/game_statics.h"
#include "progress/local_data.h"
#include "runner/object_pool.h"
#include "ui/audio_manager.h"

namespace plovane {

// Cleared with the engine that filled it (progress/game_statics.h).
const bool kStaticsCleared = GameStatics::Register([] { PlayerManager::instance.Reset(); });

namespace {
GameManager* Game() {
    return GameManager::instance.Resolve();
}
}  // namespace

// The first player created holds `instance` while it lives. A later one leaves it alone, and
// OnDestroy resets it only for the holder.
void PlayerManager::OnCreate() {
    GameStatics::TieToCurrentEngine();
    if (!instance.IsValid()) instance = Handle<PlayerManager>(this);
}

void PlayerManager::OnDestroy() {
    if (instance.Resolve() == this) instance.Reset();
}

void PlayerManager::OnStart() {
    // The pools still hold the previous scene's nodes.
    ObjectPool& pool = ObjectPool::Instance();
    for (const char* name : {"Stair", "KnapsackStair", "AddStairNum", "AddCoin"}) pool.ClearPool(name);

    SceneManager& scenes = SceneManager::Get();
    std::string error;
    // AddStairAnim reads the popup's starting position from this template.
    if (SceneSource* source = scenes.source()) _stairUi = source->BuildTemplate("AddStairNum", &error);

    Scene* scene = node().scene();
    _stairSpawn = scene ? scene->FindOrNull("StairSpawn") : nullptr;
    _knapsackSpawn = scene ? scene->FindOrNull("KnapsackSpawn") : nullptr;
    _model = node().FindOrNull("Model");
    // The skin number is the child index under Model, so skin 2 shows the third child.
    if (Node* model = _model.Resolve()) playerModel = model->GetChildOrNull(LocalData::curRoleSkin);
    if (Node* backpack = playerKnapsack.Resolve()) {
        _knapsack1 = backpack->FindOrNull("Knapsack1");
        _knapsack2 = backpack->FindOrNull("Knapsack2");
        _knapsack3 = backpack->FindOrNull("Knapsack3");
    }
    // CreateStair reorders this array by fullness, while _knapsack1 to _knapsack3 keep their
    // places for AddToBackpack to fill in turn.
    _knapsacks = {_knapsack1, _knapsack2, _knapsack3};
    _rigid = node().GetComponent<RigidBody>();
    Node* canvas = scene ? scene->FindOrNull("Canvas") : nullptr;
    if (canvas) {
        _uiCanvas = canvas->GetComponent<UiRect>();
        if (Node* coin = canvas->FindOrNull("Coin")) _coin = coin->GetComponent<UiRect>();
        _tip = canvas->FindOrNull("Tip");
    }
    if (Node* tip = _tip.Resolve()) {
        for (const char* name : {"TipStair", "TipObstacle", "TipJump", "TipJump2"}) {
            Node* panel = tip->FindOrNull(name);
            Button* button = panel ? panel->GetComponentInChildren<Button>() : nullptr;
            if (button) button->AddClickListener([this, target = std::string(name)] { CloseTip(target); });
        }
    }
    _canvas = node().FindOrNull("PlayerCanvas");
    _mainCamera = node().FindOrNull("MainCamera");
    _victoryPos = node().FindOrNull("VictoryPos");
    _defaultPos = node().FindOrNull("DefaultPos");
    if (Node* model = playerModel.Resolve()) {
        model->EnsureBuilt();  // a role model is built when first shown, which may come later
        anim = model->GetComponent<Animator>();
    }
    _victoryEffects = node().FindOrNull("VictoryEffects");
}

void PlayerManager::SetAnimBool(const char* name, bool value) {
    if (Animator* a = anim.Resolve()) a->SetBool(name, value);
}

void PlayerManager::SetAnimTrigger(const char* name) {
    if (Animator* a = anim.Resolve()) a->SetTrigger(name);
}

void PlayerManager::GamePlay() {
    _isInit = false;
    _endReward = false;
    SetAnimBool("Run", true);
}

// Undoes what a run changes: the pose, the animator flags, the velocity, the camera, the victory
// effects and the backpack with its pieces.
void PlayerManager::GameInit() {
    _isInit = true;
    node().SetPosition({0, 0, 0});
    node().SetRotation(Quat{});
    for (const char* b : {"isDie", "Run", "Jump", "isDance"}) SetAnimBool(b, false);
    if (RigidBody* body = _rigid.Resolve()) body->SetVelocity({0, 0, 0});
    if (Node* camera = _mainCamera.Resolve(); camera && _defaultPos.IsValid()) {
        camera->SetPosition(_defaultPos.Resolve()->position());
        camera->SetEulerAngles(_defaultPos.Resolve()->eulerAngles());
    }
    if (Node* effects = _victoryEffects.Resolve()) effects->SetActive(false);
    if (Node* backpack = playerKnapsack.Resolve()) {
        // Reparenting keeps the world placement and so rewrites the local one; the local position
        // and rotation must therefore be zeroed after it, not before.
        backpack->SetParent(node().FindOrNull("Knapsack"), true);
        backpack->SetLocalPosition({0, 0, 0});
        backpack->SetLocalRotation(Quat{});
    }
    curStairNum = 0;
    for (auto& column : _knapsacks) {
        Node* c = column.Resolve();
        if (!c) continue;
        // Each return takes the first piece out of the column.
        for (int n = c->childCount(); n > 0; --n)
            ObjectPool::Instance().UnSpawn(c->GetChildOrNull(0), _knapsackSpawn.Resolve());
    }
}

bool PlayerManager::IsPointerOverUi() {
    EventSystem* events = EventSystem::GetOrNull();
    return events && events->IsPointerOverUi();
}

void PlayerManager::OnFrame() {
    GameManager* game = Game();
    // Without pieces, input is ignored, the release included. CreateStair therefore calls
    // StopBuild itself when it spends the last piece.
    if (!game || !game->gamePlay || curStairNum <= 0) return;
    // Input matters only while the finger is down or just lifted, so the pointer is held against the
    // UI (a walk of every canvas) only then.
    const Input& input = Input::Get();
    if ((input.held() || input.releasedThisFrame()) && !IsPointerOverUi()) UpdateInput();
}

// Called from OnFrame once the game is known to exist, which is why Game() is used here without a
// null check.
void PlayerManager::UpdateInput() {
    Input& input = Input::Get();
    if (input.held()) {
        // Building after the win runs at double speed until StopBuild sets the time scale back to
        // 1.
        if (Game()->gameVictory) Time::Get().SetTimeScale(2);
        // Set again on each held frame, so gravity does not build up and the climb stays even.
        if (RigidBody* body = _rigid.Resolve()) body->SetVelocity({0, _velocity, 0});
        CreateStair();
    }
    if (input.releasedThisFrame()) StopBuild();
}

// Follows the node's current forward direction, so the run bends along with PlayerRotate during a
// corner.
void PlayerManager::OnPhysicsStep() {
    GameManager* game = Game();
    if (!game || !game->gamePlay) return;
    // The run is a displacement of the node; the body carries only the vertical motion.
    node().SetPosition(node().position() + node().forward() * (_speed * Time::kFixedDeltaTime));
}

// Called on each frame the finger is held; _delay gathers frame time until a whole build step has
// passed.
void PlayerManager::CreateStair() {
    _delay += Time::Get().deltaTime();
    // Fullest column first: three compare-exchanges, only on strictly fewer pieces.
    auto count = [](const Handle<Node>& h) { return h.Resolve() ? h.Resolve()->childCount() : 0; };
    // Piece counts 2, 5, 4 become 5, 2, 4 after the first pair, stay so after the second and end
    // as 5, 4, 2. Equal columns keep their order.
    for (auto [a, b] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 2}})
        if (count(_knapsacks[a]) < count(_knapsacks[b])) std::swap(_knapsacks[a], _knapsacks[b]);
    if (_delay < kBuildStepSeconds) return;
    if (AudioManager* audio = AudioManager::instance.Resolve()) audio->GetCreateStairSound();
    curStairNum -= 1;
    // The last child is the piece added last, the top of the column, so no gap opens below it.
    if (Node* fullest = _knapsacks[0].Resolve(); fullest && fullest->childCount() > 0)
        ObjectPool::Instance().UnSpawn(fullest->GetChildOrNull(fullest->childCount() - 1),
                                       _knapsackSpawn.Resolve());
    _delay = 0;  // what is left above one step is dropped: at most one step a frame
    SetAnimBool("Jump", false);
    SetAnimBool("Run", true);
    StartRoutine(AddStair());
    if (curStairNum <= 0) StopBuild();
}

void PlayerManager::StopBuild() {
    SetAnimBool("Jump", true);
    SetAnimBool("Run", false);
    Time::Get().SetTimeScale(1);
}

// The step stands for a while, then falls, then goes back to the pool. Each step has its own
// routine, so several can be at different stages together.
Routine PlayerManager::AddStair() {
    Vec3 at = node().position() + Vec3{0, -kStepBelowFeet, 0};
    Handle<Node> step =
        ObjectPool::Instance().Spawn("Stair", at, node().eulerAngles(), _stairSpawn.Resolve());
    co_await WaitSeconds{kStepStandSeconds};
    if (Node* s = step.Resolve())
        if (auto* body = s->GetComponent<RigidBody>()) body->SetKinematic(false);
    co_await WaitSeconds{kStepFallSeconds};
    if (Node* s = step.Resolve()) {
        // Made kinematic again before pooling; otherwise the next take would hand out a step that
        // falls at once.
        if (auto* body = s->GetComponent<RigidBody>()) body->SetKinematic(true);
        ObjectPool::Instance().UnSpawn(s);
    }
}

// Columns are filled in the order 1, 2, 3, 1, so they grow evenly: starting at column 1, four
// pieces leave 2, 1, 1 and column 2 is next.
void PlayerManager::AddToBackpack() {
    curStairNum += 1;
    switch (curKnapsack) {
        case 1:
            AddKnapsackStair(_knapsack1.Resolve(), 2);
            break;
        case 2:
            AddKnapsackStair(_knapsack2.Resolve(), 3);
            break;
        case 3:
            AddKnapsackStair(_knapsack3.Resolve(), 1);
            break;
        default:
            break;  // no column: the counter rises all the same
    }
}

void PlayerManager::AddKnapsackStair(Node* parent, int index) {
    if (parent) {
        if (Node* piece = ObjectPool::Instance().KnapsackStairSpawn({0, 0, 0}, parent)) {
            piece->SetLocalEulerAngles({0, 0, 0});
            // The new piece is already among the children, so the first one sits one spacing up
            // and the third one three.
            piece->SetLocalPosition(piece->localPosition() +
                                    Vec3{0, kPieceSpacing * parent->childCount(), 0});
        }
    }
    // Moves on even when the column is missing, so that the pieces after it still reach the other
    // columns.
    curKnapsack = index;
}

}  // namespace plovane
