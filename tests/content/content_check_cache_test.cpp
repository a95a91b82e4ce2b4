// The check cache: a start after a passed check trusts the record only for the same bytes, program and
// requirements; any change brings the full check back, with its messages.
#include "content/content_check_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "content/content_library.h"
#include "platform/core/bounded_file.h"
#include "platform/scene/node.h"
#include "platform/scene/scene_manager.h"
#include "support/run_program.h"
#include "support/test_scene.h"

namespace plovane {
namespace {

namespace fs = std::filesystem;

// `base` holds a whole valid content tree and `broken` holds single files with a fault in them;
// the tests change copies only, so both stay as they are.
const fs::path kFixtures = fs::path(PLOVANE_TEST_CONTENT_DIR) / "fixtures";

// The first argument is the start of a scene name, so both Map0 and Map1 must hold these nodes.
ContentRequirements FixtureRequirements() {
    ContentRequirements required;
    required.RequireNodes("Map", {"SceneMap/VictoryBox/Progress", "Canvas/Start"});
    return required;
}

/// The base fixture content with a check cache beside it, both removed at the end of the test.
struct CachedContent {
    // Declared first because `content` and `cache` are built from it, and members are initialised
    // in the order of declaration.
    fs::path dir = test::MakeTempDir("cached-content");
    fs::path content = dir / "content";
    // Outside `content`, so the record is no part of what is checked. Nothing here creates `data`;
    // the first load has to make it.
    fs::path cache = dir / "data" / "content-check";
    // A member, because the load options take its address; a test can also change it between two
    // loads.
    ContentRequirements requirements = FixtureRequirements();

