// The loader on small fixture content: a valid base, then one broken file at a time.
#include "content/content_library.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "content/node_builder.h"
#include "platform/core/bounded_file.h"
#include "platform/core/json_text.h"
#include "platform/physics/box_collider.h"
#include "platform/scene/mesh_renderer.h"
#include "platform/scene/node.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "support/run_program.h"
#include "support/test_scene.h"

namespace plovane {
namespace {

namespace fs = std::filesystem;

// The small test content; the one test that needs the game's own content copies
// PLOVANE_CONTENT_DIR instead.
const fs::path kFixtures = fs::path(PLOVANE_TEST_CONTENT_DIR) / "fixtures";

// Few enough for the small fixture to meet. "Map" matches the start of a scene name, so it covers
// both Map0 and Map1, and each path begins at a root node.
ContentRequirements FixtureRequirements() {
    ContentRequirements required;
    required.RequireNodes("Map", {"SceneMap/VictoryBox/Progress", "Canvas/Start"});
    return required;
}

/// A copy of the base fixture content in a fresh directory, removed at the end of the test.
struct FixtureContent {
    fs::path dir = test::MakeTempDir("content");

    // `dir` exists already, so the contents of `base` land directly in it and scenes.json lies at
    // its top.
    FixtureContent() { fs::copy(kFixtures / "base", dir, fs::copy_options::recursive); }
    ~FixtureContent() { fs::remove_all(dir); }
    /// Puts the broken fixture `name` in place of the content file `target`.
    void Replace(const std::string& target, const std::string& name) {
        // Without overwrite_existing the copy would fail, since the target is already there from
        // the base.
        fs::copy_file(kFixtures / "broken" / name, dir / target, fs::copy_options::overwrite_existing);
    }
    std::unique_ptr<ContentLibrary> Load(std::string* error) {
        return ContentLibrary::Load(dir, error, FixtureRequirements());
    }
};

struct BrokenCase {
    // Also gives the test its name, so it must stay unique once the extension and the underscores
    // are gone.
    const char* fixture;
    const char* target;   // the content file it replaces, and the file the message must name
    // Array places count from 0: /nodes/0/children/3 is the fourth child of the first root. A
    // fault of the file as a whole has "/".
    const char* pointer;  // where in that file
    const char* what;     // part of the message after the pointer
};

// Each row breaks one file of the base. For a missing key the pointer ends in the key that should
// be there, as in /nodes/0/children/2/name; for a missing required node it stops at the parent,
// since there is no child to point at. Some texts stop early, such as "(known: floor", so that the
// rest of the list can change without touching the row.
const BrokenCase kBrokenCases[] = {
    {"bad_json.json", "courses/Map0.json", "/nodes/0/children/0", "not valid JSON: parse error at line 3"},
    {"number_overflow.json", "courses/Map0.json", "/nodes/0/children/0/position/2",
     "not valid JSON: number overflow parsing '3e999'"},
    {"bytes_after_value.json", "courses/Map0.json", "/", "not valid JSON: a NUL byte at byte"},
    {"unknown_component.json", "courses/Map0.json", "/nodes/0/children/0/components/1/type",
     "unknown component type 'Imag'"},
    {"unknown_field.json", "scenes/common.json", "/nodes/0/children/0/components/1/colour",
     "unknown field 'colour' (known: sprite, color, fillAmount, raycastTarget)"},
    {"wrong_type.json", "courses/Map0.json", "/nodes/0/children/3/components/0/fontSize",
     "expected an integer, got \"big\""},
    {"missing_required_node.json", "courses/Map0.json", "/nodes/0/children/2",
     "node 'SceneMap/VictoryBox' has no child 'Progress' (the game needs 'SceneMap/VictoryBox/Progress')"},
    {"unknown_template.json", "courses/Map0.json", "/nodes/0/children/1/template",
     "unknown template 'Stiar'"},
    {"bad_node_reference.json", "scenes/common.json", "/nodes/0/children/1/components/1/handle",
     "no node 'Area/Handel' from 'Canvas/Progress'"},
    {"bad_template_value.json", "templates/Stair.json", "/components/1/shape",
     "expected one of Box, Cylinder, Sphere, Capsule, got \"Cube\""},
    {"template_in_itself.json", "templates/Stair.json", "/children/1/template",
     "template 'Stair' contains itself (Stair -> Stair)"},
    {"missing_name.json", "courses/Map0.json", "/nodes/0/children/2/name", "missing"},
    {"missing_file_scenes.json", "scenes.json", "/scenes/1/file", "cannot read"},
    {"bad_course.json", "courses/Map0.json", "/course/segments/1/flor",
     "unknown segment 'flor' (known: floor"},
    {"deferred_without_template.json", "templates/Stair.json", "/children/1/deferred",
     "a node built when first shown needs a template"},
};

// googletest finds this through the namespace of its argument, so it must stay beside BrokenCase.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const BrokenCase& c, std::ostream* out) {
    *out << c.fixture;
}

class BrokenContent : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenContent, IsRefusedWithTheFileAndThePathOfTheFault) {
    const BrokenCase& c = GetParam();
    FixtureContent content;
    content.Replace(c.target, c.fixture);
    std::string error;
    EXPECT_EQ(content.Load(&error), nullptr);
    // The three parts are joined by ": ", which gives for example "<dir>/courses/Map0.json:
    // /nodes/0/children/2/name: missing".
    std::string expected = (content.dir / c.target).string() + ": " + c.pointer + ": " + c.what;
    // Searched for, not compared whole, because `what` may be only the start of the message and
    // other messages may stand beside it.
    EXPECT_NE(error.find(expected), std::string::npos) << "expected: " << expected << "\nreported:\n"
                                                       << error;
    // A fault in a file that two scenes share is still reported once.
    EXPECT_EQ(error.find(expected), error.rfind(expected)) << error;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BrokenContent, testing::ValuesIn(kBrokenCases),
                         [](const testing::TestParamInfo<BrokenCase>& info) {
                             std::string name = info.param.fixture;
                             // googletest takes only letters, digits and underscores in these
                             // names, so the dot has to go: bad_json.json becomes bad_json, and
                             // then badjson.
                             name = name.substr(0, name.find('.'));
                             // googletest advises against underscores, which it uses itself to
                             // join the parts of a test's name.
                             std::erase(name, '_');
                             return name;
                         });

