// The HUD fixture with a skin shop and a reward room built in code: role and stair lists of a chosen
// number of pages (nine slots each), the shop's models, the player's model holder, one decorative
// stair, and the room with its box template.
#pragma once

#include <memory>
#include <string>

#include "platform/scene/particle_effect.h"
#include "platform/ui/grid_layout.h"
#include "platform/ui/scroll_view.h"
#include "rewards/reward_box.h"
#include "rewards/reward_children.h"
#include "rewards/reward_manager.h"
#include "rewards/skin_controller.h"
#include "rewards/skin_drag.h"
#include "support/hud_scene.h"

namespace plovane::test {

// Adds its nodes to the HUD scene through the extraBuild hook, then offers lookups by list, page
// and slot so that tests need not spell out node paths. The page counts set the number of slots,
// models and reward pictures alike, which keeps a skin number valid as an index into each of them.
struct RewardsScene : HudScene {
    int rolePages, stairPages;

    explicit RewardsScene(int coins = 0, int rolePages = 2, int stairPages = 2)
        : HudScene(5, coins), rolePages(rolePages), stairPages(stairPages) {
        // The key has to match the name BuildRoom() gives to rewardBtn. Each call builds a fresh
        // box, whose Coin and Skin parts start at scale zero.
        source.templates["RewardBox"] = [] {
            auto box = std::make_unique<Node>("RewardBox");
            box->AddComponent<UiRect>();
            box->AddComponent<RewardBox>();
            With<Button>(Ui(box.get(), "Btn"));
            Ui(box.get(), "Coin")->SetLocalScale({0, 0, 0});
            With<Image>(Ui(box.get(), "Coin/Content"));
            With<Text>(Ui(box.get(), "Coin/Content/Text"));
            With<Image>(Ui(box.get(), "Coin/Icon"));
            Ui(box.get(), "Skin")->SetLocalScale({0, 0, 0});
            With<Image>(Ui(box.get(), "Skin/Content/Role", false));
            With<Image>(Ui(box.get(), "Skin/Content/Stair", false));
            return box;
        };
        // The hook captures this, so a copied or moved fixture would still build through the
        // original object; keep it where it was constructed.
        extraBuild = [this](Scene& s, Node* canvas) { BuildShop(s, canvas), BuildRoom(canvas); };
    }

    // The child index is the skin number, so the models must be created in order with nothing else
    // under the holder. They all start inactive, leaving it to the code under test to show one.
    static void Models(Node* holder, int count, const char* prefix) {
        for (int i = 0; i < count; ++i) holder->CreateChild(prefix + std::to_string(i))->SetActive(false);
    }

    // Builds one list under its view and returns the scroll node rather than the view, because
    // BuildShop() takes the ScrollView from it.
    Node* BuildList(Node* view, int pages, SkinType type) {
        Node* scroll = Ui(view, "Scroll");
        Node* content = Ui(scroll, "Viewport/Content");
        With<GridLayout>(content, GridLayoutDef{{815, 1065}, {0, 0}, 0, true});
        // One group spans all pages of the list, so selecting a slot clears the previous one even
        // on another page. The page markers get a group of their own below, and neither affects
        // the other.
        auto* group = With<ToggleGroup>(content);
        for (int p = 0; p < pages; ++p) {
            Node* page = Ui(content, "Page" + std::to_string(p));
            // Three cells of 245 with two gaps of 40 make 815, the page's width; three rows of 321
            // with two gaps of 50 take 1063 of its 1065.
            With<GridLayout>(page, GridLayoutDef{{245, 321}, {40, 50}, 3, false});
            for (int slot = 0; slot < 9; ++slot) {
                Node* n = Ui(page, std::to_string(slot));
                // A slot starts locked and unlit. Unlocked() reads Lock and UnLock, and the tests
                // watch Anim for flashes, so these names and starting states matter.
                Ui(n, "Lock");
                Node* unlock = Ui(n, "UnLock", false);
                With<Toggle>(unlock)->SetGroup(group);
                Ui(unlock, "Selected", false);
                Ui(n, "Anim", false);
            }
        }
        auto* list = With<ScrollView>(scroll);
        list->SetContent(content);
        // The viewport node came into being as part of the path "Viewport/Content" above, so this
        // lookup has to follow it.
        list->SetViewport(scroll->FindOrNull("Viewport"));
        Node* markers = Ui(view, "CurrentIndex");
        auto* markerGroup = With<ToggleGroup>(markers);
        for (int p = 0; p < pages; ++p) {
            Node* marker = Ui(markers, std::to_string(p));
            With<Toggle>(marker)->SetGroup(markerGroup);
            Ui(marker, "Default");
        }
        auto* drag = With<SkinDrag>(scroll);
        drag->currentIndex = Handle<Node>(markers);
        drag->skinType = type;
        // The role list starts in front, so the tip and the tab button that call a list forward
        // are on for the stair list at the back.
        Ui(view, "TapTip", type == SkinType::Stair);
        Ui(view, "Info");
        With<Button>(Ui(view, "SelectBtn", type == SkinType::Stair));
        Node* unlock = Ui(view, "BottomBtn/UnlockBtn");
        // The tests compare against this same colour to tell an available button from a greyed
        // one; change both together.
        With<Image>(unlock)->SetColor({0.2f, 0.8f, 0.4f, 1});
        With<Button>(unlock);
        With<Button>(Ui(view, "BottomBtn/AdBtn"));
        return scroll;
    }

