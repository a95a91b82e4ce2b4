// A small map scene built in code for runner tests: level controller, player rig with its backpack,
// camera and canvases, the HUD nodes the player uses, the four pool templates, a physics world and an
// event system. Course pieces are added by each test.
#pragma once

#include <memory>
#include <string>

#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/animator.h"
#include "platform/scene/camera.h"
#include "platform/scene/engine.h"
#include "platform/scene/node.h"
#include "platform/scene/sound_source.h"
#include "platform/services/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "progress/game_manager.h"
#include "progress/local_data.h"
#include "runner/knapsack_stair.h"
#include "runner/object_pool.h"
#include "runner/player_manager.h"
#include "support/test_scene.h"
#include "ui/audio_manager.h"

namespace plovane::test {

// Works in two stages: the constructor registers templates and a scene builder, and Load() makes
// the engine run Build. Assign `course` between the two, since Build calls it. The builder
// captures `this`, so the object must not move. `engine` comes first among the members because the
// physics world and the event system are constructed from it.
struct RunnerScene {
    Engine engine;
    PhysicsWorld physics{engine};
    EventSystem events{engine};
    FunctionSceneSource source;
    std::function<void(Scene&)> course;  // extra course nodes, added before the scene loads

    RunnerScene() {
        // Static state, set before Build can create the controllers that belong to the level.
        LocalData::curLevel = 1;
        // The two skin children start inactive, here and in the Stair template. Their numbers run
        // in step with Role0 and Role1 on the player's model.
        source.templates["KnapsackStair"] = [] {
            auto n = std::make_unique<Node>("KnapsackStair");
            n->SetLayer(KnapsackStair::kPieceLayer);
            n->AddComponent<KnapsackStair>();
            n->AddComponent<BoxCollider>(BoxColliderDef{{}, {0.5f, 0.05f, 0.3f}, true});
            n->AddComponent<RigidBody>(RigidBodyDef{1, true, true, false});
            n->CreateChild("Skin0")->SetActive(false);
            n->CreateChild("Skin1")->SetActive(false);
            return n;
        };
        source.templates["Stair"] = [] {
            auto n = std::make_unique<Node>("Stair");
            n->SetTag("Floor");
            // The box is 0.1 high and centred at -0.05, so it reaches from -0.1 to 0: the node's
            // own height is the surface that is walked on.
            n->AddComponent<BoxCollider>(BoxColliderDef{{0, -0.05f, 0}, {1, 0.1f, 0.4f}, false});
            n->AddComponent<RigidBody>(RigidBodyDef{1, true, true, true});
            n->CreateChild("Skin0")->SetActive(false);
            n->CreateChild("Skin1")->SetActive(false);
            return n;
        };
        source.templates["AddStairNum"] = [] {
            auto n = std::make_unique<Node>("AddStairNum");
            n->AddComponent<UiRect>(UiRectDef{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 120}, {200, 80}});
            n->AddComponent<Text>();
            return n;
        };
        source.templates["AddCoin"] = [] {
            auto n = std::make_unique<Node>("AddCoin");
            n->AddComponent<UiRect>();
            n->AddComponent<Image>();
            return n;
        };
        source.scenes["Map0"] = [this](Scene& s) { Build(s); };
        engine.scenes().SetSource(&source);
        engine.scenes().RegisterScene("Map0");
    }

