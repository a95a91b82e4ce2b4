#include "app/settings_file.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/core/bounded_file.h"
#include "platform/core/json_text.h"

namespace plovane {

namespace fs = std::filesystem;

namespace {

constexpr size_t kLargestSettingsFile = kMebibyte;
constexpr double kNoLimit = std::numeric_limits<double>::infinity();

/// True when text[from, from + count) is count ASCII decimal digits.
bool IsDigits(const std::string& text, size_t from, size_t count) {
    if (from + count > text.size()) return false;
    return std::all_of(text.begin() + from, text.begin() + from + count,
                       [](char c) { return c >= '0' && c <= '9'; });
}

/// "ca-app-pub-", the 16-digit publisher number, "/", the 10-digit ad-unit number: the network rejects
/// every load of a unit of any other form, and the game would retry it every 5 s for ever.
bool IsAdmobUnit(const std::string& text) {
    const std::string prefix = "ca-app-pub-";
    constexpr size_t kPublisherDigits = 16, kUnitDigits = 10;
    return text.size() == prefix.size() + kPublisherDigits + 1 + kUnitDigits && text.rfind(prefix, 0) == 0 &&
           IsDigits(text, prefix.size(), kPublisherDigits) && text[prefix.size() + kPublisherDigits] == '/' &&
           IsDigits(text, prefix.size() + kPublisherDigits + 1, kUnitDigits);
}

/// Nine decimal digits, the form of the second network's slot codes.
bool IsSlotCode(const std::string& text) {
    return text.size() == 9 && IsDigits(text, 0, 9);
}

/// A host name (letters, digits, hyphens and dots, each label 1 to 63 of them, not starting or ending
/// with a hyphen), an IPv4 address or an IPv6 address without brackets: nothing that could carry a
/// port, a path, a user or a fragment into the request's address.
bool IsHost(const std::string& text) {
    in6_addr v6{};
    if (text.find(':') != std::string::npos) return inet_pton(AF_INET6, text.c_str(), &v6) == 1;
    if (text.empty() || text.size() > 253) return false;
    size_t start = 0;
    for (;;) {
        const size_t dot = text.find('.', start);
        const std::string label =
            text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        const bool fine =
            !label.empty() && label.size() <= 63 && label.front() != '-' && label.back() != '-' &&
            std::all_of(label.begin(), label.end(), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
            });
        if (!fine) return dot == std::string::npos && label.empty() && start > 0;  // one trailing dot
        if (dot == std::string::npos) return true;
        start = dot + 1;
    }
}

/// The first key of the top-level object that appears twice, if any (the JSON library keeps the
/// last one silently).
std::optional<std::string> DuplicateTopKey(const std::string& text) {
    std::set<std::string> seen;
    std::optional<std::string> duplicate;
    auto track = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        if (event == nlohmann::json::parse_event_t::key && depth == 1 && !duplicate && parsed.is_string() &&
            !seen.insert(parsed.get<std::string>()).second)
            duplicate = parsed.get<std::string>();
        return true;
    };
    try {
        nlohmann::json ignored = nlohmann::json::parse(text, track);
        (void)ignored;
    } catch (const std::exception&) {
    }
    return duplicate;
}

struct StringKey {
    const char* name;
    std::string SettingsFile::*field;
    bool (*isValid)(const std::string&);
    const char* expected;
};
const StringKey kStringKeys[] = {
    {"admob_banner_unit", &SettingsFile::admobBannerUnit, IsAdmobUnit,
     "expected an ad unit id of \"ca-app-pub-\", 16 digits, \"/\" and 10 digits, like "
     "\"ca-app-pub-3940256099942544/6300978111\""},
    {"admob_interstitial_unit", &SettingsFile::admobInterstitialUnit, IsAdmobUnit,
     "expected an ad unit id of \"ca-app-pub-\", 16 digits, \"/\" and 10 digits, like "
     "\"ca-app-pub-3940256099942544/1033173712\""},
    {"admob_rewarded_unit", &SettingsFile::admobRewardedUnit, IsAdmobUnit,
     "expected an ad unit id of \"ca-app-pub-\", 16 digits, \"/\" and 10 digits, like "
     "\"ca-app-pub-3940256099942544/5224354917\""},
    {"pangle_banner_code", &SettingsFile::pangleBannerCode, IsSlotCode, "expected a slot code of 9 digits"},
    {"pangle_rewarded_code", &SettingsFile::pangleRewardedCode, IsSlotCode,
     "expected a slot code of 9 digits"},
    {"pangle_fullscreen_code", &SettingsFile::pangleFullscreenCode, IsSlotCode,
     "expected a slot code of 9 digits"},
};

