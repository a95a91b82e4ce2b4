// plovane: a portrait 3D runner. See README.md and --help.
#include <cstdio>
#include <variant>

#include "app/game_runner.h"
#include "app/options.h"
#include "app/window_module.h"

int main(int argc, char** argv) {
    using namespace plovane;
    // Holds either the options or the error, so the get_if below must rule out UsageError before
    // std::get<Options>, which would throw on the wrong alternative.
    auto parsed = ParseOptions(argc, argv);
    if (auto* error = std::get_if<UsageError>(&parsed)) {
        std::fprintf(stderr, "%s\n\n%s", error->message.c_str(), UsageText().c_str());
        return error->exitStatus;
    }
    Options options = std::get<Options>(parsed);
    // Help is tested before version, so a command line with both prints only the usage text.
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return ExitStatus::kDone;
    }
    if (options.version) {
        std::printf("plovane %s\n", PLOVANE_VERSION);
        return ExitStatus::kDone;
    }
    if (!options.headless) return RunWindowModule(WindowModulePath(), options);
    GameRunner runner(options);
    // The condition tests whether a status is present, not its number, so a present 0 would also
    // end the program here, before RunHeadless.
    if (auto status = runner.Start()) return *status;
    return runner.RunHeadless();
}
