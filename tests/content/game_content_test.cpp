// The game's own content/: it loads without a fault, every scene builds, and the controllers find
// what they look for in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "content/content_library.h"
#include "content/content_reader.h"
#include "content/course_builder.h"
#include "content/course_checker.h"
#include "content/course_walker.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/animator.h"
#include "platform/scene/camera.h"
#include "platform/scene/engine.h"
#include "platform/scene/mesh_renderer.h"
#include "platform/scene/node.h"
#include "platform/scene/sound_source.h"
#include "platform/scene/tween_manager.h"
#include "platform/services/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_rect.h"
#include "progress/game_manager.h"
#include "progress/loading_controller.h"
#include "progress/local_data.h"
#include "runner/knapsack_stair.h"
#include "runner/object_rotate.h"
#include "runner/player_manager.h"
#include "support/play_content.h"
#include "ui/audio_manager.h"
#include "ui/menu_manager.h"

namespace plovane {
namespace {

constexpr int kStairSkins = 18;  // two pages of nine in the shop

// A missing or faulty content directory is reported as a non-fatal failure carrying the loader's
// own message, and the null library is still returned. ASSERT can't be used here because it needs
// a function returning void, so each caller asserts on the result before using it.
std::unique_ptr<ContentLibrary> LoadContent(const std::filesystem::path& dir) {
    std::string error;
    auto library = ContentLibrary::Load(dir, &error);
    EXPECT_NE(library, nullptr) << error;
    return library;
}
std::unique_ptr<ContentLibrary> LoadGameContent() {
    return LoadContent(PLOVANE_CONTENT_DIR);
}

// One `expected` list serves both comparisons. It starts with Loading and Map0 to Map75, 77 names,
// and is compared with the game's library; then seven test courses are added, making 84, and it is
// compared with the play content. Vector equality checks order as well as membership.
TEST(GameContent, LoadsWithoutFaultsAndListsLoadingThenTheSeventySixMapsWithTheTestCoursesOnlyInTests) {
    std::vector<std::string> expected{"Loading"};
    for (int n = 0; n <= 75; ++n) expected.push_back("Map" + std::to_string(n));
    auto game = LoadGameContent();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->sceneNames(), expected) << "the game ships only its own scenes";
    // These names are appended only after the game's own list has been compared, so a test course
    // found in the game's content fails the first comparison.
    for (const char* test :
         {"TestWall", "TestGap", "TestJumpPad", "TestCorners", "TestGift", "TestTip", "TestVictory"})
        expected.push_back(test);
    auto play = LoadContent(PlayContentDir());
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->sceneNames(), expected) << "the test courses come after the game's scenes";
}

TEST(GameContent, EveryRegisteredSceneBuildsWithItsFinishMarkerAndSkinnedScenery) {
    auto library = LoadContent(PlayContentDir());  // the game's scenes and the test courses
    ASSERT_NE(library, nullptr);
    Engine engine;
    library->RegisterScenes(engine.scenes());
    // 84 is Loading, 76 maps and seven test courses, so adding a scene to either content directory
    // means changing this number too.
    ASSERT_EQ(engine.scenes().sceneCount(), 84);
    for (const std::string& name : library->sceneNames()) {
        SCOPED_TRACE(name);
        // The scene is a local object built directly from the library, with no engine frame run,
        // so this loop checks the built node tree and not what controllers do once awake.
        Scene scene(name, engine.scenes().BuildIndexOf(name));
        std::string error;
        ASSERT_TRUE(library->BuildScene(name, scene, &error)) << error;
        ASSERT_NE(scene.FindOrNull("Canvas"), nullptr);
        // Loading is only required to have a Canvas. The checks below start from SceneMap, so it
        // has to leave the loop before them.
        if (name == "Loading") continue;
        if (name.starts_with("Map")) {
            // Loading holds build index 0, which shifts each map up by one: "Map12" gives 12 from
            // substr(3) and must sit at index 13.
            EXPECT_EQ(engine.scenes().BuildIndexOf(name), std::stoi(name.substr(3)) + 1);
        }
        Node* finish = scene.FindOrNull("SceneMap")->FindOrNull("VictoryBox/Progress");
        ASSERT_NE(finish, nullptr);
        EXPECT_GT(finish->position().Length(), 20) << "the finish lies down the course";
        EXPECT_FLOAT_EQ(finish->position().y, 0);
        // A stair scene is optional. Where there is one, it holds two groups, and each stair in
        // them needs one child for each of the 18 skins.
        if (Node* stairs = scene.FindOrNull("SceneMap")->FindOrNull("SceneStair")) {
            EXPECT_EQ(stairs->childCount(), 2);
            for (auto& group : stairs->children())
                for (auto& stair : group->children())
                    EXPECT_EQ(stair->childCount(), kStairSkins) << stair->PathForMessages();
        }
        // Whatever spins on its own is a picture: no trigger turns every frame (the turning hazards are
        // solid bodies, which have to).
        auto visit = [](auto& self, Node& n) -> void {
            // Both components must sit on the same node to count: a trigger box under a spinning
            // parent passes this check.
            auto* box = n.GetComponent<BoxCollider>();
            if (box && n.GetComponent<ObjectRotate>()) {
                EXPECT_FALSE(box->isTrigger()) << n.PathForMessages();
            }
            // A lambda can't name itself in its own body, so it receives itself as `self` and
            // passes that on to reach the whole subtree.
            for (auto& child : n.children()) self(self, *child);
        };
        for (auto& root : scene.roots()) visit(visit, *root);
    }
}

