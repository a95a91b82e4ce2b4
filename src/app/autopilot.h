// Autopilot: the built-in player of --autoplay. It plays through the real input path only: it looks
// at the scene (panels, buttons, the course ahead, the backpack) and injects pointer presses and
// releases at screen points, which the event system and the player controller then handle exactly as
// a finger. It presses start, holds to climb walls and bridge gaps while the backpack allows, closes
// tips, climbs on the victory run, and presses next; after a failure it presses restart, or, every
// other time a rewarded advertisement is ready, skip.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/pointer_tapper.h"
#include "platform/math.h"

namespace plovane {

class Engine;
class Node;
class Scene;

class Autopilot {
public:
    explicit Autopilot(Engine& engine) : engine_(engine), tapper_(engine) {}

    /// Decides this frame's pointer events; call before Engine::Frame.
    void BeforeFrame();

private:
    /// Lifts a building finger, then taps the centre of `button`. False when it is not on screen.
    bool Tap(Node* button);
    /// True when the course ahead asks for steps: a wall higher than the feet or a gap.
    bool WantsToBuild(Scene& scene, Node& player);
    /// Height of the highest solid course top under the world point (x, z), if any.
    std::optional<float> GroundAt(Scene& scene, Vec3 point);
    /// World footprint and top of one solid course box.
    struct Ground {
        float minX, maxX, minZ, maxZ, top;
    };
    const std::vector<Ground>& GroundOf(Scene& scene);
    int BackpackPieces(Node& player) const;
    /// A point of the screen that no UI covers, for holding.
    Vec2 HoldPoint() const;

    Engine& engine_;
    PointerTapper tapper_;
    std::string groundScene_;  // name of the scene ground_ was read from
    std::vector<Ground> ground_;
    bool holding_ = false;
    Vec2 holdPoint_{};
    std::string panelSeen_;      // the end panel open since panelSince_
    double panelSince_ = 0;      // unscaled seconds
    double lastPanelTap_ = -100;  // unscaled seconds
    int failures_ = 0;  // failure panels seen; the first, third … are skipped through an advertisement
};

}  // namespace plovane