TEST(ContentLibrary, ReportsEveryFaultNotOnlyTheFirst) {
    FixtureContent content;
    // The three faults lie in a course, a shared scene file and a template, so a loader that
    // stopped at any of them would leave out the others.
    content.Replace("courses/Map0.json", "unknown_component.json");
    content.Replace("scenes/common.json", "unknown_field.json");
    content.Replace("templates/Stair.json", "bad_template_value.json");
    std::string error;
    ASSERT_EQ(content.Load(&error), nullptr);
    EXPECT_NE(error.find("'Imag'"), std::string::npos) << error;
    EXPECT_NE(error.find("'colour'"), std::string::npos) << error;
    EXPECT_NE(error.find("\"Cube\""), std::string::npos) << error;
}

TEST(ContentLibrary, ASceneThatTheGameLoadsByNameIsRequired) {
    // The game's own content less one map: the rotation would reach it in play.
    const fs::path dir = test::MakeTempDir("content-less-a-map");
    // Copied first, because scenes.json is rewritten below.
    fs::copy(PLOVANE_CONTENT_DIR, dir, fs::copy_options::recursive);
    std::ifstream in(dir / "scenes.json");
    std::string text, line;
    // The edit works by whole lines: the entry for Map40 must stand on one line and must not be
    // the last of the list, or a stray comma would spoil the JSON. The quotes in the pattern keep
    // longer names from matching.
    while (std::getline(in, line))
        if (line.find("\"Map40\"") == std::string::npos) text += line + "\n";
    // Closed before the same file is opened again for writing.
    in.close();
    std::ofstream(dir / "scenes.json") << text;
    std::string error;
    // Loaded without requirements of its own, so those of the game apply; FixtureRequirements
    // would not ask for Map40.
    EXPECT_EQ(ContentLibrary::Load(dir, &error), nullptr);
    EXPECT_NE(
        error.find((dir / "scenes.json").string() + ": /scenes: missing: the game needs the scene 'Map40'"),
        std::string::npos)
        << error;
    // Messages are separated by newlines, so none at all means exactly one message.
    EXPECT_EQ(error.find('\n'), std::string::npos) << "nothing else is wrong\n" << error;
    fs::remove_all(dir);
}

