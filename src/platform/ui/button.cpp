/*
 * Lets a click reach the listeners only after checking the active state, the own flag and the
 * canvas groups.
 */
#include "platform/ui/button.h"

#include "platform/scene/node.h"
#include "platform/ui/canvas_group.h"

namespace plovane {

bool Button::IsInteractable() const {
    return interactable_ && CanvasGroup::AllowsInteraction(node());
}

void Button::Click() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    listeners_.Call();
}

}  // namespace plovane
