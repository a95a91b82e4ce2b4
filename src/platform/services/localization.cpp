/*
 * Looks up UI text by key in two tables read from JSON files, with the chosen language kept beside
 * them in the current engine's state. LoadStrings parses both files into a local pair and installs
 * it only when both are good; Get then reads the installed tables without touching the disk. The
 * static calls reach that state through State and check it for null, which means there is no
 * engine.
 */
#include "platform/services/localization.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/bounded_file.h"
#include "platform/core/json_text.h"
#include "platform/scene/engine.h"

namespace plovane {

namespace {

using Table = std::map<std::string, std::string>;

struct Tables {
    Table english;
    Table chinese;
};

struct LocalizationState {
    std::string language = "English";
    Tables tables;
};

LocalizationState* State() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? &engine->state<LocalizationState>() : nullptr;
}

bool LoadTable(const std::filesystem::path& file, Table& out, std::string* error) {
    BoundedRead how;
    how.maxBytes = 16 * kMebibyte;
    std::string text, reason;
    const BoundedReadResult result = ReadBoundedFile(file, how, &text, &reason);
    // out stays as the caller passed it, which is empty for LoadStrings.
    if (result == BoundedReadResult::kMissing) return true;  // no table: keys read as themselves
    if (result == BoundedReadResult::kRefused) {
        if (error) *error = file.string() + ": " + reason;
        return false;
    }
    JsonTextFailure failure;
    std::optional<nlohmann::json> read = ParseJsonText(text, &failure);
    if (!read) {
        if (error) *error = file.string() + ": " + failure.pointer + ": not valid JSON: " + failure.reason;
        return false;
    }
    const nlohmann::json& j = *read;
    if (!j.is_object()) {
        if (error) *error = file.string() + ": expected a JSON object of UI strings";
        return false;
    }
    // Filled apart from out, so a bad entry halfway through leaves out unchanged.
    Table table;
    for (const auto& [key, value] : j.items()) {
        if (!value.is_string()) {
            if (error) *error = file.string() + ": \"" + key + "\": expected a string";
            return false;
        }
        table[key] = value.get<std::string>();
    }
    out = std::move(table);
    return true;
}

}  // namespace

const std::string& Localization::currentLanguage() {
    // The result is a reference, so the answer without an engine must outlive the call.
    static const std::string kEnglish = "English";
    const LocalizationState* state = State();
    return state ? state->language : kEnglish;
}

void Localization::SetCurrentLanguage(std::string language) {
    if (LocalizationState* state = State()) state->language = std::move(language);
}

bool Localization::LoadStrings(const std::filesystem::path& i18nDir, std::string* error) {
    Tables loaded;
    if (!LoadTable(i18nDir / "en.json", loaded.english, error)) return false;
    if (!LoadTable(i18nDir / "zh.json", loaded.chinese, error)) return false;
    // Without an engine the files are still read and checked, but the result is dropped.
    if (LocalizationState* state = State()) state->tables = std::move(loaded);
    return true;
}

std::string Localization::Get(const std::string& key) {
    const LocalizationState* state = State();
    if (!state) return key;
    const Tables& tables = state->tables;
    // The match is exact: a language such as ChineseSimplified reads the English table. An empty
    // Chinese text counts as found and is returned.
    if (state->language == "Chinese") {
        if (auto it = tables.chinese.find(key); it != tables.chinese.end()) return it->second;
    }
    if (auto it = tables.english.find(key); it != tables.english.end()) return it->second;
    return key;
}

void Localization::ClearStrings() {
    if (LocalizationState* state = State()) state->tables = Tables{};
}

}  // namespace plovane
