// Button: runs its click listeners when the event system sees a press and a release on it, or when
// code calls Click(). A button that is not interactable (itself or through a canvas group above it),
// disabled or on an inactive node does nothing.
#pragma once

#include <functional>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/owned_listeners.h"

namespace plovane {

class Button : public Component {
  public:
    using ListenerId = int;

    explicit Button(bool interactable = true) : interactable_(interactable) {}

    /// Adds a listener after the others; the id removes it again.
    ListenerId AddClickListener(std::function<void()> listener) {
        return listeners_.Add(nullptr, std::move(listener));
    }
    /// Adds a listener that lives as long as `owner`: once the owner is gone it is skipped and dropped.
    ListenerId AddClickListener(const Component* owner, std::function<void()> listener) {
        return listeners_.Add(owner, std::move(listener));
    }
    /// Removes one listener; nothing when the id is unknown.
    void RemoveClickListener(ListenerId id) { listeners_.Remove(id); }
    void RemoveAllListeners() { listeners_.Clear(); }
    int listenerCount() const { return listeners_.count(); }

    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    /// Interactable itself and not locked by a canvas group above it.
    bool IsInteractable() const;

    /// Runs the listeners in the order they were added, when interactable and active. A listener may
    /// add or remove listeners or destroy the button: the listeners of this click are fixed first.
    virtual void Click();

  private:
    OwnedListeners<> listeners_;
    bool interactable_ = true;
};

}  // namespace plovane
