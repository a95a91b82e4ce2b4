// CastOrNull<T>(p): `p` as a T*, or null when it is not one; what a dynamic_cast gives. When T is final
// (no class derives from it) it compares the dynamic type instead, several times cheaper: component and
// module lookups run many times a frame.
// TypeKey<T>(): one address per type. Comparing two keys is one pointer compare, where type_info's
// compare goes on to compare the mangled names whenever the two types differ. The key is the same
// wherever it is asked within one program. Every component is added and every engine state made and
// looked up in the program itself; the window module, which finds the engine in the program, asks for
// neither.
#pragma once

#include <type_traits>
#include <typeinfo>

namespace plovane {

template <class T>
struct TypeKeyOf {
    static constexpr char key = 0;
};

template <class T>
constexpr const void* TypeKey() {
    return &TypeKeyOf<std::remove_cv_t<T>>::key;
}

template <class T, class From>
T* CastOrNull(From* p) {
    if constexpr (std::is_final_v<T>) {
        return p && typeid(*p) == typeid(T) ? static_cast<T*>(p) : nullptr;
    } else {
        return dynamic_cast<T*>(p);
    }
}

}  // namespace plovane
