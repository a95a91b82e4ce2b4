/*
 * Folds the pointer events queued between frames into one position, a held state and two
 * single-frame flags.
 */
#include "platform/scene/input.h"

#include "platform/scene/engine.h"

namespace plovane {

Input& Input::Get() {
    return Engine::Current().input();
}

void Input::_beginFrame() {
    pressed_ = false;
    released_ = false;
    for (const Event& e : events_) {
        position_ = e.position;
        // A press and release in one frame set both flags and leave held_ false.
        if (e.kind == Kind::Press && !held_) {
            held_ = true;
            pressed_ = true;
        } else if (e.kind == Kind::Release && held_) {
            held_ = false;
            released_ = true;
        }
    }
    events_.clear();
}

}  // namespace plovane
