// PassLevel: the maps of the current cycle, stored as JSON under "PassLevel":
// {"allMap":[2,5,7],"level":[0,1]}. allMap holds the maps not yet passed, level those passed in order.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "platform/core/json_utility.h"

namespace plovane {

struct PassLevel {
    std::vector<int32_t> allMap;  // maps not yet passed in this cycle
    std::vector<int32_t> level;   // maps passed in this cycle, in the order passed (may hold 0)

    static constexpr auto kJsonFields =
        std::make_tuple(JsonField("allMap", &PassLevel::allMap), JsonField("level", &PassLevel::level));
    friend bool operator==(const PassLevel&, const PassLevel&) = default;
};

}  // namespace plovane