TEST(ContentLibrary, AMissingRootOrTemplateThatTheGameNeedsIsNamed) {
    FixtureContent content;
    ContentRequirements required = FixtureRequirements();
    // Added to the rule for "Map", so Map1 now has to meet both and Map0 only the first.
    required.RequireNodes("Map1", {"Player"});
    required.RequireTemplates({"Coin"});
    std::string error;
    EXPECT_EQ(ContentLibrary::Load(content.dir, &error, required), nullptr);
    // With the root missing there is no node to point at, so the message points at the list that
    // should hold it.
    EXPECT_NE(error.find((content.dir / "courses/Map1.json").string() +
                         ": /nodes: scene 'Map1' has no root node 'Player' (the game needs 'Player')"),
              std::string::npos)
        << error;
    // The file does not exist; the message names the path where the template would have to be.
    EXPECT_NE(error.find((content.dir / "templates/Coin.json").string() + ": /: missing"), std::string::npos)
        << error;
    // Map0 has no root named Player either, so its absence from the messages shows that the start
    // of the name was honoured.
    EXPECT_EQ(error.find("Map0"), std::string::npos) << "only scenes named Map1… need the player\n" << error;
}

TEST(ContentLibrary, BuildsTheScenesInOrderWithIncludesTemplatesAndReferences) {
    FixtureContent content;
    std::string error;
    auto library = content.Load(&error);
    ASSERT_NE(library, nullptr) << error;
    // The order matters: it agrees with the build indices that RegisterScenes gives out.
    EXPECT_EQ(library->sceneNames(), (std::vector<std::string>{"Map0", "Map1"}));
    EXPECT_EQ(library->templateNames(), (std::vector<std::string>{"Stair"}));

    Scene map0("Map0", 0);
    ASSERT_TRUE(library->BuildScene("Map0", map0, &error)) << error;
    // One root comes from the included file and one from the course itself.
    ASSERT_EQ(map0.roots().size(), 2u);
    EXPECT_EQ(map0.roots()[0]->name(), "Canvas") << "the shared file's nodes come first";
    EXPECT_EQ(map0.sky().name, "Day");
    EXPECT_EQ(map0.sky().bottom, (Color{1, 1, 1, 1}));
    Node* canvas = map0.roots()[0].get();
    EXPECT_EQ(canvas->GetComponent<Canvas>()->sortOrder(), 2);
    Image* button = canvas->FindOrNull("Start")->GetComponent<Image>();
    // The file gives the alpha as a byte: 128 / 255 is about 0.502.
    EXPECT_NEAR(button->color().a, 128 / 255.0f, 1e-6f);
    EXPECT_NE(canvas->FindOrNull("Start")->GetComponent<Button>(), nullptr);
    Slider* slider = canvas->FindOrNull("Progress")->GetComponent<Slider>();
    EXPECT_EQ(slider->value(), 5);
    // The file writes this reference as a path from the slider's own node, and the build must turn
    // it into a pointer into this very tree.
    EXPECT_EQ(slider->handleNodeOrNull(), canvas->FindOrNull("Progress/Area/Handle"));
    EXPECT_EQ(slider->fillNodeOrNull(), canvas->FindOrNull("Progress/Fill"));

    // The node that names a template keeps the template's tree, with its own name and placement.
    Node* step = map0.roots()[1]->FindOrNull("Step");
    ASSERT_NE(step, nullptr);
    // The tag comes from the template, although the node has a name of its own.
    EXPECT_EQ(step->tag(), "Stair");
    EXPECT_EQ(step->layer(), 8);
    EXPECT_EQ(step->localPosition(), (Vec3{1, 0, 12}));
    EXPECT_EQ(step->localScale(), (Vec3{2, 2, 2}));
    EXPECT_EQ(step->GetComponent<BoxCollider>()->size(), (Vec3{1.4f, 0.5f, 0.7f}));
    ASSERT_EQ(step->childCount(), 2);
    // FindOrNull must also return a node that is off, or this line would dereference null.
    EXPECT_FALSE(step->FindOrNull("Skin1")->activeSelf());

    Scene map1("Map1", 1);
    ASSERT_TRUE(library->BuildScene("Map1", map1, &error)) << error;
    ASSERT_EQ(map1.roots().size(), 2u);
    EXPECT_EQ(map1.roots()[0]->name(), "Canvas") << "an included file comes before the file that includes it";
    EXPECT_EQ(map1.gravity(), (Vec3{0, -20, 0}));
    Node* map = map1.roots()[1].get();
    EXPECT_EQ(map->tag(), "Map");
    EXPECT_EQ(map->layer(), 3);
    EXPECT_NEAR(map->localEulerAngles().y, 90, 1e-3f);
    // position() is in world space, so the turn of the parent enters into it; the local position
    // would not show it.
    EXPECT_NEAR(map->FindOrNull("VictoryBox/Progress")->position().x, 61, 1e-4f) << "turned by its parent";

    // An unknown name makes the build return false with a message, even though `map1` was built
    // before.
    EXPECT_FALSE(library->BuildScene("Map7", map1, &error));
    EXPECT_NE(error.find("no scene 'Map7'"), std::string::npos);
}

