// SkinData: the record of one shop page, stored as JSON under "Role_<page>" or "Stair_<page>":
// {"unLuckData":[0,4]} lists the unlocked slots of the page in the order they were unlocked.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "platform/core/json_utility.h"

namespace plovane {

struct SkinData {
    static constexpr int kSlotsPerPage = 9;  // a page is a three-by-three grid

    std::vector<int32_t> unLuckData;  // unlocked slots 0 … 8, in the order unlocked

    static constexpr auto kJsonFields = std::make_tuple(JsonField("unLuckData", &SkinData::unLuckData));
    friend bool operator==(const SkinData&, const SkinData&) = default;
};

}  // namespace plovane
