/*
 * Locates the shared library that plays the game in a window, loads it into the running process
 * and hands control to its entry function. The exit status of that function becomes the caller's
 * result.
 */
#include "app/window_module.h"

#include <dlfcn.h>

#include <cstdio>
#include <system_error>

namespace plovane {

std::filesystem::path WindowModulePath() {
    std::error_code error;
    // On Linux this link names the running executable, so the result does not depend on the
    // working directory. Passing error turns a failure into the empty path that RunWindowModule
    // reports.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return program.parent_path() / PLOVANE_WINDOW_MODULE;
}

int RunWindowModule(const std::filesystem::path& module, const Options& options) {
    if (module.empty()) {
        std::fprintf(stderr, "plovane: cannot find the window module: /proc/self/exe is unreadable\n");
        return ExitStatus::kWindowFailed;
    }
    // Never closed: the module's static objects and what SDL leaves to exit() live in it.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "plovane: cannot load the window module %s: %s\n", module.c_str(), dlerror());
        return ExitStatus::kWindowFailed;
    }
    // dlsym gives an untyped address, so the cast is right only while the entry has this
    // signature; the static_assert beside plovane_window_main checks that.
    auto entry = reinterpret_cast<WindowModuleEntry>(dlsym(handle, kWindowModuleEntry));
    if (!entry) {
        std::fprintf(stderr, "plovane: the window module %s has no entry %s: %s\n", module.c_str(),
                     kWindowModuleEntry, dlerror());
        return ExitStatus::kWindowFailed;
    }
    return entry(&options);
}

}  // namespace plovane
