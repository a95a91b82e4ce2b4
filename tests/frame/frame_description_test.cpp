// The frame description of the game's key screens, played headless with the game's own content: what
// a front end is handed to draw, in which order, with which clip. No GPU: the recording front end
// keeps the description.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/game_runner.h"
#include "frontend/record/frame_record.h"
#include "platform/scene/engine.h"
#include "platform/scene/input.h"
#include "platform/services/preference_store.h"
#include "platform/ui/canvas.h"
#include "runner/player_manager.h"
#include "support/run_program.h"

namespace plovane {
namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr Vec2 kScreen{540, 960};
constexpr int kDescribeEvery = 6;  // frames: the screens under test stay far longer

/// Sets LC_ALL for the life of the object and puts the old value back.
class ScopedLocale {
  public:
    explicit ScopedLocale(const char* locale) {
        if (const char* old = std::getenv("LC_ALL")) old_ = old;
        setenv("LC_ALL", locale, 1);
    }
    ~ScopedLocale() {
        if (old_)
            setenv("LC_ALL", old_->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

  private:
    std::optional<std::string> old_;
};

bool Has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class FrameDescription : public ::testing::Test {
  protected:
    void SetUp() override {
        dataDir_ = test::MakeTempDir("frame-description");
        Canvas::SetScreenSize(kScreen);
    }
    void TearDown() override { std::filesystem::remove_all(dataDir_); }

    /// A save store whose next level is level `level` on map `map`.
    void StartAtLevel(int level, int map) {
        std::string error;
        auto store = PreferenceStore::Open(dataDir_, &error);
        ASSERT_TRUE(store) << error;
        store->SetInt("CurLevel", level);
        store->SetInt("CurMap", map);
    }

    /// Plays with `options` (seed 1, the fixture's data dir) in `locale` until a description shows
    /// what `until` wants, or `seconds` of game time pass; that description, or none.
    std::optional<FrameRecord> PlayUntil(Options options, const char* locale,
                                         const std::function<bool(const FrameRecord&, GameRunner&)>& until,
                                         double seconds) {
        ScopedLocale scoped(locale);
        options.headless = true;
        options.seed = 1;
        options.dataDir = dataDir_;
        GameRunner runner(options);
        if (runner.Start()) return std::nullopt;
        for (int frame = 1; runner.engine().time().unscaledTime() < seconds; ++frame) {
            if (runner.Frame(kFrameSeconds)) return std::nullopt;
            const bool whole = frame % kDescribeEvery == 0;
            FrameRecord record(runner.DescribeFrame(kScreen, whole));
            if (whole && until(record, runner)) return record;
        }
        return std::nullopt;
    }

    std::filesystem::path dataDir_;
};

TEST_F(FrameDescription, TheHomeScreenShowsTheMapThroughTheMainCameraUnderItsButtonsInEitherLanguage) {
    struct Case {
        const char* locale;
        std::string start, skins;
    };
    for (const Case& c : {Case{"en_US.UTF-8", "Start", "Skins"}, Case{"zh_CN.UTF-8", "开始", "皮肤"}}) {
        SCOPED_TRACE(c.locale);
        auto home = PlayUntil(
            {}, c.locale, [&](const FrameRecord& r, GameRunner&) { return Has(r.Texts(), c.start); }, 10);
        ASSERT_TRUE(home) << "no start button within 10 s";
        EXPECT_TRUE(home->hasMainCamera);
        EXPECT_GT(home->MeshCount(0), 20u) << "the map stands behind the home screen";
        EXPECT_TRUE(Has(home->Texts(), c.skins));
        const std::string other = c.start == "Start" ? "开始" : "Start";
        EXPECT_FALSE(Has(home->Texts(), other)) << "one language at a time";
        // The UI opens on the screen canvas, and every text run comes after a canvas item.
        ASSERT_FALSE(home->ui.empty());
        EXPECT_EQ(home->ui.front().kind, uint32_t(PLV_UI_CANVAS));
        EXPECT_EQ(home->ad.fullScreen, uint32_t(PLV_AD_NONE));
        for (const RecordedUiItem& item : home->ui) EXPECT_GE(item.alpha, 0.0f);
    }
}

TEST_F(FrameDescription, ARunWhileBuildingDrawsTheRunnersShadowAndNoHomeScreen) {
    Options options;
    options.autoplay = true;
    auto building = PlayUntil(
        options, "en_US.UTF-8",
        [](const FrameRecord&, GameRunner& runner) {
            PlayerManager* player = PlayerManager::instance.Resolve();
            return player && runner.engine().input().held() && player->curStairNum >= 3;
        },
        60);
    ASSERT_TRUE(building) << "the autopilot never built";
    EXPECT_FALSE(Has(building->Texts(), "Start"));
    ASSERT_TRUE(building->hasMainCamera);
    EXPECT_GE(building->cameras[0].shadowCount, 1u) << "a blob shadow under the runner";
    // Opaque solids near to far, then translucent ones: the counts add up within the camera.
    const PlvCamera& main = building->cameras[0];
    EXPECT_LE(main.opaqueCount, main.meshCount);
    for (uint32_t i = main.firstMesh; i < main.firstMesh + main.opaqueCount; ++i)
        EXPECT_GE(building->meshes[i].color.a, 0.999f);
    for (uint32_t i = main.firstMesh + main.opaqueCount; i < main.firstMesh + main.meshCount; ++i)
        EXPECT_LT(building->meshes[i].color.a, 0.999f);
}

TEST_F(FrameDescription, VictoryShowsItsPanelOverTheRunWithItsConfetti) {
    Options options;
    options.autoplay = true;
    auto victory = PlayUntil(
        options, "en_US.UTF-8",
        [](const FrameRecord& r, GameRunner&) { return Has(r.Texts(), "Level complete!"); }, 120);
    ASSERT_TRUE(victory) << "no victory panel within 120 s";
    EXPECT_TRUE(Has(victory->Texts(), "Next"));
    EXPECT_FALSE(victory->bursts.empty()) << "the victory effects";
}

TEST_F(FrameDescription, TheShopShowsItsCharacterThroughAModelViewAndClipsItsScrolledLists) {
    Options options;
    options.stage = "shop";
    auto shop = PlayUntil(
        options, "en_US.UTF-8",
        [](const FrameRecord& r, GameRunner& runner) {
            return Has(r.Texts(), "Tap to switch") && runner.engine().time().unscaledTime() > 5;
        },
        20);
    ASSERT_TRUE(shop) << "no shop within 20 s";
    auto view = std::find_if(shop->ui.begin(), shop->ui.end(),
                             [](const RecordedUiItem& i) { return i.kind == PLV_UI_MODEL_VIEW; });
    ASSERT_NE(view, shop->ui.end()) << "the chosen character in its frame";
    ASSERT_LT(view->camera, shop->cameras.size());
    const PlvCamera& camera = shop->cameras[view->camera];
    EXPECT_NE(view->camera, 0u) << "a camera of its own, not the main one";
    EXPECT_GT(camera.meshCount, 0u);
    EXPECT_TRUE(camera.clearDepth);
    EXPECT_GT(camera.scissor[2], 0);
    EXPECT_EQ(camera.shadowCount, 0u) << "no ground to cast a shadow on";
    // The skin lists scroll: their cells are cut to their viewport.
    auto clipped = std::find_if(shop->ui.begin(), shop->ui.end(),
                                [](const RecordedUiItem& i) { return i.kind == PLV_UI_QUAD && i.clipped; });
    ASSERT_NE(clipped, shop->ui.end()) << "a clipped list cell";
    EXPECT_GT(clipped->clip[2], 0);
    EXPECT_GT(clipped->clip[3], 0);
    // The shop is drawn over the home screen: its texts come after the start button's.
    EXPECT_LT(shop->IndexOfText("Start"), shop->IndexOfText("Tap to switch"));
    EXPECT_TRUE(Has(shop->Texts(), "+1000 coins"));
}

TEST_F(FrameDescription, TheRewardRoomOfAGiftLevelShowsItsBoxesAndKeysAfterTheVictory) {
    StartAtLevel(10, 3);
    Options options;
    options.autoplay = true;
    auto room = PlayUntil(
        options, "en_US.UTF-8",
        [](const FrameRecord& r, GameRunner&) { return Has(r.Texts(), "Tap a box to open it"); }, 150);
    ASSERT_TRUE(room) << "no reward room within 150 s";
    EXPECT_TRUE(Has(room->Texts(), "Best reward"));
    EXPECT_FALSE(Has(room->Texts(), "Start"));
}

TEST_F(FrameDescription, ARewardedAdIsDrawnOverEverythingAndAFrameNotDrawnStillCarriesItsState) {
    Options options;
    options.stage = "rewarded-ad";
    std::optional<FrameRecord> stateOnly;
    auto ad = PlayUntil(
        options, "en_US.UTF-8",
        [&](const FrameRecord& r, GameRunner& runner) {
            if (r.ad.fullScreen == PLV_AD_NONE) return false;
            stateOnly = FrameRecord(runner.DescribeFrame(kScreen, false));
            return true;
        },
        60);
    ASSERT_TRUE(ad) << "no advertisement within 60 s";
    EXPECT_EQ(ad->ad.fullScreen, uint32_t(PLV_AD_REWARDED));
    EXPECT_GT(ad->ad.secondsLeft, 0);
    EXPECT_FALSE(ad->ad.closeButtonShown) << "not before its countdown has run out";
    // The ad's card and texts come last: after the game's failure panel.
    const int label = ad->IndexOfText("Advertisement");
    ASSERT_GE(label, 0);
    EXPECT_GT(label, ad->IndexOfText("Try again!"));
    for (size_t i = size_t(label); i < ad->ui.size(); ++i) EXPECT_FALSE(ad->ui[i].clipped);

    ASSERT_TRUE(stateOnly);
    EXPECT_TRUE(stateOnly->ui.empty()) << "nothing to draw";
    EXPECT_EQ(stateOnly->ad.fullScreen, uint32_t(PLV_AD_REWARDED));
    EXPECT_FLOAT_EQ(stateOnly->ad.closeButton[2], ad->ad.closeButton[2]);
}

}  // namespace
}  // namespace plovane
