// ContentReader: typed reads of one JSON object of a content file (a node, a component's fields, a
// nested record), with the default at the call site:
//   float size = r.Float("fontSize", 40);
// A value of the wrong type or out of range records an error at its JSON pointer and gives the
// default. Every key asked for counts as known, present or not; Finish() reports the keys that nobody
// asked for, so a misspelt field never passes silently.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "content/content_error.h"
#include "platform/core/math.h"
#include "platform/scene/scene.h"

namespace plovane {

class Node;

/// A reference from a component to another node, resolved once the whole scene or template is built.
struct NodeReference {
    Node* from = nullptr;  // the node of the component that asked; the path starts here
    std::string path;      // "Handle Slide Area/Handle"; ".." is the parent
    std::function<void(Node&)> assign;
    std::string file;
    std::string pointer;  // of the path value, for messages
};

/// A JSON number that a float can hold (larger ones would not convert).
inline bool IsFloatNumber(const nlohmann::json& value) {
    return value.is_number() && value.get<double>() >= -3.4e38 && value.get<double>() <= 3.4e38;
}

class ContentReader {
  public:
    /// Reads `object` found at `pointer` in `file` (which must outlive the reader: it is not copied);
    /// errors go to `errors`. Node references need the `node` whose paths they start from and the list
    /// the builder resolves.
    ContentReader(const nlohmann::json& object, const std::string& file, std::string pointer,
                  std::vector<ContentError>& errors, Node* node = nullptr,
                  std::vector<NodeReference>* references = nullptr);
    ContentReader(const nlohmann::json& object, std::string&& file, std::string pointer,
                  std::vector<ContentError>& errors, Node* node = nullptr,
                  std::vector<NodeReference>* references = nullptr) = delete;

    const std::string& file() const { return *file_; }
    const std::string& pointer() const { return pointer_; }
    /// The JSON pointer of `key` in this object.
    std::string PointerOf(std::string_view key) const { return JsonPointerChild(pointer_, key); }

    /// True when the object holds `key` (which counts as known from now on).
    bool Has(std::string_view key);
    /// The value under `key`, or null when absent (the key counts as known).
    const nlohmann::json* Raw(std::string_view key);
    /// Marks `key` as known without naming it in the hint of unknown-key errors ("type").
    void Ignore(std::string_view key);

    float Float(std::string_view key, float fallback);
    /// A number in [min, max].
    float Float(std::string_view key, float fallback, float min, float max);
    int Int(std::string_view key, int fallback);
    /// An integer in [min, max].
    int Int(std::string_view key, int fallback, int min, int max);
    bool Bool(std::string_view key, bool fallback);
    std::string String(std::string_view key, std::string fallback = {});
    /// A string that must be there and not be empty; "" with an error otherwise.
    std::string RequiredString(std::string_view key);
    /// [x, y].
    ::plovane::Vec2 Vec2(std::string_view key, ::plovane::Vec2 fallback);
    /// [x, y, z].
    ::plovane::Vec3 Vec3(std::string_view key, ::plovane::Vec3 fallback);
    /// [r, g, b] or [r, g, b, a] with every channel in 0 … 1, or "#rrggbb" / "#rrggbbaa".
    ::plovane::Color Color(std::string_view key, ::plovane::Color fallback);
    /// A list of strings; empty when absent.
    std::vector<std::string> StringList(std::string_view key);
    /// The position of the string value among `names` (an enum spelt out), or `fallback`.
    int Choice(std::string_view key, int fallback, std::initializer_list<std::string_view> names);
    /// {"name": "...", "top": colour, "bottom": colour}; keys left out keep the fallback's values.
    SkyMaterial Sky(std::string_view key, const SkyMaterial& fallback);
    /// The skies of a list of such objects; empty when absent.
    std::vector<SkyMaterial> SkyList(std::string_view key);

    /// Reads the object under `key` with a reader of its own, whose unknown keys are errors too.
    /// Nothing happens when the key is absent.
    void Object(std::string_view key, const std::function<void(ContentReader&)>& read);
    /// Reads every object of the list under `key` likewise.
    void ObjectList(std::string_view key, const std::function<void(ContentReader&, size_t index)>& read);
    /// Visits every entry of the list under `key`, whatever its type, with its JSON pointer.
    void ForEach(std::string_view key,
                 const std::function<void(const nlohmann::json& entry, const std::string& pointer)>& visit);
    /// Hands the node at the path under `key` (relative to this reader's node; ".." is the parent) to
    /// `assign` once the whole scene or template is built; a path that leads nowhere is an error then.
    void NodeRef(std::string_view key, std::function<void(Node&)> assign);
    /// Likewise for a list of node paths: `assign` gets each node with its place in the list. Returns
    /// the length of the list (0 when absent).
    size_t NodeRefList(std::string_view key, std::function<void(Node&, size_t index)> assign);

    /// The object's keys were checked when the content was loaded (a build for play): from now on
    /// this reader and its nested ones keep no record of the keys asked for, and Finish() reports
    /// nothing. Wrong values are still reported.
    void TrustKeys() { keysTrusted_ = true; }

    /// Records `what` at `key` of this object (at the object itself when `key` is empty).
    void Error(std::string_view key, std::string what);
    /// Reports every key of the object that nobody asked for; the maker of the reader calls it last.
    void Finish();
    /// Some read of this reader (or of its nested readers) recorded an error.
    bool failed() const { return errors_.size() > errorsAtStart_; }

  private:
    const nlohmann::json* _find(std::string_view key, bool hint = true);
    /// The value of `key` in the object, or null.
    const nlohmann::json* _lookUp(std::string_view key) const;
    /// The keys asked for with a hint, each once, in the order first asked ("a, b").
    std::string _hint() const;
    void _wrongType(std::string_view key, const char* expected, const nlohmann::json& got);
    ContentReader _nested(const nlohmann::json& object, std::string pointer);

    const nlohmann::json& object_;
    const std::string* file_;
    std::string pointer_;
    std::vector<ContentError>& errors_;
    size_t errorsAtStart_;
    Node* node_;
    std::vector<NodeReference>* references_;
    struct Asked {
        std::string key;
        bool hint;  // named in the hint of unknown-key errors (unless also asked for without)
    };
    std::vector<Asked> asked_;                  // every key asked for, in order, repeats included
    std::vector<const nlohmann::json*> found_;  // the values of the keys asked for that are present
    bool keysTrusted_ = false;
    // The members of a small object, looked through in place of its map: most are asked for more keys
    // than they hold, and a length compare settles most keys without a string compare.
    static constexpr size_t kFlatMembers = 16;
    struct Member {
        const std::string* key;
        const nlohmann::json* value;
        uint32_t signature;  // KeySignature of the key: most keys asked for differ from it here
    };
    static uint32_t KeySignature(std::string_view key) {
        return key.empty() ? 0
                           : uint32_t(key.size()) << 16 | uint32_t(uint8_t(key.front())) << 8 |
                                 uint32_t(uint8_t(key.back()));
    }
    std::array<Member, kFlatMembers> members_;
    size_t memberCount_ = 0;
    bool flat_ = false;
};

}  // namespace plovane
