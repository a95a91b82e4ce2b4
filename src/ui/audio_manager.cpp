/*
 * Plays music and cues through scene sound sources, each resolved from its handle at the call, so
 * a missing source is simply silent. The cues check the sound flag and mostly share PlayCue; the
 * music follows its own flag in GetBackground.
 */
#include "ui/audio_manager.h"

#include "platform/scene/node.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/sound_source.h"
#include "progress/game_manager.h"
#include "progress/game_statics.h"

namespace plovane {

void AudioManager::OnCreate() {
    GameStatics::TieToCurrentEngine();
    // The first live instance keeps the field; a later one does not replace it.
    if (!instance.IsValid()) instance = Handle<AudioManager>(this);
    SceneManager::Get().KeepAcrossLoads(&node());
}

// The flags live with the current map scene's level controller; without one nothing sounds.
bool AudioManager::GetBackAudio() const {
    GameManager* game = GameManager::instance.Resolve();
    // No level controller counts as music off, so GetBackground called at such a time stops a
    // track that is playing.
    return game && game->settingsData.music;
}

bool AudioManager::GetSoundAudio() const {
    GameManager* game = GameManager::instance.Resolve();
    return game && game->settingsData.sound;
}

void AudioManager::PlayCue(const Handle<SoundSource>& source) {
    if (!GetSoundAudio()) return;
    if (SoundSource* s = source.Resolve()) s->Play();
}

void AudioManager::GetBackground() {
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

void AudioManager::GetCheckSound() {
    PlayCue(check);
}
void AudioManager::GetCoinSound() {
    PlayCue(coin);
}
// Bypasses PlayCue because it must also check that the source is idle before playing.
void AudioManager::GetCreateStairSound() {
    if (!GetSoundAudio()) return;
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
