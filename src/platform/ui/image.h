// Image: a picture drawn in its node's UI rectangle, tinted by its colour. The fill amount crops it
// horizontally from the left (1 draws all of it, 0.25 the left quarter), as a progress bar does. With
// raycastTarget on, it catches the pointer over its whole rectangle, whatever its alpha or fill.
#pragma once

#include <string>

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace plovane {

struct ImageDef {
    std::string sprite{};  // resource name of the picture ("ui/level_current"); empty: a plain box
    Color color{1, 1, 1, 1};
    float fillAmount = 1;       // 0 … 1, from the left
    bool raycastTarget = true;  // catches the pointer
};

class Image final : public Component {
  public:
    explicit Image(ImageDef def = {});

    const std::string& sprite() const { return def_.sprite; }
    void SetSprite(std::string sprite) { def_.sprite = std::move(sprite); }
    Color color() const { return def_.color; }
    void SetColor(Color color) { def_.color = color; }
    float alpha() const { return def_.color.a; }
    /// Changes the colour's alpha only.
    void SetAlpha(float alpha) { def_.color.a = alpha; }
    float fillAmount() const { return def_.fillAmount; }
    /// Clamped to 0 … 1.
    void SetFillAmount(float amount);
    bool raycastTarget() const { return def_.raycastTarget; }
    void SetRaycastTarget(bool on) { def_.raycastTarget = on; }

  private:
    ImageDef def_;
};

}  // namespace plovane
