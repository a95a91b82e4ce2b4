// GameRunner's replays: --record writes one as the game runs, --replay plays one again (replay_file.h).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "app/game_runner.h"
#include "app/replay_file.h"
#include "app/replay_player.h"
#include "app/replay_recorder.h"
#include "platform/scene/engine.h"
#include "platform/scene/input.h"
#include "platform/scene/screen.h"
#include "platform/services/preference_store.h"
#include "sandbox/ad_overlay.h"

namespace plovane {

namespace {
// The unit of _steppedSeconds: each frame it times lasts a whole number of these steps, from 1 to
// kMostStepsAFrame.
constexpr float kRecordStepSeconds = 1.0f / 60.0f;  // the headless frame; a recording counts in these
constexpr int kMostStepsAFrame = 20;                // 1/3 s, the engine's cap on one frame

/// The settings as the settings file would hold them.
nlohmann::json SettingsJson(const SettingsFile& s) {
    // These keys go into a recording's header, and _readReplay hands them to ParseSettingsFile, so
    // a key renamed here has to stay one that parser knows.
    nlohmann::json json = {{"ad_config_timeout_s", s.adConfigTimeoutSeconds},
                           {"admob_banner_unit", s.admobBannerUnit},
                           {"admob_interstitial_unit", s.admobInterstitialUnit},
                           {"admob_rewarded_unit", s.admobRewardedUnit},
                           {"pangle_banner_code", s.pangleBannerCode},
                           {"pangle_rewarded_code", s.pangleRewardedCode},
                           {"pangle_fullscreen_code", s.pangleFullscreenCode},
                           {"sandbox_fill", s.sandboxFill},
                           {"sandbox_load_s", s.sandboxLoadSeconds},
                           {"offline", s.offline}};
    // The key is left out when no host is set, which keeps "not set" apart from an empty host.
    if (s.adConfigHost) json["ad_config_host"] = *s.adConfigHost;
    return json;
}

/// A new, empty directory for a replay's saves; empty when none can be made.
std::filesystem::path MakeFreshDataDir() {
    std::error_code code;
    std::string pattern = (std::filesystem::temp_directory_path(code) / "plovane-replay-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's in place, so the string has to be writable and
    // is itself the result. The test of `code` comes first: without a temp directory the pattern
    // would be a relative path, and mkdtemp would create it in the working directory.
    if (code || !mkdtemp(pattern.data())) return {};
    return pattern;
}
}  // namespace

// A replay that cannot be read or does not fit returns before settings_ or options_ change; only
// making the fresh directory can still fail after that.
std::optional<int> GameRunner::_readReplay() {
    std::string error;
    auto replay = ReadReplay(options_.replayFile, &error, options_.replayAnyway);
    if (!replay) {
        std::fprintf(stderr, "plovane: %s\n", error.c_str());
        return ExitStatus::kUsage;
    }
    const ReplayHeader& header = replay->header;
    const std::string name = options_.replayFile.string();
    std::string differs;
    if (header.format != ReplayHeader::kFormat)
        differs = "is of replay format " + std::to_string(header.format) + "; this program plays format " +
                  std::to_string(ReplayHeader::kFormat);
    else if (header.program != PLOVANE_VERSION)
        differs = "was recorded by plovane " + header.program + "; this is plovane " PLOVANE_VERSION;
    // With --replay-anyway a difference is dropped without a message, but settings that do not
    // parse still end the start below.
    if (!differs.empty() && !options_.replayAnyway) {
        std::fprintf(stderr, "plovane: %s %s (--replay-anyway plays it all the same)\n", name.c_str(),
                     differs.c_str());
        return ExitStatus::kUsage;
    }
    // The header's settings are turned back into text so that they pass the same parser as a
    // settings file. The label makes its messages point at the replay's first line, as in
    // `run.jsonl:1 "settings"`.
    auto settings = ParseSettingsFile(header.settings.dump(), name + ":1 \"settings\"", &error);
    if (!settings) {
        std::fprintf(stderr, "plovane: %s\n", error.c_str());
        return ExitStatus::kUsage;
    }
    settings_ = *settings;
    options_.seed = header.seed;
    // A directory named with --data-dir is used as it is; _startStore then insists that its store
    // is empty.
    if (options_.dataDir.empty()) {
        freshDataDir_ = MakeFreshDataDir();
        if (freshDataDir_.empty()) {
            std::fprintf(stderr, "plovane: save store unusable: no fresh data dir for the replay\n");
            return ExitStatus::kSaveStoreUnusable;
        }
    }
    // `header` refers into the object moved from here, so nothing may read it past this line.
    replay_ = std::make_unique<Replay>(std::move(*replay));
    return std::nullopt;
}

// Needs store_ open. The replay's saves go in before a recording reads the store, so the order of
// the two blocks matters when a replay is itself recorded.
std::optional<int> GameRunner::_startStore(const std::filesystem::path& dataDir) {
    if (replay_) {
        // The replay starts from its own saves and nothing else: a store that holds any is not ours to
        // overwrite.
        if (!store_->Records().empty()) {
            std::fprintf(stderr,
                         "plovane: %s holds saves already; a replay starts from its own: leave out "
                         "--data-dir or name a new or empty directory\n",
                         dataDir.c_str());
            return ExitStatus::kUsage;
        }
        for (const auto& [key, value] : replay_->header.store) {
            // The JSON type picks the setter: "12" in quotes stays a string, a bare 12 is stored
            // as an integer.
            if (value.is_string())
                store_->SetString(key, value.get<std::string>());
            else
                store_->SetInt(key, value.get<int>());
        }
        // Ownership passes to the player: from here on replaying() is true, replay_ is null, and
        // the header is reached through replayPlayer_->replay().
        replayPlayer_ = std::make_unique<ReplayPlayer>(std::move(*replay_));
        replay_.reset();
    }
    if (!options_.recordFile.empty()) {
        startRecords_ = store_->Records();
        // A seed from --seed or from a replay's header is kept; only a recording without one draws
        // it here.
        if (!options_.seed) options_.seed = std::random_device{}();  // the replay needs to know it
    }
    return std::nullopt;
}

// Has to follow _startStore, which makes replayPlayer_ and fills startRecords_ and the seed. A
// recording made while a replay plays copies that replay's ad setting, frame length and saves, so
// that it describes the same start.
std::optional<int> GameRunner::_startReplayAfterContent(const std::string& contentDigest) {
    if (replayPlayer_ && replayPlayer_->replay().header.content != contentDigest && !options_.replayAnyway) {
        std::fprintf(stderr,
                     "plovane: %s was recorded with other content (content digest %s; this content is %s) "
                     "(--replay-anyway plays it all the same)\n",
                     options_.replayFile.c_str(), replayPlayer_->replay().header.content.c_str(),
                     contentDigest.c_str());
        return ExitStatus::kUsage;
    }
    if (options_.recordFile.empty()) return std::nullopt;
    ReplayHeader header;
    header.program = PLOVANE_VERSION;
    // The seed has a value here: _startStore draws a missing one under the same condition, a
    // record file being named.
    header.seed = *options_.seed;
    header.content = contentDigest;
    header.settings = SettingsJson(settings_);
    header.adAutoClose = replayPlayer_ ? replayPlayer_->replay().header.adAutoClose : options_.headless;
    header.screen = Screen::size();
    header.frameSeconds = replayPlayer_ ? replayPlayer_->replay().header.frameSeconds : kRecordStepSeconds;
    header.store = replayPlayer_ ? replayPlayer_->replay().header.store : startRecords_;
    std::string error;
    recorder_ = ReplayRecorder::Open(options_.recordFile, header, &error);
    if (!recorder_) {
        std::fprintf(stderr, "plovane: %s\n", error.c_str());
        return ExitStatus::kUsage;
    }
    return std::nullopt;
}

float GameRunner::_steppedSeconds(float realSeconds) {
    if (realSeconds <= 0) return 0;  // a frame that only ends the program
    stepLag_ += realSeconds;
    // At least one step, so a running frame never gets 0 s. After a 1 s pause 60 steps are owed:
    // 20 are given, and the clamp below keeps 20 of the other 40 for later frames and forgets the
    // rest.
    const int steps = std::clamp(int(std::lround(stepLag_ / kRecordStepSeconds)), 1, kMostStepsAFrame);
    // Never more than a step ahead of real time, nor more than the longest frame behind it.
    stepLag_ = std::clamp(stepLag_ - steps * double(kRecordStepSeconds), -double(kRecordStepSeconds),
                          double(kRecordStepSeconds) * kMostStepsAFrame);
    return float(steps * double(kRecordStepSeconds));
}

// frame_ counts the frames already run, so it is the zero-based number of the one about to start.
// A replay's seconds win over stepping, also while recording.
float GameRunner::_replayBeforeFrame(float realSeconds) {
    Input& input = engine_->input();
    float seconds = realSeconds;
    if (replayPlayer_)
        seconds = replayPlayer_->BeforeFrame(frame_, input);
    else if (recorder_)
        seconds = _steppedSeconds(realSeconds);
    // Closed since the last frame, before this one: by the front end, the built-in player or a replay.
    const bool adClosed = adShowing_ && !AdOverlay::isShowing();
    // Comes after the player's BeforeFrame, so that a recording of a replay sees the input and any
    // closed ad the player has just brought in.
    if (recorder_) recorder_->BeforeFrame(frame_, input.pending(), Screen::size(), seconds, adClosed);
    return seconds;
}

// The recording is finished first, whatever the replay's verdict. Digests are compared only when
// the replay ran at least as many frames as the recording: stopped at 300 of 600, it has seen only
// part of the events, and the status stays as it was.
int GameRunner::_endReplay(int status) {
    if (recorder_) recorder_->Finish(frame_, exitReason_, digest_.hex());
    if (!replayPlayer_) return status;
    const auto& end = replayPlayer_->replay().end;
    if (!end) {
        std::fprintf(stderr, "plovane: replay digest %s (the recording was cut short: nothing to compare)\n",
                     digest_.hex().c_str());
    } else if (frame_ < end->frames) {
        std::fprintf(stderr, "plovane: replay stopped at frame %lld of %lld: digest %s, nothing to compare\n",
                     static_cast<long long>(frame_), static_cast<long long>(end->frames),
                     digest_.hex().c_str());
    } else if (end->digest == digest_.hex()) {
        std::fprintf(stderr, "plovane: replay digest %s matches the recording\n", digest_.hex().c_str());
    } else {
        std::fprintf(stderr, "plovane: replay digest %s differs from the recording's %s\n",
                     digest_.hex().c_str(), end->digest.c_str());
        // Only a successful status is replaced, so an earlier error is still the one reported.
        if (status == ExitStatus::kDone) status = ExitStatus::kReplayDiffers;
    }
    return status;
}

}  // namespace plovane
