// Fuzz target: the ad-configuration answer. Any body reads as a record or as no record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ads/request_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    plovane::RequestData record;
    if (plovane::RequestData::TryParse(body, {"game", "type_android_en", "type_android_cn"}, record)) {
        // A record read is all strings where present.
        (void)record.game.value_or("");
    }
    return 0;
}
