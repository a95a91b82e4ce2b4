/*
 * Stores a toggle's new value first, then has its group switch the other members off through their
 * own SetIsOn, and only then runs its own listeners, so the others' listeners hear "off" before
 * this one's hear "on".
 */
#include "platform/toggle.h"

namespace plovane {

void Toggle::SetIsOn(bool on) {
    if (isOn_ == on) return;
    isOn_ = on;
    if (on)
        if (ToggleGroup* group = group_.Resolve()) group->NotifyOn(this);
    auto listeners = valueListeners_;  // a listener may add listeners
    for (auto& l : listeners) l(on);
}

void Toggle::SetGroup(ToggleGroup* group) {
    group_ = Handle<ToggleGroup>(group);
    if (group) group->Add(this);
}

void Toggle::Click() {
    if (!IsInteractable() || !isActiveAndEnabled()) return;
    ToggleGroup* group = group_.Resolve();
    if (isOn_ && group && !group->allowSwitchOff) return;
    SetIsOn(!isOn_);
    Button::Click();
}

void ToggleGroup::NotifyOn(Toggle* on) {
    for (auto& h : members_)
        if (Toggle* t = h.Resolve(); t && t != on && t->isOn()) t->SetIsOn(false);
}

}  // namespace plovane
