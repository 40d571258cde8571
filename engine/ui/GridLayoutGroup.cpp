/*
 * Keeps a list of enabled grids and places each grid's children by writing their anchors, size and
 * position. OnEnable adds a grid to the list and OnDisable takes it out; LayoutAll walks a sorted
 * copy and runs LayoutNow on each. LayoutNow collects the children that count, works out how many
 * cells fit or are asked for, aligns the block of used cells in the rectangle, then hands each
 * child's cell to SetChildAlongAxis, one axis at a time.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/detail/UIFields.h"

namespace engine {
namespace {

// Plain pointers in enabling order. The list is built on first use, so it does not depend on the
// order in which static objects are set up.
std::vector<GridLayoutGroup*>& Enabled() {
  static std::vector<GridLayoutGroup*> grids;
  return grids;
}

// Number of ancestors: 0 for a root, 1 for its child. The transform must not be null.
int Depth(const Transform* t) {
  int d = 0;
  for (; t->parent(); t = t->parent()) ++d;
  return d;
}

// Division rounded up: 7 children in rows of 3 give (7 + 2) / 3 = 3 rows. No children give 0,
// which is why callers raise the result to at least 1.
int CeilDiv(int a, int b) { return b <= 0 ? 0 : (a + b - 1) / b; }

Registrar reg([] {
  RegisterRecord<RectOffset>("RectOffset")
      .Field("left", &RectOffset::left)
      .Field("right", &RectOffset::right)
      .Field("top", &RectOffset::top)
      .Field("bottom", &RectOffset::bottom);
  RegisterEnum<GridCorner>("GridCorner", {{"UpperLeft", GridCorner::UpperLeft},
                                          {"UpperRight", GridCorner::UpperRight},
                                          {"LowerLeft", GridCorner::LowerLeft},
                                          {"LowerRight", GridCorner::LowerRight}});
  RegisterEnum<GridAxis>("GridAxis", {{"Horizontal", GridAxis::Horizontal}, {"Vertical", GridAxis::Vertical}});
  RegisterEnum<GridConstraint>("GridConstraint", {{"Flexible", GridConstraint::Flexible},
                                                  {"FixedColumnCount", GridConstraint::FixedColumnCount},
                                                  {"FixedRowCount", GridConstraint::FixedRowCount}});
  RegisterEnum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                          {"UpperCenter", TextAnchor::UpperCenter},
                                          {"UpperRight", TextAnchor::UpperRight},
                                          {"MiddleLeft", TextAnchor::MiddleLeft},
                                          {"MiddleCenter", TextAnchor::MiddleCenter},
                                          {"MiddleRight", TextAnchor::MiddleRight},
                                          {"LowerLeft", TextAnchor::LowerLeft},
                                          {"LowerCenter", TextAnchor::LowerCenter},
                                          {"LowerRight", TextAnchor::LowerRight}});
  RegisterComponent<GridLayoutGroup>("GridLayoutGroup")
      .Field("padding", &GridLayoutGroup::padding)
      .Field("spacing", &GridLayoutGroup::spacing)
      .Field("startCorner", &GridLayoutGroup::startCorner)
      .Field("startAxis", &GridLayoutGroup::startAxis)
      .Field("childAlignment", &GridLayoutGroup::childAlignment)
      .Field("constraint", &GridLayoutGroup::constraint);
  // Unlike the plain members above, these two are registered with a setter and a separate check
  // function.
  ui_detail::AddField<GridLayoutGroup, Vector2>(
      "cellSize", [](GridLayoutGroup& g, const Vector2& v) { g.cellSize = v; }, &ui_detail::NotNegativeSize);
  ui_detail::AddField<GridLayoutGroup, int>(
      "constraintCount", [](GridLayoutGroup& g, const int& v) { g.constraintCount = v; }, &ui_detail::AtLeastOne);
});

// Puts a child's edge `pos` units in from the grid's left (axis 0) or top (axis 1) edge, `size` long.
void SetChildAlongAxis(RectTransform* rt, int axis, float pos, float size) {
  if (axis == 0) {
    // With both anchors on the same edge, sizeDelta is the size itself. The position is that of
    // the pivot: pos 10, size 100 and pivot 0.5 give 60.
    rt->anchorMin.x = rt->anchorMax.x = 0;
    rt->sizeDelta.x = size;
    rt->anchoredPosition.x = pos + size * rt->pivot.x;
  } else {
    rt->anchorMin.y = rt->anchorMax.y = 1;
    rt->sizeDelta.y = size;
    // Y grows upwards from the top anchor while pos counts downwards, hence the signs: pos 10,
    // size 100 and pivot 0.5 give -60.
    rt->anchoredPosition.y = -pos - size * (1 - rt->pivot.y);
  }
}

}  // namespace

void GridLayoutGroup::OnEnable() {
  Enabled().push_back(this);
  // Places the children at once instead of leaving them unplaced until the next LayoutAll.
  LayoutNow();
}

void GridLayoutGroup::OnDisable() { std::erase(Enabled(), this); }

void GridLayoutGroup::LayoutAll() {
  // Sorting a copy leaves the enabling order as it is.
  std::vector<GridLayoutGroup*> grids = Enabled();
  // Parents must come first: an outer grid may resize an inner grid's rectangle, which the inner
  // one then reads in LayoutNow. Grids of equal depth keep their enabling order.
  std::stable_sort(grids.begin(), grids.end(), [](const GridLayoutGroup* a, const GridLayoutGroup* b) {
    return Depth(a->transform()) < Depth(b->transform());
  });
  for (GridLayoutGroup* g : grids) g->LayoutNow();
}

void GridLayoutGroup::LayoutNow() {
  std::vector<RectTransform*> cells;
  for (Transform* t : transform()->children()) {
    GameObject* child = t->gameObject();
    // A skipped child takes no cell, so the children after it move up and leave no gap.
    if (!child->activeSelf() || child->isDestroyRequested()) continue;
    if (auto* rt = child->GetComponent<RectTransform>()) cells.push_back(rt);
  }
  const int n = static_cast<int>(cells.size());
  const Rect area = RectTransformUtility::Frame(transform()).local;
  // Code can set constraintCount to 0 or less; the count is a divisor below, so it is kept at 1 or
  // more.
  const int count = std::max(1, constraintCount);

  int cellCountX = 1, cellCountY = 1;
  if (constraint == GridConstraint::FixedColumnCount) {
    cellCountX = count;
    cellCountY = std::max(1, CeilDiv(n, cellCountX));
  } else if (constraint == GridConstraint::FixedRowCount) {
    cellCountY = count;
    cellCountX = std::max(1, CeilDiv(n, cellCountY));
  } else {
    const float stepX = cellSize.x + spacing.x, stepY = cellSize.y + spacing.y;
    // Cells have one gap fewer than their number, so one spacing is added before dividing: width
    // 320, cell 100, spacing 10 and no padding give 330 / 110 = 3 columns. The 0.001 keeps
    // rounding error from losing a column that fits exactly.
    cellCountX = stepX <= 0 ? INT_MAX
                            : std::max(1, static_cast<int>(std::floor(
                                              (area.width - padding.horizontal() + spacing.x + 0.001f) / stepX)));
    cellCountY = stepY <= 0 ? INT_MAX
                            : std::max(1, static_cast<int>(std::floor(
                                              (area.height - padding.vertical() + spacing.y + 0.001f) / stepY)));
  }

  // perMainAxis is how many children fill a line before the next begins; actualX and actualY are
  // the block size used for alignment and mirroring. With a fixed count of 3 columns and
  // Horizontal, 5 children give 3 x 2, while 2 children give 2 x 1, so empty columns don't shift
  // the alignment.
  int perMainAxis, actualX, actualY;
  if (startAxis == GridAxis::Horizontal) {
    perMainAxis = cellCountX;
    actualX = std::clamp(cellCountX, 1, std::max(1, n));
    actualY = std::clamp(cellCountY, 1, std::max(1, CeilDiv(n, perMainAxis)));
  } else {
    perMainAxis = cellCountY;
    actualY = std::clamp(cellCountY, 1, std::max(1, n));
    actualX = std::clamp(cellCountX, 1, std::max(1, CeilDiv(n, perMainAxis)));
  }
  // Stored before the early return, so a grid that has lost its children doesn't keep its old
  // counts.
  _columns = n == 0 ? 0 : actualX;
  _rows = n == 0 ? 0 : actualY;
  if (n == 0) return;

  const float requiredX = actualX * cellSize.x + (actualX - 1) * spacing.x + padding.horizontal();
  const float requiredY = actualY * cellSize.y + (actualY - 1) * spacing.y + padding.vertical();
  const int align = static_cast<int>(childAlignment);
  // TextAnchor runs row by row, so align % 3 is the column and align / 3 the row, each turned into
  // a factor of 0, 0.5 or 1. UpperCenter with width 400 and 320 required starts at 80 * 0.5 = 40
  // plus the left padding. Reordering the enum would break this.
  const float startX = padding.left + (area.width - requiredX) * ((align % 3) * 0.5f);
  const float startY = padding.top + (area.height - requiredY) * ((align / 3) * 0.5f);
  const int corner = static_cast<int>(startCorner);

  for (int i = 0; i < n; ++i) {
    int x = startAxis == GridAxis::Horizontal ? i % perMainAxis : i / perMainAxis;
    int y = startAxis == GridAxis::Horizontal ? i / perMainAxis : i % perMainAxis;
    // Odd GridCorner values are the right corners, and 2 and up the lower ones, so the index is
    // mirrored on that axis. With 3 columns from UpperRight, child 0 goes to x = 2.
    if (corner % 2 == 1) x = actualX - 1 - x;
    if (corner / 2 == 1) y = actualY - 1 - y;
    SetChildAlongAxis(cells[i], 0, startX + (cellSize.x + spacing.x) * x, cellSize.x);
    SetChildAlongAxis(cells[i], 1, startY + (cellSize.y + spacing.y) * y, cellSize.y);
  }
}

}  // namespace engine
