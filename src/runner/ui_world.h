// World placement of screen-canvas UI, for the flights that move UI "in world units": one world unit
// is 100 reference units of the 1080-wide canvas, so the coin icon's 30 units per second cross the
// screen in about a third of a second.
#pragma once

#include "platform/core/math.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_rect.h"

namespace plovane {

struct UiWorld {
    static constexpr float kReferenceUnitsPerWorldUnit = 100;

    static float PixelsPerWorldUnit() { return Canvas::scaleFactor() * kReferenceUnitsPerWorldUnit; }
    /// The pivot of `rect` in world units.
    static Vec2 PositionOf(const UiRect& rect) { return rect.WorldPosition() * (1 / PixelsPerWorldUnit()); }
    static void SetPosition(UiRect& rect, Vec2 world) { rect.SetWorldPosition(world * PixelsPerWorldUnit()); }
};

}  // namespace plovane
