// Fuzz target: one content file as the content library reads it: parsed, its nodes built with every
// component reader, its course read and, when it reads without faults, built.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "content/component_readers.h"
#include "content/course_builder.h"
#include "content/course_checker.h"
#include "content/game_component_readers.h"
#include "content/node_builder.h"
#include "platform/core/json_text.h"
#include "platform/scene/node.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace plovane;
    // The reader table is built on the first input and kept for the life of the process, so later
    // inputs skip the registration.
    static const ComponentReaders* readers = [] {
        auto* made = new ComponentReaders();
        RegisterPlatformComponentReaders(*made);
        RegisterGameComponentReaders(*made);
        return made;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<nlohmann::json> json = ParseJsonText(text, nullptr);
    if (!json || !json->is_object()) return 0;
    std::vector<ContentError> errors;
    // The template lookup finds nothing for any name, so one input stands alone. The builder is
    // handed `errors`, which is declared before it and so outlives it.
    NodeBuilder builder(
        *readers, [](const std::string&) -> const NodeBuilder::TemplateSource* { return nullptr; }, errors);
    // Owns the built trees until the function returns, so the nodes are still alive when
    // references are resolved.
    std::vector<std::unique_ptr<Node>> roots;
    if (auto nodes = json->find("nodes"); nodes != json->end() && nodes->is_array())
        for (size_t i = 0; i < nodes->size(); ++i)
            if (auto root = builder.BuildNode((*nodes)[i], "fuzz.json",
                                              JsonPointerAppend("/nodes", std::to_string(i))))
                roots.push_back(std::move(root));
    // Runs once after the loop, when the nodes of every entry exist, so a reference can point to a
    // later root.
    builder.ResolveReferences();
    if (auto course = json->find("course"); course != json->end()) {
        std::vector<ContentError> courseErrors;
        Course read = CourseBuilder::Read(*course, "fuzz.json", "/course", courseErrors);
        // Only a course that read without errors goes on to `Build` and the checker.
        if (courseErrors.empty()) {
            auto built = CourseBuilder::Build(read);
            (void)CourseChecker::UnpaidObstacles(read);
        }
    }
    return 0;
}
