// The settings panel of the HUD: music, sound and vibration switches, stored at once under
// "Settings"; opening and closing animate the panel body and its backdrop.
#include <string>

#include "platform/core/json_utility.h"
#include "platform/scene/node.h"
#include "platform/scene/tween.h"
#include "platform/scene/tween_manager.h"
#include "platform/services/event_log.h"
#include "platform/services/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/toggle.h"
#include "platform/ui/tween_helpers.h"
#include "progress/game_manager.h"
#include "ui/audio_manager.h"
#include "ui/menu_manager.h"

namespace plovane {

namespace {
// Shared by the two tweens and by the delay in CloseSetting, so the panel is hidden when its
// closing animation ends. Changing only one of them would cut the animation short or leave the
// panel up.
constexpr float kPanelSeconds = 0.5f;

// Accepts a null root, so the lookups below can go on when the panel or its body is missing.
template <class T>
T* Find(Node* root, const char* path) {
    return root ? root->FindComponentOrNull<T>(path) : nullptr;
}
void Click() {
    if (AudioManager* audio = AudioManager::instance.Resolve()) audio->GetCheckSound();
}
}  // namespace

void MenuManager::InitSetting() {
    Node* root = &node();
    _homeSettingBtn = Find<Button>(root, "GamePlay/SettingBtn");
    _gameSettingBtn = Find<Button>(root, "GameProcess/SettingBtn");
    _setting = root->FindOrNull("Settings");
    Node* setting = _setting.Resolve();
    _settingPlane = setting ? setting->FindOrNull("Plane") : nullptr;
    _settingMask = Find<Image>(setting, "Mask");
    Node* plane = _settingPlane.Resolve();
    _settingHome = Find<Button>(plane, "HomeBtn");
    _settingClose = Find<Button>(plane, "Content/Close");
    _settingMusic = Find<Toggle>(plane, "Content/Music");
    _settingSound = Find<Toggle>(plane, "Content/Sound");
    _settingHaptic = Find<Toggle>(plane, "Content/Haptic");

    if (plane) _settingPlaneAnim = KeepForLater(TweenScale(plane, 1.0f, kPanelSeconds), Ease::OutBack);
    if (Image* mask = _settingMask.Resolve())
        _settingMaskAnim = KeepForLater(TweenAlpha(mask, 0.5f, kPanelSeconds), Ease::Linear);

    // Align the toggles with the flags before any listener exists, so no handler runs.
    if (GameManager* game = GameManager::instance.Resolve()) {
        const SettingsData& s = game->settingsData;
        // Only a true flag is applied; a false one leaves the toggle as the scene has it. Toggle
        // and flag must agree from here on, because HandleButton flips the flag without looking at
        // the toggle's new value.
        if (Toggle* t = _settingMusic.Resolve(); t && s.music) t->SetIsOn(true);
        if (Toggle* t = _settingSound.Resolve(); t && s.sound) t->SetIsOn(true);
        if (Toggle* t = _settingHaptic.Resolve(); t && s.haptic) t->SetIsOn(true);
    }
    // The button under GamePlay opens the panel without the home button, the one under GameProcess
    // with it.
    if (Button* b = _homeSettingBtn.Resolve()) b->AddClickListener(this, [this] { OpenSetting(false); });
    if (Button* b = _gameSettingBtn.Resolve()) b->AddClickListener(this, [this] { OpenSetting(true); });
    if (Button* b = _settingClose.Resolve()) b->AddClickListener(this, [this] { CloseSetting(); });
    if (Toggle* t = _settingMusic.Resolve())
        t->AddValueChangedListener(this, [this](bool) { HandleButton("Music"); });
    if (Toggle* t = _settingSound.Resolve())
        t->AddValueChangedListener(this, [this](bool) { HandleButton("Sound"); });
    if (Toggle* t = _settingHaptic.Resolve())
        t->AddValueChangedListener(this, [this](bool) { HandleButton("Haptic"); });
    // CloseSetting invokes this operation by name, so the two strings must match.
    RegisterOperation("InvokeCloseSetting", [this] { InvokeCloseSetting(); });
}

void MenuManager::OpenSetting(bool isHome) {
    Click();
    if (Button* home = _settingHome.Resolve()) home->node().SetActive(isHome);
    if (Node* setting = _setting.Resolve()) setting->SetActive(true);
    PlayForward(_settingPlaneAnim);
    PlayForward(_settingMaskAnim);
    EventLog::Write("panel", {{"name", "Settings"}});
}

void MenuManager::CloseSetting() {
    Click();
    PlayBackwards(_settingPlaneAnim);
    PlayBackwards(_settingMaskAnim);
    // Hidden only after the delay, since an inactive panel could not be seen animating out.
    Invoke("InvokeCloseSetting", kPanelSeconds);
}

void MenuManager::DropSettingForResult() {
    Node* setting = _setting.Resolve();
    // A panel that is not open is left alone, so its tweens are not run back for nothing.
    if (!setting || !setting->activeSelf()) return;
    PlayBackwards(_settingPlaneAnim);
    PlayBackwards(_settingMaskAnim);
    setting->SetActive(false);
}

void MenuManager::InvokeCloseSetting() {
    if (Node* setting = _setting.Resolve()) setting->SetActive(false);
}

// Flips the named flag in the live settings, which AudioManager reads at each call, then stores
// the record. Without a GameManager nothing is changed or stored.
void MenuManager::HandleButton(const std::string& current) {
    GameManager* game = GameManager::instance.Resolve();
    if (!game) return;
    SettingsData& s = game->settingsData;
    AudioManager* audio = AudioManager::instance.Resolve();
    if (current == "Music") {
        s.music = !s.music;
        if (audio) audio->GetCheckSound();
        // Must come after the flip: GetBackground reads the new flag and so starts or stops the
        // music. The click before it depends on the sound flag, not on this one.
        if (audio) audio->GetBackground();
    } else if (current == "Sound") {
        s.sound = !s.sound;  // flipped first: switching sound off makes no click
        if (audio) audio->GetCheckSound();
    } else if (current == "Haptic") {
        s.haptic = !s.haptic;
        if (audio) audio->GetCheckSound();
    }
    // Writes the whole record, not just the changed flag, under the key AudioManager reads when no
    // GameManager exists.
    Prefs::SetString("Settings", JsonUtility::ToJson(s));
}

}  // namespace plovane