TEST(ContentLibrary, AMapFileReadAgainForABuildMustBeTheFileThatWasChecked) {
    // A map's own file is let go between its builds and read again when next needed.
    for (bool cached : {false, true}) {
        FixtureContent content;
        ContentLoadOptions options;
        const ContentRequirements required = FixtureRequirements();
        options.requirements = &required;
        if (cached) {
            // Here the record lies in the content directory itself, beside scenes.json, and must
            // not disturb the load.
            options.checkCacheFile = content.dir / "content-check";
            std::string first;
            // This library is dropped at once; it is loaded only to leave the record for the next
            // load.
            ASSERT_NE(ContentLibrary::Load(content.dir, &first, options), nullptr) << first;
        }
        std::string error;
        auto library = ContentLibrary::Load(content.dir, &error, options);
        ASSERT_NE(library, nullptr) << error;
        // Going back to a map after the other one was built makes the library read again a file
        // that it had let go.
        for (const char* name : {"Map0", "Map1", "Map0", "Map1"}) {
            Scene scene(name, 0);
            EXPECT_TRUE(library->BuildScene(name, scene, &error)) << name << ": " << error;
        }
        // One more space leaves the JSON valid and its meaning the same, so only a comparison of
        // the bytes can refuse the file.
        std::ofstream(content.dir / "courses/Map0.json", std::ios::app) << " ";
        Scene scene("Map0", 0);
        EXPECT_FALSE(library->BuildScene("Map0", scene, &error));
        // The pointer is "/" because the fault belongs to the whole file and not to a value in it.
        const std::string expected =
            (content.dir / "courses/Map0.json").string() + ": /: changed since the program started";
        EXPECT_NE(error.find(expected), std::string::npos) << (cached ? "cached: " : "") << error;
    }
}

TEST(ContentLibrary, RegistersTheScenesUnderTheirBuildIndices) {
    FixtureContent content;
    std::string error;
    auto library = content.Load(&error);
    ASSERT_NE(library, nullptr) << error;
    Engine engine;
    // The engine starts without scenes, so the count of two below comes from the library alone.
    library->RegisterScenes(engine.scenes());
    EXPECT_EQ(engine.scenes().BuildIndexOf("Map0"), 0);
    EXPECT_EQ(engine.scenes().BuildIndexOf("Map1"), 1);
    EXPECT_EQ(engine.scenes().sceneCount(), 2);
}

