// ContentLibrary: the scenes and templates of a content directory, read and checked once at start-up
// and then built on demand from the parsed files (content/README.md describes the format).
//   scenes.json               the scenes in build-index order, each made of one or more scene files
//   <scene files>.json        root nodes, sky and gravity; "include" pulls in shared files first; a
//                             "course" (courses/MapN.json) is built into its nodes by the CourseBuilder
//   templates/<Name>.json     one node each, instantiated by name
// Loading checks everything: JSON syntax, keys and value types, component types and fields, template
// and node references, and the nodes the game requires. Every problem found is reported, each naming
// its file and the JSON pointer inside it.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "content/component_readers.h"
#include "content/content_error.h"
#include "content/content_requirements.h"
#include "content/course_builder.h"
#include "content/node_builder.h"
#include "platform/core/math.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_source.h"

namespace plovane {

class SceneManager;

class ContentLibrary : public SceneSource {
  public:
    /// Reads and checks the content under `contentDir` with the game's component readers and
    /// requirements; null, with every problem one per line in `error`, when anything is wrong.
    static std::unique_ptr<ContentLibrary> Load(const std::filesystem::path& contentDir, std::string* error);
    /// The same with the given requirements in place of the game's.
    static std::unique_ptr<ContentLibrary> Load(const std::filesystem::path& contentDir, std::string* error,
                                                const ContentRequirements& requirements);
    ~ContentLibrary() override;

    /// Registers every scene with `scenes` in the order of scenes.json (build indices 0, 1, …).
    void RegisterScenes(SceneManager& scenes) const;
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
        nlohmann::json json;
        bool parsed = false;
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
        std::vector<const ContentFile*> parts;           // in build order, includes first
        std::string ownFile;                             // display name of the last file listed for the scene
        std::optional<SkyMaterial> sky;                  // the last part's that has one
        std::optional<std::vector<SkyMaterial>> skyBox;  // likewise
        std::optional<Vec3> gravity;
        bool complete = true;  // every file of the scene could be read and parsed
    };

    explicit ContentLibrary(std::filesystem::path dir);
    /// The parsed file at `relative` (to the content directory); null, with an error at `pointer` of
    /// `from`, when it cannot be read or is outside the directory; null also when it does not parse.
    ContentFile* _read(const std::string& relative, const std::string& from, const std::string& pointer);
    void _readSceneList();
    void _readSceneHeader(ContentFile& file);
    void _addPart(SceneEntry& scene, ContentFile& file, std::vector<const ContentFile*>& including);
    void _readTemplates();
    using Origins = std::unordered_map<const Node*, NodeBuilder::Origin>;
    void _check(const ContentRequirements& requirements);
    /// Looks up `paths` in `roots` (a scene's roots in build order); `origins` say where nodes were
    /// described, for the messages.
    void _checkRequiredNodes(const SceneEntry& entry, const std::vector<const Node*>& roots,
                             const std::vector<std::string>& paths,
                             const std::vector<const Origins*>& origins);
    /// The unit pieces of the stair skins when `entry` has a course, else none.
    std::vector<std::unique_ptr<Node>> _buildStairSkins(const SceneEntry& entry) const;
    /// The roots of one part of a scene, in build order: its course's, then its nodes'. Node references
    /// are left to `builder`; built nodes are noted in `origins` unless it is null.
    std::vector<std::unique_ptr<Node>> _buildPart(const ContentFile& part,
                                                  const std::vector<const Node*>& stairSkins,
                                                  NodeBuilder& builder, Origins* origins) const;
    /// Builds `entry` into `scene` from the parsed files; errors go to `errors`.
    void _build(const SceneEntry& entry, Scene& scene, std::vector<ContentError>& errors) const;
    NodeBuilder _builder(std::vector<ContentError>& errors) const;
    /// Every node of the tree under `node` (built by the course builder) was described at `origin`.
    static void _recordOrigin(const Node& node, const NodeBuilder::Origin& origin,
                              std::unordered_map<const Node*, NodeBuilder::Origin>& origins);

    std::filesystem::path dir_;
    ComponentReaders readers_;
    std::map<std::string, std::unique_ptr<ContentFile>> files_;  // by normalised relative path
    std::vector<SceneEntry> scenes_;
    std::map<std::string, NodeBuilder::TemplateSource> templates_;
    std::vector<ContentError> errors_;
};

}  // namespace plovane
