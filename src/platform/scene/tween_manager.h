// Owns every tween of the game and advances them once a frame, after the timed routines and delayed
// calls. Tweens reach their targets only through getters and setters, so helpers for node positions,
// scales, alphas and colours are thin wrappers over To() that pass the node's key and liveness test.
//
//   TweenHandle fade = tweens.To<float>(getAlpha, setAlpha, 0.5f, 0.5f, {nodeKey, nodeAlive});
//   tweens.Resolve(fade)->SetEase(Ease::Linear).SetAutoKill(false).Pause();  // kept for PlayForward
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/tween.h"
#include "platform/scene/tween_handle.h"

namespace plovane {

/// The value types a tween can move.
template <typename T>
concept TweenValue =
    std::same_as<T, float> || std::same_as<T, Vec2> || std::same_as<T, Vec3> || std::same_as<T, Color>;

class TweenManager {
  public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    /// A tween, playing, from the getter's value when it starts to `end` over `durationSeconds`.
    /// An empty getter leaves the value at `end` from the start; an empty setter animates nothing.
    template <TweenValue T>
    TweenHandle To(std::type_identity_t<std::function<T()>> getter,
                   std::type_identity_t<std::function<void(T)>> setter, T end, float durationSeconds,
                   TweenTarget target = {});
    /// An empty sequence, playing; fill it (Append …) before the next Advance.
    TweenHandle Sequence(TweenTarget target = {});

    /// The tween, or nullptr once it has been killed. The pointer is valid until the next Advance.
    Tween* Resolve(TweenHandle handle) const;

    /// Steps every playing tween by the scaled or the unscaled delta, as the tween asks (seconds).
    /// Callbacks may create and kill tweens: new ones first advance on the next call.
    void Advance(float scaledDeltaSeconds, float unscaledDeltaSeconds);
    /// Kills every tween, without completing any.
    void KillAll();
    /// Kills every tween tagged with `targetKey` (0, the untagged key, kills nothing).
    void KillTarget(uint64_t targetKey);
    /// Tweens alive (not killed), those inside sequences included.
    int ActiveCount() const;
    /// Tweens alive and not playing (paused, or resting at an end with auto-kill off), nested ones
    /// excluded: their sequence plays them. Kept panel tweens are these; they go with their target.
    int PausedCount() const;

  private:
    struct Slot {
        std::unique_ptr<Tween> tween;
        uint32_t generation = 1;
        uint64_t bornInAdvance = 0;  // serial of the Advance that created it, 0 outside any
    };

    friend class Tween;

    Tween& Create(bool isSequence);
    void Sweep();
    /// A tween in a slot changed its target key from `from` to `to`.
    void _retarget(uint64_t from, uint64_t to);

    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    // Slots whose tween is tagged with a key, by key: a scene torn down asks for every node and
    // component it had, and nearly all of them have no tween.
    std::unordered_map<uint64_t, int> slotsByTarget_;
    bool advancing_ = false;
    uint64_t advanceSerial_ = 0;
    int sweepHolds_ = 0;  // > 0 while a tween fires callbacks outside Advance; it must not be freed
};

extern template TweenHandle TweenManager::To<float>(std::function<float()>, std::function<void(float)>, float,
                                                    float, TweenTarget);
extern template TweenHandle TweenManager::To<Vec2>(std::function<Vec2()>, std::function<void(Vec2)>, Vec2,
                                                   float, TweenTarget);
extern template TweenHandle TweenManager::To<Vec3>(std::function<Vec3()>, std::function<void(Vec3)>, Vec3,
                                                   float, TweenTarget);
extern template TweenHandle TweenManager::To<Color>(std::function<Color()>, std::function<void(Color)>, Color,
                                                    float, TweenTarget);

}  // namespace plovane
