// The null front end: the front end interface with no window, no sound and no pixels. It opens at once,
// hears no input, and takes every frame description without drawing or playing it; the program's
// window loop runs on it as on the window (tests of the loop without a display).
#pragma once

#include "frontend/api/frontend_api.h"

namespace plovane {

/// The table; its screen is 540 × 960 pixels.
const PlvFrontend& NullFrontendTable();

/// Frames presented to the null front end so far, and of those the ones to be drawn.
struct NullFrontendCounts {
    unsigned presented = 0, drawn = 0, sounds = 0;
};
NullFrontendCounts NullFrontendSeen();

}  // namespace plovane
