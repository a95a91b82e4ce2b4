// The entry of the window module, which the program finds by name (kWindowModuleEntry).
#include <string>
#include <type_traits>

#include "app/window_module.h"
#include "frontend/window/window_app.h"

extern "C" __attribute__((visibility("default"))) int plovane_window_main(const plovane::Options* options) {
    return plovane::RunWindowApp(*options);
}
static_assert(std::is_same_v<decltype(&plovane_window_main), plovane::WindowModuleEntry>);

// What this module was built for; the program opens it only when that is its own interface.
extern "C" __attribute__((visibility("default"))) const char* plovane_window_interface() {
    static const std::string interface = plovane::WindowModuleInterface(
        plovane::kWindowModuleInterfaceNumber, sizeof(plovane::Options), PLOVANE_VERSION);
    return interface.c_str();
}
static_assert(std::is_same_v<decltype(&plovane_window_interface), plovane::WindowModuleInterfaceEntry>);
