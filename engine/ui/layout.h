#pragma once
// Layout groups and content size fitting, and the layout pass that computes every rectangle.
//
// The pass walks a canvas in pre-order. For each object with a RectTransform it first applies a
// ContentSizeFitter (preferred size of its layout group), then computes its rectangle from the
// parent's, then lets a layout group place its active children (anchors set to the top-left
// corner, anchored position and size written), then descends.
#include <vector>

#include "common/math.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/gfx/screen.h"
#include "engine/ui/rect_transform.h"

namespace engine {
class GameObject;
class Scene;
}

namespace engine::ui {

/// Where a group's block of children sits horizontally.
enum class ChildAlignment { UpperLeft, UpperCenter, UpperRight };

/// Arranges children in a grid of equal cells, row by row from the top left.
class GridLayoutGroup : public Component {
 public:
  Insets padding;                  // reference units
  Vec2 cellSize{200, 200};         // reference units
  Vec2 spacing{0, 0};              // reference units between cells
  int columns = 0;                 // fixed column count; 0: as many as fit the width
  ChildAlignment childAlignment = ChildAlignment::UpperLeft;

  /// Columns used for a width (at least 1).
  int columnCount(float width) const;
  /// Size the grid needs for n children at a width.
  Vec2 preferredSize(int children, float width) const;

  static void describe(ComponentInfo& info);
};

/// Stacks children from the top, each at its own height; widths stretched to fit when asked.
/// With wrap, consecutive children that fit side by side share a row (a full-width child has one
/// to itself), so headers and tiles can sit in one list.
class VerticalLayoutGroup : public Component {
 public:
  Insets padding;                  // reference units
  float spacing = 0;               // reference units between children (and between a row's children)
  bool childControlWidth = true;   // children take the width inside the padding
  bool wrap = false;               // rows of children at their own widths (ignores childControlWidth)
  ChildAlignment childAlignment = ChildAlignment::UpperLeft;

  static void describe(ComponentInfo& info);
};

/// How a ContentSizeFitter sizes one axis.
enum class FitMode { Unconstrained, PreferredSize };

/// Sizes its own rectangle to the preferred size of its layout group or text.
class ContentSizeFitter : public Component {
 public:
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::PreferredSize;

  static void describe(ComponentInfo& info);
};

/// The preferred height of an object at a width: its layout group's or text's need, else its rect height.
float preferredHeight(GameObject& object, float width);

/// Lays out every active canvas of the scene for a screen size.
void layoutScene(Scene& scene, PixelSize screen);
/// Lays out one canvas (its object and everything below).
void layoutCanvas(GameObject& canvasObject, PixelSize screen);

/// The active canvases in draw order (ascending sortOrder, then scene order).
std::vector<GameObject*> canvasesInOrder(Scene& scene);

}  // namespace engine::ui
