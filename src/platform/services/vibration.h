// Vibration: the device's default vibration. The desktop front end plugs in SDL's haptic rumble when
// a device exists; headless, vibrations are only counted. The count and the backend belong to the
// current engine (a new Engine counts from 0 with no backend); with no engine nothing happens.
#pragma once

#include <functional>

namespace plovane {

class Vibration {
  public:
    /// Vibrates once (the platform's default length).
    static void Vibrate();
    static int count();
    static void SetBackend(std::function<void()> backend);
};

}  // namespace plovane
