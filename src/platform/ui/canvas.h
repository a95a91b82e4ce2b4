// Canvas: the root of a UI tree. A screen canvas fills the screen and is scaled from a reference width
// of 1080 units: scale factor = screen width ÷ 1080, so its own rectangle is 1080 units wide and
// (screen height ÷ scale factor) high. Canvases with a higher sort order draw and hit-test on top; at
// equal sort order the one later in the scene hierarchy is on top. A world-space canvas (one that
// travels with a 3D node) is drawn through the camera and takes no pointer input.
// A canvas below another canvas is laid out as an ordinary rectangle of its parent's tree.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/scene/screen.h"
#include "platform/ui/ui_rect.h"

namespace plovane {

class Canvas final : public Component {
  public:
    static constexpr float kReferenceWidth = 1080;  // reference units across a screen canvas

    explicit Canvas(int sortOrder = 0) : sortOrder_(sortOrder) {}

    /// Screen size in pixels for every canvas of the current engine; the driver sets it (default
    /// 1080 × 1920). Forwards to Screen: with no engine the size is the default and a set does nothing.
    static void SetScreenSize(Vec2 pixels) { Screen::SetSize(pixels); }
    static Vec2 screenSize() { return Screen::size(); }
    /// Screen pixels per reference unit.
    static float scaleFactor() { return screenSize().x > 0 ? screenSize().x / kReferenceWidth : 1; }

    int sortOrder() const { return sortOrder_; }
    void SetSortOrder(int order) { sortOrder_ = order; }
    bool worldSpace() const { return worldSpace_; }
    void SetWorldSpace(bool worldSpace) { worldSpace_ = worldSpace; }

    /// No ancestor of this node carries a canvas.
    bool IsRootCanvas() const;
    /// A root screen canvas: its rectangle fills the screen (reference units, pivot at the centre).
    /// Other canvases: laid out by their UiRect like any UI node.
    UiFrame frame() const;

    /// Enabled root canvases of live scenes of the current engine, bottom first (the draw order); empty
    /// with no engine. Valid until a canvas is enabled or disabled or the frame ends.
    static const std::vector<Canvas*>& RootCanvasesInDrawOrder();

    void OnEnable() override;
    void OnDisable() override;

  private:
    int sortOrder_ = 0;
    bool worldSpace_ = false;
};

}  // namespace plovane
