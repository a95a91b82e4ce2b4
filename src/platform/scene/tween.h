// A tween moves one value from where it is when the tween starts to an end value over a duration,
// through a getter and a setter, so it knows nothing of scene nodes. A sequence is a tween whose
// timeline holds other tweens, intervals and callbacks. Tweens are created, owned and advanced by a
// TweenManager: keep the TweenHandle across frames, not the Tween* (valid until the next Advance).
//
// Life of a tween: created playing (Pause() right after creation to keep it for later) → waits its
// delay → captures its start value → plays its loops → completes (OnComplete) → killed when auto-kill
// is on (the default), otherwise it stays and can be played backwards, forwards or restarted.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/ease.h"
#include "platform/scene/tween_handle.h"

namespace plovane {

class TweenManager;

/// Restart jumps back to the start at each new loop; Yoyo plays every other loop backwards.
enum class LoopType { Restart, Yoyo };

/// What a tween animates, for KillTarget and for ending silently once the target is gone.
struct TweenTarget {
    uint64_t key = 0;                         // opaque id, e.g. of a scene node; 0: untagged
    std::function<bool()> isAlive = nullptr;  // empty: the target never dies
};

class Tween {
  public:
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // --- Settings: give them before the tween starts (and before it is put into a sequence).
    /// Curve of each loop, OutQuad by default; a sequence keeps its timeline linear and ignores it.
    Tween& SetEase(Ease ease, EaseParams params = {});
    /// Number of loops (1 = once, the default; -1 = forever); with Yoyo each leg is one loop.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    /// Wait before the first start, and again after Restart(true); seconds.
    Tween& SetDelay(float seconds);
    /// true: advance in unscaled time, so the tween runs while the time scale is 0.
    Tween& SetUpdate(bool unscaledTime);
    /// true (default): killed once it completes, or once it is played back to its start.
    Tween& SetAutoKill(bool autoKill);
    /// Tags the tween with a target key and a liveness test; a dead target ends it silently.
    Tween& SetTarget(TweenTarget target);
    /// Called each time all loops are done going forward; never for endless loops or a killed tween.
    Tween& OnComplete(std::function<void()> callback);
    /// Called each time the tween, played backwards, reaches its start.
    Tween& OnRewind(std::function<void()> callback);

    // --- Control. Ignored on a tween inside a sequence: the sequence drives it.
    /// Stops advancing; the value stays where it is.
    Tween& Pause();
    /// Plays on in the current direction (nothing if already at that end).
    Tween& Play();
    /// Plays towards the end; nothing if it is at the end already.
    Tween& PlayForward();
    /// Plays back towards the start from where it is; nothing if it is at the start.
    Tween& PlayBackwards();
    /// Jumps to the start (setting the start value) and plays forward, waiting the delay again if asked.
    Tween& Restart(bool includeDelay = true);
    /// Jumps to the end of the last loop and completes (OnComplete); nothing for endless loops.
    void Complete();
    /// Ends the tween: no more setter calls and no OnComplete, unless `complete` jumps to the end first.
    void Kill(bool complete = false);

    // --- Sequences (ignored on a plain tween, and once the sequence has started). A tween put into a
    // sequence must not have started; its delay and loops (endless counts as once) take sequence time.
    /// Puts a tween at the end of the timeline.
    Tween& Append(TweenHandle tween);
    /// Puts a tween at the same time as the last one appended or inserted.
    Tween& Join(TweenHandle tween);
    /// Puts a tween at a time of the timeline, seconds from its start.
    Tween& Insert(float atSeconds, TweenHandle tween);
    /// Lengthens the timeline by a pause, seconds.
    Tween& AppendInterval(float seconds);
    /// Calls `callback` at the end of the timeline as it is now.
    Tween& AppendCallback(std::function<void()> callback);
    /// Calls `callback` when the playhead, going forward, passes `atSeconds`.
    Tween& InsertCallback(float atSeconds, std::function<void()> callback);

    // --- State.
    /// False once killed (the handle then resolves to nothing).
    bool IsActive() const { return !killed_; }
    /// True while it advances (during its delay too).
    bool IsPlaying() const { return playing_ && !killed_; }
    /// Length of one loop, or of all loops (infinity for endless loops); seconds, delay excluded.
    float DurationSeconds(bool includeLoops = false) const;
    /// Time played along all loops, seconds, delay excluded.
    float ElapsedSeconds() const { return static_cast<float>(loopIndex_) * duration_ + position_; }
    /// Loops played to their end.
    int CompletedLoops() const;
    uint64_t TargetKey() const { return target_.key; }
    TweenHandle Handle() const { return self_; }

  private:
    friend class TweenManager;
    enum class Edge { None, Start, End };
    struct Entry {
        float startSeconds = 0;
        float endSeconds = 0;
        TweenHandle tween;               // a tween of the timeline, or
        std::function<void()> callback;  // a callback at startSeconds
    };

    Tween(TweenManager& manager, TweenHandle self, bool isSequence);

    bool IsNested() const { return !owner_.IsNull(); }
    bool AtStart() const;
    bool AtEnd() const;
    bool CanTakeEntries() const;
    /// Kills the tween (and a sequence's tweens) when its target has died; false when not alive.
    bool KeepIfTargetAlive();
    void MarkKilled();
    /// One frame of a free-standing tween, seconds of its own time.
    void Step(float seconds);
    void Begin();
    void Rewind();
    void Finish(Edge edge);
    Edge Move(float seconds, bool forward);
    bool SweepTo(float position, bool forward, uint32_t version);
    bool RenderEntries(float from, float to, bool increasing, bool includeFrom, bool fire, uint32_t version);
    void DriveTo(float seconds, float fullSeconds, bool increasing);
    void Render();

    TweenManager& manager_;
    TweenHandle self_;
    TweenHandle owner_;  // the sequence this tween is in, if any
    bool isSequence_ = false;

    // What it animates (plain tweens); set by the manager.
    std::function<void()> captureStart_;
    std::function<void(float)> apply_;  // progress 0 … 1 (beyond for overshooting eases)
    TweenTarget target_;

    // Settings.
    Ease ease_ = Ease::OutQuad;
    EaseParams easeParams_;
    int loops_ = 1;  // -1: forever
    LoopType loopType_ = LoopType::Restart;
    float delay_ = 0;     // seconds
    float duration_ = 0;  // seconds of one loop; a sequence's grows with its timeline
    bool unscaled_ = false;
    bool autoKill_ = true;
    std::function<void()> onComplete_;
    std::function<void()> onRewind_;

    // Sequence timeline, sorted by start time when the sequence starts.
    std::vector<Entry> entries_;
    float lastInsertSeconds_ = 0;

    // Playhead.
    float delayElapsed_ = 0;  // seconds
    int loopIndex_ = 0;
    float position_ = 0;  // seconds into the current loop
    bool started_ = false;
    bool playing_ = true;
    bool backwards_ = false;
    bool complete_ = false;
    bool killed_ = false;
    bool legFresh_ = false;   // the next forward sweep includes its first instant (callbacks at 0)
    bool zeroAtEnd_ = false;  // a zero-length tween has jumped to its end
    uint32_t version_ = 0;    // bumped by jumps (Restart, Complete, Kill) to stop a sweep a callback broke
};

}  // namespace plovane
