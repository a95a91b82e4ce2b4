// CourseReader: the "course" object of a map file read into a plain Course. Checks each value on its
// own (known keys, types, ranges); the rules between segments are the CourseChecker's. Every fault
// names the file and the JSON pointer of the value.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "content/content_error.h"
#include "content/course.h"

namespace plovane {

class ContentReader;

class CourseReader {
  public:
    /// Reads the course object `json` found at `pointer` of `file`; each problem goes to `errors`.
    /// Returns the course as far as it could be read.
    static Course Read(const nlohmann::json& json, const std::string& file, const std::string& pointer,
                       std::vector<ContentError>& errors);
    /// One entry of "segments": an object with a single key naming its kind. Nothing on a fault.
    static std::optional<CourseSegment> ReadSegment(const nlohmann::json& entry, const std::string& file,
                                                    const std::string& pointer,
                                                    std::vector<ContentError>& errors);

  private:
    static std::optional<CourseSegment> _readSegment(const nlohmann::json& entry, ContentReader& seg);
    static void _readLook(ContentReader& r, CourseLook& look, std::vector<ContentError>& errors);
};

}  // namespace plovane
