// Fuzz target: the settings file reader. Any bytes give settings or a one-line error naming the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto settings = plovane::ParseSettingsFile(text, "fuzz.json", &error);
    if (!settings && (error.rfind("fuzz.json: ", 0) != 0 || error.find('\n') != std::string::npos))
        std::abort();
    return 0;
}
