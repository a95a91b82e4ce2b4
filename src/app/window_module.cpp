#include "app/window_module.h"

#include <dlfcn.h>

#include <cstdio>
#include <system_error>

#include "app/module_file_check.h"

namespace plovane {

std::filesystem::path WindowModulePath() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return program.parent_path() / PLOVANE_WINDOW_MODULE;
}

std::string WindowModuleInterface(int number, size_t optionsSize, const char* version) {
    return "plovane window interface " + std::to_string(number) + ", options of " +
           std::to_string(optionsSize) + " bytes, version " + version;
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
    auto entry = reinterpret_cast<WindowModuleEntry>(dlsym(handle, kWindowModuleEntry));
    if (!entry) {
        std::fprintf(stderr, "plovane: the window module %s has no entry %s: %s\n", module.c_str(),
                     kWindowModuleEntry, dlerror());
        return ExitStatus::kWindowFailed;
    }
    auto interface = reinterpret_cast<WindowModuleInterfaceEntry>(dlsym(handle, kWindowModuleInterfaceEntry));
    const char* reported = interface ? interface() : nullptr;
    const std::string expected =
        WindowModuleInterface(kWindowModuleInterfaceNumber, sizeof(Options), PLOVANE_VERSION);
    if (!reported || expected != reported) {
        std::fprintf(
            stderr,
            "plovane: the window module %s belongs to another build: it reports %s; this program needs %s\n",
            module.c_str(), reported ? reported : "no interface", expected.c_str());
        return ExitStatus::kWindowFailed;
    }
    return entry(&options);
}

}  // namespace plovane
