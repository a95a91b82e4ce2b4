/*
 * Plays single values and nested timelines along one playhead, made of a loop index and a position
 * in the loop. A free-standing tween is advanced by Step, which spends the delay, calls Begin once
 * and hands the rest to Move; Move cuts the time at loop ends, and its result lets Finish
 * complete, rewind or kill. A sequence goes through SweepTo and RenderEntries instead of a setter,
 * and drives its children with DriveTo, which calls their Move in turn. Callbacks can run in the
 * middle of a sweep, so jumps bump version_ and the callers stop when it has changed.
 */
#include "platform/scene/tween.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/scene/tween_manager.h"

namespace plovane {

namespace {
constexpr float kAllTheWay = std::numeric_limits<float>::infinity();

// Negative and NaN become 0.
float NonNegative(float seconds) {
    return seconds > 0.0f ? seconds : 0.0f;
}
}  // namespace

Tween::Tween(TweenManager& manager, TweenHandle self, bool isSequence)
    : manager_(manager), self_(self), isSequence_(isSequence) {}

// ---------------------------------------------------------------- settings

Tween& Tween::SetEase(Ease ease, EaseParams params) {
    ease_ = ease;
    easeParams_ = params;
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
    // Zero becomes one loop and -5 becomes -1, so loops_ is -1 or at least 1, which the later
    // tests for loops_ < 0 rely on.
    loops_ = count < 0 ? -1 : std::max(count, 1);
    loopType_ = type;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    delay_ = NonNegative(seconds);
    return *this;
}

Tween& Tween::SetUpdate(bool unscaledTime) {
    unscaled_ = unscaledTime;
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    autoKill_ = autoKill;
    return *this;
}

Tween& Tween::SetTarget(TweenTarget target) {
    manager_._retarget(target_.key, target.key);
    target_ = std::move(target);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    onComplete_ = std::move(callback);
    return *this;
}

Tween& Tween::OnRewind(std::function<void()> callback) {
    onRewind_ = std::move(callback);
    return *this;
}

// ---------------------------------------------------------------- control

Tween& Tween::Pause() {
    // version_ stays as it is, so pausing from a callback does not cut short the sweep in
    // progress.
    if (!IsNested()) playing_ = false;
    return *this;
}

Tween& Tween::Play() {
    if (killed_ || IsNested()) return *this;
    playing_ = !(backwards_ ? AtStart() : AtEnd());
    return *this;
}

Tween& Tween::PlayForward() {
    if (killed_ || IsNested()) return *this;
    backwards_ = false;
    playing_ = !AtEnd();
    return *this;
}

Tween& Tween::PlayBackwards() {
    if (killed_ || IsNested()) return *this;
    backwards_ = true;
    playing_ = !AtStart();
    return *this;
}

Tween& Tween::Restart(bool includeDelay) {
    if (killed_ || IsNested() || !KeepIfTargetAlive()) return *this;
    ++version_;
    // started_ stays set, so a second run reuses the start value captured by the first; a tween
    // that never started has none to go back to.
    if (started_) Rewind();
    complete_ = false;
    backwards_ = false;
    playing_ = true;
    delayElapsed_ = includeDelay ? 0.0f : delay_;
    return *this;
}

void Tween::Complete() {
    if (killed_ || IsNested() || loops_ < 0 || !KeepIfTargetAlive()) return;
    if (!started_) {
        delayElapsed_ = delay_;
        Begin();
    }
    // The new version stops a sweep further up the call stack when a callback calls this; the copy
    // then shows whether a callback of the jump itself restarted or killed the tween.
    uint32_t version = ++version_;
    backwards_ = false;
    // Callbacks run from here, maybe outside Advance: this tween must outlive any Advance they call.
    ++manager_.sweepHolds_;
    Edge edge = Move(kAllTheWay, true);
    if (!killed_ && version_ == version && edge == Edge::End) Finish(Edge::End);
    --manager_.sweepHolds_;
}

void Tween::Kill(bool complete) {
    if (killed_) return;
    if (complete) Complete();
    if (!killed_) MarkKilled();
}

// ---------------------------------------------------------------- sequences

bool Tween::CanTakeEntries() const {
    return isSequence_ && !killed_ && !started_ && !IsNested();
}

Tween& Tween::Insert(float atSeconds, TweenHandle handle) {
    if (!CanTakeEntries()) return *this;
    Tween* child = manager_.Resolve(handle);
    // A child must be fresh and without an owner. As a nested sequence takes no more entries, its
    // length stays fixed and no cycle can form.
    if (child == nullptr || child == this || child->started_ || child->IsNested()) return *this;
    atSeconds = NonNegative(atSeconds);
    if (child->loops_ < 0) child->loops_ = 1;
    child->owner_ = self_;
    child->delayElapsed_ = child->delay_;  // the delay becomes time on this timeline
    // A child put at 1 s with a 0.5 s delay, 2 s long and looping 3 times, spans 1.5 to 7.5 s.
    float start = atSeconds + child->delay_;
    float end = start + child->duration_ * static_cast<float>(child->loops_);
    entries_.push_back({start, end, handle, {}});
    // The time before the delay is kept, so a tween joined to that example starts from 1 s and
    // applies only its own delay.
    lastInsertSeconds_ = atSeconds;
    duration_ = std::max(duration_, end);
    return *this;
}

Tween& Tween::Append(TweenHandle tween) {
    return Insert(duration_, tween);
}

Tween& Tween::Join(TweenHandle tween) {
    return Insert(lastInsertSeconds_, tween);
}

Tween& Tween::AppendInterval(float seconds) {
    if (CanTakeEntries()) duration_ += NonNegative(seconds);
    return *this;
}

Tween& Tween::AppendCallback(std::function<void()> callback) {
    return InsertCallback(duration_, std::move(callback));
}

Tween& Tween::InsertCallback(float atSeconds, std::function<void()> callback) {
    if (!CanTakeEntries() || !callback) return *this;
    atSeconds = NonNegative(atSeconds);
    entries_.push_back({atSeconds, atSeconds, {}, std::move(callback)});
    duration_ = std::max(duration_, atSeconds);
    return *this;
}

// ---------------------------------------------------------------- state

float Tween::DurationSeconds(bool includeLoops) const {
    if (!includeLoops) return duration_;
    if (loops_ < 0) return std::numeric_limits<float>::infinity();
    return duration_ * static_cast<float>(loops_);
}

int Tween::CompletedLoops() const {
    if (duration_ <= 0.0f) return zeroAtEnd_ ? std::max(loops_, 1) : 0;
    // The end of a loop is held as position_ == duration_ before the index moves on: at rest after
    // 3 loops the index is 2 and the sum is 3.
    return loopIndex_ + (position_ >= duration_ ? 1 : 0);
}

bool Tween::AtStart() const {
    if (!started_) return true;
    if (duration_ <= 0.0f) return !zeroAtEnd_;
    return loopIndex_ == 0 && position_ <= 0.0f;
}

bool Tween::AtEnd() const {
    if (!started_ || loops_ < 0) return false;
    if (duration_ <= 0.0f) return zeroAtEnd_;
    return loopIndex_ >= loops_ - 1 && position_ >= duration_;
}

// ---------------------------------------------------------------- playing

bool Tween::KeepIfTargetAlive() {
    if (killed_) return false;
    if (target_.isAlive && !target_.isAlive()) {
        MarkKilled();
        return false;
    }
    return true;
}

void Tween::MarkKilled() {
    if (killed_) return;
    killed_ = true;
    playing_ = false;
    ++version_;
    for (const Entry& entry : entries_) {
        if (Tween* child = manager_.Resolve(entry.tween)) child->MarkKilled();
    }
}

void Tween::Step(float seconds) {
    if (!playing_ || IsNested() || !KeepIfTargetAlive()) return;
    if (!backwards_ && delayElapsed_ < delay_) {
        // Only time beyond the delay is played: with a 0.5 s delay and 0.25 s elapsed, a 0.5 s
        // step leaves 0.25 s for Move.
        delayElapsed_ += seconds;
        if (delayElapsed_ < delay_) return;
        seconds = delayElapsed_ - delay_;
        delayElapsed_ = delay_;
    }
    if (!started_) Begin();
    uint32_t version = version_;
    bool forward = !backwards_;
    Edge edge = Move(seconds, forward);
    if (killed_ || version_ != version) return;
    if ((edge == Edge::End && forward) || (edge == Edge::Start && !forward)) Finish(edge);
}

// Runs once per tween, just before its first move, so the start value is read after the delay and
// not at creation.
void Tween::Begin() {
    started_ = true;
    legFresh_ = true;
    if (isSequence_) {
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const Entry& a, const Entry& b) { return a.startSeconds < b.startSeconds; });
    } else if (captureStart_) {
        captureStart_();
    }
}

