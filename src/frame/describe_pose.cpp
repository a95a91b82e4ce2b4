// Poses in the frame description: the character and the end box moved at draw time from their animation
// controller's state. The nodes stay where the game put them; only what is drawn under a node with
// an Animator turns and shifts:
//   the model root (the node with the Animator, its origin at the feet): bob, lean, fall, sway, spin
//   "Spine", "Head", "LeftArm", "RightArm", "LeftLeg", "RightLeg" (or names containing them): limb
//   swings about the node's origin, its joint
//   "Lid": swings open about its back bottom edge once the state is "open" (or the bool "Open" is on)
#include <algorithm>
#include <cmath>
#include <string_view>

#include "frame/frame_describer.h"
#include "platform/scene/animator.h"
#include "platform/scene/mesh_renderer.h"
#include "platform/scene/node.h"

namespace plovane {

namespace {
constexpr float kTwoPi = 6.2831853f;
constexpr float kRunCyclesPerSecond = 1.6f;  // two steps a cycle
constexpr float kDanceBeatsPerSecond = 1.2f;
constexpr float kDanceSpinEverySeconds = 3;
constexpr float kDanceSpinSeconds = 0.8f;
constexpr float kLidOpenDegrees = 110;
constexpr float kLidOpenSeconds = 0.6f;

enum class Part { Other, Spine, Head, LeftArm, RightArm, LeftLeg, RightLeg, Lid };

Part PartOf(std::string_view name) {
    auto has = [&](std::string_view s) { return name.find(s) != std::string_view::npos; };
    if (name == "Lid") return Part::Lid;
    if (has("LeftArm")) return Part::LeftArm;
    if (has("RightArm")) return Part::RightArm;
    if (has("LeftLeg") || has("LeftUpLeg")) return Part::LeftLeg;
    if (has("RightLeg") || has("RightUpLeg")) return Part::RightLeg;
    if (has("Spine")) return Part::Spine;
    if (has("Head")) return Part::Head;
    return Part::Other;
}

float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

/// Overshoots a little past 1 and settles: a lid that flaps open.
float OutBack(float t) {
    t = std::clamp(t, 0.0f, 1.0f) - 1;
    const float s = 1.70158f;
    return 1 + t * t * ((s + 1) * t + s);
}

// A whole-body pose: rotations in degrees as Euler angles (z, then x, then y). Positive x leans the
// top forward (+z) and swings a hanging limb backwards; negative z raises a left arm sideways.
struct Pose {
    Vec3 lift{};  // units
    Vec3 body, spine, head, leftArm, rightArm, leftLeg, rightLeg;
};

Pose PoseFor(const std::string& state, float t) {
    Pose p;
    if (state == "run") {
        float swing = std::sin(kTwoPi * kRunCyclesPerSecond * t);
        p.lift.y = 0.05f * std::abs(std::cos(kTwoPi * kRunCyclesPerSecond * t));
        p.body = {10, 0, 0};
        p.spine = {4, 0, 0};
        p.head = {-8, 0, 0};
        p.leftLeg = {38 * swing, 0, 0};
        p.rightLeg = {-38 * swing, 0, 0};
        p.leftArm = {-32 * swing, 0, -8};
        p.rightArm = {32 * swing, 0, 8};
    } else if (state == "jump") {
        float k = Smooth(t / 0.15f);
        p.spine = {14 * k, 0, 0};
        p.leftLeg = {-70 * k, 0, -6 * k};
        p.rightLeg = {-55 * k, 0, 6 * k};
        p.leftArm = {-150 * k, 0, -20 * k};
        p.rightArm = {-150 * k, 0, 20 * k};
    } else if (state == "die") {
        float k = Smooth(t / 0.45f);
        p.body = {-88 * k, 0, 0};  // over backwards, about the feet
        p.lift.y = 0.08f * k;      // the body's thickness: lying on the ground, not in it
        p.head = {-15 * k, 0, 0};
        p.leftArm = {0, 0, -75 * k};
        p.rightArm = {0, 0, 75 * k};
        p.leftLeg = {12 * k, 0, -8 * k};
        p.rightLeg = {-8 * k, 0, 8 * k};
    } else if (state == "dance") {
        float beat = kTwoPi * kDanceBeatsPerSecond * t;
        float cycle = std::fmod(t, kDanceSpinEverySeconds);
        float spin = 360 * Smooth((cycle - (kDanceSpinEverySeconds - kDanceSpinSeconds)) / kDanceSpinSeconds);
        p.lift.y = 0.08f * std::abs(std::sin(beat));
        p.body = {0, spin, 10 * std::sin(beat)};
        p.head = {0, 0, -8 * std::sin(beat)};
        p.leftArm = {0, 0, -(145 + 20 * std::sin(2 * beat))};
        p.rightArm = {0, 0, 145 + 20 * std::sin(2 * beat + kTwoPi / 2)};
        p.leftLeg = {-12 * std::max(0.0f, std::sin(beat)), 0, -6};
        p.rightLeg = {-12 * std::max(0.0f, -std::sin(beat)), 0, 6};
    } else {  // idle, or a state without a pose: breathing
        float breath = std::sin(kTwoPi * 0.35f * t);
        p.spine = {2 * breath, 0, 0};
        p.leftArm = {0, 0, -(5 + 2 * breath)};
        p.rightArm = {0, 0, 5 + 2 * breath};
    }
    return p;
}

Mat4 Turn(Vec3 euler) {
    return Mat4::Rotation(Quat::Euler(euler));
}

/// The lid's back bottom edge in its node's space, from its solids (the hinge).
Vec3 HingeOf(const Node& lid) {
    Vec3 hinge{0, 1e30f, 1e30f};
    bool any = false;
    for (auto& component : lid.components())
        if (auto* mesh = dynamic_cast<const MeshRenderer*>(component.get())) {
            Vec3 half =
                Vec3{std::abs(mesh->size().x), std::abs(mesh->size().y), std::abs(mesh->size().z)} * 0.5f;
            hinge.y = std::min(hinge.y, mesh->centre().y - half.y);
            hinge.z = std::min(hinge.z, mesh->centre().z - half.z);
            any = true;
        }
    return any ? hinge : Vec3{};
}
}  // namespace

Mat4 FrameDescriber::_poseOffset(const Animator& animator, const Node& node, bool modelRoot) {
    const std::string& state = animator.state();
    const float t = animator.stateSeconds();
    if (modelRoot) {
        if (state == "open" || state == "closed") return Mat4{};  // a box: only its lid moves
        Pose p = PoseFor(state, t);
        return Mat4::Translation(p.lift) * Turn(p.body);
    }
    const Part part = PartOf(node.name());
    if (part == Part::Other) return Mat4{};
    if (part == Part::Lid) {
        float open = state == "open" ? OutBack(t / kLidOpenSeconds) : animator.GetBool("Open") ? 1.0f : 0.0f;
        if (open == 0) return Mat4{};
        Vec3 hinge = HingeOf(node);
        return Mat4::Translation(hinge) * Turn({-kLidOpenDegrees * open, 0, 0}) * Mat4::Translation(-hinge);
    }
    Pose p = PoseFor(state, t);
    switch (part) {
        case Part::Spine:
            return Turn(p.spine);
        case Part::Head:
            return Turn(p.head);
        case Part::LeftArm:
            return Turn(p.leftArm);
        case Part::RightArm:
            return Turn(p.rightArm);
        case Part::LeftLeg:
            return Turn(p.leftLeg);
        case Part::RightLeg:
            return Turn(p.rightLeg);
        default:
            return Mat4{};
    }
}

}  // namespace plovane
