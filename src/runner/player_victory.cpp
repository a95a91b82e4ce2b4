// The victory run: the finish line swings the camera to its victory placement, the end box zone stops
// the run, and landing on a victory platform records the level, starts the dance, the effects and
// the camera orbit, and opens the victory panel two seconds later.
#include <algorithm>
#include <cmath>

#include "platform/scene/animator.h"
#include "platform/scene/node.h"
#include "platform/scene/particle_effect.h"
#include "platform/scene/time.h"
#include "platform/services/event_log.h"
#include "progress/game_manager.h"
#include "progress/local_data.h"
#include "runner/player_manager.h"
#include "ui/audio_manager.h"
#include "ui/menu_manager.h"

namespace plovane {

namespace {
// Each pass of the orbit waits 0.02 s, so 0.75 degrees a pass makes at most 37.5 degrees a second,
// and a sweep from one limit to the other (160 degrees) takes over 4 s.
constexpr float kOrbitStepDegrees = 0.75f;
constexpr float kOrbitTurnYaw = 80;  // degrees either side
constexpr float kShowVictorySeconds = 2;

bool SameRotation(Quat a, Quat b) {
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    return dot > 0.999999f || std::fabs(dot) >= 1;
}

/// The rotation that looks from `eye` at `target`, the world's up kept up (no roll).
Quat LookingAt(Vec3 eye, Vec3 target) {
    const Vec3 f = target - eye;
    constexpr float kDegrees = 180.0f / 3.14159265f;
    const float yaw = std::atan2(f.x, f.z) * kDegrees;
    const float pitch = -std::atan2(f.y, std::sqrt(f.x * f.x + f.z * f.z)) * kDegrees;
    return Quat::Euler({pitch, yaw, 0});
}
}  // namespace

void PlayerManager::OnFinishLine() {
    GameManager* game = GameManager::instance.Resolve();
    if (!game) return;
    game->gameVictory = true;
    game->GameDone();
    StartRoutine(GameVictory());
}

Routine PlayerManager::GameVictory() {
    co_await WaitSeconds{0.35f};
    for (;;) {
        Node* camera = _mainCamera.Resolve();
        Node* target = _victoryPos.Resolve();
        Node* model = _model.Resolve();
        if (!camera || !target || !model) co_return;
        const float dt = Time::Get().deltaTime();
        _victoryCameraSpeed += dt * 0.2f;
        camera->SetLocalPosition(Lerp(camera->localPosition(), target->localPosition(),
                                      std::clamp(_victoryCameraSpeed, 0.0f, 1.0f)));
        // The camera keeps looking where the victory placement looks, at the runner as far from that
        // placement as the runner is: turned on the way, it never looks away from the runner (a turn
        // on its own, ahead of the move, would show the grass behind), and at the placement the look
        // is the placement's own turn.
        const Vec3 aim =
            target->position() + target->forward() * Vec3::Distance(target->position(), model->position());
        camera->SetRotation(Quat::Slerp(camera->rotation(), LookingAt(camera->position(), aim), 0.5f));
        co_await WaitSeconds{0.02f};
        camera = _mainCamera.Resolve();
        target = _victoryPos.Resolve();
        // The landing puts the camera at the placement and hands it to the orbit.
        if (!camera || !target || _victoryLanded || SameRotation(camera->rotation(), target->rotation()))
            co_return;
    }
}

void PlayerManager::OnVictoryEnd() {
    _endReward = true;
    if (GameManager* game = GameManager::instance.Resolve()) game->gamePlay = false;
    StopBuild();
}

void PlayerManager::OnVictoryPlatform(Node& platform) {
    // A level is passed once: a second platform, or landing again after rising by building, must not
    // record another map, advance the level again or open a second panel.
    if (_victoryLanded) return;
    _victoryLanded = true;
    if (Node* backpack = playerKnapsack.Resolve(); backpack && playerModel.IsValid())
        if (Node* hips = playerModel.Resolve()->FindOrNull("mixamorig:Hips")) backpack->SetParent(hips, true);
    if (AudioManager* audio = AudioManager::instance.Resolve()) audio->GetVictorySound();
    if (GameManager* game = GameManager::instance.Resolve()) {
        // Taken before CreateMapData, because curMap is read again afterwards as next_map and the
        // passed level is logged as curLevel - 1.
        const int map = LocalData::curMap;
        game->CreateMapData(true);
        EventLog::Write("level_passed", {{"map", map},
                                         {"level", LocalData::curLevel - 1},
                                         {"next_map", LocalData::curMap},
                                         {"box", _endReward},
                                         {"skipped", false}});
    }
    // The swing from the finish line may still be under way, so the camera is put exactly on its
    // placement before the orbit starts from there.
    if (Node* camera = _mainCamera.Resolve(); camera && _victoryPos.IsValid()) {
        camera->SetRotation(_victoryPos.Resolve()->rotation());
        camera->SetLocalPosition(_victoryPos.Resolve()->localPosition());
    }
    SetAnimTrigger("Dance");
    SetAnimBool("isDance", true);
    if (Node* effects = _victoryEffects.Resolve()) effects->SetActive(true);
    Time::Get().SetTimeScale(1);
    if (_endReward) {
        Node* box = platform.parent() ? platform.parent()->FindOrNull("Box") : nullptr;
        if (box) {
            if (auto* boxAnim = box->GetComponent<Animator>()) boxAnim->SetBool("Open", true);
            if (Node* effect = box->FindOrNull("Effect"))
                if (auto* particles = effect->GetComponent<ParticleEffect>()) particles->Play();
        }
    }
    StartRoutine(CameraRotate());
    StartRoutine(ShowVictory());
}

Routine PlayerManager::CameraRotate() {
    float direction = 1;
    for (;;) {
        if (_isInit) co_return;
        co_await WaitSeconds{0.02f};
        Node* camera = _mainCamera.Resolve();
        Node* model = _model.Resolve();
        if (!camera || !model) co_return;
        camera->RotateAround(model->position(), {0, 1, 0}, kOrbitStepDegrees * direction);
        float y = camera->localEulerAngles().y;
        // Turns the yaw into a signed angle, 350 into -10, so that one comparison serves each
        // side. The limits set the direction rather than flip it, so a camera that starts beyond
        // 80 still walks back.
        if (y > 180) y -= 360;
        if (y >= kOrbitTurnYaw)
            direction = -1;
        else if (y <= -kOrbitTurnYaw)
            direction = 1;
    }
}

Routine PlayerManager::ShowVictory() {
    co_await WaitSeconds{kShowVictorySeconds};
    if (MenuManager* menu = MenuManager::UI.Resolve()) menu->GameVictory(_endReward);  // the value of now
}

}  // namespace plovane
