// Text: a UTF-8 string drawn in its node's UI rectangle. A localised text also stores the key of its
// string; the localisation layer fills `text` from it. Texts let the pointer through unless
// raycastTarget is turned on.
#pragma once

#include <string>

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace plovane {

/// Where the text sits in its rectangle.
enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

struct TextDef {
    std::string text{};  // UTF-8
    int fontSize = 40;   // reference units (pixels of a 1080-wide screen)
    Color color{1, 1, 1, 1};
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool raycastTarget = false;
    std::string key{};  // localised string key; empty when the text is not localised
};

class Text final : public Component {
  public:
    explicit Text(TextDef def = {}) : def_(std::move(def)) {}

    const std::string& text() const { return def_.text; }
    void SetText(std::string text) { def_.text = std::move(text); }
    int fontSize() const { return def_.fontSize; }
    void SetFontSize(int size) { def_.fontSize = size; }
    Color color() const { return def_.color; }
    void SetColor(Color color) { def_.color = color; }
    float alpha() const { return def_.color.a; }
    /// Changes the colour's alpha only.
    void SetAlpha(float alpha) { def_.color.a = alpha; }
    TextAlignment alignment() const { return def_.alignment; }
    void SetAlignment(TextAlignment alignment) { def_.alignment = alignment; }
    bool raycastTarget() const { return def_.raycastTarget; }
    void SetRaycastTarget(bool on) { def_.raycastTarget = on; }
    const std::string& key() const { return def_.key; }
    void SetKey(std::string key) { def_.key = std::move(key); }

  private:
    TextDef def_;
};

}  // namespace plovane
