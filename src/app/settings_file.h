// The settings file: where the ad configuration comes from and how the sandbox ad networks behave.
// A JSON object whose keys are all optional; the defaults play against the sandbox networks.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace plovane {

struct SettingsFile {
    std::optional<std::string> adConfigHost;  // none: the ad-configuration request fails as offline
    double adConfigTimeoutSeconds = 10;       // > 0
    // The first network's ad units ("ca-app-pub-<16 digits>/<10 digits>"); sandbox units by default.
    std::string admobBannerUnit = "ca-app-pub-3940256099942544/6300978111";
    std::string admobInterstitialUnit = "ca-app-pub-3940256099942544/1033173712";
    std::string admobRewardedUnit = "ca-app-pub-3940256099942544/5224354917";
    // The second network's slot codes (9 digits); sandbox codes by default.
    std::string pangleBannerCode = "945000001";
    std::string pangleRewardedCode = "945000002";
    std::string pangleFullscreenCode = "945000003";
    double sandboxFill = 1;         // chance that a sandbox ad load fills, 0 to 1
    double sandboxLoadSeconds = 1;  // sandbox load latency, >= 0
    bool offline = false;           // the device reports no network
};

/// Reads the settings file at path. Null, with *error naming the file (and the key or the place of a
/// JSON syntax error), when it cannot be read, is no JSON object, or holds an unknown key or a bad value.
std::optional<SettingsFile> LoadSettingsFile(const std::filesystem::path& path, std::string* error);

/// The same for settings text that came from fileName.
std::optional<SettingsFile> ParseSettingsFile(const std::string& text, const std::string& fileName,
                                              std::string* error);

/// $XDG_CONFIG_HOME/plovane/settings.json, else $HOME/.config/plovane/settings.json (used if it exists).
std::filesystem::path DefaultSettingsPath();
/// The default settings file when there is one. A path that cannot even be looked at (a loop of links,
/// a directory that cannot be searched) is skipped: nullopt, with the reason naming it in *skipped.
std::optional<std::filesystem::path> ProbeDefaultSettingsPath(std::string* skipped);

}  // namespace plovane
