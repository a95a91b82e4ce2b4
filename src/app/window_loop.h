// The program's side of window mode: runs the game and hands each frame to a front end (the window
// module) through the front end interface. Each frame: the front end's pending input (to the ad on
// screen, else to the game), the canvases' screen size, one game frame of real time, the frame's
// description, which the front end plays and draws, then the swap — paced by vsync where it holds,
// else by sleeping to the frame-rate target.
// With --screenshot FILE --at T the game runs in fixed 1/60 s frames as fast as it can, the first
// frame whose unscaled game time is at least T s is drawn and written as a PNG, and the program ends.
#pragma once

#include "app/options.h"
#include "frontend/api/frontend_api.h"

namespace plovane {

/// Plays the game through `frontend`: refuses politely without a display, else opens the window,
/// starts the game and plays it. Returns the exit status.
int RunWindow(const PlvFrontend& frontend, const Options& options);

}  // namespace plovane
