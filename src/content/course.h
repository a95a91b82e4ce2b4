// Course: the plain description of a map's course as its file gives it, before any node exists. The
// CourseReader makes it from JSON, the CourseChecker holds it to the order rules, the CourseWalker lays
// its nodes. content/README.md lists the vocabulary.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace plovane {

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
        Spinner,
        Slider,
        Corner,
        Finish,
        VictoryRun
    };
    Kind kind = Kind::Floor;
    float length = 0;     // units along the run (floor, wall, gap, jumpPad, obstacle, spinner, slider)
    float height = 0;     // units above the ground (wall, obstacle, spinner, slider)
    int count = 0;        // stairs, coins: pickups; victoryRun: platforms
    int turn = 0;         // corner: -1 left, +1 right
    float speed = 0;      // spinner: degrees per frame; slider: units per frame
    float travel = 0;     // slider: how far the block goes either side of the run's centre line
    std::string tip;      // "TipStair", "TipJump", "TipJump2"
    bool box = false;     // victoryRun: ends in the end box zone with the reward box
    std::string pointer;  // JSON pointer of the segment in its file
};

/// The key that names `kind` in a course file ("floor", "jumpPad", …).
const char* CourseSegmentName(CourseSegment::Kind kind);
/// Stairs, coins, gifts and tips: what lies on the next floor rather than being ground of its own.
inline bool IsCourseItem(CourseSegment::Kind kind) {
    using Kind = CourseSegment::Kind;
    return kind == Kind::Stairs || kind == Kind::Coins || kind == Kind::Gift || kind == Kind::Tip;
}

/// The colours and sizes of the pieces every world shares: the pickups, the finish and the victory
/// run. A course file may give any of them in its "look"; these are what it gets otherwise.
struct CourseLook {
    /// 0xrrggbb as a colour.
    static constexpr Color Hex(uint32_t rgb, float alpha = 1) {
        return {float((rgb >> 16) & 0xff) / 255.0f, float((rgb >> 8) & 0xff) / 255.0f,
                float(rgb & 0xff) / 255.0f, alpha};
    }
    Color pickup = Hex(0xf2b544);  // a stair pickup: stair skin 0's colour, whatever skin is chosen
    Color coin = Hex(0xffc83d);
    Color gift = Hex(0xa66cf0);
    Color ribbon = Hex(0xffe066);         // the gift's ribbons and the reward box's sparkle
    Color padTop = Hex(0x3ddcf5);         // a jump pad's spring
    Color tipMark = Hex(0xffffff, 0.6f);  // the line across the floor at a tip
    Color checkDark = Hex(0x222222);      // the finish line's squares
    Color checkLight = Hex(0xffffff);
    Color pole = Hex(0xffffff);     // the finish line's poles
    Color banner = Hex(0xff5c5c);   // over the finish line
    Color endGold = Hex(0xffd84a);  // the end box zone's sill and posts
    Color box = Hex(0x9c5b2e);      // the reward box
    Color lid = Hex(0x7a4321);
    Color lock = Hex(0xffc83d);
    std::vector<Color> podium{Hex(0xff6b6b), Hex(0xffa94d), Hex(0xffd43b), Hex(0x69db7c),
                              Hex(0x4dabf7), Hex(0x9775fa), Hex(0xf783ac)};  // the victory platforms in turn
    float faceShade = 0.78f;      // a wall's deadly front, as a share of the wall's colour
    float backShade = 0.8f;       // the wall behind the top platform, as a share of that platform's colour
    float finishLength = 4;       // the finish floor, units along the run
    float runUpLength = 2;        // between the finish floor and the first platform
    float platformLength = 1.6f;  // each victory platform, along the run
    float platformRise = 0.8f;    // each platform higher than the last
    float backHeight = 0.8f;      // the wall behind the top platform, above it
    float headRoom = 1.6f;        // between the top platform and the end box zone
};

/// A course as read from its file.
struct Course {
    float width = 4;  // of every floor, wall and platform, units
    Color floorColor{0.62f, 0.83f, 0.43f, 1};
    Color wallColor{0.96f, 0.93f, 0.86f, 1};
    Color obstacleColor{0.898f, 0.282f, 0.302f, 1};  // the deadly blocks: a warm red in every world
    Color padColor{0.184f, 0.243f, 0.361f, 1};       // a jump pad's base
    Color edgeColor{0, 0, 0, 0};  // a kerb along both edges of every floor, marking the road; alpha 0: none
    Color killZoneColor{0.239f, 0.525f, 0.776f, 1};  // water; alpha 0 hides it over a world below
    int sceneStairs = 0;  // decorative stairs along each side of the run ("SceneStair")
    CourseLook look;
    std::vector<CourseSegment> segments;
};

}  // namespace plovane