// A running game for one test: it loads the content, registers its scenes with an engine and lets
// that engine build them on request. The member order matters, because the engine is given a raw
// pointer to the library. Members are destroyed in reverse order, so the engine goes first while
// the library it points to is still alive.
struct LiveContent {
    std::unique_ptr<ContentLibrary> library = LoadGameContent();
    Engine engine;

    LiveContent() {
        // A constructor can't return a failure, so a null library leaves the engine without scenes
        // or source. Tests therefore check `live.library` before relying on Load.
        if (!library) return;
        library->RegisterScenes(engine.scenes());
        engine.scenes().SetSource(library.get());
    }
    // LoadScene only asks for the change; the frames that follow carry it out. Two are run so that
    // controllers have been enabled by the time a test looks at what they set up. Content errors
    // met on the way fail the test but still let it go on with the active scene.
    Scene* Load(const std::string& name) {
        engine.scenes().LoadScene(name);
        engine.Frame(1 / 60.f);  // the load
        engine.Frame(1 / 60.f);  // first enable
        EXPECT_EQ(engine.scenes().contentError(), "");
        return engine.scenes().activeScene();
    }
};

TEST(GameContent, AMapSceneWakesItsLevelControllerWithEverythingItLooksFor) {
    LiveContent live;
    ASSERT_NE(live.library, nullptr);
    // The map and level are static state outside the engine, so they are set before the load that
    // wakes the level controller.
    LocalData::curMap = 12;
    LocalData::curLevel = 1;
    Scene* scene = live.Load("Map12");
    ASSERT_NE(scene, nullptr);
    GameManager* manager = GameManager::instance.Resolve();
    ASSERT_NE(manager, nullptr);
    Vec3 finish = scene->FindOrNull("SceneMap")->FindOrNull("VictoryBox/Progress")->position();
    EXPECT_FLOAT_EQ(manager->sceneLength(), finish.Length()) << "the player starts at the origin";
    EXPECT_EQ(manager->skyBox.size(), 2u);
    EXPECT_FALSE(manager->curGiftLevelSprite.empty());
    Node* strip = scene->FindOrNull("Canvas")->FindOrNull("GamePlay/Level");
    ASSERT_EQ(strip->childCount(), 5);
    // With curLevel at 1, the five entries of the strip read 1 to 5: child 0 shows "1" and child 4
    // shows "5".
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(strip->GetChildOrNull(k)->FindOrNull("Text")->GetComponent<Text>()->text(),
                  std::to_string(k + 1));

    Node* start = scene->FindOrNull("Canvas")->FindOrNull("GamePlay/StartBtn");
    // No frame is run between the click and the checks, so the button's handler has to start play
    // and show GameProcess at once.
    start->GetComponent<Button>()->Click();
    EXPECT_TRUE(manager->gamePlay);
    EXPECT_TRUE(scene->FindOrNull("Canvas")->FindOrNull("GameProcess")->activeSelf());
}

