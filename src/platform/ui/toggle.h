// Toggle: an on/off control. A click flips it (in an exclusive group: turns it on and the others
// off); every change of the value runs the value-changed listeners with the new value. Setting the
// value from code before any listener is attached runs nothing. Pressed through the event system, a
// toggle becomes the selected control on the press, before the release changes its value.
// In a group that does not allow switching off, the member that is on stays on until another one
// turns on (a click on it, or SetIsOn(false) while no other member is on, changes nothing); the
// previous member hears false before the new one hears true.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/handle.h"
#include "platform/ui/button.h"

namespace plovane {

class ToggleGroup;

class Toggle final : public Button {
  public:
    explicit Toggle(bool isOn = false) : isOn_(isOn) {}

    bool isOn() const { return isOn_; }
    /// Sets the value; listeners run when it changes (see above for a group that keeps one on).
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
    void AddValueChangedListener(std::function<void(bool)> listener) {
        valueListeners_.Add(nullptr, std::move(listener));
    }
    /// A value listener that lives as long as `owner`: once the owner is gone it is skipped and dropped.
    void AddValueChangedListener(const Component* owner, std::function<void(bool)> listener) {
        valueListeners_.Add(owner, std::move(listener));
    }
    /// Joins an exclusive group, leaving the previous one (null: leaves it). A toggle that is on turns
    /// the other members off.
    void SetGroup(ToggleGroup* group);
    ToggleGroup* groupOrNull() const { return group_.Resolve(); }

    /// A click flips the value (in a group that forbids all-off, a click on the on toggle does nothing).
    void Click() override;

  private:
    bool isOn_;
    Handle<ToggleGroup> group_;
    OwnedListeners<bool> valueListeners_;
};

/// At most one toggle of the group is on.
class ToggleGroup : public Component {
  public:
    bool allowSwitchOff = false;
    /// Turns every other member off (called when `on` turns on).
    void NotifyOn(Toggle* on);
    /// Adds a member once (Toggle::SetGroup calls it).
    void Add(Toggle* t);
    /// Takes a member out; nothing when it is none.
    void Remove(Toggle* t);
    /// True when a member other than `except` is on.
    bool AnyOtherOn(const Toggle* except) const;

  private:
    std::vector<Handle<Toggle>> members_;
};

}  // namespace plovane
