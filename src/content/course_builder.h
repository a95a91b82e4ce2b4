// CourseBuilder: turns the compact course of a map file into the tagged nodes the runner reacts to.
//   {"course": {"width": 4, "segments": [{"floor": 12}, {"stairs": 3}, {"floor": 8},
//               {"wall": {"height": 1.5, "length": 3}}, {"gap": 3}, ... {"finish": {}}, {"victoryRun": {}}]}}
// The run starts at the world origin heading +z. Ground segments (floor, wall, gap, jumpPad, obstacle,
// corner, finish, victoryRun) follow each other along the run; item segments (stairs, coins, gift,
// tip) lie on the next floor, spread along it in the order listed. Everything goes under the root
// "SceneMap"; a second root "KillZone", an "Obstacle" plane below the whole course, ends a fall into a
// gap. content/README.md lists the vocabulary and its rules.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/content_error.h"
#include "platform/core/math.h"

namespace plovane {

class Node;

/// One segment of a course as read from its file.
struct CourseSegment {
    enum class Kind {
        Floor,
        Wall,
        Gap,
        Stairs,
        Coins,
        Gift,
        Tip,
        JumpPad,
        Obstacle,
        Corner,
        Finish,
        VictoryRun
    };
    Kind kind = Kind::Floor;
    float length = 0;     // units along the run (floor, wall, gap, jumpPad, obstacle)
    float height = 0;     // units above the ground (wall, obstacle)
    int count = 0;        // stairs, coins: pickups; victoryRun: platforms
    int turn = 0;         // corner: -1 left, +1 right
    std::string tip;      // "TipStair", "TipJump", "TipJump2"
    bool box = false;     // victoryRun: ends in the end box zone with the reward box
    std::string pointer;  // JSON pointer of the segment in its file
};

/// A course as read from its file.
struct Course {
    float width = 4;  // of every floor, wall and platform, units
    Color floorColor{0.62f, 0.83f, 0.43f, 1};
    Color wallColor{0.96f, 0.93f, 0.86f, 1};
    Color obstacleColor{0.898f, 0.282f, 0.302f, 1};  // the deadly blocks: a warm red in every world
    Color padColor{0.184f, 0.243f, 0.361f, 1};       // a jump pad's base
    Color killZoneColor{0.239f, 0.525f, 0.776f, 1};  // water; alpha 0 hides it over a world below
    int sceneStairs = 0;  // decorative stairs along each side of the run ("SceneStair")
    std::vector<CourseSegment> segments;
};

class CourseBuilder {
  public:
    static constexpr float kPieceRun = 0.33f;        // units one backpack piece carries the runner up and on
    static constexpr float kWallLip = 0.35f;         // the top of a wall's front that does not kill
    static constexpr float kKillDepth = 6;           // the kill zone's top, units below the ground
    static constexpr float kStartLength = 4;         // ground behind the runner's start
    static constexpr float kTurnFloorLength = 4.5f;  // a turn takes about this much run after a corner

    /// Reads and checks the course object `json` found at `pointer` of `file`; each problem goes to
    /// `errors` with its JSON pointer. Returns the course as far as it could be read.
    static Course Read(const nlohmann::json& json, const std::string& file, const std::string& pointer,
                       std::vector<ContentError>& errors);
    /// Templates "stairs/Skin0", "stairs/Skin1", … : one unit piece (a 1 × 1 × 1 box around its origin)
    /// per stair skin, in skin order.
    static constexpr const char* kStairSkinTemplatePrefix = "stairs/Skin";

    /// The roots of the course: "SceneMap" with every piece, "KillZone" below it. `course` must have
    /// been read without errors. `stairSkins` are the unit pieces of the stair skins in skin order: each
    /// decorative stair gets one child per skin, its steps copies of that piece's solids scaled to the
    /// step (skin 0 shown). Without stair skins the course has no decorative stairs.
    static std::vector<std::unique_ptr<Node>> Build(const Course& course,
                                                    const std::vector<const Node*>& stairSkins = {});

    /// Backpack pieces a runner who holds the finger spends to get over `segment` from the ground in
    /// front of it: a wall or obstacle by its height, a gap by its length; 0 for anything else.
    static int PiecesToPass(const CourseSegment& segment);
    /// The walls, obstacles and gaps that the stair pickups before them do not pay for, each as
    /// "<pointer>: <what>" (two pieces a pickup; a jump pad carries the runner over the next hazard
    /// when at most 3 of floor lie between).
    static std::vector<std::string> UnpaidObstacles(const Course& course);
};

}  // namespace plovane
