// ParseJsonText: the one way untrusted JSON text is parsed. It never throws and never aborts: every
// failure of the JSON library (syntax, numbers beyond the range of a double, invalid UTF-8) and any
// byte after the value (a NUL byte included, which the library would take for the end) is reported
// with the JSON pointer of the value being read and the byte where reading stopped. Values nested
// deeper than kDeepestJson are refused too.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace plovane {

struct JsonTextFailure {
    std::string pointer = "/";  // the value being read when the text failed ("/" at the top)
    std::string topKey;         // the member of the top-level object being read, if any
    size_t byte = 0;            // bytes read, the bad one included (0 when not known)
    std::string reason;         // the library's words without its "[json.exception…]" prefix
};

/// Objects and arrays nested deeper than this are refused (with the pointer of the first too deep).
inline constexpr size_t kDeepestJson = 128;

/// The value of `text`, or nullopt with *failure filled.
std::optional<nlohmann::json> ParseJsonText(const std::string& text, JsonTextFailure* failure);

/// `pointer` with one more reference token (escaped: "~" as "~0", "/" as "~1").
std::string JsonPointerAppend(const std::string& pointer, const std::string& token);

}  // namespace plovane
