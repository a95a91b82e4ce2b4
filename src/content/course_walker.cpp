#include "content/course_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/content_reader.h"
#include "platform/physics/box_collider.h"
#include "platform/scene/animator.h"
#include "platform/scene/mesh_renderer.h"
#include "platform/scene/node.h"
#include "platform/scene/particle_effect.h"
#include "runner/object_rotate.h"

namespace plovane {

namespace {

using Kind = CourseSegment::Kind;

struct SegmentName {
    const char* name;
    Kind kind;
};
constexpr SegmentName kSegmentNames[] = {
    {"floor", Kind::Floor},   {"wall", Kind::Wall},       {"gap", Kind::Gap},
    {"stairs", Kind::Stairs}, {"coins", Kind::Coins},     {"gift", Kind::Gift},
    {"tip", Kind::Tip},       {"jumpPad", Kind::JumpPad}, {"obstacle", Kind::Obstacle},
    {"corner", Kind::Corner}, {"finish", Kind::Finish},   {"victoryRun", Kind::VictoryRun},
};
constexpr const char* kTipNames[] = {"TipStair", "TipJump", "TipJump2"};

constexpr float kItemStart = 1;       // first item of a floor, units from its start
constexpr float kItemSpacing = 1.5f;  // at most, units
constexpr float kItemSpacingMin = 0.7f;
constexpr float kItemRunUp = 2.5f;    // kept clear after the last item of a floor
constexpr float kMinWallRise = 0.5f;  // a wall on a wall rises at least this much, or not at all
constexpr float kPadReach = 3;        // floor between a jump pad and the hazard it throws the runner over

const char* NameOf(Kind kind) {
    for (const SegmentName& s : kSegmentNames)
        if (s.kind == kind) return s.name;
    return "?";
}

bool IsItem(Kind kind) {
    return kind == Kind::Stairs || kind == Kind::Coins || kind == Kind::Gift || kind == Kind::Tip;
}

std::string Shown(const nlohmann::json& value) {
    std::string text = value.dump();
    return text.size() <= 40 ? text : text.substr(0, 37) + "...";
}

std::string Units(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

/// A length given as a number or as {"length": …} (with `extra` reading the object's other fields).
/// Objects only when `extra` is given: {"obstacle": 0.5} would not say which size it means.
float ReadLength(ContentReader& seg, const char* key, const nlohmann::json& value, float fallback, float min,
                 float max, bool required, const std::function<void(ContentReader&)>& extra = {}) {
    if (value.is_number() && !extra) return seg.Float(key, fallback, min, max);
    if (!value.is_object()) {
        seg.Error(key, std::string(extra ? "expected an object" : "expected a length or an object") +
                           ", got " + Shown(value));
        return fallback;
    }
    float length = fallback;
    seg.Object(key, [&](ContentReader& f) {
        if (required && !f.Has("length")) f.Error("length", "missing");
        length = f.Float("length", fallback, min, max);
        if (extra) extra(f);
    });
    return length;
}

void ReadSegmentValue(ContentReader& seg, const std::string& key, Kind kind, const nlohmann::json& value,
                      CourseSegment& s) {
    switch (kind) {
        case Kind::Floor:
            s.length = ReadLength(seg, "floor", value, 8, 1, 300, true);
            break;
        case Kind::Gap:
            s.length = ReadLength(seg, "gap", value, 3, 0.5f, 12, true);
            break;
        case Kind::Wall:
            s.length = ReadLength(seg, "wall", value, 3, 0.5f, 60, false, [&](ContentReader& f) {
                if (!f.Has("height")) f.Error("height", "missing");
                s.height = f.Float("height", 1, kMinWallRise, 12);
            });
            break;
        case Kind::Obstacle:
            s.height = 0.7f;
            s.length = ReadLength(seg, "obstacle", value, 0.4f, 0.2f, 3, false,
                                  [&](ContentReader& f) { s.height = f.Float("height", s.height, 0.2f, 3); });
            break;
        case Kind::JumpPad:
            s.length = ReadLength(seg, "jumpPad", value, 1.5f, 1, 4, false, [](ContentReader&) {});
            break;
        case Kind::Stairs:
            s.count = seg.Int("stairs", 1, 1, 40);
            break;
        case Kind::Coins:
            s.count = seg.Int("coins", 1, 1, 60);
            break;
        case Kind::Tip: {
            int tip = seg.Choice("tip", -1, {kTipNames[0], kTipNames[1], kTipNames[2]});
            s.tip = tip >= 0 ? kTipNames[tip] : kTipNames[0];
            break;
        }
        case Kind::Corner:
            s.turn = seg.Choice("corner", 0, {"left", "right"}) == 0 ? -1 : 1;
            break;
        case Kind::Gift:
        case Kind::Finish:
            seg.Object(key, [](ContentReader&) {});
            break;
        case Kind::VictoryRun:
            s.count = 5;
            s.box = true;
            seg.Object(key, [&](ContentReader& f) {
                s.count = f.Int("platforms", s.count, 1, 12);
                s.box = f.Bool("box", s.box);
            });
            break;
    }
}

/// Reads one entry of "segments": an object with a single key naming its kind.
std::optional<CourseSegment> ReadSegment(const nlohmann::json& entry, ContentReader& seg) {
    if (entry.size() != 1) {
        std::string keys;
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            keys += (keys.empty() ? "" : ", ") + it.key();
            seg.Ignore(it.key());
        }
        seg.Error(
            "", "a segment is an object with one key, got " +
                    (entry.empty() ? std::string("none") : std::to_string(entry.size()) + " (" + keys + ")"));
        return std::nullopt;
    }
    const std::string key = entry.begin().key();
    const SegmentName* found = nullptr;
    for (const SegmentName& s : kSegmentNames)
        if (key == s.name) found = &s;
    if (!found) {
        std::string known;
        for (const SegmentName& s : kSegmentNames) known += (known.empty() ? "" : ", ") + std::string(s.name);
        seg.Ignore(key);
        seg.Error(key, "unknown segment '" + key + "' (known: " + known + ")");
        return std::nullopt;
    }
    CourseSegment s;
    s.kind = found->kind;
    s.pointer = seg.pointer();
    ReadSegmentValue(seg, key, s.kind, entry.begin().value(), s);
    return s;
}

/// Headings: 0 +z, 1 +x, 2 -z, 3 -x; a left turn subtracts one, a right turn adds one.
Vec3 Forward(int heading) {
    static const Vec3 kForward[4] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
    return kForward[((heading % 4) + 4) % 4];
}

/// The rules that span segments: items need a floor, one finish then the victory run at the end,
/// corners that suit their pull axis, walls that rise enough.
void CheckOrder(const Course& course, const std::string& file, const std::string& segmentsPointer,
                std::vector<ContentError>& errors) {
    auto error = [&](const CourseSegment& s, std::string what) { errors.push_back({file, s.pointer, what}); };
    const auto& segments = course.segments;
    std::vector<const CourseSegment*> pending;  // items waiting for their floor
    const CourseSegment* finish = nullptr;
    const CourseSegment* lastGround = nullptr;
    int heading = 0;
    for (size_t i = 0; i < segments.size(); ++i) {
        const CourseSegment& s = segments[i];
        if (IsItem(s.kind)) {
            pending.push_back(&s);
            continue;
        }
        if (s.kind == Kind::Floor) {
            int items = 0;
            for (const CourseSegment* item : pending)
                items += item->kind == Kind::Stairs || item->kind == Kind::Coins ? item->count : 1;
            float room = s.length - kItemStart - kItemRunUp;
            if (items > 0 && room < kItemSpacingMin * float(items - 1))
                error(s, "a floor of " + Units(s.length) + " has no room for its " + std::to_string(items) +
                             " items (it needs at least " +
                             Units(kItemStart + kItemRunUp + kItemSpacingMin * float(items - 1)) + ")");
            pending.clear();
        } else {
            for (const CourseSegment* item : pending)
                error(*item, std::string("the '") + NameOf(item->kind) + "' go on the next floor, but a " +
                                 NameOf(s.kind) + " (" + s.pointer + ") comes first");
            pending.clear();
        }
        if (finish && s.kind != Kind::VictoryRun && lastGround == finish)
            error(*finish,
                  std::string("the finish needs the victoryRun right after it, not a ") + NameOf(s.kind));
        if (lastGround && lastGround->kind == Kind::VictoryRun) error(s, "nothing may follow the victoryRun");
        switch (s.kind) {
            case Kind::Finish:
                if (finish) error(s, "a second finish (the first is " + finish->pointer + ")");
                finish = &s;
                break;
            case Kind::VictoryRun:
                if (!lastGround || lastGround->kind != Kind::Finish)
                    error(s, "the victoryRun must come right after the finish");
                break;
            case Kind::Corner: {
                // The turn pulls the runner onto the corner's line along one fixed axis: a left turn
                // its z, a right turn its x. So a left turn must come along z, a right turn along x.
                bool alongZ = heading % 2 == 0;
                if (s.turn < 0 && !alongZ)
                    error(
                        s,
                        "a left corner needs the run along z (the turn pulls the runner's z to the corner); "
                        "this one comes along x");
                if (s.turn > 0 && alongZ)
                    error(
                        s,
                        "a right corner needs the run along x (the turn pulls the runner's x to the corner); "
                        "this one comes along z");
                heading += s.turn;
                const CourseSegment* next = i + 1 < segments.size() ? &segments[i + 1] : nullptr;
                for (size_t j = i + 1; j < segments.size() && IsItem(segments[j].kind); ++j)
                    next = j + 1 < segments.size() ? &segments[j + 1] : nullptr;
                if (!next || next->kind != Kind::Floor || next->length < CourseBuilder::kTurnFloorLength)
                    error(s, "a corner needs a floor of at least " + Units(CourseBuilder::kTurnFloorLength) +
                                 " after it (the turn runs on that far)");
                break;
            }
            case Kind::Wall:
                if (lastGround && lastGround->kind == Kind::Wall && s.height > lastGround->height &&
                    s.height < lastGround->height + kMinWallRise)
                    error(s, "rises " + Units(s.height - lastGround->height) +
                                 " above the wall before it; a wall on a wall rises at least " +
                                 Units(kMinWallRise) + " or not at all");
                break;
            default:
                break;
        }
        lastGround = &s;
    }
    for (const CourseSegment* item : pending)
        error(*item,
              std::string("the '") + NameOf(item->kind) + "' go on the next floor, but no floor follows");
    if (!finish)
        errors.push_back({file, segmentsPointer, "the course has no finish"});
    else if (lastGround == finish)
        error(*finish, "the finish needs the victoryRun right after it");
}

// ---- Building ------------------------------------------------------------------------------------

Color Rgb(uint32_t hex, float alpha = 1) {
    return {float((hex >> 16) & 0xff) / 255.0f, float((hex >> 8) & 0xff) / 255.0f, float(hex & 0xff) / 255.0f,
            alpha};
}
Color Shade(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

const Color kPickupStair = Rgb(0xf2b544);  // the colour of stair skin 0, whatever skin is chosen
const Color kCoinGold = Rgb(0xffc83d);
const Color kGiftPurple = Rgb(0xa66cf0);
const Color kRibbonYellow = Rgb(0xffe066);
const Color kPadTop = Rgb(0x3ddcf5);
const Color kEndGold = Rgb(0xffd84a);
const Color kPodium[] = {Rgb(0xff6b6b), Rgb(0xffa94d), Rgb(0xffd43b), Rgb(0x69db7c),
                         Rgb(0x4dabf7), Rgb(0x9775fa), Rgb(0xf783ac)};

constexpr float kTallTrigger = 14;  // finish line, tips and corners catch a runner high up
constexpr float kFinishLength = 4;
constexpr float kRunUpLength = 2;          // between the finish floor and the first platform
constexpr float kPlatformLength = 1.6f;    // each victory platform, along the run
constexpr float kPlatformRise = 0.8f;      // each one higher than the last
constexpr float kHeadRoom = 1.6f;          // between the top platform and the end box zone
constexpr float kBackHeight = 0.8f;        // of the wall behind the top platform, above it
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

/// Walks the course along the run and lays its pieces.
class CourseWalker {
  public:
    CourseWalker(const Course& course, const std::vector<const Node*>& stairSkins)
        : course_(course), stairSkins_(stairSkins), w_(course.width) {
        map_ = std::make_unique<Node>("SceneMap");
    }

    std::vector<std::unique_ptr<Node>> Walk() {
        Node* start = Piece("Start", -1, CourseBuilder::kStartLength, -CourseBuilder::kStartLength);
        Ground(*start, CourseBuilder::kStartLength, course_.floorColor);
        for (size_t i = 0; i < course_.segments.size(); ++i) Lay(course_.segments[i], int(i));
        Scenery();
        std::vector<std::unique_ptr<Node>> roots;
        roots.push_back(std::move(map_));
        roots.push_back(KillZone());
        return roots;
    }

  private:
    Vec3 forward() const { return Forward(heading_); }
    float yaw() const { return heading_ % 4 == 3 ? -90.0f : 90.0f * float(heading_ % 4); }

    /// A new child of "SceneMap" centred on the run `length` long from `offset` along it, turned to
    /// the run. Grows the course's bounds.
    Node* Piece(const std::string& kind, int index, float length, float offset = 0) {
        Node* n = map_->CreateChild(index >= 0 ? kind + std::to_string(index) : kind);
        Vec3 a = at_ + forward() * offset, b = at_ + forward() * (offset + length);
        n->SetLocalPosition((a + b) * 0.5f);
        n->SetLocalEulerAngles({0, yaw(), 0});
        Grow(a);
        Grow(b);
        return n;
    }
    void Grow(Vec3 p) {
        min_ = {std::min(min_.x, p.x), 0, std::min(min_.z, p.z)};
        max_ = {std::max(max_.x, p.x), 0, std::max(max_.z, p.z)};
    }
    /// Ground from 1 below to the running level, `length` along the run.
    void Ground(Node& n, float length, Color color) {
        n.SetTag("Floor");
        AddBox(n, {0, -0.5f, 0}, {w_, 1, length}, color, Collider::Solid);
    }

    void Lay(const CourseSegment& s, int index) {
        switch (s.kind) {
            case Kind::Stairs:
            case Kind::Coins:
            case Kind::Gift:
            case Kind::Tip:
                pending_.push_back(&s);
                return;
            case Kind::Floor: {
                Node* floor = Piece("Floor", index, s.length);
                Ground(*floor, s.length, course_.floorColor);
                PlaceItems(*floor, s.length);
                if (s.length >= 5) sceneryAt_.push_back({floor->localPosition(), yaw()});
                at_ += forward() * s.length;
                return;
            }
            case Kind::Wall:
                Wall(s, index);
                return;
            case Kind::Gap:
                at_ += forward() * s.length;
                return;
            case Kind::Obstacle: {
                Node* block = Piece("Obstacle", index, s.length);
                block->SetTag("Obstacle");
                AddBox(*block, {0, (s.height - 1) / 2, 0}, {w_, s.height + 1, s.length},
                       course_.obstacleColor, Collider::Solid);
                at_ += forward() * s.length;
                return;
            }
            case Kind::JumpPad: {
                Node* pad = Piece("JumpPad", index, s.length);
                pad->SetTag("JumpBed");
                AddBox(*pad, {0, -0.5f, 0}, {w_, 1, s.length}, course_.padColor, Collider::Solid);
                Node* top = pad->CreateChild("Spring");
                AddBox(*top, {0, 0.03f, 0}, {w_ * 0.7f, 0.06f, s.length * 0.75f}, kPadTop);
                at_ += forward() * s.length;
                return;
            }
            case Kind::Corner:
                Corner(s, index);
                return;
            case Kind::Finish:
                Finish(index);
                return;
            case Kind::VictoryRun:
                VictoryRun(s, index);
                return;
        }
    }

    void Wall(const CourseSegment& s, int index) {
        Node* wall = Piece("Wall", index, s.length);
        wall->SetTag("Floor");
        AddBox(*wall, {0, (s.height - 1) / 2, 0}, {w_, s.height + 1, s.length}, course_.wallColor,
               Collider::Solid);
        // Running into the front below its lip kills; the lip itself only stops the runner, so a
        // runner still rising when it gets there is lifted onto the top.
        Node* face = wall->CreateChild("Face");
        face->SetTag("Obstacle");
        const float bottom = -1, top = s.height - CourseBuilder::kWallLip;
        face->SetLocalPosition({0, 0, -s.length / 2 - 0.02f});
        AddBox(*face, {0, (bottom + top) / 2, 0}, {w_ - 0.02f, top - bottom, 0.04f},
               Shade(course_.wallColor, 0.78f), Collider::Solid);
        at_ += forward() * s.length;
    }

    /// The items waiting for this floor, spread along it in order from kItemStart on.
    void PlaceItems(Node& floor, float length) {
        std::vector<const CourseSegment*> items;
        for (const CourseSegment* item : pending_) {
            int n = item->kind == Kind::Stairs || item->kind == Kind::Coins ? item->count : 1;
            for (int k = 0; k < n; ++k) items.push_back(item);
        }
        pending_.clear();
        if (items.empty()) return;
        float spacing =
            items.size() > 1
                ? std::min(kItemSpacing, (length - kItemStart - kItemRunUp) / float(items.size() - 1))
                : 0;
        for (size_t k = 0; k < items.size(); ++k) {
            float z = -length / 2 + kItemStart + spacing * float(k);
            Item(floor, *items[k], {0, 0, z});
        }
    }

    void Item(Node& floor, const CourseSegment& item, Vec3 at) {
        switch (item.kind) {
            case Kind::Stairs: {
                Node* pickup = floor.CreateChild("Stair" + std::to_string(stairs_++));
                pickup->SetTag("Stair");
                pickup->SetLocalPosition(at);
                // Taller than it looks: a runner dropping onto the floor still catches it.
                AddTrigger(*pickup, {0, 1, 0}, {1, 2, 0.6f});
                Spin(*pickup, 2);
                for (int k = 0; k < 2; ++k) {
                    Node* piece = pickup->CreateChild("Piece" + std::to_string(k));
                    piece->SetLocalPosition({0, 0.3f + 0.16f * float(k), 0.06f * float(k)});
                    AddBox(*piece, {}, {0.8f, 0.1f, 0.36f}, kPickupStair);
                }
                return;
            }
            case Kind::Coins: {
                Node* coin = floor.CreateChild("Coin" + std::to_string(coins_++));
                coin->SetTag("Coin");
                coin->SetLocalPosition(at);
                AddTrigger(*coin, {0, 1, 0}, {0.7f, 2, 0.7f});
                Spin(*coin, 3);
                Node* disc = coin->CreateChild("Disc");
                disc->SetLocalPosition({0, 0.7f, 0});
                disc->SetLocalEulerAngles({90, 0, 0});
                AddBox(*disc, {}, {0.55f, 0.08f, 0.55f}, kCoinGold, Collider::None, MeshShape::Cylinder);
                return;
            }
            case Kind::Gift: {
                Node* gift = floor.CreateChild("Gift" + std::to_string(gifts_++));
                gift->SetTag("Gift");
                gift->SetLocalPosition(at);
                AddTrigger(*gift, {0, 1, 0}, {1, 2, 1});
                AddBox(*gift, {0, 0.35f, 0}, {0.7f, 0.7f, 0.7f}, kGiftPurple);
                Node* ribbon = gift->CreateChild("Ribbon");
                AddBox(*ribbon, {0, 0.36f, 0}, {0.74f, 0.72f, 0.14f}, kRibbonYellow);
                Node* ribbon2 = gift->CreateChild("Ribbon2");
                AddBox(*ribbon2, {0, 0.36f, 0}, {0.14f, 0.72f, 0.74f}, kRibbonYellow);
                Node* bow = gift->CreateChild("Bow");
                AddBox(*bow, {0, 0.78f, 0}, {0.3f, 0.16f, 0.3f}, kRibbonYellow, Collider::None,
                       MeshShape::Sphere);
                return;
            }
            case Kind::Tip: {
                Node* tip = floor.CreateChild(item.tip);
                tip->SetTag(item.tip);
                tip->SetLocalPosition(at);
                AddTrigger(*tip, {0, kTallTrigger / 2 - 1, 0}, {w_, kTallTrigger, 0.3f});
                Node* mark = tip->CreateChild("Mark");
                AddBox(*mark, {0, 0.01f, 0}, {w_, 0.02f, 0.3f}, Rgb(0xffffff, 0.6f));
                return;
            }
            default:
                return;
        }
    }

    static void Spin(Node& node, float degreesPerFrame) {
        auto* spin = node.AddComponent<ObjectRotate>();
        spin->rotateAngle = {0, 1, 0};
        spin->speed = degreesPerFrame;
    }

    /// The corner square; its node is the corner point, the parent of the turn trigger.
    void Corner(const CourseSegment& s, int index) {
        Node* corner = Piece("Corner", index, w_);
        Ground(*corner, w_, course_.floorColor);
        Node* turn = corner->CreateChild("Turn");
        turn->SetTag(s.turn < 0 ? "RotateLeft" : "RotateRight");
        turn->SetLocalPosition({0, 0, -kTurnTriggerAhead});
        AddTrigger(*turn, {0, kTallTrigger / 2 - 1, 0}, {w_, kTallTrigger, 0.2f});
        at_ = corner->localPosition();
        heading_ = (heading_ + s.turn + 4) % 4;
        at_ += forward() * (w_ / 2);
    }

    /// The finish floor with the finish line and the progress marker "VictoryBox/Progress".
    void Finish(int index) {
        Node* floor = Piece("Finish", index, kFinishLength);
        Ground(*floor, kFinishLength, course_.floorColor);
        Node* box = map_->CreateChild("VictoryBox");
        box->SetLocalPosition(floor->localPosition());
        box->SetLocalEulerAngles({0, yaw(), 0});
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
                AddBox(*tile, {}, {w_ / tiles, 0.02f, 0.2f}, (row + k) % 2 ? Rgb(0x222222) : Rgb(0xffffff));
            }
        for (int side : {-1, 1}) {
            Node* pole = line->CreateChild(side < 0 ? "PoleLeft" : "PoleRight");
            pole->SetLocalPosition({float(side) * (w_ / 2 + 0.15f), 0, 0});
            AddBox(*pole, {0, 1.7f, 0}, {0.18f, 3.4f, 0.18f}, Rgb(0xffffff), Collider::None,
                   MeshShape::Cylinder);
        }
        Node* banner = line->CreateChild("Banner");
        AddBox(*banner, {0, 3.3f, 0}, {w_ + 0.5f, 0.5f, 0.08f}, Rgb(0xff5c5c));
        at_ += forward() * kFinishLength;
    }

    /// A run-up, then platforms ("Victory") rising gently; with the box, the end box zone
    /// ("VictoryEnd") above the back of the top platform, whose stage holds the reward "Box".
    void VictoryRun(const CourseSegment& s, int index) {
        Node* runUp = Piece("RunUp", index, kRunUpLength);
        Ground(*runUp, kRunUpLength, course_.floorColor);
        at_ += forward() * kRunUpLength;
        const int n = s.count;
        Node* run = Piece("VictoryRun", -1, kPlatformLength * float(n) + 0.6f, 0);
        run->SetLocalPosition(at_);
        float top = 0;
        for (int k = 0; k < n; ++k) {
            top = kPlatformRise * float(k);
            Node* stage = run->CreateChild("Stage" + std::to_string(k));
            stage->SetLocalPosition({0, 0, kPlatformLength * (float(k) + 0.5f)});
            Node* platform = stage->CreateChild("Platform");
            platform->SetTag("Victory");
            AddBox(*platform, {0, (top - 1) / 2, 0}, {w_, top + 1, kPlatformLength},
                   kPodium[k % std::size(kPodium)], Collider::Solid);
            if (k < n - 1) continue;
            // The top stage: a back wall that stops a runner on it, the box, and the end zone above.
            Node* back = stage->CreateChild("Back");
            back->SetTag("Victory");
            back->SetLocalPosition({0, 0, kPlatformLength / 2 + 0.3f});
            // Low, so the celebration camera in front still sees the runner over it.
            const float backTop = top + kBackHeight;
            AddBox(*back, {0, (backTop - 1) / 2, 0}, {w_, backTop + 1, 0.6f},
                   Shade(kPodium[k % std::size(kPodium)], 0.8f), Collider::Solid);
            if (s.box) RewardBox(*stage, top);
            EndZone(*run, s.box, top, kPlatformLength * float(n) + 0.3f);
        }
        at_ += forward() * (kPlatformLength * float(n) + 0.6f);
    }

    /// Above the back of the top platform, from head height up, an unseen wall: with the box the end
    /// box zone between two gold posts under a banner, else one more "Victory" side that stops a
    /// runner still climbing.
    void EndZone(Node& run, bool box, float top, float along) {
        Node* end = run.CreateChild(box ? "EndZone" : "Stop");
        end->SetTag(box ? "VictoryEnd" : "Victory");
        end->SetLocalPosition({0, top + kHeadRoom, along});
        end->AddComponent<BoxCollider>(BoxColliderDef{{0, 15, 0}, {w_, 30, 0.6f}, false});
        if (!box) return;
        // Marked low, on the back wall's top: the orbiting victory camera passes over the back of the
        // top platform, where tall posts and a banner would fill the frame.
        const float sill = kBackHeight - kHeadRoom;
        Node* mark = end->CreateChild("Sill");
        AddBox(*mark, {0, sill + 0.05f, 0}, {w_ + 0.4f, 0.1f, 0.7f}, kEndGold);
        for (int side : {-1, 1}) {
            Node* post = end->CreateChild(side < 0 ? "PostLeft" : "PostRight");
            post->SetLocalPosition({float(side) * (w_ / 2 + 0.1f), 0, 0});
            AddBox(*post, {0, sill + 0.4f, 0}, {0.22f, 0.7f, 0.22f}, kEndGold, Collider::None,
                   MeshShape::Cylinder);
        }
    }

    void RewardBox(Node& stage, float top) {
        Node* box = stage.CreateChild("Box");
        box->SetLocalPosition({w_ / 2 - 0.75f, top, -0.1f});
        AnimatorDef states;
        states.states = {{"open", "Open", ""}, {"closed", "", ""}};
        box->AddComponent<Animator>(states);
        AddBox(*box, {0, 0.25f, 0}, {0.8f, 0.5f, 0.55f}, Rgb(0x9c5b2e));
        Node* lid = box->CreateChild("Lid");
        lid->SetLocalPosition({0, 0.5f, 0});
        AddBox(*lid, {0, 0.09f, 0}, {0.84f, 0.18f, 0.59f}, Rgb(0x7a4321));
        Node* lock = box->CreateChild("Lock");
        AddBox(*lock, {0, 0.45f, 0.29f}, {0.14f, 0.18f, 0.04f}, kCoinGold);
        Node* effect = box->CreateChild("Effect");
        effect->SetLocalPosition({0, 0.8f, 0});
        ParticleEffectDef sparkle;
        sparkle.durationSeconds = 2;
        sparkle.count = 60;
        sparkle.speed = 3.5f;
        sparkle.size = 0.1f;
        sparkle.color = kRibbonYellow;
        effect->AddComponent<ParticleEffect>(sparkle);
    }

    /// Decorative stairs on both edges of the longer floors, one child per stair skin.
    void Scenery() {
        if (course_.sceneStairs == 0 || sceneryAt_.empty() || stairSkins_.empty()) return;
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
                for (size_t skin = 0; skin < stairSkins_.size(); ++skin) {
                    Node* look = stair->CreateChild("Skin" + std::to_string(skin));
                    look->SetActive(skin == 0);
                    for (int step = 0; step < 4; ++step) {
                        float h = 0.22f * float(step + 1);
                        Node* piece = look->CreateChild("Step" + std::to_string(step));
                        piece->SetLocalPosition({0, h / 2, -0.6f + 0.4f * float(step)});
                        piece->SetLocalScale({0.7f, h, 0.4f});
                        CopyLook(*stairSkins_[skin], *piece);
                    }
                }
            }
        }
    }

