#include "content/node_builder.h"

#include <algorithm>

#include "content/component_readers.h"
#include "platform/scene/node.h"

namespace plovane {

namespace {
// Layers run from 0 to 31.
constexpr int kLayerCount = 32;

/// The node `path` leads to from `from`, segment by segment; ".." is the parent. Null when it leads
/// nowhere.
Node* Follow(Node* from, const std::string& path) {
    Node* current = from;
    size_t start = 0;
    // For "../Bg" the first pass takes ".." and moves to the parent, then start becomes 3 and the
    // second pass looks up "Bg" and stops. Empty segments are skipped, so an empty path gives the
    // starting node and a trailing slash changes nothing. Going above the root or missing a name
    // makes current null and ends the loop.
    while (current && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..")
            current = current->parent();
        else if (!part.empty())
            current = current->FindOrNull(part);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return current;
}
}  // namespace

// The readers and the error list are held by reference and must outlive the builder.
NodeBuilder::NodeBuilder(const ComponentReaders& readers, TemplateLookup templates,
                         std::vector<ContentError>& errors)
    : readers_(readers), templates_(std::move(templates)), errors_(errors) {}

std::unique_ptr<Node> NodeBuilder::BuildNode(const nlohmann::json& json, const std::string& file,
                                             const std::string& pointer) {
    if (!json.is_object()) {
        errors_.push_back(
            {file, pointer,
             "expected a node object, got " + std::string(json.is_array() ? "a list" : json.type_name())});
        return nullptr;
    }
    if (std::unique_ptr<Node> known = _knownStandIn(json)) return known;
    // The counter includes the nodes of enclosing templates. With 64 nodes open, the next one
    // inside them is refused.
    if (depth_ >= kDeepestNodes) {
        errors_.push_back(
            {file, pointer, "nodes nested deeper than " + std::to_string(kDeepestNodes) + " levels"});
        return nullptr;
    }
    // Counts this node for as long as the function runs and takes it off again on any way out,
    // including an exception.
    struct Deeper {
        int& depth;
        explicit Deeper(int& d) : depth(++d) {}
        ~Deeper() { --depth; }
    } deeper(depth_);
    ContentReader r(json, file, pointer, errors_);
    if (keysTrusted_) r.TrustKeys();
    std::string name = r.RequiredString("name");
    // Checked even when deferral is off, so the start-up check reports a wrongly marked node
    // although it builds it at once.
    const bool deferred = _deferrable(r);
    const bool standIn = deferred && defer_;
    std::unique_ptr<Node> node;
    if (r.Has("template")) {
        std::string templateName = r.String("template");
        if (!templateName.empty())
            node = standIn ? _standIn(templateName, file, r.PointerOf("template"))
                           : BuildTemplate(templateName, file, r.PointerOf("template"));
    }
    // Also reached when the template could not be built: a plain node takes its place, so that the
    // components and children written here are still read and their errors collected.
    if (!node) node = std::make_unique<Node>();
    // For an instance, the template's root was recorded under the same pointer while it was built;
    // this overwrites that entry with the place of the instance.
    if (origins_) (*origins_)[node.get()] = {file, pointer};
    node->SetName(name);
    _readRootFields(*node, r);
    r.ForEach("components", [&](const nlohmann::json& fields, const std::string& at) {
        _readComponent(*node, fields, file, at);
    });
    r.ForEach("children", [&](const nlohmann::json& child, const std::string& at) {
        // A child that yields null has already reported its error and is left out.
        if (auto built = BuildNode(child, file, at)) node->_adoptChild(std::move(built));
    });
    r.Finish();
    if (standIn && node->buildDeferred() && !r.failed()) _keepStandIn(json, *node);
    return node;
}

NodeBuilder::TemplateSource::RootFields NodeBuilder::TemplateSource::RootFields::Of(const Node& node) {
    // The name is not part of the snapshot: an instance always gives its own, and StandIn stores
    // it separately.
    return {node.tag(),           node.layer(),         node.activeSelf(),
            node.localPosition(), node.localRotation(), node.localScale()};
}

void NodeBuilder::TemplateSource::RootFields::ApplyTo(Node& node) const {
    node.SetTag(tag);
    node.SetLayer(layer);
    node.SetActive(active);
    node.SetLocalPosition(position);
    node.SetLocalRotation(rotation);
    node.SetLocalScale(scale);
}

std::unique_ptr<Node> NodeBuilder::_knownStandIn(const nlohmann::json& json) const {
    if (!_keepsStandIns()) return nullptr;
    const auto& known = openSources_.back()->standIns;
    // The key is the address of the JSON object, not its content, so two equal objects at
    // different places have separate entries.
    auto it = known.find(&json);
    if (it == known.end()) return nullptr;
    auto node = std::make_unique<Node>(it->second.name);
    it->second.fields.ApplyTo(*node);
    node->DeferBuild(it->second.build);
    return node;
}

void NodeBuilder::_keepStandIn(const nlohmann::json& json, const Node& node) const {
    if (!_keepsStandIns()) return;
    openSources_.back()->standIns.emplace(
        &json,
        TemplateSource::StandIn{node.name(), TemplateSource::RootFields::Of(node), node.sharedBuild()});
}

bool NodeBuilder::_deferrable(ContentReader& r) {
    if (!r.Bool("deferred", false)) return false;
    // Only the first fault is reported. "active" counts as true when absent, so a deferred node
    // must state false explicitly.
    const char* fault = nullptr;
    if (!r.Has("template"))
        fault = "a node built when first shown needs a template";
    else if (r.Bool("active", true))
        fault = "a node built when first shown must start off (\"active\": false)";
    else if (r.Has("components") || r.Has("children"))
        fault = "a node built when first shown takes its components and children from its template";
    if (fault) r.Error("deferred", fault);
    return !fault;
}

// The node's present values are the defaults, so an absent key leaves what the template set.
// Calling this first for an inner template and then for the outer one gives the outer one the last
// word.
void NodeBuilder::_readRootFields(Node& node, ContentReader& r) {
    node.SetTag(r.String("tag", node.tag()));
    node.SetLayer(r.Int("layer", node.layer(), 0, kLayerCount - 1));
    node.SetActive(r.Bool("active", node.activeSelf()));
    node.SetLocalPosition(r.Vec3("position", node.localPosition()));
    // Without the key the rotation is left untouched, so an instance keeps that of its template.
    if (r.Has("euler")) node.SetLocalEulerAngles(r.Vec3("euler", {}));
    // A single number scales evenly: 2 becomes (2, 2, 2). A list sets the axes separately, and an
    // absent key keeps the present scale.
    if (const nlohmann::json* scale = r.Raw("scale")) {
        if (IsFloatNumber(*scale))
            node.SetLocalScale(Vec3{1, 1, 1} * scale->get<float>());
        else if (scale->is_array())
            node.SetLocalScale(r.Vec3("scale", node.localScale()));
        else
            r.Error("scale", "expected [x, y, z] or a number, got " + scale->dump());
    }
}

std::unique_ptr<Node> NodeBuilder::_standIn(const std::string& name, const std::string& file,
                                            const std::string& pointer) {
    const TemplateSource* source = templates_ ? templates_(name) : nullptr;
    if (!source || !source->node) {
        errors_.push_back({file, pointer, "unknown template '" + name + "'"});
        return nullptr;
    }
    if (!source->rootFields) {
        Node fields;
        _templateRootFields(fields, name, 0);
        source->rootFields = TemplateSource::RootFields::Of(fields);
    }
    auto node = std::make_unique<Node>();
    source->rootFields->ApplyTo(*node);
    if (!source->deferredBuild) source->deferredBuild = defer_(name);
    node->DeferBuild(source->deferredBuild);
    return node;
}

void NodeBuilder::_templateRootFields(Node& node, const std::string& name, int depth) {
    // The template was checked on its own at start; what it says wrongly is reported there, not here.
    constexpr int kDeepest = 16;  // deeper only in a template made from itself, which the check reports
    const TemplateSource* source = templates_ && depth < kDeepest ? templates_(name) : nullptr;
    if (!source || !source->node || !source->node->is_object()) return;
    std::vector<ContentError> ignored;
    ContentReader r(*source->node, source->file, "", ignored);
    r.TrustKeys();
    // The inner template goes first so that this one's keys override it: with layer 3 inside and 5
    // here the result is 5, and with no layer here it stays 3.
    if (r.Has("template")) _templateRootFields(node, r.String("template"), depth + 1);
    _readRootFields(node, r);
}

void NodeBuilder::FillFromTemplate(Node& node, const std::string& name) {
    const TemplateSource* source = templates_ ? templates_(name) : nullptr;
    if (!source || !source->node || !source->node->is_object()) {
        // No place in a content file is at hand at this point, so the error carries the template's
        // name as its file and names the node in the text.
        errors_.push_back(
            {name, "/", "unknown template '" + name + "' for '" + node.PathForMessages() + "'"});
        return;
    }
    // Stops a template made from itself from recursing without end; it returns without an error.
    if (std::find(openTemplates_.begin(), openTemplates_.end(), name) != openTemplates_.end()) return;
    openTemplates_.push_back(name);
    openSources_.push_back(source);
    const std::string& file = source->file;
    ContentReader r(*source->node, file, "", errors_);
    r.TrustKeys();  // only its components and children are read here
    if (r.Has("template")) FillFromTemplate(node, r.String("template"));
    r.ForEach("components", [&](const nlohmann::json& fields, const std::string& at) {
        _readComponent(node, fields, file, at);
    });
    r.ForEach("children", [&](const nlohmann::json& child, const std::string& at) {
        if (auto built = BuildNode(child, file, at)) node._adoptChild(std::move(built));
    });
    openSources_.pop_back();
    openTemplates_.pop_back();
}

void NodeBuilder::_readComponent(Node& node, const nlohmann::json& fields, const std::string& file,
                                 const std::string& pointer) {
    // The node and the reference list go to the reader so that a link read by the component can be
    // queued with its starting node.
    ContentReader r(fields, file, pointer, errors_, &node, &references_);
    if (keysTrusted_) r.TrustKeys();
    if (!fields.is_object()) {
        r.Error("", "expected a component object, got " + fields.dump());
        return;
    }
    r.Ignore("type");
    std::string type = r.RequiredString("type");
    if (type.empty()) return;
    const ComponentReaders::ReadFunction* read = readers_.FindOrNull(type);
    if (!read) {
        r.Error("type", "unknown component type '" + type + "'");
        return;
    }
    (*read)(node, fields, r);
    // Comes last, after the component's reader has taken its keys.
    r.Finish();
}

std::unique_ptr<Node> NodeBuilder::BuildTemplate(const std::string& name, const std::string& file,
                                                 const std::string& pointer) {
    const TemplateSource* source = templates_ ? templates_(name) : nullptr;
    if (!source || !source->node) {
        errors_.push_back({file, pointer, "unknown template '" + name + "'"});
        return nullptr;
    }
    if (std::find(openTemplates_.begin(), openTemplates_.end(), name) != openTemplates_.end()) {
        // If A contains B and B contains A again, the open list holds A and B, and the message
        // shows "A -> B -> A".
        std::string chain;
        for (const std::string& open : openTemplates_) chain += open + " -> ";
        errors_.push_back({file, pointer, "template '" + name + "' contains itself (" + chain + name + ")"});
        return nullptr;
    }
    openTemplates_.push_back(name);
    openSources_.push_back(source);
    // The empty pointer stands for the root of the template's own file, so errors inside the
    // template point there and not at the instance.
    std::unique_ptr<Node> node = BuildNode(*source->node, source->file, "");
    openSources_.pop_back();
    openTemplates_.pop_back();
    return node;
}

void NodeBuilder::ResolveReferences() {
    for (NodeReference& ref : references_) {
        // Paths start at the node that holds the component, and that node must still be alive. A
        // path that leads nowhere is reported and the remaining references are still resolved.
        Node* target = Follow(ref.from, ref.path);
        if (target)
            ref.assign(*target);
        else
            errors_.push_back({ref.file, ref.pointer,
                               "no node '" + ref.path + "' from '" + ref.from->PathForMessages() + "'"});
    }
    // Emptied so that a later call, after more has been built, handles only the new references.
    references_.clear();
}

}  // namespace plovane
