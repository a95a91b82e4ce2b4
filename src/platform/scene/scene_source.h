// Where scene and template content comes from (the content loader implements it). Building never
// fires component callbacks: the engine does that once the nodes are in a live scene.
#pragma once

#include <memory>
#include <string>

namespace plovane {

class Node;
class Scene;

class SceneSource {
  public:
    virtual ~SceneSource() = default;
    /// Builds the nodes of scene `name` into `scene`; false with a message naming file and place.
    virtual bool BuildScene(const std::string& name, Scene& scene, std::string* error) = 0;
    /// Builds a new detached node tree from the template `resourceName`, or null with a message.
    virtual std::unique_ptr<Node> BuildTemplate(const std::string& resourceName, std::string* error) = 0;
    virtual bool HasTemplate(const std::string& resourceName) const = 0;
};

}  // namespace plovane
