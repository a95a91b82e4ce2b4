/*
 * Wires the button to GoHome, which restores normal speed and reloads the active scene by name.
 */
#include "ui/home_button.h"

#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/time.h"
#include "platform/ui/button.h"
#include "ui/audio_manager.h"

namespace plovane {

void HomeButton::OnCreate() {
    if (auto* button = node().GetComponent<Button>()) button->AddClickListener([] { GoHome(); });
}

void HomeButton::GoHome() {
    if (AudioManager* audio = AudioManager::instance.Resolve()) audio->GetCheckSound();
    Time::Get().SetTimeScale(1);  // a tip or the victory climb may have changed it
    SceneManager& scenes = SceneManager::Get();
    // With no active scene nothing is loaded, though the check sound and the time scale reset have
    // already happened.
    if (Scene* scene = scenes.activeScene()) scenes.LoadScene(scene->name());
}

}  // namespace plovane
