/*
 * Checks the rules that no single segment can show on its own, and works out which hazards the
 * stair pickups before them cannot pay for. Each job is one pass over the segments in course
 * order, carrying a little state from one to the next. Items (stairs, coins, gifts, tips) never
 * count as the ground before a segment. The order pass reports a problem and goes on, so one
 * course can give several errors; the cost pass returns its messages instead.
 */
#include "content/course_checker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace plovane {

namespace {

using Kind = CourseSegment::Kind;

// %g drops trailing zeros: 8.4 reads "8.4" in a message, where std::to_string would give
// "8.400000".
std::string Units(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

// Items wait in `pending` until the next ground segment takes or refuses them. The stored pointers
// stay valid because the segment list does not change during the pass.
void CheckOrderOf(const Course& course, const std::string& file, const std::string& segmentsPointer,
                  std::vector<ContentError>& errors) {
    auto error = [&](const CourseSegment& s, std::string what) { errors.push_back({file, s.pointer, what}); };
    const auto& segments = course.segments;
    std::vector<const CourseSegment*> pending;  // items waiting for their floor
    const CourseSegment* finish = nullptr;
    const CourseSegment* lastGround = nullptr;
    // The corners' turns added up, in quarter turns. Even means the run goes along z, as it does
    // at the start. A negative sum works too: -1 % 2 is -1, so not 0.
    int heading = 0;
    for (size_t i = 0; i < segments.size(); ++i) {
        const CourseSegment& s = segments[i];
        if (IsCourseItem(s.kind)) {
            pending.push_back(&s);
            continue;
        }
        if (s.kind == Kind::Floor) {
            int items = 0;
            for (const CourseSegment* item : pending)
                items += item->kind == Kind::Stairs || item->kind == Kind::Coins ? item->count : 1;
            // A floor of 8 leaves 8 - 1 - 2.5 = 4.5 units. Seven items need 6 × 0.7 = 4.2 and fit;
            // eight need 4.9, and the message asks for a floor of 8.4.
            float room = s.length - CourseChecker::kItemStart - CourseChecker::kItemRunUp;
            if (items > 0 && room < CourseChecker::kItemSpacingMin * float(items - 1))
                error(s, "a floor of " + Units(s.length) + " has no room for its " + std::to_string(items) +
                             " items (it needs at least " +
                             Units(CourseChecker::kItemStart + CourseChecker::kItemRunUp +
                                   CourseChecker::kItemSpacingMin * float(items - 1)) +
                             ")");
            pending.clear();
        } else {
            for (const CourseSegment* item : pending)
                error(*item, std::string("the '") + CourseSegmentName(item->kind) +
                                 "' go on the next floor, but a " + CourseSegmentName(s.kind) + " (" +
                                 s.pointer + ") comes first");
            pending.clear();
        }
        if (finish && s.kind != Kind::VictoryRun && lastGround == finish)
            error(*finish, std::string("the finish needs the victoryRun right after it, not a ") +
                               CourseSegmentName(s.kind));
        // `lastGround` moves on, so only the first ground after the victoryRun is reported.
        if (lastGround && lastGround->kind == Kind::VictoryRun) error(s, "nothing may follow the victoryRun");
        switch (s.kind) {
            case Kind::Finish:
                if (finish) error(s, "a second finish (the first is " + finish->pointer + ")");
                // A later finish replaces the first, so the victoryRun checks then apply to the
                // later one.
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
                // Finds the next ground by stepping over items: for corner, stairs, floor it ends
                // on the floor. It is null when the course ends first, which is an error as well.
                const CourseSegment* next = i + 1 < segments.size() ? &segments[i + 1] : nullptr;
                for (size_t j = i + 1; j < segments.size() && IsCourseItem(segments[j].kind); ++j)
                    next = j + 1 < segments.size() ? &segments[j + 1] : nullptr;
                if (!next || next->kind != Kind::Floor || next->length < CourseChecker::kTurnFloorLength)
                    error(s, "a corner needs a floor of at least " + Units(CourseChecker::kTurnFloorLength) +
                                 " after it (the turn runs on that far)");
                break;
            }
            case Kind::Wall:
                // After a wall of 1.5, one of 1.8 is an error, while 2 or more passes, as does 1.5
                // or less.
                if (lastGround && lastGround->kind == Kind::Wall && s.height > lastGround->height &&
                    s.height < lastGround->height + CourseChecker::kMinWallRise)
                    error(s, "rises " + Units(s.height - lastGround->height) +
                                 " above the wall before it; a wall on a wall rises at least " +
                                 Units(CourseChecker::kMinWallRise) + " or not at all");
                break;
            default:
                break;
        }
        // Set last, so that the checks above still see the ground before `s`.
        lastGround = &s;
    }
    for (const CourseSegment* item : pending)
        error(*item, std::string("the '") + CourseSegmentName(item->kind) +
                         "' go on the next floor, but no floor follows");
    if (!finish)
        errors.push_back({file, segmentsPointer, "the course has no finish"});
    else if (lastGround == finish)
        error(*finish, "the finish needs the victoryRun right after it");
}
}  // namespace

