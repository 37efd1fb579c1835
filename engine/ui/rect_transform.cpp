/*
 * Supplies the geometry that UI layout and hit testing rest on: rectangle overlap, affine maps, a
 * canvas's pixels per unit, and the step from anchors, pivot and size to a rectangle. computeRect
 * returns the rectangle around the object's own pivot and, separately, that pivot's place in the
 * parent. Screen queries combine the stored rectangle with the stored map to pixels, so they
 * reflect the last layout. A palette lookup and the JSON reader for insets follow.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/palette.h"

namespace engine::ui {

// Apart, the size clamps to zero but the origin stays at the larger minimums: spans 0..10 and
// 20..30 give x 20, width 0.
Rect Rect::intersect(const Rect& o) const {
  float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The right-hand map acts first, so scale 2 times translate 3 moves by 6, while translate 3 times
// scale 2 moves by 3.
Affine2 Affine2::operator*(const Affine2& o) const {
  return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
          a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

Affine2 Affine2::inverse() const {
  float det = a * d - b * c;
  // A collapsed axis makes the determinant zero, and dividing by it would spread infinities or NaN
  // into hit tests.
  if (std::fabs(det) < 1e-12f) return {};
  float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Affine2 Affine2::rotate(float degrees) {
  float r = degrees * 3.14159265358979f / 180.0f;
  float cs = std::cos(r), sn = std::sin(r);
  return {cs, sn, -sn, cs, 0, 0};
}

// The two ratios are blended as logarithms, so doubling one axis and halving the other cancel at
// 0.5. For 2160 x 1920 against 1080 x 1920, lw is 1, lh is 0, and the result is 2^0.5, about 1.41.
float Canvas::scaleFactor(PixelSize screen) const {
  if (screen.width <= 0 || screen.height <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0)
    return 1;
  float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  float lw = std::log2(float(screen.width) / referenceResolution.x);
  float lh = std::log2(float(screen.height) / referenceResolution.y);
  return std::exp2(lw + (lh - lw) * m);
}

Vec2 Canvas::canvasSize(PixelSize screen) const {
  float s = scaleFactor(screen);
  return {float(screen.width) / s, float(screen.height) / s};
}

void Canvas::describe(ComponentInfo& info) {
  info.field("sortOrder", &Canvas::sortOrder)
      .field("referenceResolution", &Canvas::referenceResolution)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
}

void RectTransform::stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  anchoredPosition = {};
  sizeDelta = {};
}

// All four corners are mapped because rotation can make any of them the extreme one.
Rect RectTransform::screenRect() const {
  Vec2 p[4] = {toScreen_.apply(rect_.min()), toScreen_.apply({rect_.xMax(), rect_.y}),
               toScreen_.apply(rect_.max()), toScreen_.apply({rect_.x, rect_.yMax()})};
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (auto& q : p) {
    x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// The clip is tested in pixels, the rectangle in own space, which keeps the test exact under
// rotation where screenRect would be too wide.
bool RectTransform::containsScreenPoint(Vec2 screen) const {
  if (clipped_ && !clip_.contains(screen)) return false;
  return rect_.contains(screenToLocal(screen));
}

// Example on x: parent from -50, width 200, anchors 0 and 1, sizeDelta -20, pivot 0.5. The anchors
// land at -50 and 150, the size is 180, the pivot sits at 50 in the parent, and the result runs
// from -90 to 90.
Rect RectTransform::computeRect(const RectTransform& rt, const Rect& parentRect, Vec2& pivotInParent) {
  Vec2 aMin{parentRect.x + rt.anchorMin.x * parentRect.width, parentRect.y + rt.anchorMin.y * parentRect.height};
  Vec2 aMax{parentRect.x + rt.anchorMax.x * parentRect.width, parentRect.y + rt.anchorMax.y * parentRect.height};
  Vec2 size{aMax.x - aMin.x + rt.sizeDelta.x, aMax.y - aMin.y + rt.sizeDelta.y};
  pivotInParent = {aMin.x + (aMax.x - aMin.x) * rt.pivot.x + rt.anchoredPosition.x,
                   aMin.y + (aMax.y - aMin.y) * rt.pivot.y + rt.anchoredPosition.y};
  return {-rt.pivot.x * size.x, -rt.pivot.y * size.y, size.x, size.y};
}

void RectTransform::describe(ComponentInfo& info) {
  info.field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("anchoredPosition", &RectTransform::anchoredPosition)
      .field("sizeDelta", &RectTransform::sizeDelta);
}

}  // namespace engine::ui

namespace engine::ui::palette {

// Matching is exact and case-sensitive; the button tints are not in the table.
std::optional<ColorRGBA> byName(std::string_view name) {
  struct Named {
    std::string_view name;
    ColorRGBA color;
  };
  static constexpr Named kNamed[] = {
      {"background", kBackground}, {"surface", kSurface}, {"surfaceAlt", kSurfaceAlt}, {"accent", kAccent},
      {"accentSoft", kAccentSoft}, {"mint", kMint},       {"peach", kPeach},           {"sky", kSky},
      {"danger", kDanger},         {"ink", kInk},         {"inkSoft", kInkSoft},       {"onAccent", kOnAccent},
      {"shadow", kShadow},         {"outline", kOutline},
  };
  for (const auto& n : kNamed)
    if (n.name == name) return n.color;
  return std::nullopt;
}

}  // namespace engine::ui::palette

namespace engine {

// The target is written only on success, so a failed read leaves the old value in place.
bool FieldCodec<ui::Insets>::read(const nlohmann::json& j, ui::Insets& v, FieldReader& r) {
  ui::Insets out;
  if (j.is_number()) {
    float f = j.get<float>();
    v = {f, f, f, f};
    return true;
  }
  if (j.is_array()) {
    if (j.size() != 4) return r.error = "expected [left, right, top, bottom]", false;
    for (auto& e : j)
      if (!e.is_number()) return r.error = "expected [left, right, top, bottom]", false;
    v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
    return true;
  }
  if (!j.is_object()) return r.error = "expected {\"left\", \"right\", \"top\", \"bottom\"}", false;
  // Edges left out become 0 instead of keeping their old value: {"left": 8} yields 8, 0, 0, 0.
  for (auto& [key, value] : j.items()) {
    if (!value.is_number()) return r.error = "inset '" + key + "' must be a number", false;
    float f = value.get<float>();
    if (key == "left") out.left = f;
    else if (key == "right") out.right = f;
    else if (key == "top") out.top = f;
    else if (key == "bottom") out.bottom = f;
    else return r.error = "unknown inset '" + key + "'", false;
  }
  v = out;
  return true;
}

}  // namespace engine
