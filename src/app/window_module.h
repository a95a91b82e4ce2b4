// The window front end is a module of its own (plovane_window.so, built next to the program), opened
// only when the program runs in a window: a headless run maps none of the window, GLES, sound, SVG or
// text libraries. The program and the module speak only the front end interface
// (frontend/api/frontend_api.h): the module exports its entry and imports nothing of the program.
#pragma once

#include <filesystem>

#include "app/options.h"
#include "frontend/api/frontend_api.h"

namespace plovane {

/// The module's one entry, extern "C" so that dlsym finds it by this name.
inline constexpr const char* kWindowModuleEntry = PLV_FRONTEND_ENTRY;

/// Where the running program's window module is: next to the program itself; empty when the program's
/// own path cannot be read.
std::filesystem::path WindowModulePath();

/// Checks the module file (CheckModuleFile), opens it, checks the version of the front end its entry
/// gives and plays through it (RunWindow). A module that is damaged, cannot be opened, lacks the entry
/// or belongs to another build (another interface version) is reported on stderr in one line with its
/// path and what is wrong, and gives ExitStatus::kWindowFailed.
int RunWindowModule(const std::filesystem::path& module, const Options& options);

}  // namespace plovane