TEST(ContentLibrary, ATemplateInstantiatesUnderAParentWithItsComponents) {
    FixtureContent content;
    std::string error;
    auto library = content.Load(&error);
    ASSERT_NE(library, nullptr) << error;
    EXPECT_TRUE(library->HasTemplate("Stair"));
    EXPECT_FALSE(library->HasTemplate("Coin"));
    // An unknown template gives null and a message, in a library that has itself loaded without
    // faults.
    EXPECT_EQ(library->BuildTemplate("Coin", &error), nullptr);
    EXPECT_NE(error.find("unknown template 'Coin'"), std::string::npos) << error;

    // Declared after `library` and so destroyed before it, which keeps the source alive for as
    // long as the engine may use it.
    test::EngineFixture f;
    // Hands over a plain pointer; `library` keeps the ownership.
    f.engine.scenes().SetSource(library.get());
    Node* first = f.engine.scenes().InstantiateTemplate("Stair", f.root);
    Node* second = f.engine.scenes().InstantiateTemplate("Stair", f.root);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second) << "every instance is a tree of its own";
    EXPECT_EQ(first->parent(), f.root);
    EXPECT_EQ(f.root->childCount(), 2);
    EXPECT_EQ(first->name(), "Stair");
    auto* collider = first->GetComponent<BoxCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->centre(), (Vec3{0, 0.25f, 0}));
    EXPECT_TRUE(collider->isCreated()) << "an instance under a live parent wakes at once";
    // The bytes of the colour are divided by 255: 0xf2 is 242, about 0.949. The comparison is
    // exact, so the loader must do the same division in float.
    EXPECT_EQ(first->GetComponent<MeshRenderer>()->color(),
              (Color{0xf2 / 255.0f, 0xb5 / 255.0f, 0x44 / 255.0f, 1}));
    // The parent is live, so the child is off through its own flag from the template.
    EXPECT_FALSE(first->FindOrNull("Skin1")->activeInHierarchy());
}

/// Writes `text` to `relative` under `dir`.
void WriteFile(const fs::path& dir, const std::string& relative, const std::string& text) {
    // Replaces the file if there is one. A stream makes no directories, so the folder in
    // `relative` must already be in the base.
    std::ofstream(dir / relative) << text;
}

TEST(ContentLibrary, ANodeMarkedDeferredIsBuiltFromItsTemplateWhenFirstTurnedOn) {
    FixtureContent content;
    WriteFile(content.dir, "templates/Look.json", R"({"name": "Look", "tag": "Skin", "layer": 3,
        "position": [0, 1, 0], "components": [{"type": "MeshRenderer", "color": "#ff0000"}],
        "children": [{"name": "Part", "components": [{"type": "MeshRenderer"}]}]})");
    // The node sets only its name, its active state and its scale beside the template; a scale of
    // 2 means (2, 2, 2).
    WriteFile(content.dir, "templates/Holder.json", R"({"name": "Holder", "children": [
        {"name": "Shown", "template": "Look", "active": false, "deferred": true, "scale": 2}]})");
    std::string error;
    auto library = content.Load(&error);
    ASSERT_NE(library, nullptr) << error;

    test::EngineFixture f;
    f.engine.scenes().SetSource(library.get());
    Node* holder = f.engine.scenes().InstantiateTemplate("Holder", f.root);
    ASSERT_NE(holder, nullptr);
    Node* shown = holder->FindOrNull("Shown");
    ASSERT_NE(shown, nullptr);
    // Instantiating Holder must not build Look: until the node is turned on it has neither
    // components nor children.
    EXPECT_TRUE(shown->buildDeferred());
    EXPECT_EQ(shown->childCount(), 0);
    EXPECT_TRUE(shown->components().empty());
    EXPECT_EQ(shown->tag(), "Skin") << "the stand-in has the template root's fields";
    EXPECT_EQ(shown->layer(), 3);
    EXPECT_EQ(shown->localPosition(), (Vec3{0, 1, 0}));
    EXPECT_EQ(shown->localScale(), (Vec3{2, 2, 2})) << "its own keys over them";

    // Turning the node on builds the template's content into the same node, so `shown` stays valid
    // and can be asked for its new parts.
    shown->SetActive(true);
    auto* mesh = shown->GetComponent<MeshRenderer>();
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->isCreated()) << "what it was built with wakes as it turns on";
    EXPECT_EQ(mesh->color(), (Color{1, 0, 0, 1}));
    Node* part = shown->FindOrNull("Part");
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->GetComponent<MeshRenderer>()->isCreated());
    EXPECT_EQ(shown->name(), "Shown");

    // Every instance has stand-ins of its own, each built on its own.
    Node* second = f.engine.scenes().InstantiateTemplate("Holder", f.root)->FindOrNull("Shown");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->buildDeferred());
    EXPECT_EQ(second->tag(), "Skin");
    EXPECT_EQ(second->localScale(), (Vec3{2, 2, 2}));
    second->SetActive(true);
    ASSERT_NE(second->FindOrNull("Part"), nullptr);
    // A different component shows that the second build did not hand out or move the parts of the
    // first.
    EXPECT_NE(second->GetComponent<MeshRenderer>(), mesh);
    EXPECT_EQ(shown->childCount(), 1) << "the first keeps only its own";

    // A stand-in that outlives its library stays as it is.
    Node* orphan = f.engine.scenes().InstantiateTemplate("Holder", f.root)->FindOrNull("Shown");
    // The source is cleared before the library is destroyed, because the scene manager holds only
    // a plain pointer to it.
    f.engine.scenes().SetSource(nullptr);
    library.reset();
    // Must neither crash nor reach for the library that is gone; the node turns on without
    // content.
    orphan->SetActive(true);
    EXPECT_TRUE(orphan->components().empty());
}