    CachedContent() { fs::copy(kFixtures / "base", content, fs::copy_options::recursive); }
    ~CachedContent() { fs::remove_all(dir); }
    // Each call stands for one start of the program: the first finds no record, and a later one
    // finds what the one before left in `cache`.
    std::unique_ptr<ContentLibrary> Load(std::string* error) {
        ContentLoadOptions options;
        options.requirements = &requirements;
        options.checkCacheFile = cache;
        return ContentLibrary::Load(content, error, options);
    }
    void Write(const fs::path& file, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before the next load reads it.
        std::ofstream(file, std::ios::trunc) << text;
    }
};

/// The names of every node of `scene`, depth first, as one line.
std::string Outline(Scene& scene) {
    std::string text;
    // A std::function, because the lambda has to call itself by name.
    std::function<void(const Node&)> visit = [&](const Node& node) {
        // An inactive node is marked with a dash: an active Canvas over an inactive Start gives
        // "Canvas Start- ". Order and active state show in the text, depth does not.
        text += node.name() + (node.activeSelf() ? " " : "- ");
        for (auto& child : node.children()) visit(*child);
    };
    for (auto& root : scene.roots()) visit(*root);
    return text;
}

TEST(ContentCheckCache, APassedCheckIsRecordedWithEveryFileItRead) {
    CachedContent c;
    std::string error;
    ASSERT_NE(c.Load(&error), nullptr) << error;
    std::optional<ContentCheckCache::Record> record = ContentCheckCache::Read(c.cache);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->key.size(), 32u);
    // One file of each kind: the scene list, a shared scene file, a course and a template. The
    // record may list more, so each is searched for.
    for (const char* file :
         {"scenes.json", "scenes/common.json", "courses/Map0.json", "templates/Stair.json"})
        EXPECT_NE(std::find(record->files.begin(), record->files.end(), file), record->files.end()) << file;
}

TEST(ContentCheckCache, ATrustedStartBuildsTheSameScenesAndTemplates) {
    CachedContent c;
    std::string error;
    auto checked = c.Load(&error);
    ASSERT_NE(checked, nullptr) << error;
    auto trusted = c.Load(&error);
    ASSERT_NE(trusted, nullptr) << error;
    EXPECT_EQ(trusted->sceneNames(), checked->sceneNames());
    EXPECT_EQ(trusted->templateNames(), checked->templateNames());
    for (const std::string& name : checked->sceneNames()) {
        // Both scenes start empty, because each build adds its roots to the scene it is given.
        Scene a(name, 0), b(name, 0);
        ASSERT_TRUE(checked->BuildScene(name, a, &error)) << error;
        ASSERT_TRUE(trusted->BuildScene(name, b, &error)) << error;
        EXPECT_EQ(Outline(b), Outline(a)) << name;
    }
    auto stair = trusted->BuildTemplate("Stair", &error);
    ASSERT_NE(stair, nullptr) << error;
    EXPECT_EQ(stair->name(), checked->BuildTemplate("Stair", &error)->name());
}

struct LaterFault {
    const char* fixture;  // a broken file of the fixtures, put in after the passed check
    // The content file that is overwritten, which the message must also name.
    const char* target;
    const char* what;
};

TEST(ContentCheckCache, AFaultPutInAfterAPassedCheckIsStillReportedWithItsFile) {
    const LaterFault kFaults[] = {
        {"bad_json.json", "courses/Map0.json", "not valid JSON"},
        {"bad_course.json", "courses/Map0.json", "unknown segment 'flor'"},
        {"bad_template_value.json", "templates/Stair.json", "expected one of Box"},
        {"bad_node_reference.json", "scenes/common.json", "no node 'Area/Handel'"},
        {"missing_file_scenes.json", "scenes.json", "cannot read"},
    };
    for (const LaterFault& fault : kFaults) {
        SCOPED_TRACE(fault.fixture);
        // Fresh content for each fault; otherwise the one before would still be in place and the
        // first load would fail.
        CachedContent c;
        std::string error;
        ASSERT_NE(c.Load(&error), nullptr) << error;
        fs::copy_file(kFixtures / "broken" / fault.fixture, c.content / fault.target,
                      fs::copy_options::overwrite_existing);
        // The record of the passed check is still on disk here, so a null result shows that it was
        // not relied on.
        EXPECT_EQ(c.Load(&error), nullptr);
        EXPECT_NE(error.find((c.content / fault.target).string()), std::string::npos) << error;
        EXPECT_NE(error.find(fault.what), std::string::npos) << error;
    }
}

TEST(ContentCheckCache, ARemovedOrAddedFileBringsTheFullCheckBack) {
    CachedContent c;
    std::string error;
    ASSERT_NE(c.Load(&error), nullptr) << error;
    // No recorded file changes here, so comparing only the files that the record lists would miss
    // the new template.
    fs::copy_file(kFixtures / "broken" / "bad_template_value.json", c.content / "templates" / "Extra.json");
    EXPECT_EQ(c.Load(&error), nullptr);
    EXPECT_NE(error.find("Extra.json"), std::string::npos) << error;

    fs::remove(c.content / "templates" / "Extra.json");
    // The content is again what passed at first, so this load must pass and leave a record for the
    // next step.
    ASSERT_NE(c.Load(&error), nullptr) << error;
    fs::remove(c.content / "courses" / "Map0.json");
    EXPECT_EQ(c.Load(&error), nullptr);
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

TEST(ContentCheckCache, ARecordForOtherRequirementsIsNotTrusted) {
    CachedContent c;
    std::string error;
    ASSERT_NE(c.Load(&error), nullptr) << error;
    // No byte of the content changes. The fixture has no Map9, so a load that relied on the old
    // record would wrongly succeed.
    c.requirements.RequireScenes({"Map9"});
    EXPECT_EQ(c.Load(&error), nullptr);
    EXPECT_NE(error.find("missing: the game needs the scene 'Map9'"), std::string::npos) << error;
}

TEST(ContentCheckCache, ADamagedRecordMeansAFullCheckThatWritesItAnew) {
    // In turn: an empty file, a header alone, a key that is too short, and a record of the right
    // form whose key does not belong to this content.
    const char* kDamage[] = {"", "plovane content check 1\n",
                             "plovane content check 1\nkey 123\nscenes.json\n",
                             "plovane content check 1\nkey 0123456789abcdef0123456789abcdef\nscenes.json\n"};
    for (const char* damage : kDamage) {
        SCOPED_TRACE(damage);
        CachedContent c;
        std::string error;
        ASSERT_NE(c.Load(&error), nullptr) << error;
        const std::string key = ContentCheckCache::Read(c.cache)->key;
        c.Write(c.cache, damage);
        ASSERT_NE(c.Load(&error), nullptr) << error;
        std::optional<ContentCheckCache::Record> record = ContentCheckCache::Read(c.cache);
        ASSERT_TRUE(record);
        // The same content and requirements must give the same key again.
        EXPECT_EQ(record->key, key);
        // The planted records list one file at most, so four or more shows that the full check
        // wrote the list anew.
        EXPECT_GE(record->files.size(), 4u);
    }
}

TEST(ContentCheckCache, ARecordThatIsNoRegularFileOrNamesADirectoryMeansAFullCheck) {
    // Each record is planted after a passed check; the start must neither follow it nor hang on it,
    // check in full, and leave a record it can read (a link is replaced, its target untouched).
    struct Case {
        const char* name;
        // Runs after a passed load, so `cache` already exists and must be removed before a link or
        // FIFO can take its place.
        std::function<void(CachedContent&)> plant;
    };
    const Case cases[] = {
        {"a link to a file of the player's",
         [](CachedContent& c) {
             c.Write(c.dir / "mine", "the player's own file\n");
             fs::remove(c.cache);
             fs::create_symlink(c.dir / "mine", c.cache);
         }},
        {"a dangling link",
         [](CachedContent& c) {
             fs::remove(c.cache);
             // Writing through this link would create `nowhere`, which is looked for after the
             // load.
             fs::create_symlink(c.dir / "nowhere", c.cache);
         }},
        {"a link to /dev/zero",
         [](CachedContent& c) {
             fs::remove(c.cache);
             // Reading /dev/zero never reaches an end, so a read without a bound would not return.
             fs::create_symlink("/dev/zero", c.cache);
         }},
        {"a FIFO",
         [](CachedContent& c) {
             fs::remove(c.cache);
             // Opening a FIFO for reading waits for a writer, and none comes here.
             ASSERT_EQ(mkfifo(c.cache.c_str(), 0644), 0);
         }},
        {"a record naming a directory",
         [](CachedContent& c) {
             // The key is the genuine one, so the only odd part of the record is its entry, a
             // directory.
             const std::string key = ContentCheckCache::Read(c.cache)->key;
             c.Write(c.cache, "plovane content check 1\nkey " + key + "\ncourses\n");
         }},
        {"a record larger than 1 MiB",
         [](CachedContent& c) {
             // The two lines before the filler take 24 and 37 bytes and the last newline one, so
             // the file is 62 bytes over the bound.
             c.Write(c.cache, "plovane content check 1\nkey 0123456789abcdef0123456789abcdef\n" +
                                  std::string(kMebibyte, 'x') + "\n");
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CachedContent c;
        std::string error;
        ASSERT_NE(c.Load(&error), nullptr) << error;
        k.plant(c);
        // Captured only to keep the output quiet. The capture must be ended before the next case
        // starts one, as googletest allows one at a time.
        testing::internal::CaptureStderr();
        EXPECT_NE(c.Load(&error), nullptr) << error;
        testing::internal::GetCapturedStderr();
        // is_symlink looks at the path itself without following it, so false means that the link
        // is gone.
        EXPECT_FALSE(fs::is_symlink(c.cache));
        EXPECT_TRUE(ContentCheckCache::Read(c.cache)) << "the full check wrote a record of its own";
        // Only the first case makes this file; its line must have survived the writing of the new
        // record.
        if (fs::exists(c.dir / "mine")) {
            std::ifstream mine(c.dir / "mine");
            std::string text;
            std::getline(mine, text);
            EXPECT_EQ(text, "the player's own file");
        }
        EXPECT_FALSE(fs::exists(c.dir / "nowhere")) << "a dangling link makes no file";
    }
}

TEST(ContentCheckCache, ALinkedRecordIsNamedInOneLine) {
    CachedContent c;
    std::string error;
    ASSERT_NE(c.Load(&error), nullptr) << error;
    fs::remove(c.cache);
    fs::create_symlink("/dev/zero", c.cache);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ContentCheckCache::Read(c.cache));
    // Compared whole, so a second line or a repeated message fails the test as well.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "plovane: the content-check record " + c.cache.string() +
                  " is a symbolic link; checking the content in full\n");
}

}  // namespace
}  // namespace plovane
