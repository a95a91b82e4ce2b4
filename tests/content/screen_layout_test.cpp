// The game's screens as laid out from content/: every picture fills its box the way its art is drawn
// for, and no two buttons or cards of a screen overlap.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "content/content_library.h"
#include "platform/scene/engine.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"
#include "progress/game_manager.h"
#include "progress/local_data.h"
#include "rewards/reward_box.h"
#include "rewards/skin_controller.h"
#include "ui/menu_manager.h"

namespace plovane {
namespace {

struct LiveScreens {
    std::unique_ptr<ContentLibrary> library;
    Engine engine;

    LiveScreens() {
        std::string error;
        library = ContentLibrary::Load(PLOVANE_CONTENT_DIR, &error);
        EXPECT_NE(library, nullptr) << error;
        if (!library) return;
        library->RegisterScenes(engine.scenes());
        engine.scenes().SetSource(library.get());
    }
    Scene* Load(const std::string& name) {
        engine.scenes().LoadScene(name);
        Seconds(2.0f / 60);  // the load, then the first enable
        return engine.scenes().activeScene();
    }
    void Seconds(float seconds) {
        for (float t = 0; t < seconds; t += 1 / 60.f) engine.Frame(1 / 60.f);
    }
};

void EachNode(Node& node, const std::function<void(Node&)>& visit) {
    visit(node);
    for (auto& child : node.children()) EachNode(*child, visit);
}

std::string PathOf(const Node& node) {
    std::string path = node.name();
    for (const Node* p = node.parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

/// An SVG's own width ÷ height and whether it is drawn to fill any box (preserveAspectRatio "none"
/// or "slice"); an aspect of 0 when the file gives no size.
struct Art {
    float aspect = 0;
    bool fillsAnyBox = false;
};
Art ReadArt(const std::string& sprite) {
    std::ifstream in(std::string(PLOVANE_CONTENT_DIR) + "/art/" + sprite + ".svg");
    std::stringstream text;
    text << in.rdbuf();
    std::smatch m;
    std::string head = text.str().substr(0, text.str().find('>', text.str().find("<svg")));
    Art art;
    std::regex w(R"(\swidth="([0-9.]+)\")"), h(R"(\sheight="([0-9.]+)\")");
    std::smatch mw, mh;
    if (std::regex_search(head, mw, w) && std::regex_search(head, mh, h))
        art.aspect = std::stof(mw[1]) / std::stof(mh[1]);
    art.fillsAnyBox = std::regex_search(head, m, std::regex(R"(preserveAspectRatio="[^"]*(none|slice))"));
    return art;
}

/// Pictures drawn into a box of another shape than their art, unless the art is made to fill it.
std::vector<std::string> SquashedPictures(Node& root) {
    std::vector<std::string> faults;
    EachNode(root, [&](Node& n) {
        Image* image = n.GetComponent<Image>();
        UiRect* rect = n.GetComponent<UiRect>();
        if (!image || !rect || image->sprite().empty()) return;
        Vec2 box = rect->size();
        if (box.x <= 1 || box.y <= 1) return;  // a box grown at run time (a bar's fill at 0)
        Art art = ReadArt(image->sprite());
        if (art.aspect <= 0 || art.fillsAnyBox) return;
        const float off = std::abs(std::log((box.x / box.y) / art.aspect));
        if (off > std::log(1.15f))
            faults.push_back(PathOf(n) + " (" + image->sprite() + "): box " + std::to_string(box.x / box.y) +
                             " : 1, art " + std::to_string(art.aspect) + " : 1");
    });
    return faults;
}

TEST(ScreenLayout, EveryPictureFillsItsBoxAsItsArtIsDrawnFor) {
    for (const char* name : {"Loading", "Map1"}) {
        SCOPED_TRACE(name);
        LiveScreens live;
        ASSERT_NE(live.library, nullptr);
        LocalData::curMap = 1;
        Scene* scene = live.Load(name);
        ASSERT_NE(scene, nullptr);
        std::vector<std::string> faults;
        for (auto& root : scene->roots())
            for (const std::string& f : SquashedPictures(*root)) faults.push_back(f);
        EXPECT_TRUE(faults.empty()) << [&] {
            std::string all;
            for (auto& f : faults) all += f + "\n";
            return all;
        }();
    }
}

/// The buttons and cards on screen now: active, of some size, not a backdrop that takes every tap.
std::vector<std::pair<Node*, Rect>> ButtonsAndCards(Scene& scene) {
    std::vector<std::pair<Node*, Rect>> found;
    const Vec2 screen = Canvas::screenSize();
    for (auto& root : scene.roots())
        EachNode(*root, [&](Node& n) {
            if (!n.activeInHierarchy()) return;
            if (!n.GetComponent<Button>() && !n.GetComponent<RewardBox>()) return;
            UiRect* rect = n.GetComponent<UiRect>();
            if (!rect) return;
            Rect r = rect->WorldRect();
            if (r.width < 2 || r.height < 2) return;
            if (r.width * r.height > 0.5f * screen.x * screen.y) return;  // a backdrop
            found.push_back({&n, r});
        });
    return found;
}

bool IsAncestor(const Node* a, const Node* b) {
    for (const Node* p = b->parent(); p; p = p->parent())
        if (p == a) return true;
    return false;
}

/// Pairs that overlap by more than a pixel each way.
std::vector<std::string> Overlaps(Scene& scene) {
    std::vector<std::string> faults;
    auto items = ButtonsAndCards(scene);
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = i + 1; j < items.size(); ++j) {
            auto [a, ra] = items[i];
            auto [b, rb] = items[j];
            if (IsAncestor(a, b) || IsAncestor(b, a)) continue;
            float w = std::min(ra.x + ra.width, rb.x + rb.width) - std::max(ra.x, rb.x);
            float h = std::min(ra.y + ra.height, rb.y + rb.height) - std::max(ra.y, rb.y);
            if (w > 1 && h > 1) faults.push_back(PathOf(*a) + " and " + PathOf(*b));
        }
    return faults;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string all;
    for (auto& l : lines) all += l + "\n";
    return all;
}

TEST(ScreenLayout, NoTwoButtonsOrCardsOverlapOnAnyScreen) {
    LiveScreens live;
    ASSERT_NE(live.library, nullptr);
    LocalData::curMap = 1;
    LocalData::curLevel = 11;  // the level just passed is a gift level: the victory panel offers the room
    Scene* scene = live.Load("Map1");
    ASSERT_NE(scene, nullptr);
    Node* canvas = scene->FindOrNull("Canvas");
    auto click = [&](const char* path) {
        Node* n = canvas->FindOrNull(path);
        ASSERT_NE(n, nullptr) << path;
        n->GetComponent<Button>()->Click();
    };
    EXPECT_EQ(Lines(Overlaps(*scene)), "") << "the home screen";

    SkinController* shop = SkinController::instance.Resolve();
    ASSERT_NE(shop, nullptr);
    shop->OpenButton();
    live.Seconds(1);
    EXPECT_EQ(Lines(Overlaps(*scene)), "") << "the skin shop";
    shop->BackButton();
    live.Seconds(1);

    click("GamePlay/StartBtn");
    live.Seconds(0.5f);
    EXPECT_EQ(Lines(Overlaps(*scene)), "") << "a run";
    click("GameProcess/SettingBtn");
    live.Seconds(1);
    EXPECT_EQ(Lines(Overlaps(*scene)), "") << "the settings panel";

    MenuManager& hud = *MenuManager::UI.Resolve();
    hud.GameVictory(false);
    live.Seconds(1.5f);
    EXPECT_EQ(Lines(Overlaps(*scene)), "") << "the victory panel";

    click("GameVictory/Btn/NextBtn/GiftButton");
    live.Seconds(1);
    EXPECT_EQ(Lines(Overlaps(*scene)), "") << "the reward room";
    std::vector<Node*> boxes;
    EachNode(*canvas, [&](Node& n) {
        if (n.GetComponent<RewardBox>()) boxes.push_back(&n);
    });
    ASSERT_EQ(boxes.size(), 9u);
    for (int k = 0; k < 3; ++k) {
        boxes[size_t(k)]->FindComponentOrNull<Button>("Btn")->Click();
        live.Seconds(0.1f);
    }
    live.Seconds(4.5f);  // the button bar, then the leave button
    EXPECT_EQ(Lines(Overlaps(*scene)), "") << "the reward room with its keys spent";
}

TEST(ScreenLayout, TheFailurePanelOverlapsNothing) {
    LiveScreens live;
    ASSERT_NE(live.library, nullptr);
    LocalData::curMap = 1;
    Scene* scene = live.Load("Map1");
    ASSERT_NE(scene, nullptr);
    scene->FindOrNull("Canvas")->FindComponentOrNull<Button>("GamePlay/StartBtn")->Click();
    live.Seconds(0.2f);
    GameManager::instance.Resolve()->GameOver();
    live.Seconds(3);
    EXPECT_EQ(Lines(Overlaps(*scene)), "");
}

}  // namespace
}  // namespace plovane