    /// An "Obstacle" plane below the whole course: a fall into a gap ends there.
    std::unique_ptr<Node> KillZone() const {
        auto zone = std::make_unique<Node>("KillZone");
        zone->SetTag("Obstacle");
        Vec3 centre = (min_ + max_) * 0.5f;
        zone->SetLocalPosition({centre.x, -CourseBuilder::kKillDepth - 1, centre.z});
        const float margin = 80;
        AddBox(*zone, {}, {max_.x - min_.x + margin, 2, max_.z - min_.z + margin}, course_.killZoneColor,
               Collider::Solid);
        return zone;
    }

    const Course& course_;
    const std::vector<const Node*>& stairSkins_;
    const float w_;
    std::unique_ptr<Node> map_;
    Vec3 at_{};        // the run's centre line at ground level, where the next segment starts
    int heading_ = 0;  // 0 +z, 1 +x, 2 -z, 3 -x
    Vec3 min_{}, max_{};
    std::vector<const CourseSegment*> pending_;
    std::vector<std::pair<Vec3, float>> sceneryAt_;  // centres and yaws of the longer floors
    int stairs_ = 0, coins_ = 0, gifts_ = 0;
};

}  // namespace

Course CourseBuilder::Read(const nlohmann::json& json, const std::string& file, const std::string& pointer,
                           std::vector<ContentError>& errors) {
    Course course;
    if (!json.is_object()) {
        errors.push_back({file, pointer, "expected a course object, got " + Shown(json)});
        return course;
    }
    const size_t errorsBefore = errors.size();
    ContentReader r(json, file, pointer, errors);
    course.width = r.Float("width", course.width, 2, 10);
    course.floorColor = r.Color("floorColor", course.floorColor);
    course.wallColor = r.Color("wallColor", course.wallColor);
    course.obstacleColor = r.Color("obstacleColor", course.obstacleColor);
    course.padColor = r.Color("padColor", course.padColor);
    course.killZoneColor = r.Color("killZoneColor", course.killZoneColor);
    course.sceneStairs = r.Int("sceneStairs", course.sceneStairs, 0, 40);
    const nlohmann::json* list = r.Raw("segments");
    if (!list)
        r.Error("segments", "missing");
    else if (list->is_array() && list->empty())
        r.Error("segments", "a course needs at least one segment");
    r.ObjectList("segments", [&](ContentReader& seg, size_t index) {
        if (auto s = ReadSegment((*list)[index], seg)) course.segments.push_back(*s);
    });
    r.Finish();
    // The order rules only make sense once every segment could be read.
    if (errors.size() == errorsBefore) CheckOrder(course, file, r.PointerOf("segments"), errors);
    return course;
}

