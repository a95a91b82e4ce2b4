// SceneManager: scenes by name and build index, single and background loads, templates, and nodes kept
// across loads. A load replaces the active scene at the end of the frame (frame step 6).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/scene/scene.h"

namespace plovane {

class Engine;
class Node;
class SceneSource;

/// A background load. The scene is built in the background and reports progress 0.9 once ready; it
/// replaces the active scene only after `allowSceneActivation` is set (progress 1, done).
class AsyncSceneLoad {
  public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = false;

  private:
    friend class SceneManager;
    std::string name_;
    std::unique_ptr<Scene> prepared_;
    float progress_ = 0;
    bool done_ = false;
};

class SceneManager {
  public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();

    /// The scene manager of the current engine.
    static SceneManager& Get();

    void SetSource(SceneSource* source) { source_ = source; }
    SceneSource* source() const { return source_; }
    /// Registers a scene name under the next build index (0, 1, …).
    void RegisterScene(const std::string& name);
    /// Build index of `name`, or -1 when it is not registered.
    int BuildIndexOf(const std::string& name) const;
    int sceneCount() const { return int(order_.size()); }

    /// Replaces the active scene with `name` at the end of this frame.
    void LoadScene(const std::string& name);
    /// Starts a background load of `name` (see AsyncSceneLoad).
    std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(const std::string& name);

    Scene* activeScene() const { return active_.get(); }
    int activeSceneBuildIndex() const { return active_ ? active_->buildIndex() : -1; }
    /// The scene that holds the nodes kept across loads.
    Scene& persistentScene() { return *persistent_; }
    /// Moves the root of `node` out of its scene so that it survives scene loads.
    void KeepAcrossLoads(Node* node);

    /// Instantiates the template `resourceName` under `parent` (a root of the active scene when null).
    /// Returns null, with a line on stderr, when the template is unknown.
    Node* InstantiateTemplate(const std::string& resourceName, Node* parent);

    /// Called after a scene became active (event log, tests).
    void SetSceneLoadedListener(std::function<void(Scene&)> listener) {
        loadedListener_ = std::move(listener);
    }
    /// First content error of a load (the program exits with status 3); empty when none.
    const std::string& contentError() const { return contentError_; }

    /// Frame step 6: builds pending background loads, activates ready ones, performs single loads.
    void _endOfFrame();
    /// Makes `scene` the active scene now (tests and start-up).
    void _activate(std::unique_ptr<Scene> scene);

  private:
    std::unique_ptr<Scene> _build(const std::string& name);

    Engine& engine_;
    SceneSource* source_ = nullptr;
    std::vector<std::string> order_;
    std::map<std::string, int> indexOf_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::string pendingSingle_;
    std::vector<std::shared_ptr<AsyncSceneLoad>> async_;
    std::function<void(Scene&)> loadedListener_;
    std::string contentError_;
};

}  // namespace plovane
