// plovane_course_check: the course rules of the program for scripts/make-courses, so that the
// generator never computes them again.
//   plovane_course_check --pieces      reads one JSON segment a line ({"wall": {"height": 1.2}}) and
//                                      answers each with the backpack pieces it takes to pass, or with
//                                      "error: <what>"
//   plovane_course_check FILE...       reads and checks the "course" of each file, prints every fault
//                                      and every hazard its pickups do not pay for; status 1 if any
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/course_builder.h"
#include "content/course_checker.h"

namespace {

using plovane::ContentError;
using plovane::CourseBuilder;
using plovane::CourseChecker;

int AnswerPieces() {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::vector<ContentError> errors;
        nlohmann::json segment = nlohmann::json::parse(line, nullptr, false);
        auto read = segment.is_discarded() ? std::nullopt
                                           : plovane::CourseReader::ReadSegment(segment, "stdin", "", errors);
        if (read)
            std::cout << CourseChecker::PiecesToPass(*read) << "\n";
        else
            std::cout << "error: " << (errors.empty() ? "not valid JSON" : errors[0].Message()) << "\n";
        std::cout.flush();  // the generator waits for each answer before it writes the next line
    }
    return 0;
}

int CheckFiles(int argc, char** argv) {
    int faults = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i]);
        nlohmann::json file = nlohmann::json::parse(in, nullptr, false);
        if (file.is_discarded() || !file.is_object() || !file.contains("course")) {
            std::cout << argv[i] << ": not a JSON object with a \"course\"\n";
            ++faults;
            continue;
        }
        std::vector<ContentError> errors;
        plovane::Course course = CourseBuilder::Read(file["course"], argv[i], "/course", errors);
        for (const ContentError& e : errors) std::cout << e.Message() << "\n";
        faults += int(errors.size());
        if (!errors.empty()) continue;
        for (const std::string& unpaid : CourseChecker::UnpaidObstacles(course))
            std::cout << argv[i] << ": " << unpaid << "\n";
        faults += int(CourseChecker::UnpaidObstacles(course).size());
    }
    return faults == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--pieces") return AnswerPieces();
    if (argc < 2) {
        std::cerr << "usage: plovane_course_check --pieces | FILE...\n";
        return 2;
    }
    return CheckFiles(argc, argv);
}
