// SkinType: which list of the skin shop, and which kind of skin a skin id counts in.
#pragma once

#include <cstdint>

namespace plovane {

enum class SkinType : int32_t { Role = 0, Stair = 1 };

/// "role" or "stair", as the event log names the kinds.
inline const char* SkinKindName(SkinType type) {
    return type == SkinType::Stair ? "stair" : "role";
}

}  // namespace plovane
