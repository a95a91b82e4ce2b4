// OwnedListeners: the listener list of a UI control. A listener added with an owning component is
// skipped and dropped once its owner is gone (destroyed, or its node destroyed), as the owner's
// routines and tweens are; one added without an owner stays until it is removed.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/core/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/node.h"

namespace plovane {

template <class... Args>
class OwnedListeners {
  public:
    using Id = int;

    /// Adds `call` after the others; with a null `owner` it has none. The id removes it again.
    Id Add(const Component* owner, std::function<void(Args...)> call) {
        const Id id = nextId_++;
        entries_.push_back(
            {id, Handle<Component>(const_cast<Component*>(owner)), owner != nullptr, std::move(call)});
        return id;
    }
    /// Removes one listener; nothing when the id is unknown.
    void Remove(Id id) {
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](auto& e) { return e.id == id; }),
                       entries_.end());
    }
    void Clear() { entries_.clear(); }
    /// Listeners that would still run (those of gone owners not counted).
    int count() const {
        return int(std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e.OwnerGone(); }));
    }

    /// Runs the listeners in the order they were added, dropping those of gone owners first. The list is
    /// fixed before the first call, so a listener may add or remove listeners or destroy the control
    /// (nothing of it is touched after the calls); an owner that goes during the call silences its
    /// listener.
    void Call(Args... args) {
        entries_.erase(
            std::remove_if(entries_.begin(), entries_.end(), [](auto& e) { return e.OwnerGone(); }),
            entries_.end());
        std::vector<Entry> calls = entries_;
        for (auto& e : calls)
            if (e.call && !e.OwnerGone()) e.call(args...);
    }

  private:
    struct Entry {
        Id id;
        Handle<Component> owner;
        bool owned;
        std::function<void(Args...)> call;

        bool OwnerGone() const {
            if (!owned) return false;
            const Component* c = owner.Resolve();
            return !c || c->isDestroyed() || c->node().isDestroyed();
        }
    };
    std::vector<Entry> entries_;
    Id nextId_ = 1;
};

}  // namespace plovane
