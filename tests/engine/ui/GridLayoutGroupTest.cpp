/*
 * Checks where a grid layout puts its children on the screen. The fixture builds a 500 x 400 grid
 * on a canvas, and one table-driven test runs it through constraints, fill directions, starting
 * corners, alignment, padding and spacing, letting an ordinary frame do the layout. Placed turns a
 * child's screen rectangle into an offset from the grid's top-left corner, which is the form the
 * tables are written in. A second test calls LayoutNow directly and checks which children are
 * given a cell.
 */
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectTransformUtility.h"

using namespace ui_test;

namespace {

// The defaulted comparison is exact, so expected offsets should be values a float holds exactly,
// such as 122.5.
struct Cell {
  float left, top;  // from the grid's left and top edges
  bool operator==(const Cell&) const = default;
};

// One grid setup and its expected outcome. The cells are listed in child order, not in reading
// order, so a vertical axis or a lower corner shows up as a different sequence.
struct GridCase {
  const char* what;
  GridConstraint constraint;
  int count;
  GridAxis axis;
  GridCorner corner;
  TextAnchor alignment;
  RectOffset padding;
  Vector2 cellSize, spacing;
  int children;
  // Expected counts as the grid reports them after layout, which can differ from the constraint
  // count above.
  int columns, rows;
  std::vector<Cell> cells;
};

class GridTest : public UiSystemTest {
 protected:
  void SetUp() override {
    UiSystemTest::SetUp();
    canvas = MakeCanvas("Canvas");
    // 500 x 400, its bottom-left corner at (50, 100) on the screen.
    gridObject = MakeRect("Grid", canvas, 50, 100, 500, 400);
    grid = gridObject->AddComponent<GridLayoutGroup>();
  }
  // Where a child landed, from the grid's left and top edges, checking it is one cell in size.
  Cell Placed(GameObject* child, Vector2 cellSize, const std::string& what) {
    const Rect r = RectTransformUtility::ScreenRect(child->GetComponent<RectTransform>());
    EXPECT_NEAR(r.width, cellSize.x, 1e-3) << what;
    EXPECT_NEAR(r.height, cellSize.y, 1e-3) << what;
    // Screen y grows upwards, so the top offset is measured down from the grid's top edge at 100 +
    // 400 = 500. A cell with y 420 and height 80 has offset 0.
    return {r.x - 50, 500 - (r.y + r.height)};
  }
  GameObject* canvas = nullptr;
  GameObject* gridObject = nullptr;
  GridLayoutGroup* grid = nullptr;
};

TEST_F(GridTest, CellsFollowConstraintAxisCornerAndAlignment) {
  const Vector2 cell{100, 80}, gap{10, 5};
  // Steps between cells are 110 across and 85 down. Flexible fits four columns because 4 * 100 + 3
  // * 10 = 430 is within 500, while five need 540. In the padded case the 210-wide block is
  // centred in the remaining 480, giving 20 + 135 = 155, and the 165-high block in 390, giving 10
  // + 112.5 = 122.5.
  const GridCase cases[] = {
      {"flexible fits four columns",
       GridConstraint::Flexible,
       1,
       GridAxis::Horizontal,
       GridCorner::UpperLeft,
       TextAnchor::UpperLeft,
       {},
       cell,
       gap,
       5,
       4,
       2,
       {{0, 0}, {110, 0}, {220, 0}, {330, 0}, {0, 85}}},
      {"two columns",
       GridConstraint::FixedColumnCount,
       2,
       GridAxis::Horizontal,
       GridCorner::UpperLeft,
       TextAnchor::UpperLeft,
       {},
       cell,
       gap,
       5,
       2,
       3,
       {{0, 0}, {110, 0}, {0, 85}, {110, 85}, {0, 170}}},
      {"two rows",
       GridConstraint::FixedRowCount,
       2,
       GridAxis::Horizontal,
       GridCorner::UpperLeft,
       TextAnchor::UpperLeft,
       {},
       cell,
       gap,
       5,
       3,
       2,
       {{0, 0}, {110, 0}, {220, 0}, {0, 85}, {110, 85}}},
      {"columns first",
       GridConstraint::FixedColumnCount,
       2,
       GridAxis::Vertical,
       GridCorner::UpperLeft,
       TextAnchor::UpperLeft,
       {},
       cell,
       gap,
       5,
       2,
       3,
       {{0, 0}, {0, 85}, {0, 170}, {110, 0}, {110, 85}}},
      {"from the lower right",
       GridConstraint::FixedColumnCount,
       3,
       GridAxis::Horizontal,
       GridCorner::LowerRight,
       TextAnchor::UpperLeft,
       {},
       cell,
       gap,
       5,
       3,
       2,
       {{220, 85}, {110, 85}, {0, 85}, {220, 0}, {110, 0}}},
      {"centred inside padding",
       GridConstraint::FixedColumnCount,
       2,
       GridAxis::Horizontal,
       GridCorner::UpperLeft,
       TextAnchor::MiddleCenter,
       {20, 0, 10, 0},
       cell,
       gap,
       3,
       2,
       2,
       {{155, 122.5f}, {265, 122.5f}, {155, 207.5f}}},
      {"overlapping rows (negative spacing)",
       GridConstraint::FixedColumnCount,
       2,
       GridAxis::Horizontal,
       GridCorner::UpperLeft,
       TextAnchor::UpperLeft,
       {},
       {210, 210},
       {14, -14},
       4,
       2,
       2,
       {{0, 0}, {224, 0}, {0, 196}, {224, 196}}},
  };
  for (const GridCase& c : cases) {
    // Loops over a copy of the child list, so that destroying children cannot disturb the
    // iteration. The frame that follows clears them out before the next case adds its own.
    for (Transform* t : std::vector<Transform*>(gridObject->transform()->children())) Object::Destroy(t->gameObject());
    Frames(1);
    grid->constraint = c.constraint;
    grid->constraintCount = c.count;
    grid->startAxis = c.axis;
    grid->startCorner = c.corner;
    grid->childAlignment = c.alignment;
    grid->padding = c.padding;
    grid->cellSize = c.cellSize;
    grid->spacing = c.spacing;
    std::vector<GameObject*> children;
    for (int i = 0; i < c.children; ++i) {
      GameObject* child = GameObject::Create("Cell" + std::to_string(i), gridObject->transform());
      child->AddComponent<RectTransform>();  // centred pivot: the grid keeps it
      children.push_back(child);
    }
    Frames(1);  // laid out by the frame, no call needed
    EXPECT_EQ(grid->columns(), c.columns) << c.what;
    EXPECT_EQ(grid->rows(), c.rows) << c.what;
    std::vector<Cell> placed;
    for (size_t i = 0; i < children.size(); ++i)
      placed.push_back(Placed(children[i], c.cellSize, std::string(c.what) + " cell " + std::to_string(i)));
    EXPECT_EQ(placed, c.cells) << c.what;
  }
}

TEST_F(GridTest, OnlyActiveChildrenWithRectanglesTakeCells) {
  grid->constraint = GridConstraint::FixedColumnCount;
  grid->constraintCount = 3;
  grid->cellSize = {100, 100};
  GameObject* a = MakeRect("A", gridObject, 0, 0, 1, 1);
  GameObject* hidden = MakeRect("Hidden", gridObject, 0, 0, 1, 1);
  GameObject::Create("Plain", gridObject->transform());  // no RectTransform
  GameObject* b = MakeRect("B", gridObject, 0, 0, 1, 1);
  hidden->SetActive(false);
  grid->LayoutNow();
  EXPECT_EQ(Placed(a, {100, 100}, "A"), (Cell{0, 0}));
  EXPECT_EQ(Placed(b, {100, 100}, "B"), (Cell{100, 0}));
  // Two columns are in use although the constraint allows three, because just two children take
  // cells.
  EXPECT_EQ(grid->columns(), 2);

  hidden->SetActive(true);
  grid->LayoutNow();
  // The reactivated child takes back its place in sibling order, between A and B, and pushes B one
  // cell along.
  EXPECT_EQ(Placed(b, {100, 100}, "B after"), (Cell{200, 0}));
}

}  // namespace
