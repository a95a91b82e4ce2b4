#include "content/course_walker.h"

#include <algorithm>
#include <cmath>

#include "content/course_checker.h"
#include "content/stair_skin_source.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/animator.h"
#include "platform/scene/mesh_renderer.h"
#include "platform/scene/node.h"
#include "platform/scene/particle_effect.h"
#include "runner/object_rotate.h"
#include "runner/object_slide.h"

namespace plovane {

namespace {

using Kind = CourseSegment::Kind;

/// Headings: 0 +z, 1 +x, 2 -z, 3 -x; a left turn subtracts one, a right turn adds one.
Vec3 Forward(int heading) {
    static const Vec3 kForward[4] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
    return kForward[((heading % 4) + 4) % 4];
}

Color Shade(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

constexpr float kKerbWidth = 0.16f;        // units across, on each edge of a floor
constexpr float kKerbHeight = 0.03f;       // units above the floor's top
constexpr float kTallTrigger = 14;         // finish line, tips and corners catch a runner high up
constexpr float kTurnTriggerAhead = 0.7f;  // a corner's trigger, before the corner point

enum class Collider { None, Solid, Trigger };

/// Gives `to` the solids of `from` and copies of its children with theirs, each child keeping its
/// name, placement and active state: a skin's piece as the course's own nodes.
void CopyLook(const Node& from, Node& to) {
    for (auto& component : from.components())
        if (auto* mesh = dynamic_cast<const MeshRenderer*>(component.get())) {
            MeshRendererDef def;
            def.shape = mesh->shape();
            def.size = mesh->size();
            def.centre = mesh->centre();
            def.color = mesh->color();
            def.castsShadow = mesh->castsShadow();
            to.AddComponent<MeshRenderer>(def);
        }
    for (auto& child : from.children()) {
        Node* copy = to.CreateChild(child->name());
        copy->SetLocalPosition(child->localPosition());
        copy->SetLocalRotation(child->localRotation());
        copy->SetLocalScale(child->localScale());
        copy->SetActive(child->activeSelf());
        CopyLook(*child, *copy);
    }
}

/// The four steps of a decorative stair in the look of the skin's unit `piece` (none without one).
void AddSteps(Node& look, const Node* piece) {
    if (!piece) return;
    for (int step = 0; step < 4; ++step) {
        float h = 0.22f * float(step + 1);
        Node* part = look.CreateChild("Step" + std::to_string(step));
        part->SetLocalPosition({0, h / 2, -0.6f + 0.4f * float(step)});
        part->SetLocalScale({0.7f, h, 0.4f});
        CopyLook(*piece, *part);
    }
}

/// A box drawn and, unless `collider` is None, colliding: node-local centre and size.
void AddBox(Node& node, Vec3 centre, Vec3 size, Color color, Collider collider = Collider::None,
            MeshShape shape = MeshShape::Box) {
    MeshRendererDef mesh;
    mesh.shape = shape;
    mesh.centre = centre;
    mesh.size = size;
    mesh.color = color;
    node.AddComponent<MeshRenderer>(mesh);
    if (collider != Collider::None)
        node.AddComponent<BoxCollider>(BoxColliderDef{centre, size, collider == Collider::Trigger});
}

void AddTrigger(Node& node, Vec3 centre, Vec3 size) {
    node.AddComponent<BoxCollider>(BoxColliderDef{centre, size, true});
}

/// A child "Look" of a pickup that spins about the vertical: the picture turns, the pickup's trigger
/// stands still (a trigger that never moves costs the physics nothing per step).
Node* SpinningLook(Node& pickup, float degreesPerFrame) {
    Node* look = pickup.CreateChild("Look");
    auto* spin = look->AddComponent<ObjectRotate>();
    spin->rotateAngle = {0, 1, 0};
    spin->speed = degreesPerFrame;
    return look;
}

}  // namespace

CourseWalker::CourseWalker(const Course& course, std::shared_ptr<StairSkinSource> stairSkins)
    : course_(course), look_(course.look), stairSkins_(std::move(stairSkins)), w_(course.width) {}

CourseWalker::~CourseWalker() = default;

std::vector<std::unique_ptr<Node>> CourseWalker::Walk() {
    map_ = std::make_unique<Node>("SceneMap");
    Node* start = _piece("Start", -1, kStartLength, -kStartLength);
    _ground(*start, kStartLength, course_.floorColor);
    for (size_t i = 0; i < course_.segments.size(); ++i) _lay(course_.segments[i], int(i));
    _scenery();
    std::vector<std::unique_ptr<Node>> roots;
    roots.push_back(std::move(map_));
    roots.push_back(_killZone());
    return roots;
}

Vec3 CourseWalker::_forward() const {
    return Forward(heading_);
}
float CourseWalker::_yaw() const {
    return heading_ % 4 == 3 ? -90.0f : 90.0f * float(heading_ % 4);
}

/// A new child of "SceneMap" centred on the run `length` long from `offset` along it, turned to
/// the run. Grows the course's bounds.
Node* CourseWalker::_piece(const std::string& kind, int index, float length, float offset) {
    Node* n = map_->CreateChild(index >= 0 ? kind + std::to_string(index) : kind);
    Vec3 a = at_ + _forward() * offset, b = at_ + _forward() * (offset + length);
    n->SetLocalPosition((a + b) * 0.5f);
    n->SetLocalEulerAngles({0, _yaw(), 0});
    _grow(a);
    _grow(b);
    return n;
}
void CourseWalker::_grow(Vec3 p) {
    min_ = {std::min(min_.x, p.x), 0, std::min(min_.z, p.z)};
    max_ = {std::max(max_.x, p.x), 0, std::max(max_.z, p.z)};
}
/// Ground from 1 below to the running level, `length` along the run.
void CourseWalker::_ground(Node& n, float length, Color color) {
    n.SetTag("Floor");
    AddBox(n, {0, -0.5f, 0}, {w_, 1, length}, color, Collider::Solid);
    if (course_.edgeColor.a <= 0) return;
    // Kerbs: drawn only, so the run and its physics are those of the bare floor.
    for (int side : {-1, 1}) {
        Node* kerb = n.CreateChild(side < 0 ? "EdgeLeft" : "EdgeRight");
        AddBox(*kerb, {float(side) * (w_ - kKerbWidth) / 2, kKerbHeight / 2, 0},
               {kKerbWidth, kKerbHeight, length}, course_.edgeColor);
    }
}

void CourseWalker::_lay(const CourseSegment& s, int index) {
    switch (s.kind) {
        case Kind::Stairs:
        case Kind::Coins:
        case Kind::Gift:
        case Kind::Tip:
            pending_.push_back(&s);
            return;
        case Kind::Floor: {
            Node* floor = _piece("Floor", index, s.length);
            _ground(*floor, s.length, course_.floorColor);
            _placeItems(*floor, s.length);
            if (s.length >= 5) sceneryAt_.push_back({floor->localPosition(), _yaw()});
            at_ += _forward() * s.length;
            return;
        }
        case Kind::Wall:
            _wall(s, index);
            return;
        case Kind::Gap:
            at_ += _forward() * s.length;
            return;
        case Kind::Obstacle: {
            Node* block = _piece("Obstacle", index, s.length);
            block->SetTag("Obstacle");
            AddBox(*block, {0, (s.height - 1) / 2, 0}, {w_, s.height + 1, s.length}, course_.obstacleColor,
                   Collider::Solid);
            at_ += _forward() * s.length;
            return;
        }
        case Kind::Spinner:
            _spinner(s, index);
            return;
        case Kind::Slider:
            _slider(s, index);
            return;
        case Kind::JumpPad: {
            Node* pad = _piece("JumpPad", index, s.length);
            pad->SetTag("JumpBed");
            AddBox(*pad, {0, -0.5f, 0}, {w_, 1, s.length}, course_.padColor, Collider::Solid);
            Node* top = pad->CreateChild("Spring");
            AddBox(*top, {0, 0.03f, 0}, {w_ * 0.7f, 0.06f, s.length * 0.75f}, look_.padTop);
            at_ += _forward() * s.length;
            return;
        }
        case Kind::Corner:
            _corner(s, index);
            return;
        case Kind::Finish:
            _finish(index);
            return;
        case Kind::VictoryRun:
            _victoryRun(s, index);
            return;
    }
}

void CourseWalker::_wall(const CourseSegment& s, int index) {
    Node* wall = _piece("Wall", index, s.length);
    wall->SetTag("Floor");
    AddBox(*wall, {0, (s.height - 1) / 2, 0}, {w_, s.height + 1, s.length}, course_.wallColor,
           Collider::Solid);
    // Running into the front below its lip kills; the lip itself only stops the runner, so a
    // runner still rising when it gets there is lifted onto the top.
    Node* face = wall->CreateChild("Face");
    face->SetTag("Obstacle");
    const float bottom = -1, top = s.height - kWallLip;
    face->SetLocalPosition({0, 0, -s.length / 2 - 0.02f});
    AddBox(*face, {0, (bottom + top) / 2, 0}, {w_ - 0.02f, top - bottom, 0.04f},
           Shade(course_.wallColor, look_.faceShade), Collider::Solid);
    at_ += _forward() * s.length;
}

/// Ground `length` long under a bar of that length turning flat about a post in the middle of the
/// run; the bar's top stands `height` up and both are deadly. The bar is a kinematic body, so the
/// physics world follows its turn.
void CourseWalker::_spinner(const CourseSegment& s, int index) {
    Node* floor = _piece("Spinner", index, s.length);
    _ground(*floor, s.length, course_.floorColor);
    const float barDepth = 0.3f, postTop = s.height - barDepth;
    Node* post = floor->CreateChild("Post");
    post->SetTag("Obstacle");
    AddBox(*post, {0, postTop / 2, 0}, {0.3f, postTop, 0.3f}, Shade(course_.obstacleColor, 0.8f),
           Collider::Solid, MeshShape::Cylinder);
    Node* bar = floor->CreateChild("Bar");
    bar->SetTag("Obstacle");
    bar->SetLocalPosition({0, postTop + barDepth / 2, 0});
    // Starts across the run, so a runner who comes early meets its full length.
    bar->SetLocalEulerAngles({0, 90, 0});
    AddBox(*bar, {}, {barDepth, barDepth, s.length}, course_.obstacleColor, Collider::Solid);
    bar->AddComponent<RigidBody>(RigidBodyDef{1, true, true, false});
    auto* spin = bar->AddComponent<ObjectRotate>();
    spin->rotateAngle = {0, 1, 0};
    spin->speed = s.speed;
    at_ += _forward() * s.length;
}

/// Ground `length` long with a deadly block half the run's width sliding from side to side across
/// it, `travel` either side of the centre line: at either end it leaves the line clear.
void CourseWalker::_slider(const CourseSegment& s, int index) {
    Node* floor = _piece("Slider", index, s.length);
    _ground(*floor, s.length, course_.floorColor);
    Node* block = floor->CreateChild("Block");
    block->SetTag("Obstacle");
    AddBox(*block, {0, s.height / 2, 0}, {w_ / 2, s.height, s.length}, course_.obstacleColor,
           Collider::Solid);
    block->AddComponent<RigidBody>(RigidBodyDef{1, true, true, false});
    auto* slide = block->AddComponent<ObjectSlide>();
    slide->axis = {1, 0, 0};
    slide->distance = s.travel;
    slide->speed = s.speed;
    at_ += _forward() * s.length;
}

/// The items waiting for this floor, spread along it in order from kItemStart on.
void CourseWalker::_placeItems(Node& floor, float length) {
    std::vector<const CourseSegment*> items;
    for (const CourseSegment* item : pending_) {
        int n = item->kind == Kind::Stairs || item->kind == Kind::Coins ? item->count : 1;
        for (int k = 0; k < n; ++k) items.push_back(item);
    }
    pending_.clear();
    if (items.empty()) return;
    float spacing = items.size() > 1
                        ? std::min(CourseChecker::kItemSpacing,
                                   (length - CourseChecker::kItemStart - CourseChecker::kItemRunUp) /
                                       float(items.size() - 1))
                        : 0;
    for (size_t k = 0; k < items.size(); ++k) {
        float z = -length / 2 + CourseChecker::kItemStart + spacing * float(k);
        _item(floor, *items[k], {0, 0, z});
    }
}

void CourseWalker::_item(Node& floor, const CourseSegment& item, Vec3 at) {
    switch (item.kind) {
        case Kind::Stairs: {
            Node* pickup = floor.CreateChild("Stair" + std::to_string(stairs_++));
            pickup->SetTag("Stair");
            pickup->SetLocalPosition(at);
            // Taller than it looks: a runner dropping onto the floor still catches it.
            AddTrigger(*pickup, {0, 1, 0}, {1, 2, 0.6f});
            _pickupLooks(*SpinningLook(*pickup, 2));
            return;
        }
        case Kind::Coins: {
            Node* coin = floor.CreateChild("Coin" + std::to_string(coins_++));
            coin->SetTag("Coin");
            coin->SetLocalPosition(at);
            AddTrigger(*coin, {0, 1, 0}, {0.7f, 2, 0.7f});
            Node* disc = SpinningLook(*coin, 3)->CreateChild("Disc");
            disc->SetLocalPosition({0, 0.7f, 0});
            disc->SetLocalEulerAngles({90, 0, 0});
            AddBox(*disc, {}, {0.55f, 0.08f, 0.55f}, look_.coin, Collider::None, MeshShape::Cylinder);
            return;
        }
        case Kind::Gift: {
            Node* gift = floor.CreateChild("Gift" + std::to_string(gifts_++));
            gift->SetTag("Gift");
            gift->SetLocalPosition(at);
            AddTrigger(*gift, {0, 1, 0}, {1, 2, 1});
            AddBox(*gift, {0, 0.35f, 0}, {0.7f, 0.7f, 0.7f}, look_.gift);
            Node* ribbon = gift->CreateChild("Ribbon");
            AddBox(*ribbon, {0, 0.36f, 0}, {0.74f, 0.72f, 0.14f}, look_.ribbon);
            Node* ribbon2 = gift->CreateChild("Ribbon2");
            AddBox(*ribbon2, {0, 0.36f, 0}, {0.14f, 0.72f, 0.74f}, look_.ribbon);
            Node* bow = gift->CreateChild("Bow");
            AddBox(*bow, {0, 0.78f, 0}, {0.3f, 0.16f, 0.3f}, look_.ribbon, Collider::None, MeshShape::Sphere);
            return;
        }
        case Kind::Tip: {
            Node* tip = floor.CreateChild(item.tip);
            tip->SetTag(item.tip);
            tip->SetLocalPosition(at);
            AddTrigger(*tip, {0, kTallTrigger / 2 - 1, 0}, {w_, kTallTrigger, 0.3f});
            Node* mark = tip->CreateChild("Mark");
            AddBox(*mark, {0, 0.01f, 0}, {w_, 0.02f, 0.3f}, look_.tipMark);
            return;
        }
        default:
            return;
    }
}

/// The corner square; its node is the corner point, the parent of the turn trigger.
void CourseWalker::_corner(const CourseSegment& s, int index) {
    Node* corner = _piece("Corner", index, w_);
    _ground(*corner, w_, course_.floorColor);
    Node* turn = corner->CreateChild("Turn");
    turn->SetTag(s.turn < 0 ? "RotateLeft" : "RotateRight");
    turn->SetLocalPosition({0, 0, -kTurnTriggerAhead});
    AddTrigger(*turn, {0, kTallTrigger / 2 - 1, 0}, {w_, kTallTrigger, 0.2f});
    at_ = corner->localPosition();
    heading_ = (heading_ + s.turn + 4) % 4;
    at_ += _forward() * (w_ / 2);
}

/// The finish floor with the finish line and the progress marker "VictoryBox/Progress".
void CourseWalker::_finish(int index) {
    Node* floor = _piece("Finish", index, look_.finishLength);
    _ground(*floor, look_.finishLength, course_.floorColor);
    Node* box = map_->CreateChild("VictoryBox");
    box->SetLocalPosition(floor->localPosition());
    box->SetLocalEulerAngles({0, _yaw(), 0});
    box->CreateChild("Progress");
    Node* line = box->CreateChild("Line");
    line->SetTag("VictoryCollider");
    AddTrigger(*line, {0, kTallTrigger / 2 - 1, 0}, {w_, kTallTrigger, 0.3f});
    const int tiles = 8;
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < tiles; ++k) {
            Node* tile = line->CreateChild("Check" + std::to_string(row * tiles + k));
            float x = -w_ / 2 + w_ / tiles * (float(k) + 0.5f);
            tile->SetLocalPosition({x, 0.01f, 0.2f * (float(row) - 0.5f)});
            AddBox(*tile, {}, {w_ / tiles, 0.02f, 0.2f}, (row + k) % 2 ? look_.checkDark : look_.checkLight);
        }
    for (int side : {-1, 1}) {
        Node* pole = line->CreateChild(side < 0 ? "PoleLeft" : "PoleRight");
        pole->SetLocalPosition({float(side) * (w_ / 2 + 0.15f), 0, 0});
        AddBox(*pole, {0, 1.7f, 0}, {0.18f, 3.4f, 0.18f}, look_.pole, Collider::None, MeshShape::Cylinder);
    }
    Node* banner = line->CreateChild("Banner");
    AddBox(*banner, {0, 3.3f, 0}, {w_ + 0.5f, 0.5f, 0.08f}, look_.banner);
    at_ += _forward() * look_.finishLength;
}

/// A run-up, then platforms ("Victory") rising gently; with the box, the end box zone
/// ("VictoryEnd") above the back of the top platform, whose stage holds the reward "Box".
void CourseWalker::_victoryRun(const CourseSegment& s, int index) {
    Node* runUp = _piece("RunUp", index, look_.runUpLength);
    _ground(*runUp, look_.runUpLength, course_.floorColor);
    at_ += _forward() * look_.runUpLength;
    const int n = s.count;
    Node* run = _piece("VictoryRun", -1, look_.platformLength * float(n) + 0.6f, 0);
    run->SetLocalPosition(at_);
    float top = 0;
    for (int k = 0; k < n; ++k) {
        top = look_.platformRise * float(k);
        Node* stage = run->CreateChild("Stage" + std::to_string(k));
        stage->SetLocalPosition({0, 0, look_.platformLength * (float(k) + 0.5f)});
        Node* platform = stage->CreateChild("Platform");
        platform->SetTag("Victory");
        AddBox(*platform, {0, (top - 1) / 2, 0}, {w_, top + 1, look_.platformLength},
               look_.podium[size_t(k) % look_.podium.size()], Collider::Solid);
        if (k < n - 1) continue;
        // The top stage: a back wall that stops a runner on it, the box, and the end zone above.
        Node* back = stage->CreateChild("Back");
        back->SetTag("Victory");
        back->SetLocalPosition({0, 0, look_.platformLength / 2 + 0.3f});
        // Low, so the celebration camera in front still sees the runner over it.
        const float backTop = top + look_.backHeight;
        AddBox(*back, {0, (backTop - 1) / 2, 0}, {w_, backTop + 1, 0.6f},
               Shade(look_.podium[size_t(k) % look_.podium.size()], look_.backShade), Collider::Solid);
        if (s.box) _rewardBox(*stage, top);
        _endZone(*run, s.box, top, look_.platformLength * float(n) + 0.3f);
    }
    at_ += _forward() * (look_.platformLength * float(n) + 0.6f);
}

/// Above the back of the top platform, from head height up, an unseen wall: with the box the end
/// box zone between two gold posts under a banner, else one more "Victory" side that stops a
/// runner still climbing.
void CourseWalker::_endZone(Node& run, bool box, float top, float along) {
    Node* end = run.CreateChild(box ? "EndZone" : "Stop");
    end->SetTag(box ? "VictoryEnd" : "Victory");
    end->SetLocalPosition({0, top + look_.headRoom, along});
    end->AddComponent<BoxCollider>(BoxColliderDef{{0, 15, 0}, {w_, 30, 0.6f}, false});
    if (!box) return;
    // Marked low, on the back wall's top: the orbiting victory camera passes over the back of the
    // top platform, where tall posts and a banner would fill the frame.
    const float sill = look_.backHeight - look_.headRoom;
    Node* mark = end->CreateChild("Sill");
    AddBox(*mark, {0, sill + 0.05f, 0}, {w_ + 0.4f, 0.1f, 0.7f}, look_.endGold);
    for (int side : {-1, 1}) {
        Node* post = end->CreateChild(side < 0 ? "PostLeft" : "PostRight");
        post->SetLocalPosition({float(side) * (w_ / 2 + 0.1f), 0, 0});
        AddBox(*post, {0, sill + 0.4f, 0}, {0.22f, 0.7f, 0.22f}, look_.endGold, Collider::None,
               MeshShape::Cylinder);
    }
}

void CourseWalker::_rewardBox(Node& stage, float top) {
    Node* box = stage.CreateChild("Box");
    box->SetLocalPosition({w_ / 2 - 0.75f, top, -0.1f});
    AnimatorDef states;
    states.states = {{"open", "Open", ""}, {"closed", "", ""}};
    box->AddComponent<Animator>(states);
    AddBox(*box, {0, 0.25f, 0}, {0.8f, 0.5f, 0.55f}, look_.box);
    Node* lid = box->CreateChild("Lid");
    lid->SetLocalPosition({0, 0.5f, 0});
    AddBox(*lid, {0, 0.09f, 0}, {0.84f, 0.18f, 0.59f}, look_.lid);
    Node* lock = box->CreateChild("Lock");
    AddBox(*lock, {0, 0.45f, 0.29f}, {0.14f, 0.18f, 0.04f}, look_.lock);
    Node* effect = box->CreateChild("Effect");
    effect->SetLocalPosition({0, 0.8f, 0});
    ParticleEffectDef sparkle;
    sparkle.durationSeconds = 2;
    sparkle.count = 60;
    sparkle.speed = 3.5f;
    sparkle.size = 0.1f;
    sparkle.color = look_.ribbon;
    effect->AddComponent<ParticleEffect>(sparkle);
}

/// A stair pickup's two pieces on its spinning `look`: in the course's own colour without stair skins,
/// else one child per skin ("Skin0", …), skin 0 shown until the level controller shows the chosen one.
void CourseWalker::_pickupLooks(Node& holder) {
    auto addPieces = [](Node& into, const Node* skinPiece, Color color) {
        for (int k = 0; k < 2; ++k) {
            Node* piece = into.CreateChild("Piece" + std::to_string(k));
            piece->SetLocalPosition({0, 0.3f + 0.16f * float(k), 0.06f * float(k)});
            if (!skinPiece) {
                AddBox(*piece, {}, {0.8f, 0.1f, 0.36f}, color);
                continue;
            }
            piece->SetLocalScale({0.8f, 0.1f, 0.36f});
            CopyLook(*skinPiece, *piece);
        }
    };
    if (!stairSkins_ || stairSkins_->count() == 0) {
        addPieces(holder, nullptr, look_.pickup);
        return;
    }
    for (size_t skin = 0; skin < stairSkins_->count(); ++skin) {
        Node* skinLook = holder.CreateChild("Skin" + std::to_string(skin));
        if (skin == 0) {
            addPieces(*skinLook, stairSkins_->PieceOrNull(skin), look_.pickup);
            continue;
        }
        skinLook->SetActive(false);
        skinLook->DeferBuild([addPieces, source = stairSkins_, skin, color = look_.pickup](Node& n) {
            addPieces(n, source->PieceOrNull(skin), color);
        });
    }
}

/// Decorative stairs on both edges of the longer floors, one child per stair skin.
void CourseWalker::_scenery() {
    if (course_.sceneStairs == 0 || sceneryAt_.empty() || !stairSkins_ || stairSkins_->count() == 0) return;
    Node* scenery = map_->CreateChild("SceneStair");
    Node* groups[2] = {scenery->CreateChild("Left"), scenery->CreateChild("Right")};
    size_t count = std::min(sceneryAt_.size(), size_t(course_.sceneStairs));
    for (size_t k = 0; k < count; ++k) {
        auto [centre, yawDegrees] = sceneryAt_[k * sceneryAt_.size() / count];
        Quat turn = Quat::Euler({0, yawDegrees, 0});
        for (int side = 0; side < 2; ++side) {
            Node* stair = groups[side]->CreateChild("Stair" + std::to_string(k));
            Vec3 across = turn * Vec3{side == 0 ? -(w_ / 2 - 0.5f) : w_ / 2 - 0.5f, 0, 0};
            stair->SetLocalPosition(centre + across);
            stair->SetLocalEulerAngles({0, yawDegrees, 0});
            for (size_t skin = 0; skin < stairSkins_->count(); ++skin) {
                Node* look = stair->CreateChild("Skin" + std::to_string(skin));
                if (skin == 0) {
                    AddSteps(*look, stairSkins_->PieceOrNull(skin));
                    continue;
                }
                look->SetActive(false);
                look->DeferBuild(
                    [source = stairSkins_, skin](Node& n) { AddSteps(n, source->PieceOrNull(skin)); });
            }
        }
    }
}

/// An "Obstacle" plane below the whole course: a fall into a gap ends there.
std::unique_ptr<Node> CourseWalker::_killZone() const {
    auto zone = std::make_unique<Node>("KillZone");
    zone->SetTag("Obstacle");
    Vec3 centre = (min_ + max_) * 0.5f;
    zone->SetLocalPosition({centre.x, -kKillDepth - 1, centre.z});
    const float margin = 80;
    AddBox(*zone, {}, {max_.x - min_.x + margin, 2, max_.z - min_.z + margin}, course_.killZoneColor,
           Collider::Solid);
    return zone;
}

}  // namespace plovane
