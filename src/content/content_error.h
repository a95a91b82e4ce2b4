// ContentError: one problem found in a content file, named by the file and a JSON pointer into it
// ("content/courses/Map3.json: /nodes/0/components/0/type: unknown component type 'Imag'"). The
// loader collects every one it finds instead of stopping at the first.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace plovane {

struct ContentError {
    std::string file;     // as the loader names it: the content directory joined with the file's path
    std::string pointer;  // JSON pointer inside the file ("/nodes/2/children/0"); "/" for the whole file
    std::string what;

    /// "<file>: <pointer>: <what>".
    std::string Message() const { return file + ": " + (pointer.empty() ? "/" : pointer) + ": " + what; }
    friend bool operator==(const ContentError&, const ContentError&) = default;
};

/// The messages one per line, each distinct message once, in the order first found.
inline std::string JoinContentErrors(const std::vector<ContentError>& errors) {
    std::unordered_set<std::string> seen;
    std::string text;
    for (const ContentError& e : errors) {
        std::string line = e.Message();
        if (!seen.insert(line).second) continue;
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
}

/// `pointer` followed by the key, escaped as a JSON pointer requires ("~" → "~0", "/" → "~1").
inline std::string JsonPointerChild(const std::string& pointer, std::string_view key) {
    std::string out = pointer;
    out += '/';
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

inline std::string JsonPointerChild(const std::string& pointer, size_t index) {
    return pointer + "/" + std::to_string(index);
}

}  // namespace plovane