std::vector<std::unique_ptr<Node>> CourseBuilder::Build(const Course& course,
                                                        const std::vector<const Node*>& stairSkins) {
    return CourseWalker(course, stairSkins).Walk();
}

int CourseBuilder::PiecesToPass(const CourseSegment& segment) {
    auto pieces = [](float run) { return int(std::ceil(run / kPieceRun - 1e-4f)); };
    switch (segment.kind) {
        case Kind::Wall:
            return pieces(segment.height) + 1;  // up to the top, and one for the hop onto it
        case Kind::Obstacle:
            return pieces(segment.height + segment.length + 0.5f) + 1;  // up and over, clear of its top
        case Kind::Gap:
            return pieces(segment.length + 1.5f);  // from the edge's run-up to the far side
        default:
            return 0;
    }
}

std::vector<std::string> CourseBuilder::UnpaidObstacles(const Course& course) {
    std::vector<std::string> unpaid;
    int pieces = 0;
    float flight = -1;   // run since the last jump pad while it can still carry the runner, else < 0
    float standing = 0;  // the top the runner comes from: a wall on a wall is climbed from the first
    for (const CourseSegment& s : course.segments) {
        if (s.kind == Kind::Stairs) pieces += 2 * s.count;
        if (IsItem(s.kind)) continue;
        CourseSegment climb = s;
        if (s.kind == Kind::Wall) climb.height = s.height - standing;
        int cost = flight >= 0 || climb.height < 0 ? 0 : PiecesToPass(climb);
        // A pad's throw carries the runner over the first hazard within kPadReach of it.
        if (s.kind == Kind::JumpPad)
            flight = 0;
        else if (s.kind == Kind::Floor && flight >= 0 && flight + s.length <= kPadReach)
            flight += s.length;
        else
            flight = -1;
        standing = s.kind == Kind::Wall ? s.height : 0;
        if (cost == 0) continue;
        if (cost > pieces)
            unpaid.push_back(s.pointer + ": a " + std::string(NameOf(s.kind)) + " needs " +
                             std::to_string(cost) + " pieces, the pickups before it leave " +
                             std::to_string(pieces));
        pieces = std::max(0, pieces - cost);
    }
    return unpaid;
}

}  // namespace plovane