    // Needs Player and SceneMap in the scene already, as the lookups are used without a check. The
    // lists are built before the controller, which is given handles to their scroll views.
    void BuildShop(Scene& s, Node* canvas) {
        Models(s.FindOrNull("Player")->CreateChild("Model"), rolePages * 9, "Role");
        Node* models = s.CreateRoot("SkinModel");
        // The shop's preview models mirror the ones on the player and the stair in the scene, with
        // equal counts, so one skin number picks the same child in both places.
        Models(models->CreateChild("Role")->CreateChild("Model"), rolePages * 9, "Role");
        Models(models->CreateChild("Stair")->CreateChild("KnapsackStair"), stairPages * 9, "Skin");
        Models(
            s.FindOrNull("SceneMap")->CreateChild("SceneStair")->CreateChild("Left")->CreateChild("Stair0"),
            stairPages * 9, "Skin");
        With<Button>(Ui(canvas, "GamePlay/ShopBtn"));
        Node* shop = Ui(canvas, "SkinShop");
        Node* plane = Ui(shop, "Plane", false);
        With<Image>(Ui(plane, "Bg"))->SetAlpha(0);
        Ui(plane, "RoleModel");
        Ui(plane, "StairModel");
        // The role list is created first and therefore has the lower sibling index; a test that
        // wants it drawn in front has to move it.
        Node* role = BuildList(Ui(plane, "ViewList/RoleView"), rolePages, SkinType::Role);
        Node* stair = BuildList(Ui(plane, "ViewList/StairView"), stairPages, SkinType::Stair);
        Ui(plane, "DrawMask", false);
        With<Image>(Ui(plane, "TipNeedCoin"))->SetColor({1, 1, 1, 0});
        With<Button>(Ui(plane, "BackButton"))->node().SetLocalScale({0, 0, 0});
        auto* controller = With<SkinController>(shop);
        controller->_coin = Handle<UiRect>(canvas->FindComponentOrNull<UiRect>("Coin"));
        controller->_roleRect = Handle<ScrollView>(role->GetComponent<ScrollView>());
        controller->_stairRect = Handle<ScrollView>(stair->GetComponent<ScrollView>());
        controller->openButton = Handle<Button>(canvas->FindComponentOrNull<Button>("GamePlay/ShopBtn"));
        controller->backButton = Handle<Button>(plane->FindComponentOrNull<Button>("BackButton"));
    }

