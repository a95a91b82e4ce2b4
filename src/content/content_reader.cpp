/*
 * Turns the members of one JSON object into typed values. The typed getters look their key up
 * through one function, which also notes what was asked for and found; a value of the wrong type
 * or out of range becomes an error with its file and JSON pointer, and the caller gets a fallback
 * and carries on. Finish compares the notes with the object and reports members nobody asked for,
 * so it must come after the last read. Nested objects get readers of their own that add to the
 * same error and reference lists. Node paths are only collected here, with a callback to run once
 * the node is known.
 */
#include "content/content_reader.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <sstream>

namespace plovane {

namespace {
/// A short picture of a JSON value for messages.
std::string Describe(const nlohmann::json& value) {
    std::string text = value.dump();
    if (text.size() <= 40) return text;
    if (value.is_object()) return "an object";
    if (value.is_array()) return "a list";
    // Only long scalars get here: 37 bytes plus the three dots keep to the 40 allowed above.
    return text.substr(0, 37) + "...";
}

/// A number as people write it ("0.0001", "31", "1e+06").
std::string FormatNumber(double value) {
    // Stream output drops trailing zeros, where std::to_string would give "31.000000" for 31.
    std::ostringstream out;
    out << value;
    return out.str();
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// "#rrggbb" or "#rrggbbaa"; false on anything else.
bool ParseHexColor(const std::string& text, Color& out) {
    // Both lengths are odd, so after the '#' the digits pair up and text[i + 1] below stays inside
    // the string.
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    // Alpha stays 1 when only six digits are given.
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 1, c = 0; i < text.size(); i += 2, ++c) {
        int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        // "#ff8000" gives 255/255 = 1, 128/255 = about 0.502 and 0.
        channels[c] = float(hi * 16 + lo) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

// The values already in the sky are the fallbacks, so a field that is absent or wrong leaves its
// old value.
void ReadSkyFields(ContentReader& r, SkyMaterial& sky) {
    sky.name = r.String("name", sky.name);
    sky.top = r.Color("top", sky.top);
    sky.bottom = r.Color("bottom", sky.bottom);
}
}  // namespace

// Only the address of the file name is kept, so the string must outlive the reader. A value that
// is no object is accepted: lookups then find nothing and Finish reports nothing.
ContentReader::ContentReader(const nlohmann::json& object, const std::string& file, std::string pointer,
                             std::vector<ContentError>& errors, Node* node,
                             std::vector<NodeReference>* references)
    : object_(object),
      file_(&file),
      pointer_(std::move(pointer)),
      errors_(errors),
      errorsAtStart_(errors.size()),
      node_(node),
      references_(references) {
    // Small objects are indexed in a flat array for a linear scan; larger ones go through the JSON
    // object's own find. The table points at the object's keys and values, so the object must not
    // change while it is being read.
    if (!object_.is_object() || object_.size() > kFlatMembers) return;
    flat_ = true;
    for (auto it = object_.begin(); it != object_.end(); ++it)
        members_[memberCount_++] = {&it.key(), &*it, KeySignature(it.key())};
}

const nlohmann::json* ContentReader::_lookUp(std::string_view key) const {
    if (flat_) {
        const uint32_t signature = KeySignature(key);
        // The signature is a cheap first filter. Different keys may share one, so the full key is
        // compared as well.
        for (size_t i = 0; i < memberCount_; ++i)
            if (members_[i].signature == signature && *members_[i].key == key) return members_[i].value;
        return nullptr;
    }
    if (!object_.is_object()) return nullptr;
    auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
}

const nlohmann::json* ContentReader::_find(std::string_view key, bool hint) {
    if (!object_.is_object()) return nullptr;
    if (keysTrusted_) return _lookUp(key);
    // A node's or component's keys: one allocation each, not one per doubling.
    if (asked_.empty()) {
        asked_.reserve(12);
        found_.reserve(12);
    }
    // The key is noted even when it is absent, so that the message for a misspelt field can name
    // it. A key asked for twice is noted twice; _hint drops the repeat.
    asked_.push_back({std::string(key), hint});
    const nlohmann::json* value = _lookUp(key);
    if (value) found_.push_back(value);
    return value;
}

// Testing for a key counts as asking for it: Finish will not report it as unknown even if its
// value is never read.
bool ContentReader::Has(std::string_view key) {
    return _find(key) != nullptr;
}
// No type check is made; the caller gets null for an absent key and must check the type itself.
const nlohmann::json* ContentReader::Raw(std::string_view key) {
    return _find(key);
}
// Accepts a key without reading it, and keeps it out of the list of known fields.
void ContentReader::Ignore(std::string_view key) {
    _find(key, false);
}

// An empty key puts the error on the object itself rather than on one of its members.
void ContentReader::Error(std::string_view key, std::string what) {
    errors_.push_back({*file_, key.empty() ? pointer_ : PointerOf(key), std::move(what)});
}

void ContentReader::_wrongType(std::string_view key, const char* expected, const nlohmann::json& got) {
    Error(key, std::string("expected ") + expected + ", got " + Describe(got));
}

float ContentReader::Float(std::string_view key, float fallback) {
    // The lower bound is -max() because min() of a float is its smallest positive normal value,
    // not its most negative.
    return Float(key, fallback, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
}

float ContentReader::Float(std::string_view key, float fallback, float min, float max) {
    const nlohmann::json* v = _find(key);
    if (!v) return fallback;
    if (!v->is_number()) {
        _wrongType(key, "a number", *v);
        return fallback;
    }
    // The range is checked as a double, before narrowing: 1e39 is reported instead of being turned
    // into a float that cannot hold it. The fallback itself is not range-checked.
    double value = v->get<double>();
    if (value < min || value > max) {
        Error(key, "expected a number from " + FormatNumber(min) + " to " + FormatNumber(max) + ", got " +
                       Describe(*v));
        return fallback;
    }
    return float(value);
}

int ContentReader::Int(std::string_view key, int fallback) {
    return Int(key, fallback, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

int ContentReader::Int(std::string_view key, int fallback, int min, int max) {
    const nlohmann::json* v = _find(key);
    if (!v) return fallback;
    // A number written with a fraction is refused even when it is whole, such as 3.0.
    if (!v->is_number_integer()) {
        _wrongType(key, "an integer", *v);
        return fallback;
    }
    // Unsigned values above INT64_MAX read as negative here and fail the range check too.
    int64_t value =
        v->is_number_unsigned() && v->get<uint64_t>() > uint64_t(INT64_MAX) ? INT64_MIN : v->get<int64_t>();
    // Compared in 64 bits, so 3000000000 fails here rather than wrapping in the cast to int.
    if (value < min || value > max) {
        Error(key, "expected an integer from " + std::to_string(min) + " to " + std::to_string(max) +
                       ", got " + Describe(*v));
        return fallback;
    }
    return int(value);
}

bool ContentReader::Bool(std::string_view key, bool fallback) {
    const nlohmann::json* v = _find(key);
    if (!v) return fallback;
    if (!v->is_boolean()) {
        _wrongType(key, "true or false", *v);
        return fallback;
    }
    return v->get<bool>();
}

std::string ContentReader::String(std::string_view key, std::string fallback) {
    const nlohmann::json* v = _find(key);
    if (!v) return fallback;
    if (!v->is_string()) {
        _wrongType(key, "a string", *v);
        return fallback;
    }
    return v->get<std::string>();
}

// Absent, wrongly typed and empty values each record one error and return an empty string, so an
// empty result means the fault has already been reported.
std::string ContentReader::RequiredString(std::string_view key) {
    const nlohmann::json* v = _find(key);
    if (!v) {
        Error(key, "missing");
        return {};
    }
    if (!v->is_string()) {
        _wrongType(key, "a string", *v);
        return {};
    }
    std::string value = v->get<std::string>();
    if (value.empty()) Error(key, "must not be empty");
    return value;
}

::plovane::Vec2 ContentReader::Vec2(std::string_view key, ::plovane::Vec2 fallback) {
    const nlohmann::json* v = _find(key);
    if (!v) return fallback;
    // The size is checked before the elements are touched. One bad element drops the whole vector
    // for the fallback; good elements are not mixed with it.
    if (!v->is_array() || v->size() != 2 || !IsFloatNumber((*v)[0]) || !IsFloatNumber((*v)[1])) {
        _wrongType(key, "[x, y]", *v);
        return fallback;
    }
    return {(*v)[0].get<float>(), (*v)[1].get<float>()};
}

::plovane::Vec3 ContentReader::Vec3(std::string_view key, ::plovane::Vec3 fallback) {
    const nlohmann::json* v = _find(key);
    if (!v) return fallback;
    if (!v->is_array() || v->size() != 3 || !IsFloatNumber((*v)[0]) || !IsFloatNumber((*v)[1]) ||
        !IsFloatNumber((*v)[2])) {
        _wrongType(key, "[x, y, z]", *v);
        return fallback;
    }
    return {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>()};
}

::plovane::Color ContentReader::Color(std::string_view key, ::plovane::Color fallback) {
    const nlohmann::json* v = _find(key);
    if (!v) return fallback;
    ::plovane::Color color;
    // A string that is no hex colour falls through, fails the list test below and gets the shared
    // message.
    if (v->is_string() && ParseHexColor(v->get<std::string>(), color)) return color;
    bool ok = v->is_array() && (v->size() == 3 || v->size() == 4);
    float channels[4] = {1, 1, 1, 1};
    // The loop stops at the first bad channel, and is_number is tested before get, which would
    // throw on a string. With three channels alpha keeps its 1.
    for (size_t i = 0; ok && i < v->size(); ++i) {
        const nlohmann::json& c = (*v)[i];
        ok = c.is_number() && c.get<double>() >= 0 && c.get<double>() <= 1;
        if (ok) channels[i] = c.get<float>();
    }
    if (!ok) {
        _wrongType(key, "[r, g, b] or [r, g, b, a] from 0 to 1, or \"#rrggbb\"", *v);
        return fallback;
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

std::vector<std::string> ContentReader::StringList(std::string_view key) {
    const nlohmann::json* v = _find(key);
    if (!v) return {};
    // The is_array test is needed: iterating a lone JSON string visits the string itself, so "abc"
    // would pass the element test.
    bool ok = v->is_array() && std::all_of(v->begin(), v->end(), [](auto& e) { return e.is_string(); });
    if (!ok) {
        _wrongType(key, "a list of strings", *v);
        return {};
    }
    return v->get<std::vector<std::string>>();
}

// Returns the position of the matching name, so the order of the names must match the caller's
// numbering: with names "a", "b", the value "b" gives 1. Matching is case-sensitive, and the
// fallback is returned unchecked.
int ContentReader::Choice(std::string_view key, int fallback, std::initializer_list<std::string_view> names) {
    const nlohmann::json* v = _find(key);
    if (!v) return fallback;
    if (v->is_string()) {
        int index = 0;
        for (std::string_view name : names) {
            if (v->get<std::string>() == name) return index;
            ++index;
        }
    }
    std::string choices;
    for (std::string_view name : names) choices += (choices.empty() ? "" : ", ") + std::string(name);
    Error(key, "expected one of " + choices + ", got " + Describe(*v));
    return fallback;
}

SkyMaterial ContentReader::Sky(std::string_view key, const SkyMaterial& fallback) {
    SkyMaterial sky = fallback;
    Object(key, [&](ContentReader& r) { ReadSkyFields(r, sky); });
    return sky;
}

std::vector<SkyMaterial> ContentReader::SkyList(std::string_view key) {
    std::vector<SkyMaterial> skies;
    // Each entry starts from a default sky, not from the one before. Entries that are no objects
    // are skipped with an error, so the result can be shorter than the JSON list.
    ObjectList(key, [&](ContentReader& r, size_t) {
        SkyMaterial sky;
        ReadSkyFields(r, sky);
        skies.push_back(std::move(sky));
    });
    return skies;
}

ContentReader ContentReader::_nested(const nlohmann::json& object, std::string pointer) {
    ContentReader nested(object, *file_, std::move(pointer), errors_, node_, references_);
    // The constructor does not take this flag; without the copy, nested objects would go back to
    // noting and checking their keys.
    nested.keysTrusted_ = keysTrusted_;
    return nested;
}

void ContentReader::Object(std::string_view key, const std::function<void(ContentReader&)>& read) {
    const nlohmann::json* v = _find(key);
    if (!v) return;
    if (!v->is_object()) {
        _wrongType(key, "an object", *v);
        return;
    }
    ContentReader nested = _nested(*v, PointerOf(key));
    read(nested);
    // The nested reader is finished here, so the callback must ask for every key it accepts before
    // it returns.
    nested.Finish();
}

void ContentReader::ObjectList(std::string_view key,
                               const std::function<void(ContentReader&, size_t)>& read) {
    const nlohmann::json* v = _find(key);
    if (!v) return;
    if (!v->is_array()) {
        _wrongType(key, "a list of objects", *v);
        return;
    }
    std::string base = PointerOf(key);
    for (size_t i = 0; i < v->size(); ++i) {
        const nlohmann::json& entry = (*v)[i];
        std::string pointer = JsonPointerChild(base, i);
        if (!entry.is_object()) {
            // Added directly because the pointer already names the entry, while Error would build
            // one from a member key.
            errors_.push_back({*file_, pointer, "expected an object, got " + Describe(entry)});
            continue;
        }
        ContentReader nested = _nested(entry, std::move(pointer));
        // The index is the place in the JSON list, so it skips the numbers of refused entries.
        read(nested, i);
        nested.Finish();
    }
}

void ContentReader::ForEach(std::string_view key,
                            const std::function<void(const nlohmann::json&, const std::string&)>& visit) {
    const nlohmann::json* v = _find(key);
    if (!v) return;
    if (!v->is_array()) {
        _wrongType(key, "a list", *v);
        return;
    }
    std::string base = PointerOf(key);
    // Elements are passed on unchecked, whatever their type. The pointer string is a temporary: a
    // visitor that needs it later must copy it.
    for (size_t i = 0; i < v->size(); ++i) visit((*v)[i], JsonPointerChild(base, i));
}

void ContentReader::NodeRef(std::string_view key, std::function<void(Node&)> assign) {
    const nlohmann::json* v = _find(key);
    if (!v) return;
    if (!v->is_string() || v->get<std::string>().empty()) {
        _wrongType(key, "a node path", *v);
        return;
    }
    if (!references_ || !node_) {
        Error(key, "a node reference cannot be used here");
        return;
    }
    // The callback is stored, not run, so whatever it captures must still be alive when the
    // reference is resolved.
    references_->push_back({node_, v->get<std::string>(), std::move(assign), *file_, PointerOf(key)});
}

// Returns the full length of the list, refused entries included, so the caller can size its target
// by it. For ["A", 5, "C"] it records references with indices 0 and 2, one error for index 1, and
// returns 3.
size_t ContentReader::NodeRefList(std::string_view key, std::function<void(Node&, size_t)> assign) {
    const nlohmann::json* v = _find(key);
    if (!v) return 0;
    if (!v->is_array()) {
        _wrongType(key, "a list of node paths", *v);
        return 0;
    }
    if (!references_ || !node_) {
        Error(key, "a node reference cannot be used here");
        return 0;
    }
    for (size_t i = 0; i < v->size(); ++i) {
        const nlohmann::json& entry = (*v)[i];
        std::string at = JsonPointerChild(PointerOf(key), i);
        if (!entry.is_string() || entry.get<std::string>().empty()) {
            errors_.push_back({*file_, at, "expected a node path, got " + entry.dump()});
            continue;
        }
        // Each reference holds its own copy of the callback and index, since it runs after this
        // function has returned.
        references_->push_back(
            {node_, entry.get<std::string>(), [assign, i](Node& n) { assign(n, i); }, *file_, at});
    }
    return v->size();
}

// Lists each hinted key once, in the order first asked. Ignore("a") followed by String("a") leaves
// "a" out; the other way round it is listed.
std::string ContentReader::_hint() const {
    std::vector<std::string_view> named;
    for (const Asked& a : asked_) {
        if (!a.hint || std::find(named.begin(), named.end(), a.key) != named.end()) continue;
        // A key asked for without a hint first stays out of hints (the order it was asked in counts).
        auto first =
            std::find_if(asked_.begin(), asked_.end(), [&](const Asked& b) { return b.key == a.key; });
        if (first->hint) named.push_back(a.key);
    }
    std::string hint;
    for (std::string_view k : named) hint += (hint.empty() ? "" : ", ") + std::string(k);
    return hint;
}

void ContentReader::Finish() {
    // With trusted keys nothing was noted, so every member would look unknown.
    if (!object_.is_object() || keysTrusted_) return;
    for (auto it = object_.begin(); it != object_.end(); ++it) {
        // Members are matched by the address of their value, so equal values under different keys
        // stay distinct. A value of the wrong type was noted before its type check and is not
        // reported a second time.
        if (std::find(found_.begin(), found_.end(), &*it) != found_.end()) continue;
        const std::string hint = _hint();
        Error(it.key(), "unknown field '" + it.key() + "'" +
                            (hint.empty() ? " (none are read here)" : " (known: " + hint + ")"));
    }
}

}  // namespace plovane
