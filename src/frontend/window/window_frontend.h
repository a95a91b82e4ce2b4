// The window front end's table of the front end interface (frontend_api.h): what the module's entry
// returns, and what a program that links the front end in (the benchmarks) calls directly.
#pragma once

#include "frontend/api/frontend_api.h"

namespace plovane {

const PlvFrontend& WindowFrontendTable();

}  // namespace plovane
