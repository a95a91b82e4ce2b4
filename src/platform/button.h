// Button: runs its click listeners when the event system sees a press and a release on it, or when
// code calls Click(). A button that is not interactable (itself or through a canvas group above it),
// disabled or on an inactive node does nothing.
#pragma once

#include <functional>
#include <vector>

#include "platform/component.h"

namespace plovane {

class Button : public Component {
  public:
    using ListenerId = int;

    explicit Button(bool interactable = true) : interactable_(interactable) {}

    /// Adds a listener after the others; the id removes it again.
    ListenerId AddClickListener(std::function<void()> listener);
    /// Removes one listener; nothing when the id is unknown.
    void RemoveClickListener(ListenerId id);
    void RemoveAllListeners() { listeners_.clear(); }
    int listenerCount() const { return int(listeners_.size()); }

    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    /// Interactable itself and not locked by a canvas group above it.
    bool IsInteractable() const;

    /// Runs the listeners in the order they were added, when interactable and active. A listener may
    /// add or remove listeners or destroy the button: the listeners of this click are fixed first.
    virtual void Click();

  private:
    struct Listener {
        ListenerId id;
        std::function<void()> call;
    };
    std::vector<Listener> listeners_;
    ListenerId nextId_ = 1;
    bool interactable_ = true;
};

}  // namespace plovane
