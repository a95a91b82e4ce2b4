// The entry of the window module, which the program finds by name (kWindowModuleEntry).
#include <type_traits>

#include "app/window_module.h"
#include "frontend/window/window_app.h"

extern "C" __attribute__((visibility("default"))) int plovane_window_main(const plovane::Options* options) {
    return plovane::RunWindowApp(*options);
}
static_assert(std::is_same_v<decltype(&plovane_window_main), plovane::WindowModuleEntry>);
