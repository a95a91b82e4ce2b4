// ComponentReaders: the component types that content files may name, each with the function that adds
// the component to a node and reads its fields:
//   {"type": "Image", "sprite": "ui/logo", "color": [1, 1, 1, 0.5]}
// A reader asks for every field it knows through the ContentReader, so fields it never asked for are
// reported as unknown.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace plovane {

class ContentReader;
class Node;

class ComponentReaders {
  public:
    using ReadFunction = std::function<void(Node& node, const nlohmann::json& fields, ContentReader& r)>;

    /// Adds (or replaces) the reader of the component type `typeName`.
    void Register(const std::string& typeName, ReadFunction read);
    /// The reader of `typeName`, or null when no such type is registered.
    const ReadFunction* FindOrNull(const std::string& typeName) const;
    /// Registered type names, sorted.
    std::vector<std::string> typeNames() const;

  private:
    std::map<std::string, ReadFunction> readers_;
};

/// Registers the engine's components: UiRect, Canvas, Image, Text, Button, Slider, ScrollView,
/// GridLayout, ModelView, CanvasGroup, BoxCollider, RigidBody, MeshRenderer, Camera.
void RegisterPlatformComponentReaders(ComponentReaders& readers);

}  // namespace plovane
