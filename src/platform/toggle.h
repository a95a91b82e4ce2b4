// Toggle: an on/off control. A click flips it (in an exclusive group: turns it on and the others
// off); every change of the value runs the value-changed listeners with the new value. Setting the
// value from code before any listener is attached runs nothing.
#pragma once

#include <functional>
#include <vector>

#include "platform/button.h"
#include "platform/handle.h"

namespace plovane {

class ToggleGroup;

class Toggle : public Button {
public:
    explicit Toggle(bool isOn = false) : isOn_(isOn) {}

    bool isOn() const { return isOn_; }
    /// Sets the value; listeners run when it changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
    void AddValueChangedListener(std::function<void(bool)> listener) { valueListeners_.push_back(std::move(listener)); }
    /// Joins an exclusive group (null leaves it).
    void SetGroup(ToggleGroup* group);
    ToggleGroup* groupOrNull() const { return group_.Resolve(); }

    /// A click flips the value (in a group that forbids all-off, a click on the on toggle does nothing).
    void Click() override;

private:
    bool isOn_;
    Handle<ToggleGroup> group_;
    std::vector<std::function<void(bool)>> valueListeners_;
};

/// At most one toggle of the group is on.
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;
    /// Turns every other member off (called when `on` turns on).
    void NotifyOn(Toggle* on);
    void Add(Toggle* t) { members_.push_back(Handle<Toggle>(t)); }

private:
    std::vector<Handle<Toggle>> members_;
};

}  // namespace plovane