void Tween::Rewind() {
    if (isSequence_) {
        // Every started tween of the timeline back to its start, the latest first, firing nothing.
        RenderEntries(duration_, 0.0f, false, false, false, version_);
    }
    loopIndex_ = 0;
    position_ = 0;
    zeroAtEnd_ = false;
    legFresh_ = true;
    if (!isSequence_) Render();
}

void Tween::Finish(Edge edge) {
    playing_ = false;
    // Restart, Complete and Kill change version_; PlayBackwards does not, so the last line also
    // tests playing_ before it kills.
    uint32_t version = version_;
    if (edge == Edge::End) {
        if (complete_) return;
        complete_ = true;
        if (onComplete_) {
            auto callback = onComplete_;  // the callback may replace itself
            callback();
        }
    } else if (onRewind_) {
        auto callback = onRewind_;
        callback();
    }
    // A callback that played, restarted or killed the tween has the last word.
    if (!killed_ && version_ == version && !playing_ && autoKill_) MarkKilled();
}

Tween::Edge Tween::Move(float seconds, bool forward) {
    uint32_t version = version_;
    if (duration_ <= 0.0f) {
        // A zero-length tween is at one end or the other.
        bool arriving = forward && !zeroAtEnd_;
        // arriving was taken before this line, so callbacks at 0 fire on the first arrival at the
        // end and not on repeated forward moves.
        zeroAtEnd_ = forward;
        if (!forward) complete_ = false;
        if (isSequence_) {
            if (!RenderEntries(0.0f, 0.0f, forward, arriving, arriving, version)) return Edge::None;
        } else {
            Render();
        }
        return forward ? Edge::End : Edge::Start;
    }
    float remaining = seconds;
    if (forward) {
        // Each pass ends at a loop boundary or at the target. With 1 s loops and another loop to
        // come, moving 0.5 s from 0.75 s sweeps to 1 s, wraps and sweeps to 0.25 s.
        for (;;) {
            float room = duration_ - position_;
            bool lastLoop = loops_ > 0 && loopIndex_ >= loops_ - 1;
            if (remaining <= room) {
                // An exact fit takes duration_ itself, as position_ + remaining could round to
                // just below it and miss the end.
                float to = remaining == room ? duration_ : std::min(position_ + remaining, duration_);
                if (!SweepTo(to, true, version)) return Edge::None;
                break;
            }
            if (!SweepTo(duration_, true, version)) return Edge::None;
            if (lastLoop || (loops_ < 0 && std::isinf(remaining))) break;  // endless: no end to run to
            remaining -= room;
            ++loopIndex_;
            position_ = 0;
            if (loopType_ == LoopType::Restart) {
                // A restarted loop passes its first instant again, so callbacks at 0 fire once per
                // loop; the silent render below puts a sequence's started children back to their
                // starts.
                legFresh_ = true;
                if (isSequence_ && !RenderEntries(duration_, 0.0f, false, false, false, version)) {
                    return Edge::None;
                }
            }
        }
        if (!isSequence_) Render();
        return AtEnd() ? Edge::End : Edge::None;
    }
    // Moving back re-arms completion, so the next arrival at the end calls OnComplete again.
    if (remaining > 0.0f) complete_ = false;
    for (;;) {
        float room = position_;
        if (remaining <= room) {
            float to = remaining == room ? 0.0f : std::max(position_ - remaining, 0.0f);
            if (!SweepTo(to, false, version)) return Edge::None;
            break;
        }
        if (!SweepTo(0.0f, false, version)) return Edge::None;
        if (loopIndex_ == 0) break;
        remaining -= room;
        --loopIndex_;
        position_ = duration_;
        // An earlier loop is entered from its end, so the children must stand at their ends before
        // they can be swept back.
        if (loopType_ == LoopType::Restart && isSequence_ &&
            !RenderEntries(0.0f, duration_, true, false, false, version)) {
            return Edge::None;
        }
    }
    if (!isSequence_) Render();
    if (!AtStart()) return Edge::None;
    legFresh_ = true;  // played forward again, it passes its first instant again
    return Edge::Start;
}

