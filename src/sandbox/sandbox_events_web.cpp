// SandboxEvents in the browser: a page without cross-origin isolation has no threads, so the sandbox's
// events are raised on the main thread, at once, where the desktop hands them to its own thread and
// waits. What the listeners post still goes through the main-thread queue, and reaches the game in
// the same frame as on the desktop: a seeded run replays the same on both.
#include <algorithm>

#include "platform/scene/engine.h"
#include "sandbox/sandbox_events.h"

namespace plovane {

SandboxEvents::SandboxEvents(uint32_t seed) : random_(seed) {}

SandboxEvents::~SandboxEvents() {
    stopping_ = true;  // nothing to stop: the events were raised as they came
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

void SandboxEvents::_loop() {}  // no sandbox thread in the browser

}  // namespace plovane
