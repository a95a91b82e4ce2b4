/*
 * Lets a click reach the listeners only after the active state, own flag and canvas groups agree.
 */
#include "platform/button.h"

#include "platform/canvas_group.h"
#include "platform/node.h"

namespace plovane {

bool Button::IsInteractable() const {
    return interactable_ && CanvasGroup::AllowsInteraction(node());
}

void Button::Click() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    listeners_.Call();
}

}  // namespace plovane
