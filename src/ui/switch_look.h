// SwitchLook: the face of an on/off switch. It sits on the switch's track picture, a child of the
// node that holds the Toggle, and every frame shows that toggle's value: the track in `onColor` with
// the knob child at +`knobTravel` (right) when on, in `offColor` with the knob at -`knobTravel` when
// off. Following the value each frame covers values set from code without notifying anyone.
#pragma once

#include <string>

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace plovane {

class SwitchLook : public Component {
  public:
    Color onColor{0.235f, 0.812f, 0.431f, 1};   // green
    Color offColor{0.690f, 0.722f, 0.769f, 1};  // grey
    std::string knob = "Knob";                  // child path of the knob picture
    float knobTravel = 35;                      // reference units from the track's middle

    void OnFrame() override;
};

}  // namespace plovane
