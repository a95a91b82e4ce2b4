/*
 * Keeps a list of suspended routines and a list of delayed calls and advances both once per
 * Tick(). Start() takes over the coroutine frame and runs it to its first wait; the awaitable
 * writes that wait into the promise, where Tick() reads it. Cancelling only marks an entry, and
 * _compact() later destroys marked frames and shortens the lists. During a tick that is put off to
 * the end, because the loops walk the lists by index.
 */
#include "platform/scene/routine_scheduler.h"

#include <algorithm>
#include <cstdio>

#include "platform/scene/component.h"
#include "platform/scene/engine_access.h"
#include "platform/scene/time.h"

namespace plovane {

namespace {
// Sums of float frame times drift by a few ulps; a wait of 0.05 s must end after three 1/60 s frames.
constexpr double kTimeSlack = 1e-6;
}  // namespace

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : routines_)
        if (e.frame) e.frame.destroy();
}

bool RoutineScheduler::IsWaitOver(const WaitState& wait, const Time& time) {
    if (time.frameCount() <= wait.startFrame) return false;  // at least one frame
    switch (wait.kind) {
        case WaitKind::None:
        case WaitKind::Frame:
            return true;
        case WaitKind::ScaledSeconds:
            // Nothing scaled ends while the clock stands still.
            return time.deltaTime() > 0 && time.time() - wait.startTime + kTimeSlack >= wait.seconds;
        case WaitKind::UnscaledSeconds:
            // Needs no check for a standing clock: real time runs on at scale 0.
            return time.unscaledTime() - wait.startTime + kTimeSlack >= wait.seconds;
    }
    return false;
}

void RoutineScheduler::Start(Component* owner, Routine routine) {
    Routine::Handle frame = routine.Release();
    if (!frame) return;
    frame.resume();  // runs up to its first wait
    if (frame.done()) {
        frame.destroy();
        return;
    }
    // Listed only after its first run, so routines it started meanwhile come before it, and one
    // that finished at once is never listed.
    routines_.push_back({Handle<Component>(owner), frame});
}

void RoutineScheduler::CancelRoutines(ObjectId owner) {
    // The entry may be the routine now running, and a coroutine frame must not be destroyed while
    // it runs, so it is only marked here.
    for (auto& e : routines_)
        if (e.owner.id() == owner) e.cancelled = true;
    if (!ticking_) _compact();
}

void RoutineScheduler::Invoke(Component* owner, const std::string& operation, float seconds,
                              float repeatSeconds) {
    // A negative repeatSeconds makes the call run once; zero or more repeats it, at most once per
    // frame.
    Call call{Handle<Component>(owner),
              operation,
              {WaitKind::ScaledSeconds, seconds, RoutineClock::ScaledTime(), RoutineClock::Frame()},
              repeatSeconds};
    calls_.push_back(std::move(call));
}

void RoutineScheduler::CancelInvoke(ObjectId owner, const std::string& operation) {
    // An empty operation matches every delayed call of the owner.
    for (auto& c : calls_)
        if (c.owner.id() == owner && (operation.empty() || c.operation == operation)) c.cancelled = true;
    if (!ticking_) _compact();
}

bool RoutineScheduler::IsInvoking(ObjectId owner, const std::string& operation) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
        return !c.cancelled && c.owner.id() == owner && c.operation == operation;
    });
}

int RoutineScheduler::routineCount() const {
    return int(
        std::count_if(routines_.begin(), routines_.end(), [](const Entry& e) { return !e.cancelled; }));
}

void RoutineScheduler::Tick(const Time& time) {
    ticking_ = true;
    // Entries added while ticking start their waits in this frame and cannot be due yet.
    const size_t routineCountAtStart = routines_.size();
    for (size_t i = 0; i < routineCountAtStart; ++i) {
        if (routines_[i].cancelled) continue;
        // The routine's `this` would dangle once its owner is gone, so the frame is marked without
        // being resumed.
        if (!routines_[i].owner.IsValid()) {
            routines_[i].cancelled = true;
            continue;
        }
        Routine::Handle frame = routines_[i].frame;
        if (!IsWaitOver(frame.promise().wait, time)) continue;
        frame.resume();  // may start routines: routines_ may grow, so re-index below
        if (frame.done()) routines_[i].cancelled = true;
    }
    const size_t callCountAtStart = calls_.size();
    for (size_t i = 0; i < callCountAtStart; ++i) {
        if (calls_[i].cancelled) continue;
        Component* owner = calls_[i].owner.Resolve();
        if (!owner) {
            calls_[i].cancelled = true;
            continue;
        }
        if (!IsWaitOver(calls_[i].wait, time)) continue;
        // Copied because the operation may add delayed calls, which can reallocate calls_ and move
        // the original before the message below uses it.
        std::string operation = calls_[i].operation;
        if (calls_[i].repeatSeconds >= 0) {
            // The next wait counts from this frame, not from the moment the call was due: a 0.5 s
            // repeat due at 2.00 but run at 2.01 is next due at 2.51. It is set before the
            // operation runs, so an operation that cancels itself stays cancelled.
            calls_[i].wait = {WaitKind::ScaledSeconds, calls_[i].repeatSeconds, time.time(),
                              time.frameCount()};
        } else {
            calls_[i].cancelled = true;
        }
        if (!EngineAccess::RunOperation(*owner, operation))
            std::fprintf(stderr, "plovane: delayed call of unknown operation '%s'\n", operation.c_str());
    }
    ticking_ = false;
    _compact();
}

void RoutineScheduler::_compact() {
    // The test also destroys the frame, which works because remove_if tests each entry exactly
    // once; the handles left dangling in the tail are erased right after.
    auto dead = std::remove_if(routines_.begin(), routines_.end(), [](Entry& e) {
        if (!e.cancelled) return false;
        e.frame.destroy();
        return true;
    });
    routines_.erase(dead, routines_.end());
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const Call& c) { return c.cancelled; }),
                 calls_.end());
}

}  // namespace plovane
