// NodeBuilder: turns the node objects of content files into node trees: name, tag, layer, active flag,
// transform, components through their readers, children, and templates instantiated in place (the
// node's own keys override the template's root, its components and children come after the
// template's). Node references between components are resolved once the whole scene or template is
// built. Every problem is collected as a ContentError; building goes on past it.
// A node object with "deferred": true (a template instance that starts off and adds no components or
// children of its own, such as a skin) is built, once deferral is on, as a stand-in with the
// template root's name, tag, layer and placement and its own keys over them; the template's components
// and children come when the node is first turned on (Node::DeferBuild). Node references from outside
// cannot lead into it. Without deferral (the start-up check) it is built at once like any instance.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "content/content_error.h"
#include "content/content_reader.h"
#include "platform/core/math.h"

namespace plovane {

class ComponentReaders;
class Node;

class NodeBuilder {
  public:
    /// Nodes nested deeper than this (counting the nodes of the templates they are made from) are a
    /// content error: building recurses once a level.
    static constexpr int kDeepestNodes = 64;

    /// A template's node object and the file it came from.
    struct TemplateSource {
        const nlohmann::json* node = nullptr;
        std::string file;
        /// What a stand-in of the template starts from (its root's fields over those of the templates
        /// it is made from), read at the first stand-in.
        struct RootFields {
            std::string tag;
            int layer = 0;
            bool active = true;
            Vec3 position{};
            Quat rotation{};
            Vec3 scale{1, 1, 1};

            static RootFields Of(const Node& node);
            void ApplyTo(Node& node) const;
        };
        mutable std::optional<RootFields> rootFields;
        /// The build its stand-ins share, made at the first.
        mutable std::shared_ptr<const std::function<void(Node&)>> deferredBuild;
        /// The stand-ins this template's own tree holds (a pool piece's skins), each as built the first
        /// time, by the node object it was built from: a template's JSON lives as long as its library.
        struct StandIn {
            std::string name;
            RootFields fields;
            std::shared_ptr<const std::function<void(Node&)>> build;
        };
        mutable std::unordered_map<const nlohmann::json*, StandIn> standIns;
    };
    /// The template called `name`, or null when there is none.
    using TemplateLookup = std::function<const TemplateSource*(const std::string& name)>;
    /// Where a built node was described.
    struct Origin {
        std::string file;
        std::string pointer;
    };

    /// The build that fills a stand-in from the template `name` when it is first turned on.
    using DeferFunction =
        std::function<std::shared_ptr<const std::function<void(Node&)>>(const std::string& name)>;

    NodeBuilder(const ComponentReaders& readers, TemplateLookup templates, std::vector<ContentError>& errors);

    /// Builds nodes marked "deferred" as stand-ins from now on, handing each to `defer` (null: at once).
    void DeferTemplatesTo(DeferFunction defer) { defer_ = std::move(defer); }
    /// The content was checked when it was loaded: unknown keys are no longer looked for (see
    /// ContentReader::TrustKeys).
    void TrustKeys() { keysTrusted_ = true; }

    /// Records from now on where every built node was described (null: stop recording).
    void RecordOriginsIn(std::unordered_map<const Node*, Origin>* origins) { origins_ = origins; }

    /// Builds the node object `json` found at `pointer` in `file`. Returns the node as far as its
    /// description could be read, or null when `json` is no object at all.
    std::unique_ptr<Node> BuildNode(const nlohmann::json& json, const std::string& file,
                                    const std::string& pointer);
    /// Builds a new tree from the template `name`; null, with an error at `pointer` of `file`, when there
    /// is no such template or it contains itself.
    std::unique_ptr<Node> BuildTemplate(const std::string& name, const std::string& file,
                                        const std::string& pointer);
    /// Adds the components and children of the template `name` (its inner template's first) to `node`,
    /// the stand-in of a deferred node. The template is not checked again here: the start-up check
    /// built it on its own.
    void FillFromTemplate(Node& node, const std::string& name);
    /// Resolves the node references of everything built so far; call once the trees are complete.
    void ResolveReferences();

  private:
    /// True when the node object read by `r` asks to be deferred and may be; a fault is reported.
    bool _deferrable(ContentReader& r);
    /// Tag, layer, active flag and placement from `r` over what `node` has.
    void _readRootFields(Node& node, ContentReader& r);
    /// The stand-in that `json`, in the tree of the template being built, gave last time; null when
    /// it gave none yet (or building is not for play).
    std::unique_ptr<Node> _knownStandIn(const nlohmann::json& json) const;
    /// Keeps `node`, a stand-in built from `json`, for _knownStandIn.
    void _keepStandIn(const nlohmann::json& json, const Node& node) const;
    /// Stand-ins are kept and reused: a build for play, inside a template's tree.
    bool _keepsStandIns() const { return defer_ && keysTrusted_ && !origins_ && !openSources_.empty(); }
    /// A stand-in for an instance of the template `name`, with the template root's fields.
    std::unique_ptr<Node> _standIn(const std::string& name, const std::string& file,
                                   const std::string& pointer);
    /// The root fields of template `name` and of the templates it is made from, innermost first.
    void _templateRootFields(Node& node, const std::string& name, int depth);
    void _readComponent(Node& node, const nlohmann::json& fields, const std::string& file,
                        const std::string& pointer);

    const ComponentReaders& readers_;
    TemplateLookup templates_;
    std::vector<ContentError>& errors_;
    std::vector<NodeReference> references_;
    std::vector<std::string> openTemplates_;          // templates being built, outermost first
    std::vector<const TemplateSource*> openSources_;  // their sources
    std::unordered_map<const Node*, Origin>* origins_ = nullptr;
    DeferFunction defer_;
    bool keysTrusted_ = false;
    int depth_ = 0;  // nodes being built, one inside the other (templates included)
};

}  // namespace plovane
