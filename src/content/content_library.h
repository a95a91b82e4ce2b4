// ContentLibrary: the scenes and templates of a content directory, read and checked once at start-up
// and then built on demand from the parsed files (content/README.md describes the format).
//   scenes.json               the scenes in build-index order, each made of one or more scene files
//   <scene files>.json        root nodes, sky and gravity; "include" pulls in shared files first; a
//                             "course" (courses/MapN.json) is built into its nodes by the CourseBuilder
//   templates/<Name>.json     one node each, instantiated by name
// Loading checks everything: JSON syntax, keys and value types, component types and fields, template
// and node references, and the nodes the game requires. Every problem found is reported, each naming
// its file and the JSON pointer inside it. With a check cache (ContentCheckCache) a start whose files,
// program and requirements are those of the last passed check only reads and hashes the files; each is
// parsed when a scene or template first needs it.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "content/component_readers.h"
#include "content/content_error.h"
#include "content/content_requirements.h"
#include "content/course_builder.h"
#include "content/node_builder.h"
#include "content/stair_skin_source.h"
#include "platform/core/math.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_source.h"

namespace plovane {

class ContentHash;
class SceneManager;

struct ContentLoadOptions {
    const ContentRequirements* requirements = nullptr;  // null: the game's
    std::filesystem::path checkCacheFile;               // empty: always the full check
};

class ContentLibrary : public SceneSource {
  public:
    /// Reads and checks the content under `contentDir` with the game's component readers and
    /// requirements; null, with every problem one per line in `error`, when anything is wrong.
    static std::unique_ptr<ContentLibrary> Load(const std::filesystem::path& contentDir, std::string* error);
    /// The same with the given requirements in place of the game's.
    static std::unique_ptr<ContentLibrary> Load(const std::filesystem::path& contentDir, std::string* error,
                                                const ContentRequirements& requirements);
    /// The same with `options`: a passed check is recorded in, and trusted from, the check cache file.
    static std::unique_ptr<ContentLibrary> Load(const std::filesystem::path& contentDir, std::string* error,
                                                const ContentLoadOptions& options);
    ~ContentLibrary() override;

    /// Registers every scene with `scenes` in the order of scenes.json (build indices 0, 1, …).
    void RegisterScenes(SceneManager& scenes) const;
    /// A digest of the content that decides play: the path and bytes of every scene, course and
    /// template file read (art, sounds and strings are not among them). Replays name it.
    std::string playDigest() const;
    /// Scene names in build-index order.
    std::vector<std::string> sceneNames() const;
    /// Template names, sorted ("Stair", "ui/Panel").
    std::vector<std::string> templateNames() const;

    bool BuildScene(const std::string& name, Scene& scene, std::string* error) override;
    std::unique_ptr<Node> BuildTemplate(const std::string& resourceName, std::string* error) override;
    bool HasTemplate(const std::string& resourceName) const override {
        return templates_.count(resourceName) > 0;
    }

  private:
    struct ContentFile {
        std::string display;  // the name messages use
        std::string text;     // the bytes read, kept until parsed
        std::string digest;   // ContentHash of the bytes read
        bool readable = false;
        bool parseTried = false;
        nlohmann::json json;
        bool parsed = false;
        // The file's own scene is its only user (a course): its JSON (or, before the first parse, its
        // text) is let go when not in use, and read again, digest checked, when next needed.
        bool singleUse = false;
        bool released = false;
        // Scene files only, read once:
        bool headerRead = false;
        std::vector<std::pair<std::string, std::string>> includes;  // path, pointer of the entry
        std::optional<SkyMaterial> sky;
        std::optional<std::vector<SkyMaterial>> skyBox;  // the level controller's two skies
        std::optional<Vec3> gravity;
        std::optional<Course> course;  // read and checked with the header
        bool courseValid = true;
    };
    struct SceneEntry {
        std::string name;
        std::vector<std::pair<std::string, std::string>> listed;  // files of scenes.json: path, pointer
        bool resolved = false;                                    // parts read from `listed`
        std::vector<ContentFile*> parts;                          // in build order, includes first
        std::string ownFile;                             // display name of the last file listed for the scene
        std::optional<SkyMaterial> sky;                  // the last part's that has one
        std::optional<std::vector<SkyMaterial>> skyBox;  // likewise
        std::optional<Vec3> gravity;
        bool complete = true;  // every file of the scene could be read and parsed
    };

    explicit ContentLibrary(std::filesystem::path dir);
    struct TemplateEntry {
        ContentFile* file = nullptr;
        NodeBuilder::TemplateSource source;  // its node is set once the file is parsed
    };

