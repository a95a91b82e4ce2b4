// ADType: the ad network in use. Only Admob and Pangle have an adapter; with any other value every
// dispatcher operation does nothing and every query answers false.
#pragma once

#include <cstdint>

namespace plovane {

enum class ADType : int32_t {
    Admob = 0,     // the first network (GoogleAdManager)
    Pangle = 1,    // the second network (PangolinManager)
    Facebook = 2,  // no adapter
    Reserved = 3,  // no adapter
};

/// The enumeration name ("Admob"), or "Unknown" for a value outside it (event log).
inline const char* ADTypeName(ADType type) {
    switch (type) {
        case ADType::Admob:
            return "Admob";
        case ADType::Pangle:
            return "Pangle";
        case ADType::Facebook:
            return "Facebook";
        case ADType::Reserved:
            return "Reserved";
    }
    return "Unknown";
}

}  // namespace plovane
