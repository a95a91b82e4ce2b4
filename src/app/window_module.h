// The window front end is a module of its own (plovane_window.so, built next to the program), opened
// only when the program runs in a window: a headless run maps none of the window, GLES, sound, SVG or
// text libraries. The module calls the engine and the game in the program, which exports them, so
// both share one engine state.
#pragma once

#include <filesystem>

#include "app/options.h"

namespace plovane {

/// The module's one entry, extern "C" so that dlsym finds it by this name: plays the game in the
/// window (RunWindowApp) and returns the exit status.
using WindowModuleEntry = int (*)(const Options* options);
inline constexpr const char* kWindowModuleEntry = "plovane_window_main";

/// Where the running program's window module is: next to the program itself; empty when the program's
/// own path cannot be read.
std::filesystem::path WindowModulePath();

/// Opens the module at `module` and plays through its entry. A module that cannot be opened or lacks
/// the entry is reported on stderr with its path and the loader's reason, and gives
/// ExitStatus::kWindowFailed.
int RunWindowModule(const std::filesystem::path& module, const Options& options);

}  // namespace plovane
