#include "sandbox/sandbox_events.h"

#include <algorithm>

#include "platform/scene/engine.h"

namespace plovane {

SandboxEvents::SandboxEvents(uint32_t seed) : random_(seed), thread_([this] { _loop(); }) {}

SandboxEvents::~SandboxEvents() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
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

void SandboxEvents::_loop() {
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
