/*
 * Checks where a grid layout puts the children of its node and what size it gives them. A test
 * builds a grid on a canvas, adds children by name, lets the layout run and then reads back pivot
 * positions and sizes. The first test runs the layout by calling Rebuild itself; the others leave
 * it to a frame, so what was added, hidden or reordered before that frame shows in the positions
 * after it.
 */
#include "platform/ui/grid_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/ui_rect.h"
#include "support/test_scene.h"

namespace plovane {
namespace {

// A grid node on a screen canvas (1080 wide, scale 1), with children added by name.
struct GridFixture : test::EngineFixture {
    Node* grid;
    GridLayout* layout;

    explicit GridFixture(GridLayoutDef def, UiRectDef rect = {.sizeDelta = {300, 300}}) {
        Node* canvas = root->CreateChild("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<UiRect>();
        grid = canvas->CreateChild("Grid");
        grid->AddComponent<UiRect>(rect);
        layout = grid->AddComponent<GridLayout>(def);
    }
    // The 7 × 7 size differs from the tests' cell sizes, so a child the layout skipped can be told
    // from one it placed.
    UiRect* Add(const std::string& name, Vec2 pivot = {0.5f, 0.5f}) {
        return grid->CreateChild(name)->AddComponent<UiRect>(UiRectDef{.pivot = pivot, .sizeDelta = {7, 7}});
    }
    /// The child's pivot in the grid's space (units from the grid's pivot, y up).
    Vec2 At(const std::string& name) const {
        // Neither lookup is checked, so the name must be that of a child made with Add.
        return grid->FindOrNull(name)->GetComponent<UiRect>()->localPivotPosition();
    }
};

TEST(GridLayout, FillsRowsLeftToRightFromTheTopLeftCornerInSiblingOrder) {
    GridFixture f({.cellSize = {90, 90}, .spacing = {10, 10}, .columns = 3});
    for (const char* name : {"A", "B", "Hidden", "C", "D"}) f.Add(name);
    f.grid->CreateChild("Plain");  // no UiRect: no cell
    f.Add("E", {0, 1});
    f.grid->FindOrNull("Hidden")->SetActive(false);
    f.layout->Rebuild();

    // The grid's top-left corner is (−150, 150); cells are 100 apart.
    struct Expected {
        const char* name;
        Vec2 pivot;
    };
    // A is centred half a cell in from the corner: −150 + 45 = −105 and 150 − 45 = 105. D is the
    // fourth child that takes a cell, so it opens the second row at 105 − 100 = 5. E's position is
    // its cell's top-left corner: −150 + 100 = −50 and 150 − 100 = 50.
    for (Expected e : {Expected{"A", {-105, 105}}, Expected{"B", {-5, 105}}, Expected{"C", {95, 105}},
                       Expected{"D", {-105, 5}}, Expected{"E", {-50, 50}}}) {
        EXPECT_EQ(f.At(e.name), e.pivot) << e.name;
        UiRect* rect = f.grid->FindOrNull(e.name)->GetComponent<UiRect>();
        EXPECT_EQ(rect->anchorMin(), (Vec2{0, 1})) << e.name;
        EXPECT_EQ(rect->anchorMax(), (Vec2{0, 1})) << e.name;
        EXPECT_EQ(rect->size(), (Vec2{90, 90})) << e.name;
    }
    EXPECT_EQ(f.grid->FindOrNull("Hidden")->GetComponent<UiRect>()->sizeDelta(), (Vec2{7, 7}))
        << "an inactive child is left alone and takes no cell";
    EXPECT_EQ(f.grid->FindOrNull("E")->GetComponent<UiRect>()->rect().min(), (Vec2{0, -90}))
        << "a top-left pivot puts the cell below and right of it";
}

TEST(GridLayout, FitContentSizesTheNodeToOneRowOfEveryCell) {
    // A list's content: anchored on its parent's left edge, stretched to the parent's height.
    GridFixture f({.cellSize = {200, 100}, .spacing = {20, 0}, .fitContent = true},
                  {.anchorMin = {0, 0}, .anchorMax = {0, 1}, .pivot = {0, 0.5f}, .sizeDelta = {0, 0}});
    for (const char* name : {"P0", "P1", "P2", "P3"}) f.Add(name);
    f.Frames(1);
    UiRect* rect = f.grid->GetComponent<UiRect>();
    // Four cells and three gaps: 4 × 200 + 3 × 20 = 860.
    EXPECT_EQ(rect->size(), (Vec2{860, 100}));
    // Three steps of 220 and half a cell: 660 + 100 = 760.
    EXPECT_EQ(f.At("P3"), (Vec2{760, 0})) << "the last page's centre, from the grid's left-middle pivot";

    f.grid->FindOrNull("P1")->SetActive(false);
    f.Frames(1);
    // Three cells and two gaps make 640, and P3 moves one step of 220 to the left.
    EXPECT_EQ(rect->size(), (Vec2{640, 100})) << "shrinks by the hidden cell";
    EXPECT_EQ(f.At("P3"), (Vec2{540, 0}));
}

TEST(GridLayout, ChangingASiblingIndexReordersTheCellsOnTheNextFrame) {
    GridFixture f({.cellSize = {100, 100}});
    for (const char* name : {"A", "B", "C"}) f.Add(name);
    f.Frames(1);
    f.grid->FindOrNull("C")->SetSiblingIndex(0);
    f.Frames(1);
    // The order is now C, A, B, and three 100-unit cells fill the 300-unit width: the first centre
    // is at −150 + 50 = −100.
    EXPECT_EQ(f.At("C").x, -100);
    EXPECT_EQ(f.At("A").x, 0);
    EXPECT_EQ(f.At("B").x, 100);
}

}  // namespace
}  // namespace plovane
