// The readers of the shop's engine components (scroll view, grid layout, model view), on a small
// fixture and on one broken component at a time.
#include "content/component_readers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "content/node_builder.h"
#include "platform/scene/node.h"
#include "platform/ui/grid_layout.h"
#include "platform/ui/model_view.h"
#include "platform/ui/scroll_view.h"

namespace plovane {
namespace {

const std::filesystem::path kShop =
    std::filesystem::path(PLOVANE_TEST_CONTENT_DIR) / "fixtures/readers/shop.json";

/// Builds one node object with the engine's readers; every error lands in `errors`.
std::unique_ptr<Node> Build(const nlohmann::json& json, std::vector<ContentError>& errors) {
    // The readers have to be registered before the builder meets a component. References are
    // resolved only after the whole tree is built, since a component can name a node below its
    // own, as a ScrollView does with its content. The empty last argument makes the error pointers
    // start at this node, as in "/components/0/content".
    ComponentReaders readers;
    RegisterPlatformComponentReaders(readers);
    NodeBuilder builder(readers, nullptr, errors);
    auto node = builder.BuildNode(json, "shop.json", "");
    builder.ResolveReferences();
    return node;
}

TEST(ComponentReaders, ReadTheShopsScrollViewsGridsAndModelView) {
    std::ifstream in(kShop);
    ASSERT_TRUE(in) << kShop;
    std::vector<ContentError> errors;
    auto view = Build(nlohmann::json::parse(in), errors);
    // Stopping here matters: after a failed read the lookups below could return null, and they are
    // used without further checks. The joined errors tell which field was refused.
    ASSERT_TRUE(errors.empty()) << JoinContentErrors(errors);

    auto* role = view->FindComponentOrNull<ScrollView>("RoleRect");
    ASSERT_NE(role, nullptr);
    // These compare node pointers, so the paths in the JSON must have been resolved to the very
    // nodes of this tree and not to others of the same name.
    EXPECT_EQ(role->contentOrNull(), view->FindOrNull("RoleRect/Viewport/Content"));
    EXPECT_EQ(role->viewportOrNull(), view->FindOrNull("RoleRect/Viewport"));
    EXPECT_TRUE(role->def().horizontal);
    EXPECT_FLOAT_EQ(role->def().elasticity, 0.2f);
    EXPECT_FALSE(role->def().inertia);
    EXPECT_FLOAT_EQ(role->def().decelerationRate, 0.5f);

    auto* stair = view->FindComponentOrNull<ScrollView>("StairRect");
    EXPECT_EQ(stair->viewportOrNull(), view->FindOrNull("StairRect"))
        << "the viewport defaults to the own node";
    EXPECT_FLOAT_EQ(stair->def().elasticity, 0.1f);
    EXPECT_TRUE(stair->def().inertia);
    EXPECT_FLOAT_EQ(stair->def().decelerationRate, 0.135f);

    auto* pages = view->FindComponentOrNull<GridLayout>("RoleRect/Viewport/Content");
    EXPECT_EQ(pages->cellSize(), (Vec2{800, 1000}));
    EXPECT_EQ(pages->columns(), 0);
    EXPECT_TRUE(pages->fitContent());
    // Page0 is a child of the grid read just above, so two grids are nested and each must keep its
    // own settings: 0 columns and fitted content outside, 3 columns and no fitting inside.
    auto* slots = view->FindComponentOrNull<GridLayout>("RoleRect/Viewport/Content/Page0");
    EXPECT_EQ(slots->spacing(), (Vec2{20, 50}));
    EXPECT_EQ(slots->columns(), 3);
    EXPECT_FALSE(slots->fitContent());

    const ModelViewDef& model = view->GetComponent<ModelView>()->def();
    EXPECT_EQ(model.target, "SkinModel/Role/Model");
    EXPECT_EQ(model.viewDirection, (Vec3{0, 0.5f, 1}));
    EXPECT_FLOAT_EQ(model.spinDegreesPerSecond, 45);
    EXPECT_FLOAT_EQ(model.fieldOfView, 25);
}

TEST(ComponentReaders, RefuseABadShopComponentAtItsField) {
    struct Case {
        const char* component;  // the component object, on a node with a child "Content"
        const char* pointer;
        const char* what;
    };
    // Each row breaks one thing only. Where a ScrollView names "Content", that child exists, so
    // the reference is good and the fault under test is the one left to report; "Contnet" is the
    // row in which the name itself is wrong.
    const Case cases[] = {
        {R"({"type": "ScrollView"})", "/components/0/content", "missing"},
        {R"({"type": "ScrollView", "content": "Contnet"})", "/components/0/content", "no node 'Contnet'"},
        {R"({"type": "ScrollView", "content": "Content", "elasticity": -1})", "/components/0/elasticity", ""},
        {R"({"type": "ScrollView", "content": "Content", "decelerationRate": 1.5})",
         "/components/0/decelerationRate", ""},
        {R"({"type": "ScrollView", "content": "Content", "vertical": true})", "/components/0/vertical",
         "unknown field 'vertical'"},
        {R"({"type": "GridLayout", "columns": -1})", "/components/0/columns", ""},
        {R"({"type": "GridLayout", "cellSize": [-10, 10]})", "/components/0/cellSize",
         "must not be negative"},
        {R"({"type": "GridLayout", "padding": [0, 0]})", "/components/0/padding", "unknown field 'padding'"},
        {R"({"type": "ModelView"})", "/components/0/target", "missing"},
        {R"({"type": "ModelView", "target": "M", "fieldOfView": 150})", "/components/0/fieldOfView", ""},
        {R"({"type": "ModelView", "target": "M", "viewDirection": [0, 0, 0]})", "/components/0/viewDirection",
         "must not be zero"},
    };
    for (const Case& c : cases) {
        // The braces follow nlohmann's rule that a list of pairs led by strings becomes an object.
        // The innermost pair makes the object {"name": "Content"}, and the braces around that make
        // an array with one child. For the component, json::array says outright that it is a list
        // of one.
        nlohmann::json node = {{"name", "List"},
                               {"components", nlohmann::json::array({nlohmann::json::parse(c.component)})},
                               {"children", {{{"name", "Content"}}}}};
        // A new list for each case keeps the errors of an earlier component out of errors[0].
        std::vector<ContentError> errors;
        Build(node, errors);
        // It has to be an ASSERT, because the next lines read errors[0]. Only the first error is
        // compared, so a case may report more after it.
        ASSERT_FALSE(errors.empty()) << c.component;
        EXPECT_EQ(errors[0].pointer, c.pointer) << c.component << "\n" << JoinContentErrors(errors);
        // The message only has to contain the text, so the wording around it can change without
        // touching this table. The pointer above must match exactly.
        EXPECT_NE(errors[0].what.find(c.what), std::string::npos) << c.component << "\n" << errors[0].what;
    }
}

}  // namespace
}  // namespace plovane