    // Builds outward from the map: map and spawn roots, canvases, the player rig, the floor, then
    // the controllers and the sound player. The course comes last.
    void Build(Scene& s) {
        s.SetGravity({0, -30, 0});
        Node* map = s.CreateRoot("SceneMap");
        // Puts the Progress node 100 units ahead of the player, who stays at the origin. The floor
        // below extends past that point.
        map->CreateChild("VictoryBox")->CreateChild("Progress")->SetLocalPosition({0, 0, 100});
        s.CreateRoot("StairSpawn");
        // Placed 50 units below the origin, well under the floor.
        s.CreateRoot("KnapsackSpawn")->SetLocalPosition({0, -50, 0});

        Node* canvas = s.CreateRoot("Canvas");
        canvas->AddComponent<UiRect>();
        canvas->AddComponent<Canvas>();
        Node* home = canvas->CreateChild("GamePlay");
        home->AddComponent<UiRect>();
        Node* start = home->CreateChild("StartBtn");
        start->AddComponent<UiRect>(UiRectDef{{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 200}, {400, 150}});
        start->AddComponent<Image>();
        start->AddComponent<Button>();
        home->CreateChild("Level");
        Node* process = canvas->CreateChild("GameProcess");
        // Hides the whole in-run HUD through its parent; the progress bar nodes keep their own
        // flags on and appear with it.
        process->SetActive(false);
        Node* bar = process->CreateChild("Progress");
        bar->CreateChild("Image")->AddComponent<Image>(ImageDef{"", {1, 1, 1, 1}, 1, false});
        bar->CreateChild("Current")->AddComponent<Text>();
        bar->CreateChild("Next")->AddComponent<Text>();
        // The buff panels are switched off individually as well, so showing GameProcess does not
        // reveal them.
        for (const char* buff : {"DoubleStartBuff", "ForbidStartBuff"}) {
            Node* panel = process->CreateChild(buff);
            panel->SetActive(false);
            panel->CreateChild("Text")->AddComponent<Text>();
        }
        Node* coin = canvas->CreateChild("Coin");
        coin->AddComponent<UiRect>(UiRectDef{{0, 1}, {0, 1}, {0.5f, 0.5f}, {120, -120}, {80, 80}});
        coin->CreateChild("Text")->AddComponent<Text>();
        Node* tip = canvas->CreateChild("Tip");
        for (const char* name : {"TipStair", "TipJump", "TipJump2"}) {
            Node* panel = tip->CreateChild(name);
            panel->SetActive(false);
            panel->AddComponent<UiRect>(UiRectDef{{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}});
            panel->AddComponent<Image>();
            panel->AddComponent<Button>();
            panel->CreateChild("Arrow");
        }

        Node* player = s.CreateRoot("Player");
        player->SetLayer(KnapsackStair::kPlayerLayer);
        player->AddComponent<RigidBody>(RigidBodyDef{1, false, true, true});
        // The box is 1 high and centred at 0.5, which puts its underside at the player's origin,
        // level with the top of the floor.
        player->AddComponent<BoxCollider>(BoxColliderDef{{0, 0.5f, 0}, {0.5f, 1, 0.5f}, false});
        Node* model = player->CreateChild("Model");
        // Two roles, so a test can switch skins; each has its own animator and hips node.
        for (int skin = 0; skin < 2; ++skin) {
            Node* role = model->CreateChild("Role" + std::to_string(skin));
            role->AddComponent<Animator>();
            role->CreateChild("mixamorig:Hips");
        }
        Node* anchor = player->CreateChild("Knapsack");
        Node* backpack = anchor->CreateChild("Backpack");
        // The three columns hang below Backpack, the node handed to the player controller as
        // playerKnapsack further down.
        for (const char* column : {"Knapsack1", "Knapsack2", "Knapsack3"}) backpack->CreateChild(column);
        Node* playerCanvas = player->CreateChild("PlayerCanvas");
        playerCanvas->AddComponent<UiRect>();
        Node* add = playerCanvas->CreateChild("AddStair");
        add->SetActive(false);
        add->AddComponent<UiRect>();
        add->CreateChild("Text")->AddComponent<Text>();
        // The camera is a child of the player and so travels along with it.
        Node* camera = player->CreateChild("MainCamera");
        camera->SetTag("MainCamera");
        camera->SetLocalPosition({0, 6, -8});
        camera->SetLocalEulerAngles({25, 0, 0});
        camera->AddComponent<Camera>();
        Node* victoryPos = player->CreateChild("VictoryPos");
        // In front of the player and turned by 180 degrees, so a camera placed here looks back at
        // the player.
        victoryPos->SetLocalPosition({0, 3, 6});
        victoryPos->SetLocalEulerAngles({15, 180, 0});
        Node* defaultPos = player->CreateChild("DefaultPos");
        // The same position and angles as MainCamera above. Change both together, or the camera
        // will no longer start in its default pose.
        defaultPos->SetLocalPosition({0, 6, -8});
        defaultPos->SetLocalEulerAngles({25, 0, 0});
        player->CreateChild("VictoryEffects")->SetActive(false);
        // Added once the rig's body, collider and children exist. The backpack is assigned by hand
        // because this scene is put together in code.
        auto* pm = player->AddComponent<PlayerManager>();
        pm->playerKnapsack = backpack;

        Node* floor = s.CreateRoot("Floor");
        floor->SetTag("Floor");
        // A box 1 high centred at -0.5 has its top at 0. Along z it is 120 long and centred at 50,
        // so it covers -10 to 110, which includes the start at 0 and the Progress node at 100.
        floor->SetLocalPosition({0, -0.5f, 50});
        floor->AddComponent<BoxCollider>(BoxColliderDef{{}, {6, 1, 120}, false});

        Node* main = s.CreateRoot("Main");
        main->AddComponent<GameManager>();
        Node* audio = s.CreateRoot("Audio");
        auto* sound = audio->AddComponent<AudioManager>();
        // Pairs each handle field with its clip name, which doubles as the name of the child node
        // holding the source.
        for (auto [field, clip] :
             {std::pair{&AudioManager::background, "music"}, std::pair{&AudioManager::check, "check"},
              std::pair{&AudioManager::createStair, "createStair"}, std::pair{&AudioManager::coin, "coin"},
              std::pair{&AudioManager::getStair, "getStair"}, std::pair{&AudioManager::gameOver, "gameOver"},
              std::pair{&AudioManager::jumpBed, "jumpBed"}, std::pair{&AudioManager::victory, "victory"}}) {
            Node* n = audio->CreateChild(clip);
            // The std::string wrapper makes this a comparison of text, not of pointers; only
            // "music" gets true.
            sound->*field =
                n->AddComponent<SoundSource>(SoundSourceDef{clip, 0.2f, std::string(clip) == "music", 1});
        }
        // By now the player, the floor and the controllers are in the scene, so a course can look
        // them up and attach to them.
        if (course) course(s);
    }

