/*
 * Turns the component objects of content files into live components: a reader adds its component
 * to the node, copies plain values into it and queues its links to other nodes. Those links are
 * callbacks that run only once the trees are complete, so the readers give them a Handle to the
 * component instead of a raw pointer. Problems are reported through the ContentReader and reading
 * carries on. Registration ties the readers to the type names used in content, the requirements
 * list what must exist by name before play, and a scene's skies can be replaced after its
 * components have been read.
 */
#include "content/game_component_readers.h"

#include "content/content_reader.h"
#include "content/course_builder.h"
#include "platform/scene/animator.h"
#include "platform/scene/node.h"
#include "platform/scene/particle_effect.h"
#include "platform/scene/scene.h"
#include "platform/scene/sound_source.h"
#include "platform/ui/button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_rect.h"
#include "progress/game_manager.h"
#include "progress/loading_controller.h"
#include "rewards/reward_box.h"
#include "rewards/reward_children.h"
#include "rewards/reward_manager.h"
#include "rewards/skin_controller.h"
#include "rewards/skin_drag.h"
#include "runner/knapsack_stair.h"
#include "runner/object_rotate.h"
#include "runner/player_manager.h"
#include "ui/audio_manager.h"
#include "ui/home_button.h"
#include "ui/menu_manager.h"
#include "ui/save_failure_banner.h"
#include "ui/switch_look.h"

