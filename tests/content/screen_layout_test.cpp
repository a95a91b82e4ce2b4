// The game's screens as laid out from content/: every picture fills its box the way its art is drawn
// for, and no two buttons or cards of a screen overlap.
#include <gtest/gtest.h>

#include <algorithm>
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

/// An SVG's own width ÷ height and whether it says how it goes into a box of another shape: filling
/// it (preserveAspectRatio "none" or "slice") or fitted in its own shape ("meet", said outright); an
/// aspect of 0 when the file gives no size.
struct Art {
    float aspect = 0;
    bool saysHow = false;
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
    art.saysHow = std::regex_search(head, m, std::regex(R"(preserveAspectRatio="[^"]*(none|slice|meet))"));
    return art;
}

/// Pictures drawn into a box of another shape than their art, unless the art says how it goes in.
std::vector<std::string> SquashedPictures(Node& root) {
    std::vector<std::string> faults;
    EachNode(root, [&](Node& n) {
        Image* image = n.GetComponent<Image>();
        UiRect* rect = n.GetComponent<UiRect>();
        if (!image || !rect || image->sprite().empty()) return;
        Vec2 box = rect->size();
        if (box.x <= 1 || box.y <= 1) return;  // a box grown at run time (a bar's fill at 0)
        Art art = ReadArt(image->sprite());
        if (art.aspect <= 0 || art.saysHow) return;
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

/// The buttons and cards on screen now: active, of some size, not a backdrop that takes every tap,
/// and not hidden under a picture drawn after them that takes taps over the whole of them (a panel's
/// mask, the front list's card). A button's rectangle takes in the pictures on it (a badge).
std::vector<std::pair<Node*, Rect>> ButtonsAndCards(Scene& scene) {
    std::vector<Node*> order;  // draw order: parents before children, earlier siblings first
    for (auto& root : scene.roots())
        EachNode(*root, [&](Node& n) {
            if (n.activeInHierarchy() && n.GetComponent<UiRect>()) order.push_back(&n);
        });
    const Vec2 screen = Canvas::screenSize();
    auto rectOf = [](Node& n) { return n.GetComponent<UiRect>()->WorldRect(); };
    auto contains = [](Rect outer, Rect inner) {
        return inner.x >= outer.x - 1 && inner.y >= outer.y - 1 &&
               inner.x + inner.width <= outer.x + outer.width + 1 &&
               inner.y + inner.height <= outer.y + outer.height + 1;
    };
    auto related = [](const Node* a, const Node* b) {
        for (const Node* p = b; p; p = p->parent())
            if (p == a) return true;
        for (const Node* p = a; p; p = p->parent())
            if (p == b) return true;
        return false;
    };
    std::vector<std::pair<Node*, Rect>> found;
    for (size_t i = 0; i < order.size(); ++i) {
        Node& n = *order[i];
        if (!n.GetComponent<Button>() && !n.GetComponent<RewardBox>()) continue;
        Rect r = rectOf(n);
        if (r.width < 2 || r.height < 2) continue;
        if (r.width * r.height > 0.5f * screen.x * screen.y) continue;  // a backdrop
        // Hidden when every point of a grid over it lies under some such picture.
        std::vector<Rect> covers;
        for (size_t j = i + 1; j < order.size(); ++j) {
            Image* cover = order[j]->GetComponent<Image>();
            if (cover && (cover->raycastTarget() || cover->alpha() > 0.9f) && cover->alpha() > 0.01f &&
                !related(&n, order[j]))
                covers.push_back(rectOf(*order[j]));
        }
        bool hidden = true;
        for (int gy = 0; gy < 8 && hidden; ++gy)
            for (int gx = 0; gx < 8 && hidden; ++gx) {
                Rect point{r.x + r.width * (float(gx) + 0.5f) / 8, r.y + r.height * (float(gy) + 0.5f) / 8, 0,
                           0};
                hidden =
                    std::any_of(covers.begin(), covers.end(), [&](Rect c) { return contains(c, point); });
            }
        if (hidden) continue;
        for (auto& child : n.children()) {  // the pictures on a button (a badge)
            Node& part = *child;
            if (!n.GetComponent<Button>() || !part.activeInHierarchy() || !part.GetComponent<Image>() ||
                !part.GetComponent<UiRect>() || part.GetComponent<Button>())
                continue;
            Rect p = rectOf(part);
            if (p.width < 2 || p.height < 2) continue;
            float x0 = std::min(r.x, p.x), y0 = std::min(r.y, p.y);
            float x1 = std::max(r.x + r.width, p.x + p.width), y1 = std::max(r.y + r.height, p.y + p.height);
            r = {x0, y0, x1 - x0, y1 - y0};
        }
        found.push_back({&n, r});
    }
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
            auto box = [](Rect r) {
                return " [" + std::to_string(int(r.x)) + " " + std::to_string(int(r.y)) + " " +
                       std::to_string(int(r.width)) + "x" + std::to_string(int(r.height)) + "]";
            };
            if (w > 1 && h > 1) faults.push_back(PathOf(*a) + box(ra) + " and " + PathOf(*b) + box(rb));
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
