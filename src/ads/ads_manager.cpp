/*
 * Picks one ad network at start and routes the game's ad calls to that network's adapter.
 * CreateForGame builds the node, OnCreate settles the language, and OnStart launches SendRequest,
 * whose outcome reaches SwitchAdType and initialises one adapter. From then on the show, hide and
 * query calls branch on useAdType. Ad events come back through the Handle methods, which update
 * isFinish and isLoaded, restart the music, pay rewards or load the next scene. The language must
 * be known before the request, because it selects which member of the record is read.
 */
#include "ads/ads_manager.h"

#include <algorithm>

#include "ads/google_ad_manager.h"
#include "ads/pangolin_manager.h"
#include "ads/reward_hand_back.h"
#include "platform/scene/node.h"
#include "platform/scene/scene_manager.h"
#include "platform/services/event_log.h"
#include "platform/services/http_client.h"
#include "platform/services/localization.h"
#include "progress/config.h"
#include "progress/game_manager.h"
#include "progress/game_statics.h"
#include "progress/local_data.h"
#include "ui/audio_manager.h"

namespace plovane {

// Cleared with the engine that filled it (progress/game_statics.h).
const bool kStaticsCleared = GameStatics::Register([] { AdsManager::instance.Reset(); });

namespace {
// Matched exactly, including case, against the record's text; the event log's names come from
// ADTypeName, which spells the first one "Admob".
constexpr const char* kFirstNetworkLiteral = "AdMob";
constexpr const char* kSecondNetworkLiteral = "穿山甲";
constexpr const char* kGameName = "Plovane";

/// The record's network member for this device's language, the only one besides "game" that the
/// choice reads (the iOS members never are).
struct NetworkMember {
    const char* name;
    std::optional<std::string> RequestData::*field;
};
// Name and field travel as a pair, so the member SendRequest asks the parser for is the same one
// ServiceAdSetting reads afterwards.
NetworkMember NetworkMemberForLanguage() {
    if (Config::languageIsChinese) return {"type_android_cn", &RequestData::type_android_cn};
    return {"type_android_en", &RequestData::type_android_en};
}
}  // namespace

AdsManager* AdsManager::CreateForGame(const AdsManagerDef& def) {
    Scene& persistent = SceneManager::Get().persistentScene();
    Node* language = persistent.CreateRoot("LocalLanguage");
    language->AddComponent<Localization>();

    // Built inactive, so every component sees its scene values when it is created.
    Node* node = persistent.CreateRoot("AdsManager");
    node->SetActive(false);
    auto* google = node->AddComponent<GoogleAdManager>();
    google->bannerUnit = def.admobBannerUnit;
    google->interstitialUnit = def.admobInterstitialUnit;
    google->rewardedUnit = def.admobRewardedUnit;
    auto* pangolin = node->AddComponent<PangolinManager>();
    pangolin->bannerCode = def.pangleBannerCode;
    pangolin->rewardCode = def.pangleRewardedCode;
    pangolin->fullScreenCode = def.pangleFullscreenCode;
    auto* ads = node->AddComponent<AdsManager>();
    ads->adMob = google;
    ads->pangolin = pangolin;
    ads->localLanguage = language;
    ads->configHost = def.configHost;
    ads->configPort = def.configPort;
    ads->configTimeoutSeconds = def.configTimeoutSeconds;
    // Activation comes last because OnCreate resolves localLanguage and SendRequest reads the
    // config fields set above.
    node->SetActive(true);
    return ads;
}

void AdsManager::OnCreate() {
    GameStatics::TieToCurrentEngine();
    // The first dispatcher keeps the slot: one created while it is still valid does not replace
    // it.
    if (!instance.IsValid()) instance = Handle<AdsManager>(this);
    Config::GetLanguage();  // the only place where the language is decided
    SceneManager::Get().KeepAcrossLoads(&node());
    SceneManager::Get().KeepAcrossLoads(localLanguage.Resolve());
}

void AdsManager::OnStart() {
    StartRoutine(SendRequest());
}

std::string AdsManager::ConfigUrl() const {
    std::string host = configHost.value_or("");
    // Two or more colons mean a bare IPv6 literal, which needs brackets so that its colons are not
    // taken for the port separator. A host with one colon, or one already bracketed, is left as it
    // is. The count is tested first, so front() is never called on an empty string.
    const bool ipv6 = std::count(host.begin(), host.end(), ':') >= 2 && host.front() != '[';
    if (ipv6) host = "[" + host + "]";
    return "http://" + host + ":" + std::to_string(configPort) + kConfigPath;
}

// Each way out of this routine goes through DefaultAdSetting or ServiceAdSetting, so a request
// that fails still settles the network.
Routine AdsManager::SendRequest() {
    if (!configHost || configHost->empty()) {  // no service configured: as if offline
        DefaultAdSetting();
        co_return;
    }
    auto request = HttpClient::Get({ConfigUrl(), configTimeoutSeconds});
    while (!request->isDone()) co_await NextFrame{};
    const HttpResponse& response = request->response();
    if (response.failed()) {
        DefaultAdSetting();
        co_return;
    }
    // A read member of another type makes the record unreadable; an unread one cannot decide anything.
    if (!RequestData::TryParse(response.body, {"game", NetworkMemberForLanguage().name}, requestData)) {
        DefaultAdSetting();
        co_return;
    }
    // An absent "game" compares unequal and so takes the default branch as well.
    if (requestData.game == kGameName)
        ServiceAdSetting();
    else
        DefaultAdSetting();
}

void AdsManager::DefaultAdSetting() {
    SwitchAdType(kFirstNetworkLiteral);
}

void AdsManager::ServiceAdSetting() {
    // An absent member becomes a text that is not the second network's name, so SwitchAdType falls
    // to the first network.
    SwitchAdType((requestData.*NetworkMemberForLanguage().field).value_or(""));
}

void AdsManager::SwitchAdType(const std::string& adType) {
    configured_ = true;
    // The second comparison decides alone: only the exact second literal reaches the else branch.
    // "AdMob", "admob" and "Pangle" all select ADType::Admob.
    if (adType == kFirstNetworkLiteral || adType != kSecondNetworkLiteral) {
        useAdType = ADType::Admob;
        // useAdType is set and logged before Init, so the entry precedes any event that Init leads
        // to.
        EventLog::Write("ad_network", {{"network", ADTypeName(useAdType)}});
        if (GoogleAdManager* google = adMob.Resolve()) google->Init();
    } else {
        useAdType = ADType::Pangle;
        EventLog::Write("ad_network", {{"network", ADTypeName(useAdType)}});
        if (PangolinManager* second = pangolin.Resolve()) second->Init();
    }
}

void AdsManager::ShowBanner() {
    // Recorded whether or not a banner exists yet, because GoogleAdManager::RequestBannerAd asks
    // bannerWanted() when it creates one later.
    bannerWanted_ = true;
    if (useAdType == ADType::Admob) {
        if (GoogleAdManager* google = adMob.Resolve()) google->ShowBanner();
    } else if (useAdType == ADType::Pangle) {
        if (PangolinManager* second = pangolin.Resolve()) second->LoadExpressBannerAd();
    }
}

void AdsManager::HideBanner() {
    bannerWanted_ = false;
    if (useAdType == ADType::Admob) {
        if (GoogleAdManager* google = adMob.Resolve()) google->HideBanner();
    } else if (useAdType == ADType::Pangle) {
        if (PangolinManager* second = pangolin.Resolve()) second->DisposeBanner();
    }
}

void AdsManager::ShowRewardedAd(RewardAdType type) {
    if (AudioManager* audio = AudioManager::instance.Resolve()) audio->StopBackground();
    // Must be set before the adapter shows the ad: ReportAdShown logs this value, and
    // HandleRewardedAdClosed pays by it.
    rewardAdType = type;
    if (useAdType == ADType::Admob) {
        if (GoogleAdManager* google = adMob.Resolve()) google->ShowRewardedAd();
    } else if (useAdType == ADType::Pangle) {
        if (PangolinManager* second = pangolin.Resolve()) second->ShowRewardedAd();
    }
}

void AdsManager::ShowInterstitialAd() {
    LocalData::SetCurGameCount(0);  // the runs since the last interstitial start again
    if (AudioManager* audio = AudioManager::instance.Resolve()) audio->StopBackground();
    if (useAdType == ADType::Admob) {
        if (GoogleAdManager* google = adMob.Resolve()) google->ShowInterstitialAd();
    } else if (useAdType == ADType::Pangle) {
        if (PangolinManager* second = pangolin.Resolve()) second->ShowInterstitialAd();
    }
}

bool AdsManager::InterstitialAdIsLoad() const {
    if (useAdType == ADType::Admob) {
        GoogleAdManager* google = adMob.Resolve();
        // The adapter's handle is empty until its Init has requested an ad, so it is tested before
        // IsLoaded.
        return google && google->interstitialAd && google->interstitialAd->IsLoaded();
    }
    if (useAdType == ADType::Pangle) {
        PangolinManager* second = pangolin.Resolve();
        return second && second->InterstitialIsLoaded();
    }
    return false;
}

void AdsManager::HandleShowResult() {
    isFinish = true;
}

// Expects the reward event, if there is one, to have set isFinish before the close arrives. The
// flag is logged first, then paid on, then cleared, so a second close without a new reward logs
// earned as false and pays nothing.
void AdsManager::HandleRewardedAdClosed() {
    EventLog::Write("ad_closed", {{"format", AdFormatName(AdFormat::Rewarded)}, {"earned", isFinish}});
    if (AudioManager* audio = AudioManager::instance.Resolve()) audio->GetBackground();
    if (!isFinish) return;  // closed early: nothing is paid
    RewardHandBack::Pay(rewardAdType, *this);
    isFinish = false;
}

void AdsManager::HandleInterstitialAdClosed() {
    EventLog::Write("ad_closed", {{"format", AdFormatName(AdFormat::Interstitial)}, {"earned", false}});
    // Without a live GameManager no scene is loaded from here.
    if (GameManager* game = GameManager::instance.Resolve()) game->JumpScene();
}

void AdsManager::HandleLoaded() {
    // Stored before the refresh, so that buttons updated by ShowAdBtn see the new state.
    // GoogleAdManager sets the same flag itself and then calls ShowAdBtn in the same order.
    isLoaded = true;
    ShowAdBtn();
}

void AdsManager::HandleFailedToLoad() {
    isLoaded = false;
    ShowAdBtn();
}

void AdsManager::ShowAdBtn() {
    // The test also covers a negative index. isLoaded is already stored by then, so skipping the
    // refresh does not lose the state.
    if (SceneManager::Get().activeSceneBuildIndex() < 1) return;  // the loading scene has no HUD
    RewardHandBack::RefreshAdButtons();
}

void AdsManager::ReportAdShown(AdFormat format) const {
    // "reward" is present for each format: null for an interstitial, the name of rewardAdType for
    // a rewarded ad.
    nlohmann::ordered_json fields = {{"format", AdFormatName(format)}, {"reward", nullptr}};
    if (format == AdFormat::Rewarded) fields["reward"] = RewardAdTypeName(rewardAdType);
    EventLog::Write("ad_shown", fields);
}

}  // namespace plovane
