// CourseBuilder: turns the compact course of a map file into the tagged nodes the runner reacts to,
//   {"course": {"width": 4, "segments": [{"floor": 12}, {"stairs": 3}, {"floor": 8},
//               {"wall": {"height": 1.5, "length": 3}}, {"gap": 3}, ... {"finish": {}}, {"victoryRun": {}}]}}
// in three steps: the CourseReader reads the JSON into a plain Course, the CourseChecker holds it to
// the rules between segments (and answers what a hazard costs), the CourseWalker lays its nodes.
// content/README.md lists the vocabulary and its rules.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/content_error.h"
#include "content/course.h"
#include "content/course_checker.h"
#include "content/course_reader.h"
#include "content/course_walker.h"
#include "content/stair_skin_source.h"
#include "platform/scene/node.h"

namespace plovane {

class CourseBuilder {
  public:
    /// Templates "stairs/Skin0", "stairs/Skin1", … : one unit piece (a 1 × 1 × 1 box around its origin)
    /// per stair skin, in skin order.
    static constexpr const char* kStairSkinTemplatePrefix = "stairs/Skin";

    /// Reads and checks the course object `json` found at `pointer` of `file`; each problem goes to
    /// `errors` with its JSON pointer. Returns the course as far as it could be read.
    static Course Read(const nlohmann::json& json, const std::string& file, const std::string& pointer,
                       std::vector<ContentError>& errors) {
        const size_t before = errors.size();
        Course course = CourseReader::Read(json, file, pointer, errors);
        // The order rules only make sense once every segment could be read.
        if (errors.size() == before) CourseChecker::Check(course, file, pointer + "/segments", errors);
        return course;
    }

    /// The roots of the course: "SceneMap" with every piece, "KillZone" below it. `course` must have
    /// been read without errors; see CourseWalker for `stairSkins`.
    static std::vector<std::unique_ptr<Node>> Build(const Course& course,
                                                    std::shared_ptr<StairSkinSource> stairSkins = nullptr) {
        return CourseWalker(course, std::move(stairSkins)).Walk();
    }
    /// The same with skin pieces that outlive every node built.
    static std::vector<std::unique_ptr<Node>> Build(const Course& course,
                                                    const std::vector<const Node*>& stairSkins) {
        return Build(course, StairSkinSource::Borrowing(stairSkins));
    }
};

}  // namespace plovane
