// RequestData: the ad-configuration record, as the maker's ad-configuration service returns it: a
// JSON object whose string members are the fields below. An absent (or null) member leaves its field
// absent. The answer is untrusted: anything that is not such an object does not read as a record.
#pragma once

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/json_text.h"

namespace plovane {

struct RequestData {
    std::optional<std::string> id;               // identifier of the record
    std::optional<std::string> game;             // used only when exactly "Plovane"
    std::optional<std::string> type_ios_cn;      // network literal, iOS, Chinese system language
    std::optional<std::string> type_android_cn;  // network literal, Android, Chinese system language
    std::optional<std::string> type_ios_en;      // network literal, iOS, any other language
    std::optional<std::string> type_android_en;  // network literal, Android, any other language

    /// Reads `body` as the record into `out`. False, leaving `out` unchanged, when the body is not one
    /// JSON object (empty, HTML, truncated, an array, invalid UTF-8…) or when one of `readMembers`, the
    /// members the caller decides on, holds anything but a string or null. Any other member of another
    /// type leaves its field absent, so a member nobody reads cannot change the outcome; members with
    /// other names are ignored.
    static bool TryParse(const std::string& body, std::initializer_list<std::string_view> readMembers,
                         RequestData& out) {
        const std::optional<nlohmann::json> read = ParseJsonText(body, nullptr);
        if (!read || !read->is_object()) return false;
        const nlohmann::json& j = *read;
        RequestData parsed;
        for (auto [name, field] : {std::pair{"id", &RequestData::id}, std::pair{"game", &RequestData::game},
                                   std::pair{"type_ios_cn", &RequestData::type_ios_cn},
                                   std::pair{"type_android_cn", &RequestData::type_android_cn},
                                   std::pair{"type_ios_en", &RequestData::type_ios_en},
                                   std::pair{"type_android_en", &RequestData::type_android_en}}) {
            auto it = j.find(name);
            if (it == j.end() || it->is_null()) continue;
            if (it->is_string()) {
                parsed.*field = it->get<std::string>();
                continue;
            }
            for (std::string_view read : readMembers)
                if (read == name) return false;
        }
        out = std::move(parsed);
        return true;
    }
};

}  // namespace plovane