struct NumberKey {
    const char* name;
    double SettingsFile::*field;
    double low, high;
    bool lowIncluded;
    const char* expected;
};
const NumberKey kNumberKeys[] = {
    {"ad_config_timeout_s", &SettingsFile::adConfigTimeoutSeconds, 0, kNoLimit, false,
     "expected a number of seconds greater than 0"},
    {"sandbox_fill", &SettingsFile::sandboxFill, 0, 1, true, "expected a number from 0 to 1"},
    {"sandbox_load_s", &SettingsFile::sandboxLoadSeconds, 0, kNoLimit, true,
     "expected a number of seconds, 0 or more"},
};

/// Takes one key of the file; null, or what was wrong with it.
const char* ApplyKey(SettingsFile& settings, const std::string& key, const nlohmann::json& value) {
    if (key == "ad_config_host") {
        if (!value.is_string() || !IsHost(value.get<std::string>()))
            return "expected a host name (letters, digits, hyphens and dots) or an IP address, without a "
                   "port or a path";
        settings.adConfigHost = value.get<std::string>();
        return nullptr;
    }
    if (key == "offline") {
        if (!value.is_boolean()) return "expected true or false";
        settings.offline = value.get<bool>();
        return nullptr;
    }
    for (const StringKey& entry : kStringKeys) {
        if (key != entry.name) continue;
        if (!value.is_string() || !entry.isValid(value.get<std::string>())) return entry.expected;
        settings.*(entry.field) = value.get<std::string>();
        return nullptr;
    }
    for (const NumberKey& entry : kNumberKeys) {
        if (key != entry.name) continue;
        if (!value.is_number()) return entry.expected;
        const double number = value.get<double>();
        if (number > entry.high || number < entry.low || (!entry.lowIncluded && number == entry.low))
            return entry.expected;
        settings.*(entry.field) = number;
        return nullptr;
    }
    return "unknown key";
}

/// "line L, column C" of the byte offset in text (both counted from 1).
std::string PlaceOf(const std::string& text, size_t byteOffset) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < byteOffset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

fs::path HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return ".";
}

/// A key as an error message shows it: control characters and quotes escaped as in JSON, so that a
/// key can neither break the one-line message nor pass for another key.
std::string ShownKey(const std::string& key) {
    const std::string quoted =
        nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return quoted.substr(1, quoted.size() - 2);
}

}  // namespace

std::optional<SettingsFile> ParseSettingsFile(const std::string& text, const std::string& fileName,
                                              std::string* error) {
    auto fail = [&](const std::string& message) {
        if (error) *error = fileName + ": " + message;
        return std::nullopt;
    };
    JsonTextFailure failure;
    std::optional<nlohmann::json> parsed = ParseJsonText(text, &failure);
    if (!parsed) {
        // A syntax fault is named by its place; a value that cannot be held (a number beyond the range
        // of a double) by its key.
        const std::string key =
            failure.byte == 0 && !failure.topKey.empty() ? "key '" + ShownKey(failure.topKey) + "': " : "";
        const std::string place = failure.byte > 0 ? PlaceOf(text, failure.byte - 1) + " (byte " +
                                                         std::to_string(failure.byte) + "): "
                                                   : "";
        return fail(key + place + failure.reason);
    }
    const nlohmann::json& root = *parsed;
    if (!root.is_object()) return fail("expected a JSON object of settings");
    if (auto duplicate = DuplicateTopKey(text))
        return fail("key '" + ShownKey(*duplicate) + "': given more than once");
    SettingsFile settings;
    for (const auto& [key, value] : root.items()) {
        if (const char* problem = ApplyKey(settings, key, value))
            return fail("key '" + ShownKey(key) + "': " + problem);
    }
    return settings;
}

std::optional<SettingsFile> LoadSettingsFile(const fs::path& path, std::string* error) {
    std::string text, reason;
    BoundedRead how;
    how.maxBytes = kLargestSettingsFile;
    if (ReadBoundedFile(path, how, &text, &reason) != BoundedReadResult::kRead) {
        if (error) *error = path.string() + ": " + reason;
        return std::nullopt;
    }
    return ParseSettingsFile(text, path.string(), error);
}

fs::path DefaultSettingsPath() {
    // XDG asks that a relative XDG_CONFIG_HOME be ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return fs::path(xdg) / "plovane" / "settings.json";
    return HomeDirectory() / ".config" / "plovane" / "settings.json";
}

std::optional<fs::path> ProbeDefaultSettingsPath(std::string* skipped) {
    const fs::path path = DefaultSettingsPath();
    std::error_code ec;
    const bool exists = fs::exists(path, ec);  // a path that is not there is no error
    if (ec) {
        if (skipped) *skipped = path.string() + ": cannot look for a settings file (" + ec.message() + ")";
        return std::nullopt;
    }
    if (!exists) return std::nullopt;
    return path;
}

}  // namespace plovane
