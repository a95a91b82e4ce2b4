// The window front end is a module of its own (plovane_window.so, built next to the program), opened
// only when the program runs in a window: a headless run maps none of the window, GLES, sound, SVG or
// text libraries. The module calls the engine and the game in the program, which exports them, so
// both share one engine state.
#pragma once

#include <filesystem>
#include <string>

#include "app/options.h"

namespace plovane {

/// The module's one entry, extern "C" so that dlsym finds it by this name: plays the game in the
/// window (RunWindowApp) and returns the exit status.
using WindowModuleEntry = int (*)(const Options* options);
inline constexpr const char* kWindowModuleEntry = "plovane_window_main";

/// The module's interface, which it reports through kWindowModuleInterfaceEntry and the program checks
/// before calling the entry: a module of another build (another Options, another version) would read
/// the options wrongly. Raise the number whenever what the entry takes changes.
inline constexpr int kWindowModuleInterfaceNumber = 1;
using WindowModuleInterfaceEntry = const char* (*)();
inline constexpr const char* kWindowModuleInterfaceEntry = "plovane_window_interface";
/// "plovane window interface N, options of S bytes, version V". Each side passes what it was built
/// with (kWindowModuleInterfaceNumber, sizeof(Options), PLOVANE_VERSION), so that the module's words
/// come from the module's build even where its call reaches the program's copy of this function.
std::string WindowModuleInterface(int number, size_t optionsSize, const char* version);

/// Where the running program's window module is: next to the program itself; empty when the program's
/// own path cannot be read.
std::filesystem::path WindowModulePath();

/// Checks the module file (CheckModuleFile), opens it, checks its interface and plays through its
/// entry. A module that is damaged, cannot be opened, reports another interface or lacks the entry is
/// reported on stderr in one line with its path and what is wrong, and gives ExitStatus::kWindowFailed.
int RunWindowModule(const std::filesystem::path& module, const Options& options);

}  // namespace plovane
