/*
 * Finds the grid box whose vertices moved, widens it, and projects it to a pixel rectangle so that
 * a small movement need not redraw the whole window. Slimer::RequestMovedRedraw drives the steps:
 * MovedBox, Grown, BoxOnScreen, then TakeBox with the box as it was before growing. Vertices lie
 * row by row, so column x of row y is at y * xmax + x in all of these functions.
 */
#include "game/sim/redraw_region.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/gfx/camera.h"

namespace game {
namespace {

Vec3 ToWorld(const glm::mat4& m, Vec3 p) {
  const glm::vec4 w = m * glm::vec4(p.x, p.y, p.z, 1.f);
  return {w.x, w.y, w.z};
}

struct Extent {
  Vec3 min{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
           std::numeric_limits<float>::infinity()};
  Vec3 max = -min;
  void add(Vec3 p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
  }
};

}  // namespace

float LargestAxis(Vec3 d) { return std::max(std::abs(d.x), std::max(std::abs(d.y), std::abs(d.z))); }

std::optional<GridBox> MovedBox(std::span<const Vec3> now, std::span<const Vec3> drawn, int xmax, float minMove) {
  if (xmax < 1 || now.size() != drawn.size() || now.size() % static_cast<size_t>(xmax) != 0) return std::nullopt;
  const int ymax = static_cast<int>(now.size()) / xmax;
  // Also inside out: the first moved vertex replaces all four sides, and x1 still at -1 after the
  // loops means none moved.
  GridBox box{xmax, ymax, -1, -1};
  for (int y = 0; y < ymax; ++y) {
    for (int x = 0; x < xmax; ++x) {
      const size_t i = static_cast<size_t>(y) * xmax + x;
      // Written as a negated comparison so that a NaN distance is skipped too.
      if (!(LargestAxis(now[i] - drawn[i]) > minMove)) continue;
      box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
    }
  }
  if (box.x1 < 0) return std::nullopt;
  return box;
}

// Growing columns 1..4 by 3 on a 50-column grid gives 0..7: the low side stops at 0 and the high
// side at xmax - 1.
GridBox Grown(const GridBox& box, int margin, int xmax, int ymax) {
  return {std::max(0, box.x0 - margin), std::max(0, box.y0 - margin), std::min(xmax - 1, box.x1 + margin),
          std::min(ymax - 1, box.y1 + margin)};
}

void TakeBox(std::span<const Vec3> now, std::span<Vec3> drawn, const GridBox& box, int xmax) {
  for (int y = box.y0; y <= box.y1; ++y) {
    const size_t row = static_cast<size_t>(y) * xmax;
    // Stops at the first row that would run past either span, leaving the rows already copied in
    // place.
    if (row + box.x1 >= now.size() || row + box.x1 >= drawn.size()) return;
    std::copy(now.begin() + row + box.x0, now.begin() + row + box.x1 + 1, drawn.begin() + row + box.x0);
  }
}

engine::PixelRect WorldBoxOnScreen(Vec3 min, Vec3 max, const engine::Camera& camera, int pad) {
  // All eight corners are projected because a tilted camera can put any of them at the edge of the
  // screen rectangle.
  float x0 = std::numeric_limits<float>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 w{corner & 1 ? max.x : min.x, corner & 2 ? max.y : min.y, corner & 4 ? max.z : min.z};
    const Vec3 s = camera.worldToScreenPoint(w);
    x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
  }
  // Far outside the screen (or not finite) is cut to a margin around it, which any screen holds.
  static constexpr float kFar = 1 << 20;
  // Converting an infinite or huge float to int is undefined, so the value is limited first; a NaN
  // ends up at +kFar.
  auto cut = [](float v) { return std::isfinite(v) ? std::clamp(v, -kFar, kFar) : (v < 0 ? -kFar : kFar); };
  const int ix0 = static_cast<int>(std::floor(cut(x0))) - pad, iy0 = static_cast<int>(std::floor(cut(y0))) - pad;
  const int ix1 = static_cast<int>(std::ceil(cut(x1))) + pad, iy1 = static_cast<int>(std::ceil(cut(y1))) + pad;
  return {ix0, iy0, ix1 - ix0, iy1 - iy0};
}

engine::PixelRect BoxOnScreen(const GridBox& box, std::span<const Vec3> a, std::span<const Vec3> b, int xmax,
                              const glm::mat4& toWorld, const engine::Camera& camera, int pad) {
  Extent e;
  for (int y = box.y0; y <= box.y1; ++y) {
    for (int x = box.x0; x <= box.x1; ++x) {
      const size_t i = static_cast<size_t>(y) * xmax + x;
      if (i < a.size()) e.add(ToWorld(toWorld, a[i]));
      if (i < b.size()) e.add(ToWorld(toWorld, b[i]));
    }
  }
  // No vertex index fell inside the spans, so the result is an empty rectangle, not one made from
  // infinities.
  if (!(e.min.x <= e.max.x)) return {};
  return WorldBoxOnScreen(e.min, e.max, camera, pad);
}

}  // namespace game
