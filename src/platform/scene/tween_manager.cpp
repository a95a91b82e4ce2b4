/*
 * Runs tweens that live in reusable slots and are named by an index plus a generation. Create
 * fills a slot and returns the heap-allocated Tween, which To and Sequence set up before handing
 * back its handle. Advance steps the top-level tweens, and Sweep then frees the killed ones.
 * Killing and freeing are separate: Resolve refuses a tween as soon as killed_ is set, while its
 * slot stays occupied until a sweep.
 */
#include "platform/scene/tween_manager.h"

#include <utility>

namespace plovane {

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;

// type_identity_t keeps the two function parameters out of template deduction, so lambdas convert
// to std::function and T comes from the explicit argument or from end.
template <TweenValue T>
TweenHandle TweenManager::To(std::type_identity_t<std::function<T()>> getter,
                             std::type_identity_t<std::function<void(T)>> setter, T end,
                             float durationSeconds, TweenTarget target) {
    Tween& tween = Create(false);
    struct Values {
        T start;
        T end;
    };
    // Both closures share this block: captureStart_ writes start and apply_ reads it later, so
    // separate copies would lose the captured value.
    auto values = std::make_shared<Values>(Values{end, end});
    tween.captureStart_ = [values, getter = std::move(getter)] {
        if (getter) values->start = getter();
    };
    tween.apply_ = [values, setter = std::move(setter)](float progress) {
        if (!setter) return;
        // Lerp at 1 may miss the end by rounding; the end is set exactly.
        setter(progress == 1.0f ? values->end : Lerp(values->start, values->end, progress));
    };
    // The comparison is also false for NaN, so a negative or NaN duration becomes 0.
    tween.duration_ = durationSeconds > 0.0f ? durationSeconds : 0.0f;
    tween.SetTarget(std::move(target));
    return tween.Handle();
}

// The template body is visible only in this source file, so another value type needs an
// instantiation here as well as a place in the TweenValue concept.
template TweenHandle TweenManager::To<float>(std::function<float()>, std::function<void(float)>, float, float,
                                             TweenTarget);
template TweenHandle TweenManager::To<Vec2>(std::function<Vec2()>, std::function<void(Vec2)>, Vec2, float,
                                            TweenTarget);
template TweenHandle TweenManager::To<Vec3>(std::function<Vec3()>, std::function<void(Vec3)>, Vec3, float,
                                            TweenTarget);
template TweenHandle TweenManager::To<Color>(std::function<Color()>, std::function<void(Color)>, Color, float,
                                             TweenTarget);

TweenHandle TweenManager::Sequence(TweenTarget target) {
    Tween& tween = Create(true);
    tween.SetTarget(std::move(target));
    return tween.Handle();
}

Tween& TweenManager::Create(bool isSequence) {
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.tween.reset(new Tween(*this, TweenHandle{index, slot.generation}, isSequence));
    // The serial is at least 1 inside an Advance, so 0 never matches there. A tween created during
    // advance 5 stores 5, is skipped for the rest of it and can step in advance 6.
    slot.bornInAdvance = advancing_ ? advanceSerial_ : 0;
    return *slot.tween;
}

Tween* TweenManager::Resolve(TweenHandle handle) const {
    if (handle.IsNull() || handle.index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[handle.index];
    if (slot.generation != handle.generation || !slot.tween || slot.tween->killed_) return nullptr;
    return slot.tween.get();
}

void TweenManager::Advance(float scaledDeltaSeconds, float unscaledDeltaSeconds) {
    if (advancing_) return;  // a callback cannot advance the tweens again inside their own advance
    advancing_ = true;
    ++advanceSerial_;
    float scaled = scaledDeltaSeconds > 0.0f ? scaledDeltaSeconds : 0.0f;
    float unscaled = unscaledDeltaSeconds > 0.0f ? unscaledDeltaSeconds : 0.0f;
    // Slots created by callbacks are skipped by their serial; the vector may grow, so index it anew.
    size_t count = slots_.size();
    for (size_t i = 0; i < count; ++i) {
        Tween* tween = slots_[i].tween.get();
        if (tween == nullptr || slots_[i].bornInAdvance == advanceSerial_) continue;
        // Paused tweens of a destroyed target go too, not only the playing ones.
        if (!tween->KeepIfTargetAlive() || tween->IsNested()) continue;
        tween->Step(tween->unscaled_ ? unscaled : scaled);
    }
    // Freeing waits until the loop ends, so a callback that kills the tween being stepped does not
    // destroy it under its own call.
    Sweep();
    advancing_ = false;
}

void TweenManager::Sweep() {
    if (sweepHolds_ > 0) return;  // the next Advance frees them
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        if (!slot.tween || !slot.tween->killed_) continue;
        _retarget(slot.tween->target_.key, 0);
        slot.tween.reset();
        // A new generation makes old handles stale: after a sweep, {3, 1} no longer matches slot 3
        // at generation 2. Wrapping past the maximum skips 0, which marks a null handle.
        if (++slot.generation == 0) slot.generation = 1;
        freeSlots_.push_back(static_cast<uint32_t>(i));
    }
}

void TweenManager::KillAll() {
    for (Slot& slot : slots_) {
        if (slot.tween) slot.tween->MarkKilled();
    }
}

void TweenManager::_retarget(uint64_t from, uint64_t to) {
    if (from == to) return;
    if (from != 0)
        if (auto it = slotsByTarget_.find(from); it != slotsByTarget_.end() && --it->second == 0)
            slotsByTarget_.erase(it);
    if (to != 0) ++slotsByTarget_[to];
}

void TweenManager::KillTarget(uint64_t targetKey) {
    // The count includes killed tweens not yet swept, so it only rules out a needless scan; the
    // loop still checks killed_.
    if (targetKey == 0 || !slotsByTarget_.count(targetKey)) return;
    for (Slot& slot : slots_) {
        if (slot.tween && !slot.tween->killed_ && slot.tween->target_.key == targetKey)
            slot.tween->MarkKilled();
    }
}

int TweenManager::ActiveCount() const {
    int count = 0;
    for (const Slot& slot : slots_) {
        if (slot.tween && !slot.tween->killed_) ++count;
    }
    return count;
}

int TweenManager::PausedCount() const {
    int count = 0;
    for (const Slot& slot : slots_) {
        const Tween* t = slot.tween.get();
        if (t && !t->killed_ && !t->IsNested() && !t->IsPlaying()) ++count;
    }
    return count;
}

}  // namespace plovane
