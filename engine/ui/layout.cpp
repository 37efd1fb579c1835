/*
 * Computes the rectangle and screen transform of visible interface objects and places the children
 * of grids and vertical groups. layoutScene takes the outer canvases in draw order, layoutCanvas
 * sets up the root rectangle, and LayoutPass::visit walks down from there. At each object the size
 * fitter runs first, then the rectangle is computed, then a group writes its children's anchors,
 * sizes and positions, which the walk reads when it reaches them. Heights are needed before that,
 * so preferredHeight and verticalRows measure ahead, recursing into children that fit their own
 * height.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"

namespace engine::ui {

int GridLayoutGroup::columnCount(float width) const {
  if (columns > 0) return columns;
  float inner = width - padding.left - padding.right;
  float step = cellSize.x + spacing.x;
  // Also keeps the division below from a zero step.
  if (step <= 0) return 1;
  // n cells need n widths but only n - 1 gaps, so one gap is added to the space: cells of 100 with
  // gaps of 10 in 320 give 330 / 110 = 3 columns. The small addition keeps a rounded 2.99999 from
  // dropping to 2. The result is at least 1, as callers divide by it.
  return std::max(1, int(std::floor((inner + spacing.x) / step + 1e-4f)));
}

Vec2 GridLayoutGroup::preferredSize(int children, float width) const {
  int cols = columnCount(width);
  // Rounds up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows. With no children there are no
  // rows, yet the width below still allows for one cell.
  int rows = children > 0 ? (children + cols - 1) / cols : 0;
  int usedCols = std::min(cols, std::max(children, 1));
  float w = padding.left + padding.right + usedCols * cellSize.x + std::max(0, usedCols - 1) * spacing.x;
  float h = padding.top + padding.bottom + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
  return {w, h};
}

void GridLayoutGroup::describe(ComponentInfo& info) {
  info.field("padding", &GridLayoutGroup::padding)
      .field("cellSize", &GridLayoutGroup::cellSize)
      .field("spacing", &GridLayoutGroup::spacing)
      .field("columns", &GridLayoutGroup::columns)
      .enumField("childAlignment", &GridLayoutGroup::childAlignment, {"UpperLeft", "UpperCenter", "UpperRight"});
}

void VerticalLayoutGroup::describe(ComponentInfo& info) {
  info.field("padding", &VerticalLayoutGroup::padding)
      .field("spacing", &VerticalLayoutGroup::spacing)
      .field("childControlWidth", &VerticalLayoutGroup::childControlWidth)
      .field("wrap", &VerticalLayoutGroup::wrap)
      .enumField("childAlignment", &VerticalLayoutGroup::childAlignment, {"UpperLeft", "UpperCenter", "UpperRight"});
}

void ContentSizeFitter::describe(ComponentInfo& info) {
  info.enumField("horizontalFit", &ContentSizeFitter::horizontalFit, {"Unconstrained", "PreferredSize"})
      .enumField("verticalFit", &ContentSizeFitter::verticalFit, {"Unconstrained", "PreferredSize"});
}

namespace {

// Hidden children, those about to be destroyed and those without a rectangle take up no space.
// Measuring and placing both use this list, so their counts agree.
std::vector<RectTransform*> layoutChildren(const GameObject& o) {
  std::vector<RectTransform*> out;
  for (GameObject* c : o.children())
    if (c->activeSelf() && !c->destroyRequested())
      if (auto* rt = c->getComponent<RectTransform>()) out.push_back(rt);
  return out;
}

float alignOffset(ChildAlignment a, float free) {
  // Content wider than its space starts at the left edge and sticks out on the right, whatever the
  // alignment.
  if (free <= 0) return 0;
  if (a == ChildAlignment::UpperCenter) return free * 0.5f;
  if (a == ChildAlignment::UpperRight) return free;
  return 0;
}

/// Height a child takes in a vertical group at a width.
float childHeight(RectTransform& rt, float width) {
  // The child's own fitter runs only when the walk reaches it, after its parent has placed it, so
  // its height has to be worked out here in advance.
  auto* fitter = rt.gameObject().getComponent<ContentSizeFitter>();
  if (fitter && fitter->verticalFit == FitMode::PreferredSize) return preferredHeight(rt.gameObject(), width);
  return rt.sizeDelta.y;
}

/// Places a child by its top-left corner, offsets from the parent's top-left (reference units, y down).
void placeTopLeft(RectTransform& rt, float left, float top, float w, float h) {
  rt.anchorMin = rt.anchorMax = {0, 1};
  rt.sizeDelta = {w, h};
  // Moves from the corner to the pivot and flips y to point up: left 10, top 20, size 100 x 40
  // with a centred pivot gives (60, -40).
  rt.anchoredPosition = {left + rt.pivot.x * w, -top - (1 - rt.pivot.y) * h};
}

/// One line of a vertical group: children [begin, end), their width and the tallest height.
struct Row {
  size_t begin = 0, end = 0;
  float width = 0, height = 0;
};

/// A vertical group's children split into lines: one child per line, or rows when it wraps.
std::vector<Row> verticalRows(const VerticalLayoutGroup& v, const std::vector<RectTransform*>& kids, float inner) {
  std::vector<Row> rows;
  for (size_t i = 0; i < kids.size(); ++i) {
    float w = v.wrap || !v.childControlWidth ? kids[i]->sizeDelta.x : inner;
    float h = childHeight(*kids[i], w);
    // Width starts at minus one gap, so the first child adds only its own width. With 300 of
    // space, gaps of 10 and children 100 wide, two make 210; a third would make 320 and opens a
    // new row. A child wider than the space gets a row to itself.
    if (!v.wrap || rows.empty() || rows.back().width + v.spacing + w > inner + 1e-3f) rows.push_back({i, i, -v.spacing, 0});
    Row& r = rows.back();
    r.end = i + 1;
    r.width += v.spacing + w;
    r.height = std::max(r.height, h);
  }
  return rows;
}

}  // namespace

float preferredHeight(GameObject& object, float width) {
  // The first match decides, so a group on the object outranks a text on it.
  if (auto* grid = object.getComponent<GridLayoutGroup>())
    return grid->preferredSize(int(layoutChildren(object).size()), width).y;
  if (auto* vert = object.getComponent<VerticalLayoutGroup>()) {
    float inner = width - vert->padding.left - vert->padding.right;
    float h = vert->padding.top + vert->padding.bottom;
    auto rows = verticalRows(*vert, layoutChildren(object), inner);
    for (const Row& r : rows) h += r.height;
    // Gaps lie only between rows: heights 40 and 60, a gap of 10 and padding of 5 at top and
    // bottom make 120.
    if (!rows.empty()) h += vert->spacing * float(rows.size() - 1);
    return h;
  }
  if (auto* text = object.getComponent<Text>()) return text->preferredSize(width).y;
  if (auto* rt = object.getComponent<RectTransform>()) return rt->height();
  return 0;
}

/// One walk over a canvas computing every rectangle.
struct LayoutPass {
  // An object without a RectTransform hands its parent's rectangle on to its children unchanged.
  // The clip is passed by value, so what a scroll view sets for its content does not reach its
  // siblings.
  void visit(GameObject& o, const Rect& parentRect, const Affine2& parentToScreen, bool clipped, Rect clip) {
    if (!o.activeSelf() || o.destroyRequested()) return;
    auto* rt = o.getComponent<RectTransform>();
    Rect rect = parentRect;
    Affine2 toScreen = parentToScreen;
    if (rt) {
      // Must come before computeRect, which reads the size that the fitter writes.
      if (auto* fitter = o.getComponent<ContentSizeFitter>()) fit(*rt, *fitter, parentRect);
      Vec2 pivotPos;
      rect = RectTransform::computeRect(*rt, parentRect, pivotPos);
      Transform& t = o.transform();
      Vec3 lp = t.localPosition();
      t.setLocalPosition({pivotPos.x, pivotPos.y, lp.z});
      Vec3 s = t.localScale();
      float rz = t.localEulerAngles().z;
      // Read from right to left for a point: scaled and rotated about the pivot first, then moved
      // to the pivot's place in the parent, then taken to the screen.
      toScreen = parentToScreen * Affine2::translate(pivotPos) * Affine2::rotate(rz) * Affine2::scale({s.x, s.y});
      rt->rect_ = rect;
      rt->toScreen_ = toScreen;
      rt->clipped_ = clipped;
      rt->clip_ = clip;
      if (auto* slider = o.getComponent<Slider>()) slider->updateVisuals();
      if (auto* grid = o.getComponent<GridLayoutGroup>()) placeGrid(o, *grid, rect);
      if (auto* vert = o.getComponent<VerticalLayoutGroup>()) placeVertical(o, *vert, rect);
      if (auto* sv = o.getComponent<ScrollView>(); sv && sv->clipContent) {
        // Comes after the object's own clip is stored, so a scroll view is cut by the views around
        // it but not by itself. Nested views leave their children only the overlap.
        Rect mine = rt->screenRect();
        clip = clipped ? clip.intersect(mine) : mine;
        clipped = true;
      }
    }
    for (GameObject* c : o.children()) visit(*c, rect, toScreen, clipped, clip);
  }

  static void setCanvasRect(RectTransform& rt, const Rect& rect, const Affine2& toScreen) {
    rt.anchorMin = rt.anchorMax = rt.pivot = {0.5f, 0.5f};
    rt.anchoredPosition = {};
    rt.sizeDelta = {rect.width, rect.height};
    rt.rect_ = rect;
    rt.toScreen_ = toScreen;
    rt.clipped_ = false;
  }

  static void fit(RectTransform& rt, const ContentSizeFitter& f, const Rect& parentRect) {
    GameObject& o = rt.gameObject();
    float spanX = (rt.anchorMax.x - rt.anchorMin.x) * parentRect.width;
    float spanY = (rt.anchorMax.y - rt.anchorMin.y) * parentRect.height;
    if (f.horizontalFit == FitMode::PreferredSize) {
      float w = 0;
      if (auto* grid = o.getComponent<GridLayoutGroup>())
        w = grid->preferredSize(int(layoutChildren(o).size()), spanX + rt.sizeDelta.x).x;
      else if (auto* text = o.getComponent<Text>())
        w = text->preferredSize(0).x;
      else
        w = spanX + rt.sizeDelta.x;
      // sizeDelta is the size beyond the span of the anchors: for a wanted width of 300 with
      // anchors stretched over a 400 wide parent, it is -100.
      rt.sizeDelta.x = w - spanX;
    }
    // Done after the width, because wrapped text and grid columns make the height depend on it.
    if (f.verticalFit == FitMode::PreferredSize) rt.sizeDelta.y = preferredHeight(o, spanX + rt.sizeDelta.x) - spanY;
  }

  static void placeGrid(GameObject& o, const GridLayoutGroup& g, const Rect& rect) {
    auto kids = layoutChildren(o);
    int cols = g.columnCount(rect.width);
    // Only columns in use are aligned: two children in a three-column grid are centred as a block
    // of two. A short last row still starts at the block's left edge.
    int used = std::min(cols, int(kids.size()));
    float block = used * g.cellSize.x + std::max(0, used - 1) * g.spacing.x;
    float off = alignOffset(g.childAlignment, rect.width - g.padding.left - g.padding.right - block);
    for (size_t i = 0; i < kids.size(); ++i) {
      int r = int(i) / cols, c = int(i) % cols;
      placeTopLeft(*kids[i], g.padding.left + off + c * (g.cellSize.x + g.spacing.x),
                   g.padding.top + r * (g.cellSize.y + g.spacing.y), g.cellSize.x, g.cellSize.y);
    }
  }

  static void placeVertical(GameObject& o, const VerticalLayoutGroup& v, const Rect& rect) {
    float inner = rect.width - v.padding.left - v.padding.right;
    float top = v.padding.top;
    auto kids = layoutChildren(o);
    for (const Row& r : verticalRows(v, kids, inner)) {
      float left = v.padding.left + alignOffset(v.childAlignment, inner - r.width);
      for (size_t i = r.begin; i < r.end; ++i) {
        RectTransform& k = *kids[i];
        // The same width rule as in verticalRows; if the two differ, children no longer fit the
        // rows computed for them.
        float w = v.wrap || !v.childControlWidth ? k.sizeDelta.x : inner;
        // Without wrapping a row holds one child, so the row's height is that child's. In a
        // wrapped row children keep their own heights and line up at the top.
        float h = v.wrap ? childHeight(k, w) : r.height;
        placeTopLeft(k, left, top, w, h);
        left += w + v.spacing;
      }
      top += r.height + v.spacing;
    }
  }
};

void layoutCanvas(GameObject& canvasObject, PixelSize screen) {
  auto* canvas = canvasObject.getComponent<Canvas>();
  if (!canvas || !canvasObject.activeSelf()) return;
  float s = canvas->scaleFactor(screen);
  Vec2 size = canvas->canvasSize(screen);
  Rect rect{-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
  // The canvas origin lies at the screen's centre: on a screen 1000 pixels wide with s = 0.5,
  // canvas x = 100 lands at 500 + 50 = 550.
  Affine2 toScreen = Affine2::translate({screen.width * 0.5f, screen.height * 0.5f}) * Affine2::scale({s, s});
  Transform& t = canvasObject.transform();
  t.setLocalPosition({screen.width * 0.5f, screen.height * 0.5f, t.localPosition().z});
  t.setLocalScale({s, s, 1});
  if (auto* rt = canvasObject.getComponent<RectTransform>()) LayoutPass::setCanvasRect(*rt, rect, toScreen);
  LayoutPass pass;
  for (GameObject* c : canvasObject.children()) pass.visit(*c, rect, toScreen, false, {});
}

std::vector<GameObject*> canvasesInOrder(Scene& scene) {
  std::vector<std::pair<Canvas*, size_t>> found;
  for (GameObject* root : scene.roots())
    root->visit([&](GameObject& o) {
      if (!o.activeInHierarchy()) return true;
      if (auto* c = o.getComponent<Canvas>()) {
        found.push_back({c, found.size()});
        return true;
      }
      return true;
    });
  // Nested canvases draw with their outer canvas.
  std::vector<std::pair<Canvas*, size_t>> roots;
  for (auto& f : found) {
    bool nested = false;
    for (GameObject* p = f.first->gameObject().parent(); p; p = p->parent())
      if (p->getComponent<Canvas>()) nested = true;
    if (!nested) roots.push_back(f);
  }
  // Stable, so canvases with equal sortOrder stay in hierarchy order: A, B, C with orders 1, 0, 1
  // become B, A, C. Raycasts depend on this order to find what is on top.
  std::stable_sort(roots.begin(), roots.end(),
                   [](auto& a, auto& b) { return a.first->sortOrder < b.first->sortOrder; });
  std::vector<GameObject*> out;
  for (auto& r : roots) out.push_back(&r.first->gameObject());
  return out;
}

void layoutScene(Scene& scene, PixelSize screen) {
  for (GameObject* c : canvasesInOrder(scene)) layoutCanvas(*c, screen);
}

}  // namespace engine::ui
