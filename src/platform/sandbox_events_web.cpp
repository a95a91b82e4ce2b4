// SandboxEvents in the browser: a page without cross-origin isolation has no threads, so the sandbox's
// events are raised on the main thread, at once, where the desktop hands them to its own thread and
// waits. What the listeners post still goes through the main-thread queue, and reaches the game in
// the same frame as on the desktop: a seeded run replays the same on both.
#include <algorithm>

#include "platform/engine.h"
#include "platform/sandbox_events.h"

namespace plovane {

namespace {
double UnscaledNow() {
    return Engine::HasCurrent() ? Engine::Current().time().unscaledTime() : 0;
}
}  // namespace

SandboxEvents::SandboxEvents(uint32_t seed) : random_(seed) {}

SandboxEvents::~SandboxEvents() {
    stopping_ = true;  // nothing to stop: the events were raised as they came
}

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

void SandboxEvents::Raise(std::function<void()> event) {
    ++posted_;
    event();
    event = nullptr;  // what it captured goes here, before the event counts as raised
    ++completed_;
}

bool SandboxEvents::DrawFill(float fill) {
    // 24 bits of one draw, so the same seed fills the same with every standard library.
    const double draw = double(random_() >> 8) / double(1u << 24);
    return draw < double(fill);
}

void SandboxEvents::_Loop() {}  // no sandbox thread in the browser

}  // namespace plovane
