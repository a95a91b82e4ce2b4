// SandboxEvents' timetable, the same on the desktop and in the browser: what is due runs on the main
// thread, at the frame's tick, in due-time order and, at equal times, in the order it was scheduled.
#include <algorithm>

#include "platform/scene/engine.h"
#include "sandbox/sandbox_events.h"

namespace plovane {

namespace {
double UnscaledNow() {
    return Engine::HasCurrent() ? Engine::Current().time().unscaledTime() : 0;
}
}  // namespace

void SandboxEvents::After(float seconds, std::function<void()> due) {
    scheduled_.push_back({UnscaledNow() + std::max(0.0f, seconds), nextOrder_++, std::move(due)});
}

void SandboxEvents::Tick() {
    const double now = UnscaledNow() + 1e-9;
    // What runs now may schedule more; that waits for its own due time (at the earliest the next tick).
    std::vector<Scheduled> due;
    auto split = std::stable_partition(scheduled_.begin(), scheduled_.end(),
                                       [&](const Scheduled& s) { return s.due > now; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(scheduled_.end()));
    scheduled_.erase(split, scheduled_.end());
    std::sort(due.begin(), due.end(), [](const Scheduled& a, const Scheduled& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (auto& s : due) s.run();
}

}  // namespace plovane