    // Fills the Reward/Plane nodes that must already be on the canvas. The manager is created
    // before RewardChildren, which needs a handle to it.
    void BuildRoom(Node* canvas) {
        Node* room = canvas->FindOrNull("Reward");
        Node* plane = room->FindOrNull("Plane");
        Node* content = Ui(plane, "RewardContent");
        for (int k = 0; k < 3; ++k) Ui(content, "BestReward/RewardNum/Key" + std::to_string(k));
        for (const char* part : {"Role", "Stair"})
            With<Image>(Ui(content, std::string("BestReward/Content/") + part, false));
        Ui(content, "BestReward/Content/Coin", false);
        Ui(content, "BestReward/Content/Get", false);
        Ui(content, "Reward/Viewport/Content");
        Ui(content, "Tips/Tip2");
        With<ParticleEffect>(Ui(plane, "Effects/Confetti"));
        Ui(plane, "Btn")->SetLocalScale({0, 0, 0});
        With<Button>(Ui(plane, "Btn/Button/AdButton"));
        With<Button>(Ui(plane, "Btn/Button/ContinueButton", false));
        Node* no = Ui(plane, "Btn/NoButton");
        With<Button>(no);
        With<CanvasGroup>(no)->SetAlpha(0);
        auto* manager = With<RewardManager>(room);
        manager->rewardBtn = "RewardBox";
        // Position in the list equals the skin number: with two pages, entries 0 to 17 stand for
        // slot 0 of page 0 up to slot 8 of page 1.
        for (int i = 0; i < rolePages * 9; ++i)
            manager->rewardRoleList.push_back("skins/role_" + std::to_string(i));
        for (int i = 0; i < stairPages * 9; ++i)
            manager->rewardStairList.push_back("skins/stair_" + std::to_string(i));
        manager->cardBest = "ui/card_best";
        manager->cardNormal = "ui/card_normal";
        With<RewardChildren>(content)->parentReward = Handle<RewardManager>(manager);
    }

    // Both accessors look up the current instance on each call and dereference it unchecked, so
    // call them after Load() and do not keep the reference across another Load().
    SkinController& shop() { return *SkinController::instance.Resolve(); }
    RewardManager& room() { return *RewardManager::instance.Resolve(); }
    Node* Slot(SkinType type, int page, int slot) {
        return Find(std::string("SkinShop/Plane/ViewList/") +
                    (type == SkinType::Stair ? "StairView" : "RoleView") + "/Scroll/Viewport/Content/Page" +
                    std::to_string(page) + "/" + std::to_string(slot));
    }
    // Checks both halves, so a slot showing its lock and its toggle together, or neither, does not
    // count as unlocked.
    bool Unlocked(SkinType type, int page, int slot) {
        Node* s = Slot(type, page, slot);
        return !s->FindOrNull("Lock")->activeSelf() && s->FindOrNull("UnLock")->activeSelf();
    }
    // The path is relative to the list's view, which reaches the tab button ("SelectBtn") as well
    // as those under "BottomBtn/".
    Button* ViewButton(SkinType type, const std::string& path) {
        return Find(std::string("SkinShop/Plane/ViewList/") +
                    (type == SkinType::Stair ? "StairView/" : "RoleView/") + path)
            ->GetComponent<Button>();
    }
    /// Taps a slot's toggle as a finger would: the event system selects it, then it is clicked.
    void TapSlot(SkinType type, int page, int slot) {
        auto* toggle = Slot(type, page, slot)->FindComponentOrNull<Toggle>("UnLock");
        // Selection has to come first: the controller ignores a toggle that changes while another
        // control is selected.
        events.SetSelected(toggle);
        toggle->Click();
    }
    // Runs a frame after switching the panel on, so that what it enables gets an update before the
    // test looks.
    void OpenRoom() {
        Find("Reward/Plane")->SetActive(true);
        Frames(1);
    }
    // The pointers are borrowed from the box list and must not be used once their boxes are gone;
    // fetch them again after running frames that may remove some.
    std::vector<Node*> Boxes() {
        std::vector<Node*> boxes;
        // A destroyed box can still be among the children, so it is filtered out here instead of
        // being counted.
        for (auto& b : room().boxListOrNull()->children())
            if (!b->isDestroyed()) boxes.push_back(b.get());
        return boxes;
    }
};

}  // namespace plovane::test
