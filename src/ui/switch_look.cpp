/*
 * Copies the parent toggle's value to the track and knob, and does nothing without a parent or
 * toggle.
 */
#include "ui/switch_look.h"

#include "platform/scene/node.h"
#include "platform/ui/image.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_rect.h"

namespace plovane {

void SwitchLook::OnFrame() {
    Node* owner = node().parent();
    Toggle* toggle = owner ? owner->GetComponent<Toggle>() : nullptr;
    if (!toggle) return;
    bool on = toggle->isOn();
    if (auto* track = node().GetComponent<Image>()) track->SetColor(on ? onColor : offColor);
    // Only x changes: the default travel gives 35 when on, -35 when off.
    if (Node* k = node().FindOrNull(knob))
        if (auto* rect = k->GetComponent<UiRect>())
            rect->SetAnchoredPosition({on ? knobTravel : -knobTravel, rect->anchoredPosition().y});
}

}  // namespace plovane
