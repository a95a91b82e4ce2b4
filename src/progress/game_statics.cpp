/*
 * Binds the game's static fields to the life of one engine. TieToCurrentEngine has the engine hold
 * a state object, and that object's destructor calls Clear.
 */
#include "progress/game_statics.h"

#include "ads/ads_manager.h"
#include "platform/scene/engine.h"
#include "platform/scene/node.h"
#include "progress/config.h"
#include "progress/game_manager.h"
#include "progress/local_data.h"
#include "rewards/reward_manager.h"
#include "rewards/skin_controller.h"
#include "runner/player_manager.h"
#include "ui/audio_manager.h"
#include "ui/menu_manager.h"
#include "ui/save_failure_banner.h"

namespace plovane {

namespace {
// The engine state whose end clears the statics.
struct GameStaticsTie {
    ~GameStaticsTie() { GameStatics::Clear(); }
};
}  // namespace

void GameStatics::TieToCurrentEngine() {
    // Asking for the state is enough to attach it, so the result is not used.
    if (Engine* engine = Engine::CurrentOrNull()) engine->state<GameStaticsTie>();
}

void GameStatics::Clear() {
    // Despite its name this is also the regular reset when an engine ends, so changes to it reach
    // the running game.
    LocalData::ResetForTests();
    Config::languageIsChinese = false;
    Config::adIsRelease = true;
    SaveFailureBanner::ResetForTests();
    GameManager::instance.Reset();
    PlayerManager::instance.Reset();
    MenuManager::UI.Reset();
    AudioManager::instance.Reset();
    SkinController::instance.Reset();
    RewardManager::instance.Reset();
    AdsManager::instance.Reset();
}

}  // namespace plovane
