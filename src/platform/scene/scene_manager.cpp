/*
 * Owns the active scene and a persistent one that outlives scene loads. Load requests are only
 * recorded; _endOfFrame() later builds them with _build() and swaps them in with _activate(), so a
 * scene is not replaced in the middle of the call that asked for it. Nodes reach the persistent
 * scene through KeepAcrossLoads().
 */
#include "platform/scene/scene_manager.h"

#include <cstdio>

#include "platform/scene/engine.h"
#include "platform/scene/engine_access.h"
#include "platform/scene/node.h"
#include "platform/scene/scene_source.h"

namespace plovane {

SceneManager::SceneManager(Engine& engine)
    : engine_(engine), persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1)) {}

SceneManager::~SceneManager() {
    for (Scene* scene : {active_.get(), persistent_.get()}) {
        if (!scene) continue;
        scene->_setUnloading();  // teardown callbacks see its nodes as inactive, as on a scene load
        for (auto& root : scene->roots()) EngineAccess::TearDown(engine_, *root);
    }
    // Both scenes are torn down before either is freed, so the active scene's nodes still exist
    // while the persistent ones are torn down.
    active_.reset();
    persistent_.reset();
}

SceneManager& SceneManager::Get() {
    return Engine::Current().scenes();
}

void SceneManager::RegisterScene(const std::string& name) {
    // Registering a name again keeps its first index, so indexes already handed out stay valid.
    if (indexOf_.count(name)) return;
    indexOf_[name] = int(order_.size());
    order_.push_back(name);
}

int SceneManager::BuildIndexOf(const std::string& name) const {
    auto it = indexOf_.find(name);
    return it == indexOf_.end() ? -1 : it->second;
}

void SceneManager::LoadScene(const std::string& name) {
    // A second request before the frame ends replaces the first.
    pendingSingle_ = name;
}

std::shared_ptr<AsyncSceneLoad> SceneManager::LoadSceneAsync(const std::string& name) {
    auto load = std::make_shared<AsyncSceneLoad>();
    load->name_ = name;
    // Shared with the caller, whose allowSceneActivation setting is read here at each frame end.
    async_.push_back(load);
    return load;
}

void SceneManager::KeepAcrossLoads(Node* node) {
    if (!node) return;
    while (node->parent()) node = node->parent();
    // The climb above ends at the root, so the whole tree moves, not just the given node.
    Scene* from = node->scene();
    if (!from || from == persistent_.get()) return;
    persistent_->AdoptRoot(from->DetachRoot(node));
}

Node* SceneManager::InstantiateTemplate(const std::string& resourceName, Node* parent) {
    std::string error;
    std::unique_ptr<Node> built = source_ ? source_->BuildTemplate(resourceName, &error) : nullptr;
    if (!built) {
        std::fprintf(stderr, "plovane: template '%s': %s\n", resourceName.c_str(),
                     error.empty() ? "no content source" : error.c_str());
        return nullptr;
    }
    Node* raw = built.get();
    if (parent) {
        parent->_adoptChild(std::move(built));
    } else if (active_) {
        active_->AdoptRoot(std::move(built));
    } else {
        // With neither a parent nor an active scene nothing can own the tree, so it is freed on
        // return.
        return nullptr;
    }
    if (engine_.IsLive(*raw)) EngineAccess::Awaken(engine_, *raw);
    return raw;
}

std::unique_ptr<Scene> SceneManager::_build(const std::string& name) {
    int index = BuildIndexOf(name);
    if (index < 0) {
        // The first content error is kept; later ones do not overwrite it.
        if (contentError_.empty()) contentError_ = "scene '" + name + "' is not registered";
        return nullptr;
    }
    auto scene = std::make_unique<Scene>(name, index);
    std::string error;
    if (!source_ || !source_->BuildScene(name, *scene, &error)) {
        if (contentError_.empty()) contentError_ = error.empty() ? "no content source" : error;
        return nullptr;
    }
    return scene;
}

void SceneManager::_activate(std::unique_ptr<Scene> scene) {
    if (active_) {
        // Set before teardown so that its callbacks already see the old nodes as inactive.
        active_->_setUnloading();
        for (auto& root : active_->roots()) EngineAccess::TearDown(engine_, *root);
        active_.reset();
    }
    active_ = std::move(scene);
    // Every node exists before any component is created.
    std::vector<Handle<Node>> roots;
    for (auto& root : active_->roots()) roots.push_back(Handle<Node>(root.get()));
    std::vector<Node*> resolved;
    for (auto& h : roots)
        if (Node* n = h.Resolve()) resolved.push_back(n);
    if (!resolved.empty()) EngineAccess::Awaken(engine_, resolved);
    // Comes after awakening, so the listener gets a scene whose components have been through it.
    if (loadedListener_) loadedListener_(*active_);
}

void SceneManager::_endOfFrame() {
    // Background loads: build on the first frame-end after the request, activate when allowed.
    std::shared_ptr<AsyncSceneLoad> toActivate;
    for (auto& load : async_) {
        // A load takes one step per frame end: built at one, activated at a later one at the
        // earliest. Only the first ready load is picked, and the others wait their turn.
        if (!load->prepared_ && !load->done_) {
            load->prepared_ = _build(load->name_);
            if (!load->prepared_) {
                load->done_ = true;  // a content error; the driver reports it
                continue;
            }
            load->progress_ = 0.9f;
        } else if (load->prepared_ && load->allowSceneActivation && !toActivate) {
            toActivate = load;
        }
    }
    if (!pendingSingle_.empty()) {
        std::string name = std::move(pendingSingle_);
        // Emptied before activation, so a LoadScene() call made while the new scene awakens is
        // kept for the next frame end.
        pendingSingle_.clear();
        // Built while the old scene is still active, so a failed build leaves that scene running.
        if (auto scene = _build(name)) _activate(std::move(scene));
        // A single load goes first; a ready background load stays in the list and is picked at a
        // later frame end.
        return;
    }
    if (toActivate) {
        // Marked finished before activation, so code that runs while the scene awakens already
        // sees the load as done.
        toActivate->progress_ = 1;
        toActivate->done_ = true;
        _activate(std::move(toActivate->prepared_));
        std::erase(async_, toActivate);
    }
    std::erase_if(async_, [](auto& l) { return l->done_; });
}

}  // namespace plovane