    /// The file at `relative` (to the content directory), read but not parsed; null, with an error at
    /// `pointer` of `from` unless `quiet`, when it cannot be read or is outside the directory.
    ContentFile* _read(const std::string& relative, const std::string& from, const std::string& pointer,
                       bool quiet = false);
    /// Parses `file` once; false, with the error recorded the first time, when it is no JSON object.
    bool _parse(ContentFile& file);
    /// Lets the parsed JSON (or the unparsed text) of a single-use file go; the next _parse reads the
    /// file again.
    void _release(ContentFile& file);
    /// Reads a released file again into its text; false, with an error, when it cannot be read or is
    /// no longer the file that was checked.
    bool _reread(ContentFile& file);
    /// Marks the files that scenes.json lists for one scene only as single-use.
    void _markSingleUse();
    /// _read, then _parse.
    ContentFile* _readParsed(const std::string& relative, const std::string& from,
                             const std::string& pointer);
    /// Loads from the files of `record` without the check when they, the program and `requirements`
    /// give its key; false otherwise.
    bool _loadTrusted(const std::filesystem::path& cacheFile, const ContentRequirements& requirements);
    /// The key of what was read: program, requirements, template files and each file's digest.
    std::string _key(const ContentRequirements& requirements,
                     const std::vector<std::filesystem::path>& templateFiles) const;
    /// Adds the path and digest of every file read, in path order.
    void _addFileDigests(ContentHash& hash) const;
    std::vector<std::filesystem::path> _templateFiles() const;
    /// Reads scenes.json. For the check, each scene's files are then read and checked by _check, one
    /// scene after another; otherwise the texts already read for the key are let go.
    void _readSceneList(bool forCheck);
    void _resolveParts(SceneEntry& entry);
    void _readSceneHeader(ContentFile& file);
    void _addPart(SceneEntry& scene, ContentFile& file, std::vector<ContentFile*>& including);
    /// Registers every template file; parsed now only when `parse`.
    void _readTemplates(const std::vector<std::filesystem::path>& found, bool parse);
    const NodeBuilder::TemplateSource* _templateOrNull(const std::string& name);
    using Origins = std::unordered_map<const Node*, NodeBuilder::Origin>;
    void _check(const ContentRequirements& requirements);
    /// Looks up `paths` in `roots` (a scene's roots in build order); `origins` say where nodes were
    /// described, for the messages.
    void _checkRequiredNodes(const SceneEntry& entry, const std::vector<const Node*>& roots,
                             const std::vector<std::string>& paths,
                             const std::vector<const Origins*>& origins);
    /// The unit pieces of the stair skins when `entry` has a course, else none.
    std::vector<std::unique_ptr<Node>> _buildStairSkins(const SceneEntry& entry);
    /// The roots of one part of a scene, in build order: its course's, then its nodes'. Node references
    /// are left to `builder`; built nodes are noted in `origins` unless it is null.
    std::vector<std::unique_ptr<Node>> _buildPart(ContentFile& part,
                                                  std::shared_ptr<StairSkinSource> stairSkins,
                                                  NodeBuilder& builder, Origins* origins);
    /// Builds `entry` into `scene` from the parsed files; errors go to `errors`.
    void _build(SceneEntry& entry, Scene& scene, std::vector<ContentError>& errors);
    /// A builder over the library's templates. One `forPlay` builds checked content: it looks for no
    /// unknown keys (the load's check did), and nodes marked "deferred" are stand-ins that this library
    /// fills when they are first turned on (see _buildDeferred).
    NodeBuilder _builder(std::vector<ContentError>& errors, bool forPlay = false);
    /// Fills the stand-in `node` from the template `name`. Its faults (none, once the start-up check has
    /// passed) go to stderr: the node stays as far as it could be built.
    void _buildDeferred(Node& node, const std::string& name);
    /// The stair skins' unit pieces, each built on first need and kept (the courses' decorative stairs).
    std::shared_ptr<StairSkinSource> _stairSkinSource();
    /// Moves the faults of files parsed on demand (in errors_) to `errors`.
    void _collectErrors(std::vector<ContentError>& errors);
    /// The tree under `node` (built by the course builder) was described at `origin`: recorded for the
    /// root, which its nodes' lookups reach through their parents.
    static void _recordOrigin(const Node& node, const NodeBuilder::Origin& origin,
                              std::unordered_map<const Node*, NodeBuilder::Origin>& origins);

    std::filesystem::path dir_;
    ComponentReaders readers_;
    std::map<std::string, std::unique_ptr<ContentFile>> files_;  // by normalised relative path
    std::vector<SceneEntry> scenes_;
    std::map<std::string, TemplateEntry> templates_;
    std::vector<ContentError> errors_;  // of what is being read now (the load, or a lazy part of a build)
    std::shared_ptr<StairSkinSource> stairSkins_;
    std::set<std::string> singleUse_;        // normalised paths that scenes.json lists for one scene only
    const SceneEntry* lastBuilt_ = nullptr;  // its single-use files stay parsed until another is built
    // Stand-ins built by this library hold a weak reference to it: one that outlives the library stays
    // as it is when turned on.
    std::shared_ptr<ContentLibrary*> self_ = std::make_shared<ContentLibrary*>(this);
};

}  // namespace plovane
