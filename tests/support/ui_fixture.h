// A UI test bench: a 540 × 960 screen (half the reference size) with one canvas and an event system in
// the engine. Positions in the helpers are reference units from the canvas centre; the pointer speaks
// pixels, so one unit is half a pixel.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"
#include "support/test_scene.h"

namespace plovane::test {

struct UiFixture : EngineFixture {
    EventSystem events{engine};
    Node* canvas;
    std::vector<std::string> clicks;

    UiFixture() {
        Canvas::SetScreenSize({540, 960});
        canvas = AddCanvas("Canvas", 0);
    }

    Node* AddCanvas(const std::string& name, int sortOrder) {
        Node* c = root->CreateChild(name);
        c->AddComponent<Canvas>(sortOrder);
        c->AddComponent<UiRect>();
        return c;
    }
    Node* AddImage(Node* parent, const std::string& name, Vec2 at, Vec2 size = {200, 100}) {
        Node* n = parent->CreateChild(name);
        n->AddComponent<UiRect>(UiRectDef{.anchoredPosition = at, .sizeDelta = size});
        n->AddComponent<Image>();
        return n;
    }
    Button* AddButton(Node* parent, const std::string& name, Vec2 at) {
        auto* b = AddImage(parent, name, at)->AddComponent<Button>();
        b->AddClickListener([this, name] { clicks.push_back(name); });
        return b;
    }
    /// Screen pixels of a point given in reference units from the canvas centre.
    static Vec2 Px(Vec2 units) { return {270 + units.x * 0.5f, 480 + units.y * 0.5f}; }

    void Press(Vec2 units) {
        engine.input().InjectPress(Px(units));
        Frames(1);
    }
    void Move(Vec2 units) {
        engine.input().InjectMove(Px(units));
        Frames(1);
    }
    void Release(Vec2 units) {
        engine.input().InjectRelease(Px(units));
        Frames(1);
    }
    void Tap(Vec2 units) {
        Press(units);
        Release(units);
    }
};

}  // namespace plovane::test
