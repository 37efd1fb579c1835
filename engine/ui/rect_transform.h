#pragma once
// Screen-space canvases and rectangle transforms.
//
// Units: a canvas lays its children out in reference units (a 1080 x 1920 reference screen scaled
// to the real one); screen points are pixels with the origin at the bottom left and y up.
// A rectangle's anchors are fractions of its parent's rectangle; its pivot is a fraction of its own.
// The anchored position is the pivot's offset from the anchor reference point (the anchors lerped
// by the pivot); sizeDelta is the size beyond the anchors' span. Layout writes the object's
// Transform local position (pivot in the parent's pivot space, reference units); the canvas's own
// Transform is placed at the screen centre with the canvas scale, so a UI object's world position
// is its pivot in screen pixels.
#include <vector>

#include <nlohmann/json.hpp>

#include "common/math.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/gfx/screen.h"

namespace engine::ui {

/// An axis-aligned rectangle, origin bottom-left, y up.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  bool empty() const { return width <= 0 || height <= 0; }
  /// The overlap of two rectangles (zero size when apart).
  Rect intersect(const Rect& o) const;
  bool operator==(const Rect&) const = default;
};

/// A 2D affine map: p' = (a x + c y + tx, b x + d y + ty).
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Affine2 operator*(const Affine2& o) const;  // this after o
  /// The inverse map (identity when singular).
  Affine2 inverse() const;
  static Affine2 translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static Affine2 scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
  static Affine2 rotate(float degrees);
};

/// Four edge insets (layout padding, 9-slice borders). JSON: {"left":..,"right":..,"top":..,"bottom":..}
/// or [left, right, top, bottom].
struct Insets {
  float left = 0, right = 0, top = 0, bottom = 0;
  bool operator==(const Insets&) const = default;
};

/// A screen-space canvas drawn over the 3D scene, scaled from a reference screen.
class Canvas : public Component {
 public:
  int sortOrder = 0;                          // canvases draw in ascending order (ties: scene order)
  Vec2 referenceResolution{1080, 1920};       // reference units
  float matchWidthOrHeight = 0.5f;            // 0: scale by width, 1: by height (log blend between)

  /// Pixels per reference unit on a screen of this size.
  float scaleFactor(PixelSize screen) const;
  /// The canvas size in reference units on a screen of this size.
  Vec2 canvasSize(PixelSize screen) const;

  static void describe(ComponentInfo& info);
};

/// The rectangle of a UI object, relative to its parent's rectangle.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};     // fraction of the parent rectangle
  Vec2 anchorMax{0.5f, 0.5f};     // fraction of the parent rectangle
  Vec2 pivot{0.5f, 0.5f};         // fraction of the own rectangle
  Vec2 anchoredPosition{0, 0};    // reference units, pivot from the anchor reference point
  Vec2 sizeDelta{100, 100};       // reference units, size beyond the anchors' span

  /// Sets anchorMin = anchorMax = a.
  void setAnchors(Vec2 a) { anchorMin = anchorMax = a; }
  /// Stretches over the whole parent (anchors 0..1, no size delta, centred pivot).
  void stretch();

  /// The rectangle in the object's own space (pivot at the origin), from the last layout.
  const Rect& rect() const { return rect_; }
  float width() const { return rect_.width; }
  float height() const { return rect_.height; }
  /// Own space to screen pixels, from the last layout.
  const Affine2& localToScreen() const { return toScreen_; }
  /// A screen point in the object's own space.
  Vec2 screenToLocal(Vec2 screen) const { return toScreen_.inverse().apply(screen); }
  /// Axis-aligned bounds of the rectangle on screen, pixels (last layout).
  Rect screenRect() const;
  /// True when the screen point lies inside the (possibly rotated) rectangle.
  bool containsScreenPoint(Vec2 screen) const;
  /// The scissor rectangle that clips this object (screen pixels), or an empty optional.
  bool clipped() const { return clipped_; }
  const Rect& clipRect() const { return clip_; }

  /// Computes the rectangle for a parent rectangle (parent's own space) without touching state.
  static Rect computeRect(const RectTransform& rt, const Rect& parentRect, Vec2& pivotInParent);

  static void describe(ComponentInfo& info);

 private:
  friend struct LayoutPass;
  Rect rect_;
  Affine2 toScreen_;
  bool clipped_ = false;
  Rect clip_;
};

}  // namespace engine::ui

namespace engine {
/// Insets from a scene file.
template <>
struct FieldCodec<ui::Insets> {
  static bool read(const nlohmann::json& j, ui::Insets& v, FieldReader& r);
  static void remap(ui::Insets&, const RefRemap&) {}
};
}  // namespace engine
