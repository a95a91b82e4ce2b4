// ContentRequirements: what the game's code looks up by name in the content, checked when the content
// is loaded so that a missing node is reported with its file instead of failing later in play.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace plovane {

class ContentRequirements {
  public:
    /// Every scene whose name starts with `sceneNamePrefix` must hold each of `paths`, slash paths
    /// from one of its roots ("Canvas/GamePlay/StartBtn").
    void RequireNodes(const std::string& sceneNamePrefix, std::vector<std::string> paths) {
        nodes_.emplace_back(sceneNamePrefix, std::move(paths));
    }
    /// Each of `names` must be a template (content/templates/<name>.json).
    void RequireTemplates(std::vector<std::string> names) {
        templates_.insert(templates_.end(), names.begin(), names.end());
    }

    /// Each of `names` must be a scene of scenes.json (the game loads them by name).
    void RequireScenes(std::vector<std::string> names) {
        scenes_.insert(scenes_.end(), names.begin(), names.end());
    }

    /// The paths that the scene `sceneName` must hold, in the order they were required.
    std::vector<std::string> NodesFor(const std::string& sceneName) const {
        std::vector<std::string> paths;
        for (auto& [prefix, list] : nodes_)
            if (sceneName.starts_with(prefix)) paths.insert(paths.end(), list.begin(), list.end());
        return paths;
    }
    const std::vector<std::string>& templates() const { return templates_; }
    const std::vector<std::string>& scenes() const { return scenes_; }
    /// Each scene-name prefix with its paths, in the order they were required.
    const std::vector<std::pair<std::string, std::vector<std::string>>>& nodes() const { return nodes_; }

  private:
    std::vector<std::pair<std::string, std::vector<std::string>>> nodes_;  // scene-name prefix, paths
    std::vector<std::string> templates_;
    std::vector<std::string> scenes_;
};

}  // namespace plovane