void CourseChecker::Check(const Course& course, const std::string& file, const std::string& segmentsPointer,
                          std::vector<ContentError>& errors) {
    CheckOrderOf(course, file, segmentsPointer, errors);
}

int CourseChecker::PiecesToPass(const CourseSegment& segment) {
    // The small subtraction absorbs float rounding: a run of 0.99 costs 3 pieces even if the
    // division lands just above 3.
    auto pieces = [](float run) { return int(std::ceil(run / kPieceRun - 1e-4f)); };
    switch (segment.kind) {
        case Kind::Wall:
            return pieces(segment.height) + 1;  // up to the top, and one for the hop onto it
        case Kind::Obstacle:
        case Kind::Spinner:  // the bar sweeps its whole length of the run
        case Kind::Slider:   // the block may stand on the run line whenever the runner comes
            // An obstacle 0.7 high and 0.4 long makes a run of 1.6, which is 4.85 pieces: 5
            // rounded up, and 6 with the extra one.
            return pieces(segment.height + segment.length + 0.5f) + 1;  // up and over, clear of its top
        case Kind::Gap:
            return pieces(segment.length + 1.5f);  // from the edge's run-up to the far side
        default:
            return 0;
    }
}

// Keeps a running balance of pieces: stairs add to it, hazards draw on it. Three stair pickups
// give 6, which just pays for a wall of 1.5 (5 pieces up and 1 for the hop).
std::vector<std::string> CourseChecker::UnpaidObstacles(const Course& course) {
    std::vector<std::string> unpaid;
    int pieces = 0;
    float flight = -1;   // run since the last jump pad while it can still carry the runner, else < 0
    float standing = 0;  // the top the runner comes from: a wall on a wall is climbed from the first
    for (const CourseSegment& s : course.segments) {
        if (s.kind == Kind::Stairs) pieces += 2 * s.count;
        if (IsCourseItem(s.kind)) continue;
        CourseSegment climb = s;
        // From a wall of 1.5 to one of 2.5 only 1 unit is climbed, 5 pieces in all. A step down
        // goes negative and costs nothing; a wall of equal height still costs the hop.
        if (s.kind == Kind::Wall) climb.height = s.height - standing;
        // Must come before `flight` is updated below, since the hazard itself ends the flight that
        // carries the runner over it.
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
            unpaid.push_back(s.pointer + ": a " + std::string(CourseSegmentName(s.kind)) + " needs " +
                             std::to_string(cost) + " pieces, the pickups before it leave " +
                             std::to_string(pieces));
        // A shortfall is not carried on as debt, so each later hazard is judged by the pickups
        // that follow this one.
        pieces = std::max(0, pieces - cost);
    }
    return unpaid;
}

}  // namespace plovane
