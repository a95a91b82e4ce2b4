// CastOrNull<T>(p): `p` as a T*, or null when it is not one; what a dynamic_cast gives. When T is final
// (no class derives from it) it compares the dynamic type instead, several times cheaper: component and
// module lookups run many times a frame.
#pragma once

#include <type_traits>
#include <typeinfo>

namespace plovane {

template <class T, class From>
T* CastOrNull(From* p) {
    if constexpr (std::is_final_v<T>) {
        return p && typeid(*p) == typeid(T) ? static_cast<T*>(p) : nullptr;
    } else {
        return dynamic_cast<T*>(p);
    }
}

}  // namespace plovane
