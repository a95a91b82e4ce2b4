// JSON of plain records: compact, public fields in declaration order under their names, lists as
// arrays. A record lists its fields once:
//   static constexpr auto kJsonFields = std::make_tuple(JsonField("allMap", &PassLevel::allMap), ...);
// FromJson is all-or-nothing: text that does not parse as the record leaves it untouched.
#pragma once

#include <cfloat>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/json_text.h"

namespace plovane {

template <class Record, class Value>
struct JsonFieldDef {
    const char* name;
    Value Record::*member;
};

template <class Record, class Value>
constexpr JsonFieldDef<Record, Value> JsonField(const char* name, Value Record::*member) {
    return {name, member};
}

namespace json_detail {
inline bool Read(const nlohmann::json& j, bool& out) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
}
inline bool Read(const nlohmann::json& j, int32_t& out) {
    if (!j.is_number_integer()) return false;
    // An unsigned value above INT64_MAX would read as a negative one.
    if (j.is_number_unsigned()) {
        if (j.get<uint64_t>() > uint64_t(INT32_MAX)) return false;
        out = int32_t(j.get<uint64_t>());
        return true;
    }
    auto v = j.get<int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = int32_t(v);
    return true;
}
inline bool Read(const nlohmann::json& j, float& out) {
    if (!j.is_number()) return false;
    const double v = j.get<double>();
    if (!(v >= -FLT_MAX && v <= FLT_MAX)) return false;  // a float cannot hold it
    out = float(v);
    return true;
}
inline bool Read(const nlohmann::json& j, std::string& out) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
}
template <class T>
bool Read(const nlohmann::json& j, std::vector<T>& out) {
    if (!j.is_array()) return false;
    std::vector<T> values;
    values.reserve(j.size());
    for (auto& e : j) {
        T v{};
        if (!Read(e, v)) return false;
        values.push_back(std::move(v));
    }
    out = std::move(values);
    return true;
}
}  // namespace json_detail

class JsonUtility {
  public:
    /// Compact JSON of `record`, fields in declaration order.
    template <class Record>
    static std::string ToJson(const Record& record) {
        nlohmann::ordered_json j = nlohmann::ordered_json::object();
        std::apply([&](auto&... field) { ((j[field.name] = record.*(field.member)), ...); },
                   Record::kJsonFields);
        return j.dump();
    }

    /// Overwrites `record` from `text`; fields absent from the text keep their values. Returns false,
    /// leaving `record` unchanged, when the text is not a JSON object or a field has the wrong type.
    template <class Record>
    static bool FromJsonOverwrite(const std::string& text, Record& record) {
        std::optional<nlohmann::json> read = ParseJsonText(text, nullptr);
        if (!read || !read->is_object()) return false;
        const nlohmann::json& j = *read;
        Record parsed = record;
        bool ok = true;
        std::apply(
            [&](auto&... field) {
                ((ok = ok &&
                       (!j.contains(field.name) || json_detail::Read(j[field.name], parsed.*(field.member)))),
                 ...);
            },
            Record::kJsonFields);
        if (!ok) return false;
        record = std::move(parsed);
        return true;
    }

    /// The record parsed from `text`, or `fallback` when the text does not parse as the record.
    template <class Record>
    static Record FromJsonOr(const std::string& text, Record fallback) {
        Record parsed{};
        return FromJsonOverwrite(text, parsed) ? parsed : fallback;
    }
};

}  // namespace plovane
