// CourseWalker: lays the nodes of a read and checked course, segment after segment along the run. The
// run starts at the world origin heading +z; ground segments follow each other, items lie on the next
// floor spread along it in the order listed. Everything goes under the root "SceneMap"; a second root
// "KillZone", an "Obstacle" plane below the whole course, ends a fall into a gap. Colours and sizes
// come from the course and its look.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/course.h"

namespace plovane {

class Node;
class StairSkinSource;

class CourseWalker {
  public:
    static constexpr float kWallLip = 0.35f;  // the top of a wall's front that does not kill
    static constexpr float kKillDepth = 6;    // the kill zone's top, units below the ground
    static constexpr float kStartLength = 4;  // ground behind the runner's start

    /// `stairSkins` gives the unit pieces of the stair skins in skin order: each decorative stair gets
    /// one child per skin, its steps copies of that piece's solids scaled to the step. Skin 0 is shown
    /// and built at once; the others are built when first shown (Node::DeferBuild). Without stair
    /// skins the course has no decorative stairs. `course` must outlive the walker.
    CourseWalker(const Course& course, std::shared_ptr<StairSkinSource> stairSkins);
    ~CourseWalker();

    /// The roots of the course: "SceneMap" with every piece, "KillZone" below it.
    std::vector<std::unique_ptr<Node>> Walk();

  private:
    Vec3 _forward() const;
    float _yaw() const;
    Node* _piece(const std::string& kind, int index, float length, float offset = 0);
    void _grow(Vec3 p);
    void _ground(Node& n, float length, Color color);
    void _lay(const CourseSegment& s, int index);
    void _wall(const CourseSegment& s, int index);
    void _spinner(const CourseSegment& s, int index);
    void _slider(const CourseSegment& s, int index);
    void _placeItems(Node& floor, float length);
    void _item(Node& floor, const CourseSegment& item, Vec3 at);
    void _pickupLooks(Node& holder);
    void _corner(const CourseSegment& s, int index);
    void _finish(int index);
    void _victoryRun(const CourseSegment& s, int index);
    void _endZone(Node& run, bool box, float top, float along);
    void _rewardBox(Node& stage, float top);
    void _scenery();
    std::unique_ptr<Node> _killZone() const;

    const Course& course_;
    const CourseLook& look_;
    std::shared_ptr<StairSkinSource> stairSkins_;
    const float w_;
    std::unique_ptr<Node> map_;
    Vec3 at_{};        // the run's centre line at ground level, where the next segment starts
    int heading_ = 0;  // 0 +z, 1 +x, 2 -z, 3 -x
    Vec3 min_{}, max_{};
    std::vector<const CourseSegment*> pending_;
    std::vector<std::pair<Vec3, float>> sceneryAt_;  // centres and yaws of the longer floors
    int stairs_ = 0, coins_ = 0, gifts_ = 0;
};

}  // namespace plovane
