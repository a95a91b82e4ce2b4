// Vibration: the device's default vibration. The desktop front end plugs in SDL's haptic rumble when
// a device exists; headless, vibrations are only counted.
#pragma once

#include <functional>

namespace plovane {

class Vibration {
  public:
    /// Vibrates once (the platform's default length).
    static void Vibrate() {
        ++count_;
        if (backend_) backend_();
    }
    static int count() { return count_; }
    static void SetBackend(std::function<void()> backend) { backend_ = std::move(backend); }

  private:
    static inline int count_ = 0;
    static inline std::function<void()> backend_;
};

}  // namespace plovane