    /// Loads the scene and runs the frames of creation and first enable.
    void Load() {
        engine.scenes().LoadScene("Map0");
        Frames(2);
    }
    // A fixed step makes runs repeatable: 60 frames of the default length are one second of game
    // time.
    void Frames(int n, float seconds = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) engine.Frame(seconds);
    }
    // The accessors dereference the resolved handles directly, so call them only after Load().
    PlayerManager& player() { return *PlayerManager::instance.Resolve(); }
    GameManager& game() { return *GameManager::instance.Resolve(); }
    Node& playerNode() { return player().node(); }
    Animator& anim() { return *player().anim.Resolve(); }
    Scene& scene() { return *engine.scenes().activeScene(); }
    /// Presses the start button the way a finger would: at its centre on the screen.
    void PressStart() { game().GamePlay(); }
    /// A new course node tagged `tag`, under `parent` or as a root.
    Node* Tagged(const char* name, const char* tag, Node* parent = nullptr) {
        // Without a parent the node becomes a root of the active scene, so a scene has to be
        // loaded first.
        Node* n = parent ? parent->CreateChild(name) : scene().CreateRoot(name);
        n->SetTag(tag);
        return n;
    }
    // Hold and Release share the same default point, so a plain pair of calls is a press without
    // any drag.
    void Hold(Vec2 at = {540, 1200}) { engine.input().InjectPress(at); }
    void Release(Vec2 at = {540, 1200}) { engine.input().InjectRelease(at); }
};

/// Test access to the controller's private steps.
void SetGiftBuff(PlayerManager& player, int multiplier);
void StartBuff(PlayerManager& player, const std::string& kind);

}  // namespace plovane::test
