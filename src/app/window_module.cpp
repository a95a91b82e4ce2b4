#include "app/window_module.h"

#include <dlfcn.h>

#include <cstdio>
#include <system_error>

#include "app/module_file_check.h"
#include "app/window_loop.h"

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
    // A file the loader would map past its end (cut short) brings the program down with SIGBUS.
    if (const std::string fault = CheckModuleFile(module); !fault.empty()) {
        std::fprintf(stderr, "plovane: cannot load the window module %s: it %s\n", module.c_str(),
                     fault.c_str());
        return ExitStatus::kWindowFailed;
    }
    // Never closed: the module's static objects and what SDL leaves to exit() live in it.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "plovane: cannot load the window module %s: %s\n", module.c_str(), dlerror());
        return ExitStatus::kWindowFailed;
    }
    // A module of the earlier interface (an entry that took the program's options) reports it by name.
    using OlderInterface = const char* (*)();
    if (auto older = reinterpret_cast<OlderInterface>(dlsym(handle, "plovane_window_interface"))) {
        const char* reported = older();
        std::fprintf(stderr,
                     "plovane: the window module %s belongs to another build: it reports %s; this program "
                     "speaks front end interface version %u\n",
                     module.c_str(), reported ? reported : "no interface", unsigned(PLV_FRONTEND_VERSION));
        return ExitStatus::kWindowFailed;
    }
    auto entry = reinterpret_cast<PlvFrontendEntry>(dlsym(handle, kWindowModuleEntry));
    if (!entry) {
        std::fprintf(stderr, "plovane: the window module %s has no entry %s: %s\n", module.c_str(),
                     kWindowModuleEntry, dlerror());
        return ExitStatus::kWindowFailed;
    }
    // The version before anything else of the table is read: a module of another build may lay it
    // out otherwise.
    const PlvFrontend* frontend = entry();
    if (!frontend || frontend->version != PLV_FRONTEND_VERSION || frontend->size < sizeof(PlvFrontend)) {
        std::fprintf(stderr,
                     "plovane: the window module %s belongs to another build: it speaks front end interface "
                     "version %u; this program speaks version %u\n",
                     module.c_str(), frontend ? unsigned(frontend->version) : 0u,
                     unsigned(PLV_FRONTEND_VERSION));
        return ExitStatus::kWindowFailed;
    }
    return RunWindow(*frontend, options);
}

}  // namespace plovane
