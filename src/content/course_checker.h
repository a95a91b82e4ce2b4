// CourseChecker: the rules of a course that span its segments (items on the next floor, one finish and
// then the victory run at the end, corners that suit their pull axis, walls that rise enough), and
// the one home of the pieces-to-pass rule: what a hazard costs a runner who holds the finger, and
// which hazards the stair pickups before them do not pay for.
#pragma once

#include <string>
#include <vector>

#include "content/content_error.h"
#include "content/course.h"

namespace plovane {

class CourseChecker {
  public:
    static constexpr float kPieceRun = 0.33f;        // units one backpack piece carries the runner up and on
    static constexpr float kTurnFloorLength = 4.5f;  // a turn takes about this much run after a corner
    static constexpr float kMinWallRise = 0.5f;  // a wall on a wall rises at least this much, or not at all
    static constexpr float kPadReach =
        3;  // floor between a jump pad and the hazard it throws the runner over
    static constexpr float kItemStart = 1;          // first item of a floor, units from its start
    static constexpr float kItemSpacing = 1.5f;     // at most, units
    static constexpr float kItemSpacingMin = 0.7f;  // at least, or the floor is too short for its items
    static constexpr float kItemRunUp = 2.5f;       // kept clear after the last item of a floor

    /// Holds a read course (every segment read without faults) to the order rules; each problem goes
    /// to `errors` at its segment's pointer, or at `segmentsPointer` for the course as a whole.
    static void Check(const Course& course, const std::string& file, const std::string& segmentsPointer,
                      std::vector<ContentError>& errors);

    /// Backpack pieces a runner who holds the finger spends to get over `segment` from the ground in
    /// front of it: a wall by its height, an obstacle, spinner or slider by its height and its length
    /// along the run, a gap by its length; 0 for anything else.
    static int PiecesToPass(const CourseSegment& segment);
    /// The hazards that the stair pickups before them do not pay for, each as "<pointer>: <what>" (two
    /// pieces a pickup; a jump pad carries the runner over the next hazard when at most kPadReach of
    /// floor lie between; a wall on a wall is climbed from the first one's top).
    static std::vector<std::string> UnpaidObstacles(const Course& course);
};

}  // namespace plovane