namespace plovane {

namespace {
constexpr size_t kSkyCount = 2;  // maps up to 65, then maps 66 on

void ReadGameManager(Node& node, const nlohmann::json&, ContentReader& r) {
    auto* manager = node.AddComponent<GameManager>();
    manager->curLevelSprite = r.String("curLevelSprite");
    manager->doneLevelSprite = r.String("doneLevelSprite");
    manager->soonLevelSprite = r.String("soonLevelSprite");
    manager->curGiftLevelSprite = r.String("curGiftLevelSprite");
    manager->soonGiftLevelSprite = r.String("soonGiftLevelSprite");
    // Without the key the manager keeps the skyBox it was constructed with, and SetLevelSkies can
    // still give it one afterwards.
    if (r.Has("skyBox")) {
        manager->skyBox = r.SkyList("skyBox");
        // The length is checked only while nothing has failed, so a list that could not be read is
        // not reported a second time for its size. Three skies, for example, give "expected 2
        // skies, got 3".
        if (manager->skyBox.size() != kSkyCount && !r.failed())
            r.Error("skyBox", "expected " + std::to_string(kSkyCount) + " skies, got " +
                                  std::to_string(manager->skyBox.size()));
    }
    // The nested reader sees the keys inside settingsData. The current values are passed as
    // defaults, so a key left out keeps what SettingsData starts with.
    r.Object("settingsData", [&](ContentReader& s) {
        SettingsData& settings = manager->settingsData;
        settings.music = s.Bool("music", settings.music);
        settings.sound = s.Bool("sound", settings.sound);
        settings.haptic = s.Bool("haptic", settings.haptic);
    });
}

void ReadSaveFailureBanner(Node& node, const nlohmann::json&, ContentReader& r) {
    auto* banner = node.AddComponent<SaveFailureBanner>();
    // The accepted range is 0.1 to 60, and the field's initial value serves when the key is
    // absent.
    banner->showSeconds = r.Float("showSeconds", banner->showSeconds, 0.1f, 60);
}

// Reads nothing: the component takes no values from content, so adding it to the node is the whole
// job. The same holds for MenuManager, KnapsackStair and HomeButton.
void ReadLoadingController(Node& node, const nlohmann::json&, ContentReader&) {
    node.AddComponent<LoadingController>();
}

void ReadPlayerManager(Node& node, const nlohmann::json&, ContentReader& r) {
    // The callback below runs in NodeBuilder::ResolveReferences, after this function has returned.
    // It captures a handle by value and checks Resolve() at that time, so a component that is gone
    // by then is skipped.
    Handle<PlayerManager> player(node.AddComponent<PlayerManager>());
    // NodeRef alone accepts an absent key, as the optional references in this file rely on, so a
    // required one needs its own check.
    if (!r.Has("playerKnapsack")) r.Error("playerKnapsack", "missing: the path of the backpack node");
    r.NodeRef("playerKnapsack", [player](Node& backpack) {
        if (PlayerManager* p = player.Resolve()) p->playerKnapsack = Handle<Node>(&backpack);
    });
}

void ReadMenuManager(Node& node, const nlohmann::json&, ContentReader&) {
    node.AddComponent<MenuManager>();
}

void ReadAudioManager(Node& node, const nlohmann::json&, ContentReader& r) {
    Handle<AudioManager> audio(node.AddComponent<AudioManager>());
    // Each cue names the node of its sound source; a node without one leaves the cue silent.
    const std::pair<const char*, Handle<SoundSource> AudioManager::*> cues[] = {
        {"background", &AudioManager::background},   {"check", &AudioManager::check},
        {"createStair", &AudioManager::createStair}, {"coin", &AudioManager::coin},
        {"getStair", &AudioManager::getStair},       {"skin", &AudioManager::skin},
        {"victory", &AudioManager::victory},         {"jumpBed", &AudioManager::jumpBed},
        {"gameOver", &AudioManager::gameOver},       {"confetti", &AudioManager::confetti},
    };
    // One loop serves all ten cues through pointers to members. The key "coin", for instance,
    // leads to a node whose SoundSource ends up in AudioManager::coin. A missing key is an error,
    // while a node that has no SoundSource is not.
    for (auto [key, field] : cues) {
        if (!r.Has(key)) r.Error(key, "missing: the path of the node with this cue's sound source");
        r.NodeRef(key, [audio, member = field](Node& target) {  // clang 14 captures no structured binding
            if (AudioManager* a = audio.Resolve())
                (a->*member) = Handle<SoundSource>(target.GetComponent<SoundSource>());
        });
    }
    // Optional: the loading scene's welcome, and the world tracks by world number (several worlds may
    // share one).
    r.NodeRef("loading", [audio](Node& target) {
        if (AudioManager* a = audio.Resolve())
            a->loading = Handle<SoundSource>(target.GetComponent<SoundSource>());
    });
    // The callback receives the position in the list as the world number, so the order of the
    // paths in content decides which world plays which track.
    size_t worlds = r.NodeRefList("worldTracks", [audio](Node& target, size_t world) {
        if (AudioManager* a = audio.Resolve())
            a->worldTracks[world] = Handle<SoundSource>(target.GetComponent<SoundSource>());
    });
    // The callbacks index worldTracks without a bounds check, so the vector must have its full
    // size before references are resolved. Four paths make four slots, written later at indexes 0
    // to 3. Resolve() is not checked here because the component was added a few lines up.
    audio.Resolve()->worldTracks.resize(worlds);
}

void ReadKnapsackStair(Node& node, const nlohmann::json&, ContentReader&) {
    node.AddComponent<KnapsackStair>();
}

void ReadObjectRotate(Node& node, const nlohmann::json&, ContentReader& r) {
    auto* rotate = node.AddComponent<ObjectRotate>();
    rotate->rotateAngle = r.Vec3("rotateAngle", rotate->rotateAngle);
    rotate->speed = r.Float("speed", rotate->speed);
    // The check looks at the final value, so it also covers an axis that came from the default. It
    // is skipped after an earlier failure, to keep one mistake from giving two messages.
    if (rotate->rotateAngle.Length() == 0 && !r.failed()) r.Error("rotateAngle", "the axis must not be zero");
}

void ReadAnimator(Node& node, const nlohmann::json&, ContentReader& r) {
    AnimatorDef def;
    if (r.Has("states")) {
        // A list in content replaces the default states entirely; without this the new states
        // would be added behind them.
        def.states.clear();
        r.ObjectList("states", [&](ContentReader& s, size_t) {
            AnimatorState state;
            state.name = s.RequiredString("name");
            state.whenBool = s.String("whenBool");
            state.whenTrigger = s.String("whenTrigger");
            // Order matters and is kept as written, because the last state is the fallback.
            def.states.push_back(std::move(state));
        });
        if (def.states.empty() && !r.failed())
            r.Error("states", "needs at least one state (the last is the fallback)");
        // An empty list, whether written that way or left by a failed read, goes back to the
        // default definition, so building can continue past the reported error with a usable
        // Animator.
        if (def.states.empty()) def = AnimatorDef{};
    }
    node.AddComponent<Animator>(std::move(def));
}

void ReadSoundSource(Node& node, const nlohmann::json&, ContentReader& r) {
    SoundSourceDef def;
    def.clip = r.RequiredString("clip");
    // The lower bound keeps the length above zero. Volume is a plain factor from 0 to 1.
    def.lengthSeconds = r.Float("length", def.lengthSeconds, 0.001f, 3600);
    def.loop = r.Bool("loop", def.loop);
    def.volume = r.Float("volume", def.volume, 0, 1);
    node.AddComponent<SoundSource>(std::move(def));
}

void ReadParticleEffect(Node& node, const nlohmann::json&, ContentReader& r) {
    // The definition is filled completely before the component is made from it, with the fields'
    // own initial values as defaults. The bounds keep duration, count and size above zero, while
    // speed may be zero.
    ParticleEffectDef def;
    def.durationSeconds = r.Float("duration", def.durationSeconds, 0.01f, 600);
    def.count = r.Int("count", def.count, 1, 10000);
    def.speed = r.Float("speed", def.speed, 0, 1000);
    def.size = r.Float("size", def.size, 0.001f, 100);
    def.color = r.Color("color", def.color);
    def.playOnEnable = r.Bool("playOnEnable", def.playOnEnable);
    node.AddComponent<ParticleEffect>(def);
}

void ReadToggle(Node& node, const nlohmann::json&, ContentReader& r) {
    // The on state and interactability are set at once, but the group is joined only when
    // references are resolved, since its node may not have been built yet. At that point the
    // toggle already has its starting state.
    auto* toggle = node.AddComponent<Toggle>(r.Bool("isOn", false));
    toggle->SetInteractable(r.Bool("interactable", true));
    Handle<Toggle> handle(toggle);
    r.NodeRef("group", [handle](Node& target) {
        if (Toggle* t = handle.Resolve()) t->SetGroup(target.GetComponent<ToggleGroup>());
    });
}

void ReadToggleGroup(Node& node, const nlohmann::json&, ContentReader& r) {
    auto* group = node.AddComponent<ToggleGroup>();
    group->allowSwitchOff = r.Bool("allowSwitchOff", group->allowSwitchOff);
}

SkinType ReadSkinType(ContentReader& r, const char* key) {
    // Choice works with the position in the name list and the result is cast straight to SkinType,
    // so the names must stay in the order of the enumerators. A new skin type has to be added in
    // both places. Role is the default.
    return SkinType(r.Choice(key, int(SkinType::Role), {"Role", "Stair"}));
}

void ReadSkinController(Node& node, const nlohmann::json&, ContentReader& r) {
    Handle<SkinController> shop(node.AddComponent<SkinController>());
    // This part is read at once; only the node links further down wait for the finished tree.
    r.Object("defaultSkinData", [&](ContentReader& d) {
        d.ForEach("unLuckData", [&](const nlohmann::json& slot, const std::string&) {
            // The type is tested first, so get is not called on a string or a fraction. The value
            // is read as 64 bits and compared with the slot range before it is narrowed to 32 bits
            // below; otherwise a huge number could wrap into the range and pass.
            if (!slot.is_number_integer() || slot.get<int64_t>() < 0 ||
                slot.get<int64_t>() >= SkinData::kSlotsPerPage) {
                d.Error("unLuckData", "slots are whole numbers 0 … 8");
                // Leaves only this call of the lambda: the faulty slot is dropped and the
                // remaining ones are still read.
                return;
            }
            if (SkinController* s = shop.Resolve())
                s->defaultSkinData.unLuckData.push_back(slot.get<int32_t>());
        });
    });
    shop.Resolve()->skinType = ReadSkinType(r, "skinType");
    // These three links are required. The two buttons further down have no such check, so content
    // may leave them out.
    for (const char* key : {"coin", "roleRect", "stairRect"})
        if (!r.Has(key)) r.Error(key, "missing: the path of the node");
    // The shop keeps handles to components found on the target nodes, not to the nodes themselves:
    // a UiRect here, a ScrollView for the two lists and a Button for the last two.
    r.NodeRef("coin", [shop](Node& n) {
        if (SkinController* s = shop.Resolve()) s->_coin = Handle<UiRect>(n.GetComponent<UiRect>());
    });
    r.NodeRef("roleRect", [shop](Node& n) {
        if (SkinController* s = shop.Resolve())
            s->_roleRect = Handle<ScrollView>(n.GetComponent<ScrollView>());
    });
    r.NodeRef("stairRect", [shop](Node& n) {
        if (SkinController* s = shop.Resolve())
            s->_stairRect = Handle<ScrollView>(n.GetComponent<ScrollView>());
    });
    r.NodeRef("openButton", [shop](Node& n) {
        if (SkinController* s = shop.Resolve()) s->openButton = Handle<Button>(n.GetComponent<Button>());
    });
    r.NodeRef("backButton", [shop](Node& n) {
        if (SkinController* s = shop.Resolve()) s->backButton = Handle<Button>(n.GetComponent<Button>());
    });
}

void ReadSkinDrag(Node& node, const nlohmann::json&, ContentReader& r) {
    Handle<SkinDrag> drag(node.AddComponent<SkinDrag>());
    // The skin type is a plain value and can be stored immediately, while the page markers are a
    // node and have to wait for the references.
    drag.Resolve()->skinType = ReadSkinType(r, "skinType");
    if (!r.Has("currentIndex")) r.Error("currentIndex", "missing: the path of the page markers");
    r.NodeRef("currentIndex", [drag](Node& n) {
        if (SkinDrag* d = drag.Resolve()) d->currentIndex = Handle<Node>(&n);
    });
}

void ReadRewardManager(Node& node, const nlohmann::json&, ContentReader& r) {
    auto* room = node.AddComponent<RewardManager>();
    // Only the button name is required. The lists and card names may be absent without an error
    // from this reader.
    room->rewardBtn = r.RequiredString("rewardBtn");
    room->rewardRoleList = r.StringList("rewardRoleList");
    room->rewardStairList = r.StringList("rewardStairList");
    room->cardBest = r.String("cardBest");
    room->cardNormal = r.String("cardNormal");
}

void ReadRewardChildren(Node& node, const nlohmann::json&, ContentReader& r) {
    Handle<RewardChildren> children(node.AddComponent<RewardChildren>());
    if (!r.Has("parentReward")) r.Error("parentReward", "missing: the path of the reward room's node");
    // The path leads to the room's node, and the link is made to the RewardManager on it. The room
    // may stand anywhere the path can reach, because the lookup happens after the tree is built.
    r.NodeRef("parentReward", [children](Node& n) {
        if (RewardChildren* c = children.Resolve())
            c->parentReward = Handle<RewardManager>(n.GetComponent<RewardManager>());
    });
}

void ReadRewardBox(Node& node, const nlohmann::json&, ContentReader& r) {
    // As with the skin types, the chosen name's position is cast to the enum, so the four names
    // must match the order of RewardType. Leaving "holds" out gives Normal.
    auto* box = node.AddComponent<RewardBox>();
    // "type" names the component itself; what the box holds is "holds".
    box->type = RewardType(r.Choice("holds", int(RewardType::Normal), {"Coin", "Role", "Stair", "Normal"}));
    box->result = r.Int("result", 0);
}

void ReadSwitchLook(Node& node, const nlohmann::json&, ContentReader& r) {
    auto* look = node.AddComponent<SwitchLook>();
    // Every value defaults to what the component already has, so content names only what differs
    // from the standard look.
    look->onColor = r.Color("onColor", look->onColor);
    look->offColor = r.Color("offColor", look->offColor);
    look->knob = r.String("knob", look->knob);
    look->knobTravel = r.Float("knobTravel", look->knobTravel);
}

void ReadHomeButton(Node& node, const nlohmann::json&, ContentReader&) {
    node.AddComponent<HomeButton>();
}
}  // namespace

void RegisterGameComponentReaders(ComponentReaders& readers) {
    // The string is what a component object gives as its "type", and NodeBuilder looks the reader
    // up by it. Renaming one here breaks content that still uses the old name, which is then
    // reported as an unknown component type.
    readers.Register("GameManager", ReadGameManager);
    readers.Register("LoadingController", ReadLoadingController);
    readers.Register("SaveFailureBanner", ReadSaveFailureBanner);
    readers.Register("PlayerManager", ReadPlayerManager);
    readers.Register("MenuManager", ReadMenuManager);
    readers.Register("AudioManager", ReadAudioManager);
    readers.Register("KnapsackStair", ReadKnapsackStair);
    readers.Register("ObjectRotate", ReadObjectRotate);
    readers.Register("Animator", ReadAnimator);
    readers.Register("SoundSource", ReadSoundSource);
    readers.Register("ParticleEffect", ReadParticleEffect);
    readers.Register("Toggle", ReadToggle);
    readers.Register("ToggleGroup", ReadToggleGroup);
    readers.Register("SkinController", ReadSkinController);
    readers.Register("SkinDrag", ReadSkinDrag);
    readers.Register("RewardManager", ReadRewardManager);
    readers.Register("RewardChildren", ReadRewardChildren);
    readers.Register("RewardBox", ReadRewardBox);
    readers.Register("SwitchLook", ReadSwitchLook);
    readers.Register("HomeButton", ReadHomeButton);
}

ContentRequirements GameContentRequirements() {
    // These lists repeat paths and names that controllers look up at run time. When a controller
    // starts to look for another node, its path belongs here too, so that its absence counts as a
    // content error.
    ContentRequirements required;
    required.RequireNodes("Loading", {"Canvas", "Canvas/Logo", "Canvas/Progress", "Canvas/Content/Bg",
                                      "Canvas/Content/Bg/Rotate", "Canvas/Content/Cloud/Cloud1",
                                      "Canvas/Content/Cloud/Cloud2"});
    // Every map scene, and the test courses built like them.
    std::vector<std::string> map = {
        // Level flow.
        "SceneMap", "SceneMap/VictoryBox/Progress", "Canvas/GamePlay/StartBtn", "Canvas/GamePlay/Level",
        "Canvas/GameProcess/Progress/Image", "Canvas/GameProcess/Progress/Current",
        "Canvas/GameProcess/Progress/Next", "Player",
        // The player's rig and the scene nodes it parks pieces and steps under.
        "Player/Model", "Player/Knapsack", "Player/Knapsack/Backpack/Knapsack1",
        "Player/Knapsack/Backpack/Knapsack2", "Player/Knapsack/Backpack/Knapsack3", "Player/PlayerCanvas",
        "Player/PlayerCanvas/AddStair/Text", "Player/MainCamera", "Player/VictoryPos", "Player/DefaultPos",
        "Player/VictoryEffects", "StairSpawn", "KnapsackSpawn",
        // The HUD, the tips and the gift countdowns.
        "Canvas/Coin/Text", "Canvas/Tip/TipStair", "Canvas/Tip/TipJump/Arrow", "Canvas/Tip/TipJump2/Arrow",
        "Canvas/GameProcess/DoubleStartBuff/Text", "Canvas/GameProcess/ForbidStartBuff/Text",
        "Canvas/GamePlay/SettingBtn", "Canvas/GameProcess/SettingBtn", "Canvas/SaveFailed/Banner/Text",
        // The victory and failure panels.
        "Canvas/GameVictory/Mask", "Canvas/GameVictory/Content/Title", "Canvas/GameVictory/Content/Coin/Text",
        "Canvas/GameVictory/Content/Coin/Icon", "Canvas/GameVictory/Btn/AdButton",
        "Canvas/GameVictory/Btn/NextBtn/NoButton", "Canvas/GameVictory/Btn/NextBtn/GiftButton",
        "Canvas/GameOver/Mask", "Canvas/GameOver/Title", "Canvas/GameOver/Button/SkipBtn",
        "Canvas/GameOver/Button/RestartBtn", "Canvas/Reward/Plane",
        // The settings panel.
        "Canvas/Settings/Mask", "Canvas/Settings/Plane/HomeBtn", "Canvas/Settings/Plane/Content/Close",
        "Canvas/Settings/Plane/Content/Music", "Canvas/Settings/Plane/Content/Sound",
        "Canvas/Settings/Plane/Content/Haptic"};
    required.RequireNodes("Map", map);
    // The test courses share the list of the maps, so a path added above is demanded of both.
    required.RequireNodes("Test", map);
    // The pooled pieces, the coin fly-ins, the reward room's box and the first stair skin (skin 0 is
    // every player's first) are instantiated by name.
    required.RequireTemplates({"KnapsackStair", "Stair", "AddStairNum", "AddCoin", "SkinAddCoin",
                               "ui/RewardBox", std::string(CourseBuilder::kStairSkinTemplatePrefix) + "0"});
    // The loading scene starts the game; the level flow loads every map by its number.
    std::vector<std::string> scenes = {"Loading"};
    // Both ends are included: Map0 to Map75 are 76 scenes, 77 with Loading. The loop variable
    // hides the path list of the same name, which is no longer needed here. Adding a map means
    // raising the upper bound.
    for (int map = 0; map <= 75; ++map) scenes.push_back("Map" + std::to_string(map));
    required.RequireScenes(scenes);
    return required;
}

void SetLevelSkies(Scene& scene, const std::vector<SkyMaterial>& skies) {
    // Only the scene's root nodes are examined, so a GameManager further down the tree keeps its
    // own skies. The list is copied as it is, without the count check made in ReadGameManager.
    for (auto& root : scene.roots())
        if (auto* manager = root->GetComponent<GameManager>()) manager->skyBox = skies;
}

}  // namespace plovane