TEST(ContentLibrary, ADeferredNodeMustStartOffAndAddNothingOfItsOwn) {
    // The first case leaves out "active", which counts as on, so it is refused like the second.
    // The last two are off as they should be, but bring a child or a component of their own.
    const struct {
        const char* node;
        const char* what;
    } cases[] = {
        {R"({"name": "Shown", "template": "Look", "deferred": true})", "must start off (\"active\": false)"},
        {R"({"name": "Shown", "template": "Look", "active": true, "deferred": true})", "must start off"},
        {R"({"name": "Shown", "template": "Look", "active": false, "deferred": true, "children": [{"name": "X"}]})",
         "takes its components and children from its template"},
        {R"({"name": "Shown", "template": "Look", "active": false, "deferred": true,
             "components": [{"type": "MeshRenderer"}]})",
         "takes its components and children from its template"},
    };
    for (const auto& c : cases) {
        FixtureContent content;
        // A valid template, so that the deferred node is the only thing to complain about.
        WriteFile(content.dir, "templates/Look.json", R"({"name": "Look"})");
        WriteFile(content.dir, "templates/Holder.json",
                  std::string(R"({"name": "Holder", "children": [)") + c.node + "]}");
        std::string error;
        EXPECT_EQ(content.Load(&error), nullptr) << c.node;
        // The start that the messages of all cases share; the pointer ends in `deferred` even
        // where the fault lies in another key.
        std::string expected = (content.dir / "templates/Holder.json").string() +
                               ": /children/0/deferred: a node built when first shown ";
        EXPECT_NE(error.find(expected), std::string::npos) << error;
        EXPECT_NE(error.find(c.what), std::string::npos) << error;
    }
}

/// A node named `name` with `depth` nodes below it, each the only child of the one before; the last is
/// `leaf`.
std::string NestedNodes(int depth, const std::string& name = "N",
                        const std::string& leaf = R"({"name": "Leaf"})") {
    std::string text = R"({"name": ")" + name + R"(", "children": [)";
    // Starts at 1 because the first node is already open. A depth of 2 gives the named node, one N
    // inside it and the leaf: three nodes, one more than `depth`.
    for (int i = 1; i < depth; ++i) text += R"({"name": "N", "children": [)";
    text += leaf;
    // Closes the first node and those of the loop, `depth` in all. The depth must be at least 1,
    // or the first node would stay open.
    for (int i = 0; i < depth; ++i) text += "]}";
    return text;
}

/// The base's Map1 with `node` beside its own.
std::string Map1With(const std::string& node) {
    // Keeps SceneMap/VictoryBox/Progress and the include that brings Canvas/Start, so the
    // requirements are met and only `node` can cause a fault. It becomes the second root,
    // /nodes/1.
    return R"({"include": ["scenes/common.json"], "nodes": [{"name": "SceneMap", "tag": "Map", "children": [
        {"name": "VictoryBox", "children": [{"name": "Progress"}]}]}, )" +
           node + "]}";
}