bool Tween::SweepTo(float position, bool forward, uint32_t version) {
    float from = position_;
    position_ = position;
    if (!isSequence_) return true;
    // On the return legs of a yoyo the timeline runs backwards.
    bool mirrored = loopType_ == LoopType::Yoyo && loopIndex_ % 2 == 1;
    // On a 2 s yoyo timeline, moving from 0.5 to 1 s in the second loop sweeps local time from 1.5
    // down to 1 s.
    float localFrom = mirrored ? duration_ - from : from;
    float localTo = mirrored ? duration_ - position : position;
    // A sweep leaves out its starting point unless the leg is fresh, so a callback where two
    // sweeps meet fires once.
    bool includeFrom = legFresh_;
    legFresh_ = false;
    return RenderEntries(localFrom, localTo, forward != mirrored, includeFrom, forward, version);
}

bool Tween::RenderEntries(float from, float to, bool increasing, bool includeFrom, bool fire,
                          uint32_t version) {
    // Entries are fixed once the sequence has started, so indices stay valid while callbacks run.
    size_t count = entries_.size();
    for (size_t k = 0; k < count; ++k) {
        // Going back visits the latest entry first, so where tweens write the same value the
        // earliest one has the last word.
        const Entry& entry = entries_[increasing ? k : count - 1 - k];
        float at = entry.startSeconds;
        if (entry.callback) {
            bool passed = increasing ? (at > from || (includeFrom && at == from)) && at <= to
                                     : (at < from || (includeFrom && at == from)) && at >= to;
            if (!fire || !passed) continue;
            entry.callback();
        } else {
            bool touched =
                increasing ? at <= to && entry.endSeconds >= from : at <= from && entry.endSeconds >= to;
            if (!touched) continue;
            Tween* child = manager_.Resolve(entry.tween);
            if (child == nullptr || !child->KeepIfTargetAlive()) continue;
            // Going back over a tween that never started leaves it untouched: its start is still to come.
            if (!increasing && !child->started_) continue;
            child->DriveTo(to - at, entry.endSeconds - at, increasing);
        }
        // A callback or child may have made this tween jump or killed it; false tells the callers
        // to leave the playhead alone.
        if (killed_ || version_ != version) return false;
    }
    return true;
}

