// Handle<T>: a reference to a node or component that never dangles. Resolve() gives null once the
// object is destroyed; writing through an empty handle is the caller's no-op.
#pragma once

#include <type_traits>

#include "platform/core/object.h"

namespace plovane {

template <class T>
class Handle {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* object) : id_(object ? object->id() : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Handle(const Handle<U>& other) : id_(other.id()) {}

    /// The object, or null when it was destroyed (or the handle was never set).
    T* Resolve() const { return static_cast<T*>(ObjectRegistry::Resolve(id_)); }
    bool IsValid() const { return Resolve() != nullptr; }
    explicit operator bool() const { return IsValid(); }
    ObjectId id() const { return id_; }
    void Reset() { id_ = {}; }

    friend bool operator==(const Handle& a, const Handle& b) { return a.id_ == b.id_; }
    friend bool operator==(const Handle& a, const T* b) { return a.Resolve() == b; }

  private:
    ObjectId id_;
};

}  // namespace plovane
