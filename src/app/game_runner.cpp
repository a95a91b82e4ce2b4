#include "app/game_runner.h"

#include <signal.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "ads/ads_manager.h"
#include "app/autopilot.h"
#include "app/replay_file.h"
#include "app/replay_player.h"
#include "app/replay_recorder.h"
#include "app/stage_pilot.h"
#include "content/content_library.h"
#include "frame/frame_describer.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/engine.h"
#include "platform/scene/node.h"
#include "platform/scene/random.h"
#include "platform/scene/scene.h"
#include "platform/services/data_dir_lock.h"
#include "platform/services/device.h"
#include "platform/services/event_log.h"
#include "platform/services/localization.h"
#include "platform/services/main_thread_queue.h"
#include "platform/services/preference_store.h"
#include "platform/services/prefs.h"
#include "platform/ui/event_system.h"
#include "sandbox/ad_overlay.h"
#include "sandbox/sandbox_first_network.h"
#include "sandbox/sandbox_second_network.h"
#include "ui/save_failure_banner.h"

namespace plovane {

namespace {
constexpr float kHeadlessFrameSeconds = 1.0f / 60.0f;

// The last of SIGTERM, SIGINT and SIGHUP that arrived (0: none); the run ends after the frame in which
// it is seen, as any other exit does: the exit line, the store closed, status 0.
volatile std::sig_atomic_t gStopSignal = 0;

void NoteStopSignal(int signal) {
    gStopSignal = signal;
}

const char* SignalName(int signal) {
    switch (signal) {
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "unknown";
    }
}

void InstallSignalHandlers() {
    struct sigaction stop {};
    stop.sa_handler = NoteStopSignal;
    sigemptyset(&stop.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &stop, nullptr);
    // A write past a file-size limit fails like a write to a full disk, instead of ending the game.
    std::signal(SIGXFSZ, SIG_IGN);
}
}  // namespace

GameRunner::GameRunner(Options options)
    : options_(std::move(options)), describer_(std::make_unique<FrameDescriber>()) {}

GameRunner::~GameRunner() {
    EventLog::SetObserver(nullptr);
    autopilot_.reset();
    stagePilot_.reset();  // the front end's hook
    // The scenes go before the store and the content they read from.
    eventSystem_.reset();
    physics_.reset();
    engine_.reset();  // its prefs, log and device state go with it
    store_.reset();
    dataDirLock_.reset();  // after the store is closed
    if (!freshDataDir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(freshDataDir_, ignored);
    }
}

const PlvFrame& GameRunner::DescribeFrame(Vec2 screenPixels, bool drawn) {
    if (!listening_ && engine_) {
        describer_->ListenToSounds();  // the sounds from now on are the front end's to play
        listening_ = true;
    }
    Scene* active = engine_ ? engine_->scenes().activeScene() : nullptr;
    if (!drawn || !active) return describer_->DescribeStateOnly(screenPixels);
    return describer_->Describe(*active, engine_->scenes().persistentScene(), screenPixels);
}

std::optional<int> GameRunner::Start() {
    InstallSignalHandlers();
    // Settings: the named file, else the default one when it exists.
    if (!options_.replayFile.empty()) {
        if (auto status = _readReplay()) return status;  // its settings and seed, not the machine's
    }
    std::filesystem::path settingsPath = options_.settingsFile;
    if (settingsPath.empty() && !replay_) {
        std::string skipped;
        if (auto found = ProbeDefaultSettingsPath(&skipped))
            settingsPath = *found;
        else if (!skipped.empty())
            std::fprintf(stderr, "plovane: %s; going on without it\n", skipped.c_str());
    }
    if (!settingsPath.empty()) {
        std::string error;
        auto loaded = LoadSettingsFile(settingsPath, &error);
        if (!loaded) {
            std::fprintf(stderr, "plovane: %s\n", error.c_str());
            return ExitStatus::kUsage;
        }
        settings_ = *loaded;
    }
    // The engine first: the device switch, the log and the store below are its state.
    engine_ = std::make_unique<Engine>();
    Device::SetOffline(settings_.offline);
    if (options_.events) EventLog::Enable(stdout);
    EventLog::SetClock([engine = engine_.get()] { return engine->time().unscaledTime(); });

    std::string error;
    std::filesystem::path dataDir =
        options_.dataDir.empty() ? PreferenceStore::DefaultDataDir() : options_.dataDir;
    if (replay_ && options_.dataDir.empty()) dataDir = freshDataDir_;  // made by _readReplay
    // Only a second Plovane on the data dir keeps the game from starting. A lock that cannot be made
    // (a read-only directory) is taken once the store can be written again.
    bool inUse = false;
    if (auto lock = DataDirLock::Acquire(dataDir, &error, &inUse)) {
        dataDirLock_ = std::make_unique<DataDirLock>(std::move(*lock));
    } else if (inUse) {
        std::fprintf(stderr, "plovane: save store unusable: %s\n", error.c_str());
        return ExitStatus::kSaveStoreUnusable;
    } else {
        std::fprintf(stderr, "plovane: %s; playing on, saving once it can\n", error.c_str());
    }
    auto store = PreferenceStore::Open(dataDir, &error);
    if (!store) {
        std::fprintf(stderr, "plovane: save store unusable: %s\n", error.c_str());
        return ExitStatus::kSaveStoreUnusable;
    }
    store_ = std::make_unique<PreferenceStore>(std::move(*store));
    if (!dataDirLock_) {
        // No write without the lock: it is taken before the store is opened for writing.
        store_->SetAttachCondition([this, dataDir] {
            if (dataDirLock_) return true;
            std::string ignored;
            if (auto lock = DataDirLock::Acquire(dataDir, &ignored))
                dataDirLock_ = std::make_unique<DataDirLock>(std::move(*lock));
            return dataDirLock_ != nullptr;
        });
    }
    if (auto status = _startStore(dataDir)) return status;  // before the game's writes are logged
    store_->SetCommitListener([](const std::string& key, const nlohmann::json& value) {
        EventLog::Write("pref", {{"key", key}, {"value", value}});
    });
    // The game plays on when the disk is full: the player sees it once, the log every time.
    store_->SetFailureListener([](const std::string& key, const std::string& reason) {
        EventLog::Write("save_failed", {{"key", key}, {"reason", reason}});
        SaveFailureBanner::ReportFailure();
    });
    Prefs::Attach(store_.get());

    if (options_.seed)
        Random::Seed(*options_.seed);
    else
        Random::SeedFromClock();

    std::filesystem::path contentDir =
        options_.contentDir.empty() ? PLOVANE_CONTENT_DIR : options_.contentDir;
    ContentLoadOptions contentOptions;
    contentOptions.checkCacheFile = dataDir / "content-check";  // a passed check is not repeated
    content_ = ContentLibrary::Load(contentDir, &error, contentOptions);
    if (!content_) {
        std::fprintf(stderr, "plovane: content error:\n%s\n", error.c_str());
        return ExitStatus::kContentError;
    }
    if (auto status = _startReplayAfterContent(content_->playDigest())) return status;
    content_->RegisterScenes(engine_->scenes());
    engine_->scenes().SetSource(content_.get());
    engine_->scenes().SetSceneLoadedListener([](Scene& scene) {
        EventLog::Write("scene_loaded", {{"scene", scene.name()}, {"build_index", scene.buildIndex()}});
    });

    physics_ = std::make_unique<PhysicsWorld>(*engine_);  // before any scene's bodies are enabled
    eventSystem_ = std::make_unique<EventSystem>(*engine_);
    if (options_.autoplay)
        autopilot_ =
            std::make_unique<Autopilot>(*engine_, options_.autoplayLateFrames, options_.seed.value_or(0));
    // The front end's hook: --stage plays to a screen for a screenshot (StagePilot).
    if (!options_.stage.empty()) stagePilot_ = std::make_unique<StagePilot>(*engine_, options_.stage);
    EventLog::SetObserver([this](const std::string& event, const nlohmann::ordered_json& fields) {
        if (recorder_ || replayPlayer_) digest_.Add(engine_->time().unscaledTime(), event, fields);
        if (event != "level_passed" && event != "level_failed") return;
        ++levelResults_;
        if (options_.levels && levelResults_ >= *options_.levels) RequestExit("levels");
    });

    // ---- Advertising (the ads subsystem's block) -------------------------------------------------
    // UI strings; then, on nodes kept across loads: the main-thread queue, the sandbox ad networks
    // standing in for the phone's SDKs, and the ad dispatcher with both adapters.
    if (!Localization::LoadStrings(contentDir / "i18n", &error)) {
        std::fprintf(stderr, "plovane: content error:\n%s\n", error.c_str());
        return ExitStatus::kContentError;
    }
    {
        Node* adPlatform = engine_->scenes().persistentScene().CreateRoot("AdPlatform");
        adPlatform->AddComponent<MainThreadQueue>();
        SandboxNetworkDef sandbox;
        sandbox.fill = float(settings_.sandboxFill);
        sandbox.loadSeconds = float(settings_.sandboxLoadSeconds);
        sandbox.seed = options_.seed ? *options_.seed : std::random_device{}();
        adPlatform->AddComponent<SandboxFirstNetwork>(sandbox);
        sandbox.seed += 1;  // the second network draws its own fills
        adPlatform->AddComponent<SandboxSecondNetwork>(sandbox);
        // No one clicks a close button headless; a replay closes ads as its recording did.
        AdOverlay::SetAutoClose(replayPlayer_ ? replayPlayer_->replay().header.adAutoClose
                                              : options_.headless);
        AdsManagerDef ads;
        ads.configHost = settings_.adConfigHost;
        ads.configTimeoutSeconds = float(settings_.adConfigTimeoutSeconds);
        ads.admobBannerUnit = settings_.admobBannerUnit;
        ads.admobInterstitialUnit = settings_.admobInterstitialUnit;
        ads.admobRewardedUnit = settings_.admobRewardedUnit;
        ads.pangleBannerCode = settings_.pangleBannerCode;
        ads.pangleRewardedCode = settings_.pangleRewardedCode;
        ads.pangleFullscreenCode = settings_.pangleFullscreenCode;
        AdsManager::CreateForGame(ads);
    }
    // ---- end of the advertising block ------------------------------------------------------------

    engine_->scenes().LoadScene("Loading");
    return std::nullopt;
}

void GameRunner::RequestExit(std::string reason, int status) {
    if (exitRequested_) return;
    exitRequested_ = true;
    exitReason_ = std::move(reason);
    exitStatus_ = status;
}

std::optional<int> GameRunner::Frame(float realSeconds) {
    if (autopilot_) autopilot_->BeforeFrame();
    if (stagePilot_) stagePilot_->BeforeFrame();  // the front end's hook
    engine_->Frame(_replayBeforeFrame(realSeconds));
    adShowing_ = AdOverlay::isShowing();
    if (!engine_->scenes().contentError().empty()) {
        std::fprintf(stderr, "plovane: content error:\n%s\n", engine_->scenes().contentError().c_str());
        exitReason_ = "content error";
        EventLog::Write("exit", {{"reason", exitReason_}});
        ++frame_;
        return _endReplay(ExitStatus::kContentError);
    }
    if (options_.seconds && engine_->time().unscaledTime() + 1e-9 >= *options_.seconds)
        RequestExit("seconds");
    if (replayPlayer_ && replayPlayer_->EndsAfter(frame_)) RequestExit(replayPlayer_->exitReason());
    ++frame_;
    if (const int signal = gStopSignal; signal != 0 && !exitRequested_) {
        RequestExit("signal");
        exitSignal_ = SignalName(signal);
    }
    if (exitRequested_) {
        if (exitSignal_.empty())
            EventLog::Write("exit", {{"reason", exitReason_}});
        else
            EventLog::Write("exit", {{"reason", exitReason_}, {"signal", exitSignal_}});
        return _endReplay(exitStatus_);
    }
    return std::nullopt;
}

int GameRunner::RunHeadless() {
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    for (;;) {
        if (auto status = Frame(kHeadlessFrameSeconds)) return *status;
        if (options_.realtime) {
            int fps = engine_->time().targetFrameRate();
            next += std::chrono::microseconds(fps > 0 ? 1000000 / fps : 16667);
            std::this_thread::sleep_until(next);
        }
    }
}

}  // namespace plovane
