// WindowInput: a front end's input events into the game, the advertisement on screen first. While a
// full-screen ad shows, the pointer belongs to it: a click (press and release) on its close button
// closes it, and the game hears no press, move or release; a finger held when it opened is lifted off
// the screen, where it clicks nothing. A press on the banner strip reaches nothing below it, and its
// release is not heard either; the space bar holds wherever the pointer is.
#pragma once

#include <cstdint>

#include "frontend/api/frontend_api.h"
#include "platform/core/math.h"

namespace plovane {

class Input;

class WindowInput {
  public:
    /// Hands `events` to the ad on screen or to `input`, on a screen of `screenPixels`; false when
    /// one of them asks the window to close.
    bool Deliver(const PlvInputEvent* events, uint32_t count, Input& input, Vec2 screenPixels);
    /// Whether presses reach the game and the ad's close button (not while a replay plays its own).
    void ListenToPointer(bool on) { listening_ = on; }

  private:
    bool gameHeld_ = false;      // the game has heard a press and no release yet
    bool closePressed_ = false;  // the ad's close button is being pressed
    bool listening_ = true;      // presses reach the game (not while a replay plays)
};

}  // namespace plovane
