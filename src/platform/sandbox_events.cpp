#include "platform/sandbox_events.h"

#include <algorithm>

#include "platform/engine.h"

namespace plovane {

namespace {
double UnscaledNow() {
    return Engine::HasCurrent() ? Engine::Current().time().unscaledTime() : 0;
}
}  // namespace

SandboxEvents::SandboxEvents(uint32_t seed) : random_(seed), thread_([this] { _Loop(); }) {}

SandboxEvents::~SandboxEvents() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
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
    std::unique_lock lock(mutex_);
    events_.push_back(std::move(event));
    const uint64_t ticket = ++posted_;
    wake_.notify_one();
    finished_.wait(lock, [&] { return completed_ >= ticket; });
}

bool SandboxEvents::DrawFill(float fill) {
    // 24 bits of one draw, so the same seed fills the same with every standard library.
    const double draw = double(random_() >> 8) / double(1u << 24);
    return draw < double(fill);
}

void SandboxEvents::_Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !events_.empty(); });
        if (events_.empty()) return;  // stopping, nothing left
        std::function<void()> event = std::move(events_.front());
        events_.pop_front();
        lock.unlock();
        event();
        event = nullptr;  // what it captured goes here, before the event counts as raised
        lock.lock();
        ++completed_;
        finished_.notify_all();
    }
}

}  // namespace plovane
