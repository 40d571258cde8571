#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

namespace engine {

class RectTransform;

// Space kept free inside a layout's rectangle, in UI units.
struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
};

enum class GridCorner : int32_t { UpperLeft, UpperRight, LowerLeft, LowerRight };
enum class GridAxis : int32_t { Horizontal, Vertical };
enum class GridConstraint : int32_t { Flexible, FixedColumnCount, FixedRowCount };
// Where the block of cells sits in the rectangle when it does not fill it.
enum class TextAnchor : int32_t {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

// Places its active children that have a RectTransform in a grid of equal cells, in child order: it drives
// each child's anchors (top-left), size (cellSize) and anchored position; the child's pivot stays. Rows fill
// first (startAxis Horizontal) from startCorner. With a fixed column or row count the other count follows
// from the number of children; Flexible fits as many columns as the width allows.
//
// Laid out by the UI event system every frame before touches are handled and again before drawing; call
// LayoutNow to see the positions at once after changing children or settings.
class GridLayoutGroup : public Behaviour {
 public:
  RectOffset padding;
  Vector2 cellSize{100, 100};
  Vector2 spacing;
  GridCorner startCorner = GridCorner::UpperLeft;
  GridAxis startAxis = GridAxis::Horizontal;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  GridConstraint constraint = GridConstraint::Flexible;
  int constraintCount = 2;

  void LayoutNow();
  // Columns and rows the children take (0 x 0 without children), as of the last layout.
  int columns() const { return _columns; }
  int rows() const { return _rows; }

  void OnEnable() override;
  void OnDisable() override;

  // Every enabled grid, outer grids before the grids inside them.
  static void LayoutAll();

 private:
  int _columns = 0;
  int _rows = 0;
};

}  // namespace engine
