/*
 * Runs the loading screen: it sizes the artwork from the width of its own UiRect, sets two clouds
 * drifting, prepares the stored map and skin data, then loads the map scene while a slider fills.
 * OnStart looks the nodes up first, because the later steps work through those handles and skip
 * the ones that resolve to null. The slider follows a fixed timetable, not the load's progress;
 * the two meet at the end of LoadScene.
 */
#include "progress/loading_controller.h"

#include <algorithm>

#include "platform/scene/node.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/time.h"
#include "platform/scene/tween.h"
#include "platform/scene/tween_manager.h"
#include "platform/ui/slider.h"
#include "platform/ui/tween_helpers.h"
#include "platform/ui/ui_rect.h"
#include "progress/local_data.h"
#include "ui/audio_manager.h"

namespace plovane {

namespace {
constexpr int kTargetFrameRate = 60;
constexpr float kStepSeconds = 0.05f;     // one slider step
constexpr float kActivationReady = 0.9f;  // a background load reports this once it can replace the scene
constexpr float kCloudDrift = 100;        // reference units, each way
constexpr float kCloudSeconds = 2;

}  // namespace

void LoadingController::OnStart() {
    Time::Get().SetTargetFrameRate(kTargetFrameRate);
    if (auto* own = node().GetComponent<UiRect>()) _canvasWidth = own->size().x;
    _logo = node().FindComponentOrNull<UiRect>("Logo");
    _progress = node().FindComponentOrNull<Slider>("Progress");
    _contentBg = node().FindComponentOrNull<UiRect>("Content/Bg");
    _contentRotate = node().FindComponentOrNull<UiRect>("Content/Bg/Rotate");
    _cloud1 = node().FindComponentOrNull<UiRect>("Content/Cloud/Cloud1");
    _cloud2 = node().FindComponentOrNull<UiRect>("Content/Cloud/Cloud2");
    LocalData::GetCurGameCount();
    Layout();
    StartClouds();
    StartScene();
}

void LoadingController::Layout() {
    // Single-precision arithmetic throughout, as the layout figures are given.
    const float w = _canvasWidth;
    if (UiRect* logo = _logo.Resolve()) {
        // At w = 1080 the product is about 898.02, so the cap of 898 just applies and the height
        // is about 337.
        float a = std::min(w * 0.8315f, 898.0f);
        logo->SetSizeDelta({a, a * 0.3753f});
    }
    if (Slider* slider = _progress.Resolve()) {
        // At w = 1080 this gives about 789.7; the cap takes over above a width of roughly 1092.
        float b = std::min(w * 0.7312f, 798.7f);
        if (auto* rect = slider->node().GetComponent<UiRect>()) {
            rect->SetSizeDelta({b, b * 0.135f});
            rect->SetAnchoredPosition({0, w * 0.2037f});
        }
        if (Node* handle = slider->handleNodeOrNull())
            if (auto* rect = handle->GetComponent<UiRect>()) rect->SetSizeDelta({b * 0.163f, 27});
    }
    const float c = w * 1.0672f;
    if (UiRect* bg = _contentBg.Resolve()) {
        bg->SetSizeDelta({c, c * 0.9564f});
        // With a centred pivot and coinciding anchors, raising it by half its height puts its
        // bottom edge on the anchor point.
        bg->SetAnchoredPosition({0, c * 0.9564f * 0.5f});
    }
    if (UiRect* rotate = _contentRotate.Resolve()) {
        rotate->SetSizeDelta({w * 0.0882f, w * 0.0882f});
        rotate->SetAnchoredPosition({c * -0.3238f, c * 0.2451f});
    }
}

void LoadingController::StartClouds() {
    for (auto [cloud, drift] :
         {std::pair{_cloud1.Resolve(), kCloudDrift}, std::pair{_cloud2.Resolve(), -kCloudDrift}}) {
        if (!cloud) continue;
        // The end is relative to where the cloud stands now, so the two drift 100 units in
        // opposite directions and keep their y.
        Vec2 from = cloud->anchoredPosition();
        PulseForever(TweenAnchoredPosition(cloud, {from.x + drift, from.y}, kCloudSeconds), Ease::Flash);
    }
}

void LoadingController::StartScene() {
    LocalData::GetCurMap();
    LocalData::GetCurSkin();
    // Filled here, stored with the first passed level.
    LocalData::FillEmptyAllMap();
    // Must come before the scene name is built below, which reads curMap.
    LocalData::DrawMapIfUnknown();
    // The welcome plays while the map loads (the sound player follows the stored music flag here).
    if (AudioManager* audio = AudioManager::instance.Resolve()) audio->GetLoadingSound();
    StartRoutine(LoadScene("Map" + std::to_string(LocalData::curMap)));
}

// The name is taken by value because the routine outlives the caller's temporary string.
Routine LoadingController::LoadScene(std::string sceneName) {
    std::shared_ptr<AsyncSceneLoad> load = SceneManager::Get().LoadSceneAsync(sceneName);
    float index = 0;
    // 0.02, 0.04, … 1.00 and a last 1.02 that the slider clamps: 51 steps.
    while (index <= 100) {
        index += 2;
        if (Slider* slider = _progress.Resolve()) slider->SetValue(index / 100);
        co_await WaitSeconds{kStepSeconds};
    }
    while (load->progress() < kActivationReady && !load->isDone()) co_await WaitSeconds{kStepSeconds};
    // Reached after about 51 × 0.05 = 2.55 seconds at the earliest, however fast the load is.
    load->allowSceneActivation = true;
}

}  // namespace plovane
