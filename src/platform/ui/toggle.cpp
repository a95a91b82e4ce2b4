/*
 * Keeps an on/off value and makes the members of a group exclude one another. Turning a toggle on
 * stores its value, then NotifyOn switches the others off through their own SetIsOn, and its own
 * listeners run last. The group holds handles and also checks which group a toggle names, so
 * destroyed or departed members are skipped.
 */
#include "platform/ui/toggle.h"

#include <algorithm>

namespace plovane {

void Toggle::SetIsOn(bool on) {
    if (isOn_ == on) return;
    ToggleGroup* group = group_.Resolve();
    if (!on && group && !group->allowSwitchOff && !group->AnyOtherOn(this)) return;
    // Stored before NotifyOn: the older member may switch off only because AnyOtherOn already
    // finds this one on.
    isOn_ = on;
    if (on && group) group->NotifyOn(this);
    valueListeners_.Call(on);
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* previous = group_.Resolve(); previous && previous != group) previous->Remove(this);
    // Joining comes before NotifyOn, since AnyOtherOn counts only listed toggles whose group is
    // this one.
    group_ = Handle<ToggleGroup>(group);
    if (!group) return;
    group->Add(this);
    if (isOn_) group->NotifyOn(this);
}

void Toggle::Click() {
    if (!IsInteractable() || !isActiveAndEnabled()) return;
    ToggleGroup* group = group_.Resolve();
    if (isOn_ && group && !group->allowSwitchOff) return;
    SetIsOn(!isOn_);
    Button::Click();
}

void ToggleGroup::NotifyOn(Toggle* on) {
    // Listeners may join or leave the group while it is walked.
    std::vector<Handle<Toggle>> members = members_;
    for (auto& h : members)
        if (Toggle* t = h.Resolve(); t && t != on && t->isOn() && t->groupOrNull() == this) t->SetIsOn(false);
}

void ToggleGroup::Add(Toggle* t) {
    if (!t || std::find(members_.begin(), members_.end(), Handle<Toggle>(t)) != members_.end()) return;
    // Handles of destroyed toggles are dropped when a new member joins.
    std::erase_if(members_, [](const Handle<Toggle>& h) { return !h.IsValid(); });
    members_.push_back(Handle<Toggle>(t));
}

void ToggleGroup::Remove(Toggle* t) {
    std::erase(members_, Handle<Toggle>(t));
}

bool ToggleGroup::AnyOtherOn(const Toggle* except) const {
    for (auto& h : members_)
        if (Toggle* t = h.Resolve(); t && t != except && t->isOn() && t->groupOrNull() == this) return true;
    return false;
}

}  // namespace plovane
