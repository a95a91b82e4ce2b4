#include "platform/grid_layout.h"

namespace plovane {

// Provisional: places nothing yet.
void GridLayout::Rebuild() {}

}  // namespace plovane
