// Generational id of a tween owned by a TweenManager; it resolves to nothing once the tween is killed.
#pragma once

#include <cstdint>

namespace plovane {

struct TweenHandle {
    uint32_t index = 0;       // slot in the manager
    uint32_t generation = 0;  // 0 never names a live tween, so a default handle is empty

    /// True for the default (never assigned) handle.
    bool IsNull() const { return generation == 0; }
    friend bool operator==(TweenHandle a, TweenHandle b) = default;
};

}  // namespace plovane