TEST(GameContent, EachWorldLightsItsMapsWithItsOwnSkyAndDrawsItsGroundBelowTheKillZone) {
    // Maps 1 and 8 share a world (one in seven), map 2 has the next one.
    auto skiesOf = [](int map) {
        // Each call gets its own engine and content, so nothing carries over from the map before.
        // The colours are copied into the returned vector and so outlive the scene they came from.
        LiveContent live;
        LocalData::curMap = map;
        Scene* scene = live.Load("Map" + std::to_string(map));
        EXPECT_NE(scene, nullptr);
        GameManager* manager = GameManager::instance.Resolve();
        EXPECT_NE(manager, nullptr);
        // The lambda returns a value, which rules out ASSERT. An empty vector comes back instead,
        // after the EXPECT above has already recorded the failure.
        if (!scene || !manager) return std::vector<Color>{};
        Node* world = scene->FindOrNull("World");
        EXPECT_NE(world, nullptr);
        // The ground must be more than 2 units below the kill depth. If World is absent, the 0
        // used in its place avoids a null dereference.
        EXPECT_LT(world ? world->GetChildOrNull(0)->position().y : 0, -CourseWalker::kKillDepth - 2)
            << "the ground lies under the kill zone, so a fall still ends on it";
        std::vector<Color> skies;
        // Two skies give four colours in the order top, bottom, top, bottom, and the scene's
        // current top follows as the fifth. That makes index 0 the first sky's top and index 4 the
        // one on show.
        for (const SkyMaterial& sky : manager->skyBox) skies.insert(skies.end(), {sky.top, sky.bottom});
        skies.push_back(scene->sky().top);
        return skies;
    };
    // Worlds repeat every seven maps: 1 and 8 both leave remainder 1 and must match in all five
    // colours, while 2 leaves remainder 2 and must differ somewhere.
    std::vector<Color> one = skiesOf(1), eight = skiesOf(8), two = skiesOf(2);
    ASSERT_EQ(one.size(), 5u);
    EXPECT_EQ(one, eight);
    EXPECT_NE(one, two);
    EXPECT_EQ(one[4], one[0]) << "maps up to 65 show the day sky";
}

TEST(GameContent, TheLoadingSceneLaysOutItsCanvasAndFillsTheSlider) {
    LiveContent live;
    ASSERT_NE(live.library, nullptr);
    Scene* scene = live.Load("Loading");
    ASSERT_NE(scene, nullptr);
    Node* canvas = scene->FindOrNull("Canvas");
    auto* controller = canvas->GetComponent<LoadingController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_FLOAT_EQ(controller->canvasWidth(), 1080);
    Slider* slider = canvas->FindOrNull("Progress")->GetComponent<Slider>();
    ASSERT_NE(slider->handleNodeOrNull(), nullptr);
    // Load has run only two frames by now, so the controller must have moved the slider off zero
    // within them.
    EXPECT_GT(slider->value(), 0) << "the first step is taken on the first enable";
}

/// The course of `file` (relative to content/), read as the loader reads it.
Course ReadCourse(const std::string& file) {
    std::ifstream in(std::string(PLOVANE_CONTENT_DIR) + "/" + file);
    // The last argument turns exceptions off: malformed text gives a discarded value instead of a
    // thrown parse error.
    nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    std::vector<ContentError> errors;
    // A file with no "course" key hands Read a null value. Whatever faults Read reports are
    // gathered in `errors` and fail the test together in one joined message.
    Course course = CourseBuilder::Read(json.value("course", nlohmann::json()), file, "/course", errors);
    EXPECT_TRUE(errors.empty()) << JoinContentErrors(errors);
    return course;
}

TEST(GameContent, EveryMapEndsInAFinishAndAVictoryRunWithPickupsForEachHazardBefore) {
    using Kind = CourseSegment::Kind;
    for (int n = 0; n <= 75; ++n) {
        std::string file = "courses/Map" + std::to_string(n) + ".json";
        SCOPED_TRACE(file);
        Course course = ReadCourse(file);
        // This must be a fatal check: size() is unsigned, so size() - 2 on a shorter course would
        // wrap round to a huge index.
        ASSERT_GE(course.segments.size(), 2u);
        EXPECT_EQ(course.segments[course.segments.size() - 2].kind, Kind::Finish);
        EXPECT_EQ(course.segments.back().kind, Kind::VictoryRun);
        // Each obstacle the checker names becomes a failure of its own, so one run lists them all
        // for every map.
        for (const std::string& unpaid : CourseChecker::UnpaidObstacles(course)) ADD_FAILURE() << unpaid;
        int walls = 0, gaps = 0, tips = 0;
        for (const CourseSegment& s : course.segments) {
            // A comparison adds 1 when true and 0 when false, so these three sums count segments
            // by kind.
            walls += s.kind == Kind::Wall;
            gaps += s.kind == Kind::Gap;
            tips += s.kind == Kind::Tip;
        }
        EXPECT_GT(walls + gaps, 0) << "something to build over";
        // Map0 needs exactly four tip segments and the other 75 maps must have none.
        EXPECT_EQ(tips, n == 0 ? 4 : 0) << "the tips belong to the tutorial";
    }
}

