/*
 * Makes the coin icon, tweens it to the counter and cleans up on arrival; it changes no coin
 * balance.
 */
#include "ui/coin_flight.h"

#include "platform/scene/engine.h"
#include "platform/scene/node.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/tween.h"
#include "platform/scene/tween_manager.h"
#include "platform/ui/tween_helpers.h"
#include "platform/ui/ui_rect.h"
#include "ui/audio_manager.h"

namespace plovane {

void FlyCoin(Node* from, UiRect* to, float seconds) {
    if (!from || !to) return;
    Node* coin = SceneManager::Get().InstantiateTemplate("SkinAddCoin", from);
    if (!coin) return;
    Handle<Node> flying(coin);
    // Read once at the start, so a counter that moves during the flight is not followed.
    const Vec2 end = to->WorldPosition();
    if (Tween* t = Engine::Current().tweens().Resolve(TweenPosition(coin, {end.x, end.y, 0}, seconds)))
        t->SetEase(Ease::Linear).OnComplete([flying] {
            // Both the audio manager and the coin may be gone on arrival, so each is resolved
            // again.
            if (AudioManager* audio = AudioManager::instance.Resolve()) audio->GetCoinSound();
            if (Node* n = flying.Resolve()) Engine::Current().Destroy(n);
        });
}

}  // namespace plovane
