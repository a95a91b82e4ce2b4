// Autopilot: the built-in player of --autoplay. It plays through the real input path only: it looks
// at the scene (panels, buttons, the course ahead, the backpack) and injects pointer presses and
// releases at screen points, which the event system and the player controller then handle exactly as
// a finger. It presses start, holds to climb walls and bridge gaps while the backpack allows, closes
// tips, climbs on the victory run, and presses next; after a failure it presses restart, or, every
// other time a rewarded advertisement is ready, skip. On gift levels it opens the boxes of the reward
// room, takes more keys when a rewarded advertisement is ready, and leaves; on the home screen, holding
// 5000 coins or more, it opens the skin shop, runs a draw on a page with a locked slot, selects the
// skin it won and closes the shop (autopilot_rewards.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/pointer_tapper.h"
#include "platform/core/math.h"

namespace plovane {

class Engine;
class Node;
class Scene;

class Autopilot {
  public:
    /// With `lateFrames` > 0 it holds and lets go as a person would: each change of mind acts from half
    /// to all of that many frames late (drawn from its own generator, seeded with `seed`, so the game's
    /// random draws stay as they are); a change undone in the meantime never acts.
    explicit Autopilot(Engine& engine, int lateFrames = 0, uint32_t seed = 0)
        : engine_(engine), tapper_(engine), lateFrames_(lateFrames), late_(seed) {}

    /// Decides this frame's pointer events; call before Engine::Frame.
    void BeforeFrame();
    /// Lets go of a finger held to build, if any: for a player that stops playing here.
    void LiftFinger();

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
        bool sweeps = false;  // the ground a turning or sliding hazard passes over
    };
    const std::vector<Ground>& GroundOf(Scene& scene);
    /// Widens the footprint `g` of a node that turns or slides in place to all the ground it sweeps;
    /// false for a node that stands still.
    static bool _sweep(const Node& n, Ground& g);
    int BackpackPieces(Node& player) const;
    /// A point of the screen that no UI covers, for holding.
    Vec2 HoldPoint() const;
    /// Whether to hold now, `wish` being what the course asks for this frame (see lateFrames).
    bool _late(bool wish);
    /// The reward room, while it is shown: true when this frame is spent on it.
    bool PlayRewardRoom(Node& canvas, double now);
    /// The skin shop, from the home screen: true when this frame is spent on it.
    bool PlaySkinShop(Scene& scene, Node& canvas, double now);

    Engine& engine_;
    PointerTapper tapper_;
    std::string groundScene_;  // name of the scene ground_ was read from
    std::vector<Ground> ground_;
    bool holding_ = false;
    Vec2 holdPoint_{};
    int lateFrames_ = 0;
    std::mt19937 late_;
    bool wish_ = false, acting_ = false;  // what it wants, what it does (lateFrames)
    int64_t actAt_ = 0;                   // the frame at which acting_ becomes wish_
    std::string panelSeen_;               // the end panel open since panelSince_
    double panelSince_ = 0;               // unscaled seconds
    double lastPanelTap_ = -100;          // unscaled seconds
    int failures_ = 0;
    // Reward room and skin shop.
    double roomWaitUntil_ = 0;          // unscaled seconds: the next press in the room waits for this
    int roomRefills_ = 0;               // more-keys advertisements taken in this visit
    bool roomAwaitingKeys_ = false;     // a more-keys advertisement was asked for
    const Scene* shopScene_ = nullptr;  // the scene whose shop was visited (one visit a scene)
    int shopStep_ = 0;                  // 0 closed, 1 open and settling, 2 drawing, 3 selecting, 4 closing
    double shopWaitUntil_ = 0;
    int shopPage_ = -1;             // page of the list in front the draw runs on
    std::vector<bool> shopLocked_;  // that page's slots locked before the draw  // failure panels seen; the
                                    // first, third … are skipped through an advertisement
};

}  // namespace plovane