TEST(ContentLibrary, HostileFilesAreContentErrorsNamingTheFileNotCrashesOrHangs) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& dir)> plant;
        // Not always the file that was planted: a scene list that names a directory is reported
        // under that directory.
        std::string file;  // the file the message names, relative to the content
        std::string what;  // part of the message
    };
    const std::string map1 = "courses/Map1.json";
    std::string deepArrays = "/gravity";
    // The outer object is level 1 and the array at /gravity level 2, and each "/0" goes one
    // deeper. With the bound at 128 the loop adds 127 of them, which points at level 129, the
    // first value too deep.
    for (size_t i = 1; i < kDeepestJson; ++i) deepArrays += "/0";
    const Case cases[] = {
        {"a directory as a scene's file",
         [](const fs::path& dir) {
             // The path exists, so a check for existence alone would let it through.
             WriteFile(dir, "scenes.json", R"({"scenes": [{"name": "Map0", "file": "courses"}]})");
         },
         "courses", "is a directory"},
        {"a directory as an include",
         [&](const fs::path& dir) { WriteFile(dir, map1, R"({"include": ["courses"], "nodes": []})"); },
         "courses", "is a directory"},
        {"a FIFO as the scene list",
         [](const fs::path& dir) {
             fs::remove(dir / "scenes.json");
             // A FIFO without a writer would block a plain open, so the loader has to look at the
             // kind of file first or this test would hang.
             ASSERT_EQ(mkfifo((dir / "scenes.json").c_str(), 0644), 0);
         },
         "scenes.json", "is a FIFO, not a regular file"},
        {"a link to /dev/zero as a course",
         [&](const fs::path& dir) {
             fs::remove(dir / map1);
             // The message names the link in the content but the kind of its target, a device;
             // reading it would never come to an end.
             fs::create_symlink("/dev/zero", dir / map1);
         },
         map1, "is a device, not a regular file"},
        {"a course larger than 16 MiB",
         [&](const fs::path& dir) { WriteFile(dir, map1, std::string(16 * kMebibyte + 1, ' ')); }, map1,
         "is larger than 16 MiB"},
        {"10,000 nodes one inside the other",
         [&](const fs::path& dir) { WriteFile(dir, map1, Map1With(NestedNodes(10000))); }, map1,
         ": values nested deeper than 128 levels"},
        {"arrays nested 100,000 deep",
         [&](const fs::path& dir) {
             WriteFile(dir, map1,
                       R"({"gravity": )" + std::string(100000, '[') + std::string(100000, ']') + "}");
         },
         map1, deepArrays + ": not valid JSON: values nested deeper than 128 levels"},
        {"templates that nest nodes past the bound between them",
         [&](const fs::path& dir) {
             // Each file alone holds 41 nodes, below the bound of 64. Put together, the root of
             // Deeper takes the place of L at level 41 and its leaf lands at level 81, so the
             // depth has to be counted across templates.
             WriteFile(dir, "templates/Deep.json",
                       NestedNodes(40, "Deep", R"({"name": "L", "template": "Deeper"})"));
             WriteFile(dir, "templates/Deeper.json", NestedNodes(40, "Deeper"));
         },
         "templates/Deeper.json", ": nodes nested deeper than 64 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureContent content;
        c.plant(content.dir);
        std::string error;
        EXPECT_EQ(content.Load(&error), nullptr);
        const std::string file = (content.dir / c.file).string();
        // Cut to 2000 characters, because messages about deep nesting carry very long pointers.
        EXPECT_NE(error.find(file), std::string::npos) << error.substr(0, 2000);
        EXPECT_NE(error.find(c.what), std::string::npos) << error.substr(0, 2000);
    }
}

TEST(ContentLibrary, NodesNestedToTheBoundsAreBuilt) {
    FixtureContent content;
    // 63 nodes one inside the other. Below the file's object and its list of nodes the first is at
    // JSON level 3 and each further one two deeper, so the leaf is at 127; one more would put it
    // at 129, past the bound of 128.
    WriteFile(content.dir, "courses/Map1.json", Map1With(NestedNodes(62)));
    WriteFile(content.dir, "templates/Deep.json",
              NestedNodes(30, "Deep", R"({"name": "L", "template": "Deeper"})"));
    // With a bound of 64 this gives a depth of 32. The root of Deeper takes the place of L at
    // level 31 under Deep, so its leaf comes to level 63, within the bound.
    WriteFile(content.dir, "templates/Deeper.json", NestedNodes(NodeBuilder::kDeepestNodes - 32, "Deeper"));
    std::string error;
    EXPECT_NE(content.Load(&error), nullptr) << error.substr(0, 2000);
}

}  // namespace
}  // namespace plovane