/// WCAG's contrast ratio of two opaque colours.
float ContrastRatio(Color a, Color b) {
    // Relative luminance from red, green and blue channels in the range 0 to 1, with green
    // weighing most. Alpha is not used, which is why both colours have to be opaque.
    auto luminance = [](Color c) {
        auto linear = [](float v) {
            // Channels are converted to linear light before being weighted: a straight line near
            // black and a power curve above it. A grey of 0.5 comes out at about 0.21, not 0.5.
            return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
        };
        return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
    };
    float la = luminance(a), lb = luminance(b);
    // Taking the larger over the smaller makes the order of arguments irrelevant and the result at
    // least 1. White on black gives 1.05 / 0.05 = 21; equal colours give 1.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

TEST(GameContent, EveryRoadIsMarkedAlongItsEdgesAtThreeToOneAgainstItsWorldsGround) {
    for (int n = 0; n <= 75; ++n) {
        std::string file = "courses/Map" + std::to_string(n) + ".json";
        SCOPED_TRACE(file);
        Course course = ReadCourse(file);
        // The file is read a second time as plain JSON because the ground is an ordinary node
        // beside the course, not part of it.
        std::ifstream in(std::string(PLOVANE_CONTENT_DIR) + "/" + file);
        nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
        // Points into `json`, so it is valid only while that object lives and stays unchanged. It
        // relies on the mesh being the first entry in Ground0's components.
        const nlohmann::json* ground = nullptr;  // World/Ground0's mesh
        for (auto& node : json["nodes"])
            if (node.value("name", "") == "World")
                for (auto& child : node["children"])
                    if (child.value("name", "") == "Ground0") ground = &child["components"][0];
        ASSERT_NE(ground, nullptr);
        std::vector<ContentError> errors;
        ContentReader r(*ground, file, "/ground", errors);
        Color under = r.Color("color", Color{});
        ASSERT_TRUE(errors.empty());
        // ContrastRatio ignores alpha, so the kerb has to be shown opaque before its ratio means
        // anything. The same line also catches a course whose edge colour is fully transparent.
        EXPECT_GT(course.edgeColor.a, 0.99f) << "kerbs on every floor";
        EXPECT_GE(ContrastRatio(course.edgeColor, under), 3.0f) << "the kerbs against the ground below";
    }
}

TEST(GameContent, ThePoolTemplatesCarryWhatThePoolAndTheBuildStepUse) {
    auto library = LoadGameContent();
    ASSERT_NE(library, nullptr);
    std::string error;
    auto piece = library->BuildTemplate("KnapsackStair", &error);
    ASSERT_NE(piece, nullptr) << error;
    EXPECT_EQ(piece->layer(), KnapsackStair::kPieceLayer);
    EXPECT_NE(piece->GetComponent<KnapsackStair>(), nullptr);
    EXPECT_TRUE(piece->GetComponent<BoxCollider>()->isTrigger());
    EXPECT_TRUE(piece->GetComponent<RigidBody>()->isKinematic());

    auto step = library->BuildTemplate("Stair", &error);
    ASSERT_NE(step, nullptr) << error;
    EXPECT_EQ(step->tag(), "Floor") << "the runner lands on a step";
    EXPECT_FALSE(step->GetComponent<BoxCollider>()->isTrigger());
    EXPECT_TRUE(step->GetComponent<RigidBody>()->isKinematic());
    auto* box = step->GetComponent<BoxCollider>();
    // The box's centre plus half its height is its top edge: a centre of 0.1 and a height of 0.2
    // would put it at 0.2. That top may touch the limit below the feet but not pass it.
    EXPECT_LE(box->centre().y + box->size().y / 2, PlayerManager::kStepBelowFeet) << "never inside the feet";
    for (auto* skinned : {piece.get(), step.get()}) {
        ASSERT_EQ(skinned->childCount(), kStairSkins) << skinned->name() << ": one child per stair skin";
        std::vector<Color> seen;
        for (auto& skin : skinned->children()) {
            EXPECT_FALSE(skin->activeSelf()) << "the pool shows the skin";
            EXPECT_TRUE(skin->buildDeferred()) << "a piece builds only the skins it shows";
            // The skin's build is deferred, so it has to be activated before its renderer is asked
            // for a colour.
            skin->SetActive(true);
            Color color = skin->GetComponent<MeshRenderer>()->color();
            // Each skin is compared with all those before it, 153 pairs for 18 skins, so two skins
            // of the same colour fail in either template.
            for (Color other : seen) EXPECT_FALSE(color == other) << skin->name() << ": a colour of its own";
            seen.push_back(color);
        }
    }
    for (const char* ui : {"AddStairNum", "AddCoin", "SkinAddCoin"}) {
        auto node = library->BuildTemplate(ui, &error);
        ASSERT_NE(node, nullptr) << error;
        EXPECT_NE(node->GetComponent<UiRect>(), nullptr) << ui;
    }
    EXPECT_NE(library->BuildTemplate("AddStairNum", &error)->GetComponentInChildren<Text>(), nullptr)
        << "the \"+ 1\" popup's number, on a dark pill beside the stair column";
}

TEST(GameContent, FiftyMapLoadsLeaveAsManyTweensAliveAsOneMapNeeds) {
    LiveContent live;
    ASSERT_NE(live.library, nullptr);
    TweenManager& tweens = live.engine.tweens();
    ASSERT_NE(live.Load("Map3"), nullptr);
    // The baseline comes from the same map that is loaded again at the end, so the two counts can
    // be compared exactly. Anything left behind by the fifty loads between them would show up as a
    // higher number.
    const int live1 = tweens.ActiveCount(), paused1 = tweens.PausedCount();
    EXPECT_GT(paused1, 0) << "the panels keep their tweens paused for later";
    for (int n = 1; n <= 50; ++n) ASSERT_NE(live.Load("Map" + std::to_string(n)), nullptr);
    ASSERT_NE(live.Load("Map3"), nullptr);
    EXPECT_EQ(tweens.ActiveCount(), live1) << "every tween of a scene left goes with it";
    EXPECT_EQ(tweens.PausedCount(), paused1);
}

TEST(GameContent, TheLoadingScenePlaysItsWelcomeAndEachWorldHasATrackOfAMinuteOrMore) {
    LiveContent live;
    ASSERT_NE(live.library, nullptr);
    ASSERT_NE(live.Load("Loading"), nullptr);
    AudioManager* audio = AudioManager::instance.Resolve();
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(audio->loading.Resolve(), nullptr);
    EXPECT_TRUE(audio->loading.Resolve()->isPlaying()) << "the welcome plays while the map loads";

    const std::filesystem::path sounds = std::filesystem::path(PLOVANE_CONTENT_DIR) / "sounds";
    std::vector<std::string> tracks;
    ASSERT_EQ(audio->worldTracks.size(), 7u) << "one for each world";
    for (auto& handle : audio->worldTracks) {
        SoundSource* track = handle.Resolve();
        ASSERT_NE(track, nullptr);
        EXPECT_TRUE(track->def().loop) << track->def().clip;
        EXPECT_GE(track->def().lengthSeconds, 60) << track->def().clip;
        // Worlds may share a clip, so only distinct names are collected: seven handles must yield
        // at least three different tracks.
        if (std::find(tracks.begin(), tracks.end(), track->def().clip) == tracks.end())
            tracks.push_back(track->def().clip);
    }
    EXPECT_GE(tracks.size(), 3u);
    int sources = 0;
    // std::function gives the lambda a name it can capture by reference, which lets it call itself
    // on the children.
    std::function<void(Node&)> visit = [&](Node& n) {
        if (auto* source = n.GetComponent<SoundSource>()) {
            ++sources;
            EXPECT_TRUE(std::filesystem::exists(sounds / (source->def().clip + ".ogg")))
                << source->def().clip;
        }
        for (auto& child : n.children()) visit(*child);
    };
    visit(audio->node());
    // The tracks are counted by distinct clip, so worlds with the same music must share one source
    // node. Three distinct tracks would make 13 sources, and seven would make 17.
    EXPECT_EQ(sources, 10 + int(tracks.size())) << "nine cues, the welcome and the tracks";

    LocalData::curMap = 4;  // the night city
    ASSERT_NE(live.Load("Map4"), nullptr);
    // `audio` was resolved in the loading scene and is used again here, which works because the
    // sound player survives the change of scene. Map 4 picks entry 4 of the tracks as its
    // background.
    EXPECT_EQ(audio->background, audio->worldTracks[4]);
    EXPECT_TRUE(audio->worldTracks[4].Resolve()->isPlaying());
    EXPECT_FALSE(audio->worldTracks[0].Resolve()->isPlaying());
    // curMap is static and outlives this test's engine, so it is put back to 0 for whatever runs
    // next.
    LocalData::curMap = 0;
}

TEST(GameContent, TheMapSceneWiresThePlayerTheSoundsAndThePanelsStartStates) {
    LiveContent live;
    ASSERT_NE(live.library, nullptr);
    Scene* loading = live.Load("Loading");
    ASSERT_NE(loading, nullptr);
    AudioManager* audio = AudioManager::instance.Resolve();
    ASSERT_NE(audio, nullptr);
    // The list holds pointers to members, all handles of one type, so a single check covers ten of
    // them. They must resolve already in the loading scene, before any map has been opened.
    for (auto field :
         {&AudioManager::background, &AudioManager::check, &AudioManager::createStair, &AudioManager::coin,
          &AudioManager::getStair, &AudioManager::skin, &AudioManager::victory, &AudioManager::jumpBed,
          &AudioManager::gameOver, &AudioManager::confetti})
        EXPECT_NE((audio->*field).Resolve(), nullptr);
    EXPECT_TRUE(audio->background.Resolve()->def().loop);

    Scene* scene = live.Load("Map3");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(AudioManager::instance.Resolve(), audio) << "the sound player outlives the loading scene";
    PlayerManager* player = PlayerManager::instance.Resolve();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->node().layer(), KnapsackStair::kPlayerLayer);
    ASSERT_NE(player->anim.Resolve(), nullptr);
    ASSERT_NE(player->playerKnapsack.Resolve(), nullptr);
    EXPECT_NE(player->playerModel.Resolve()->FindOrNull("mixamorig:Hips"), nullptr);
    EXPECT_EQ(player->knapsacks().size(), 3u);
    for (auto& column : player->knapsacks()) EXPECT_NE(column.Resolve(), nullptr);
    Node* camera = player->node().FindOrNull("MainCamera");
    EXPECT_EQ(Camera::MainOrNull(), camera->GetComponent<Camera>());
    EXPECT_GT(camera->localPosition().y, 2) << "above";
    EXPECT_LT(camera->localPosition().z, 0) << "and behind the runner";
    EXPECT_GT(player->node().FindOrNull("VictoryPos")->localPosition().z, 0)
        << "the celebration is seen from ahead";

    Node* canvas = scene->FindOrNull("Canvas");
    EXPECT_NE(canvas->GetComponent<MenuManager>(), nullptr);
    for (const char* panel : {"GameProcess", "GameVictory", "GameOver", "Settings", "Reward/Plane"})
        EXPECT_FALSE(canvas->FindOrNull(panel)->activeSelf()) << panel;
    // The panels are inactive here, so these lookups depend on FindOrNull reaching into inactive
    // nodes. A horizontal scale or alpha of 0 is the state they must have before anything opens
    // them.
    EXPECT_EQ(canvas->FindOrNull("GameVictory/Content")->localScale().x, 0);
    EXPECT_EQ(canvas->FindOrNull("GameOver/Button")->localScale().x, 0);
    EXPECT_EQ(canvas->FindOrNull("Settings/Plane")->localScale().x, 0);
    EXPECT_EQ(canvas->FindOrNull("GameVictory/Mask")->GetComponent<Image>()->alpha(), 0);
    EXPECT_EQ(canvas->FindOrNull("GameOver/Button/RestartBtn")->GetComponent<CanvasGroup>()->alpha(), 0);
    // The canvas is 1080 wide, so half of it is 540 and a pivot farther than that from the centre
    // lies outside. The absolute value accepts either side.
    EXPECT_GT(
        std::abs(
            canvas->FindOrNull("GameVictory/Btn/AdButton")->GetComponent<UiRect>()->localPivotPosition().x),
        540)
        << "off the screen's side until its tween";
    EXPECT_GT(canvas->FindOrNull("GameOver/Title")->GetComponent<UiRect>()->anchoredPosition().y, 250);
    for (const char* toggle : {"Music", "Sound", "Haptic"})
        EXPECT_TRUE(canvas->FindOrNull(std::string("Settings/Plane/Content/") + toggle)
                        ->GetComponent<Toggle>()
                        ->isOn())
            << toggle << ": on, as the fresh settings are";
}

}  // namespace
}  // namespace plovane
