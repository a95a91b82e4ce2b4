#include "platform/button.h"

#include <algorithm>

#include "platform/canvas_group.h"
#include "platform/node.h"

namespace plovane {

Button::ListenerId Button::AddClickListener(std::function<void()> listener) {
    ListenerId id = nextId_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
}

void Button::RemoveClickListener(ListenerId id) {
    listeners_.erase(
        std::remove_if(listeners_.begin(), listeners_.end(), [&](auto& l) { return l.id == id; }),
        listeners_.end());
}

bool Button::IsInteractable() const {
    return interactable_ && CanvasGroup::AllowsInteraction(node());
}

void Button::Click() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    std::vector<Listener> calls = listeners_;
    for (auto& listener : calls)
        if (listener.call) listener.call();
}

}  // namespace plovane
