// Small fixtures for engine tests: an engine with an active empty scene, and a scene source that
// builds scenes from C++ functions.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/scene/engine.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_source.h"

namespace plovane::test {

class FunctionSceneSource : public SceneSource {
  public:
    using Builder = std::function<void(Scene&)>;
    std::map<std::string, Builder> scenes;
    std::map<std::string, std::function<std::unique_ptr<Node>()>> templates;

    bool BuildScene(const std::string& name, Scene& scene, std::string* error) override {
        auto it = scenes.find(name);
        if (it == scenes.end()) {
            *error = "no scene " + name;
            return false;
        }
        it->second(scene);
        return true;
    }
    std::unique_ptr<Node> BuildTemplate(const std::string& name, std::string* error) override {
        auto it = templates.find(name);
        if (it == templates.end()) {
            *error = "no template " + name;
            return nullptr;
        }
        return it->second();
    }
    bool HasTemplate(const std::string& name) const override { return templates.count(name) > 0; }
};

/// An engine whose active scene "Test" starts empty; Root() is a root node to hang things on.
struct EngineFixture {
    Engine engine;
    Node* root = nullptr;

    EngineFixture() {
        auto scene = std::make_unique<Scene>("Test", 0);
        root = scene->CreateRoot("Root");
        engine.scenes()._activate(std::move(scene));
    }
    Scene& scene() { return *engine.scenes().activeScene(); }
    /// Runs n frames of 1/60 s.
    void Frames(int n, float seconds = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) engine.Frame(seconds);
    }
};

}  // namespace plovane::test