void Tween::DriveTo(float seconds, float fullSeconds, bool increasing) {
    if (!started_) Begin();
    // The ends are reached exactly, whatever the rounding of the parent's time.
    bool forward;
    float amount;
    if (fullSeconds <= 0.0f) {
        forward = increasing;
        amount = kAllTheWay;
    } else if (seconds >= fullSeconds) {
        forward = true;
        amount = kAllTheWay;
    } else if (seconds <= 0.0f) {
        forward = false;
        amount = kAllTheWay;
    } else {
        // A child at 0.5 s asked for 0.75 s moves forward 0.25 s; asked for 0.25 s it moves back
        // as much.
        float now = ElapsedSeconds();
        forward = seconds >= now;
        amount = forward ? seconds - now : now - seconds;
    }
    uint32_t version = version_;
    Edge edge = Move(amount, forward);
    if (killed_ || version_ != version) return;
    if (edge == Edge::End && forward && !complete_) {
        // Only the callback is called, not Finish, so auto-kill does not end a child that the
        // sequence may play again.
        complete_ = true;
        if (onComplete_) {
            auto callback = onComplete_;
            callback();
        }
    }
}

void Tween::Render() {
    if (!apply_) return;
    float t;
    if (duration_ <= 0.0f) {
        t = zeroAtEnd_ ? 1.0f : 0.0f;
    } else {
        t = position_ / duration_;
        // Mirrored before easing, so the way back retraces the same curve: 0.5 s into a 2 s return
        // leg gives 0.75.
        if (loopType_ == LoopType::Yoyo && loopIndex_ % 2 == 1) t = 1.0f - t;
    }
    apply_(Evaluate(ease_, t, easeParams_));
}

}  // namespace plovane
