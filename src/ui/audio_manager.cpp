/*
 * Decides which music track and which cue may sound, and plays them through handles to the scene's
 * sound sources. A cue goes through GetSoundAudio, and the music and the loading welcome through
 * GetBackAudio, so a changed flag takes effect at the next call. GetBackground picks the track
 * from LocalData::curMap and must be called again after the map or the music flag changes. A
 * handle that no longer resolves makes a call silent.
 */
#include "ui/audio_manager.h"

#include "platform/scene/node.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/sound_source.h"
#include "platform/services/prefs.h"
#include "progress/game_manager.h"
#include "progress/game_statics.h"
#include "progress/local_data.h"

namespace plovane {

// Cleared with the engine that filled it (progress/game_statics.h).
const bool kStaticsCleared = GameStatics::Register([] { AudioManager::instance.Reset(); });

void AudioManager::OnCreate() {
    GameStatics::TieToCurrentEngine();
    // The first live instance keeps the field; a later one does not replace it.
    if (!instance.IsValid()) instance = Handle<AudioManager>(this);
    SceneManager::Get().KeepAcrossLoads(&node());
}

// The flags live with the current map scene's level controller; without one no cue sounds, and the
// music follows the stored record (the loading scene, before any map).
bool AudioManager::GetBackAudio() const {
    if (GameManager* game = GameManager::instance.Resolve()) return game->settingsData.music;
    SettingsData stored;
    // The default record is the fallback for both the read and the parse, so the music flag has a
    // value before anything is stored.
    return JsonUtility::FromJsonOr(Prefs::GetString("Settings", JsonUtility::ToJson(stored)), stored).music;
}

bool AudioManager::GetSoundAudio() const {
    GameManager* game = GameManager::instance.Resolve();
    return game && game->settingsData.sound;
}

void AudioManager::PlayCue(const Handle<SoundSource>& source) {
    if (!GetSoundAudio()) return;
    if (SoundSource* s = source.Resolve()) s->Play();
}

Handle<SoundSource> AudioManager::TrackOfMap(int map) const {
    if (worldTracks.empty()) return background;
    const int count = int(worldTracks.size());
    // The second modulo keeps the index in range for a negative map: with 7 tracks, map -1 gives
    // -1, then 6, and map 9 gives 2.
    return worldTracks[size_t(((map % count) + count) % count)];
}

void AudioManager::GetBackground() {
    Handle<SoundSource> track = TrackOfMap(LocalData::curMap);
    // Stop before the handle is replaced, or the old track would play on with nothing here
    // pointing to it.
    if (track != background) {
        StopBackground();  // the last world's track gives way
        background = track;
    }
    SoundSource* music = background.Resolve();
    if (!music) return;
    if (GetBackAudio())
        music->Play();
    else if (music->isPlaying())
        music->Stop();
}

void AudioManager::StopBackground() {
    if (SoundSource* music = background.Resolve(); music && music->isPlaying()) music->Stop();
}

void AudioManager::GetLoadingSound() {
    if (!GetBackAudio()) return;
    if (SoundSource* s = loading.Resolve()) s->Play();
}

void AudioManager::GetCheckSound() {
    PlayCue(check);
}
void AudioManager::GetCoinSound() {
    PlayCue(coin);
}
void AudioManager::GetCreateStairSound() {
    if (!GetSoundAudio()) return;
    // PlayCue does not look at isPlaying, so this cue makes its own check.
    if (SoundSource* s = createStair.Resolve(); s && !s->isPlaying()) s->Play();
}
void AudioManager::GetGetStairSound() {
    PlayCue(getStair);
}
void AudioManager::GetSkinSound() {
    PlayCue(skin);
}
void AudioManager::GetVictorySound() {
    PlayCue(victory);
}
void AudioManager::GetJumpBedSound() {
    PlayCue(jumpBed);
}
void AudioManager::GetGameOverSound() {
    PlayCue(gameOver);
}
void AudioManager::GetConfettiSound() {
    PlayCue(confetti);
}

}  // namespace plovane
