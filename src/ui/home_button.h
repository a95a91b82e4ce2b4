// HomeButton: on the settings panel's "HomeBtn". A click leaves the run for the home screen of the
// same level: the running map scene is loaded again from its start, at normal speed. Nothing is
// recorded: the level is neither failed nor passed, and the map stays the current one.
#pragma once

#include "platform/scene/component.h"

namespace plovane {

class HomeButton : public Component {
  public:
    void OnCreate() override;
    /// Reloads the active scene (what a click does).
    static void GoHome();
};

}  // namespace plovane
