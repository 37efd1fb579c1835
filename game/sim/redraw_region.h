#pragma once
// Which part of the body a window at rest draws again: the grid box of the vertices that moved
// since they were last drawn, grown by the reach of a vertex's shading, and that box on screen.
#include <optional>
#include <span>

#include <glm/mat4x4.hpp>

#include "common/math.h"
#include "engine/gfx/screen.h"

namespace engine {
struct Camera;
}

namespace game {

/// Columns x0..x1 and rows y0..y1 of the grid, inclusive.
struct GridBox {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  bool contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
  bool operator==(const GridBox&) const = default;
};

/// A vertex moves the drawn surface (a Catmull-Rom patch, its normals) this many grid steps
/// around it, and a step more for the overshoot.
inline constexpr int kShadingReach = 3;

/// The largest of a move's three axes.
float LargestAxis(Vec3 d);

/// The box of the vertices of `now` that moved farther than `minMove` (largest axis) from
/// `drawn`, on the grid of `xmax` columns; none when none moved (or the two do not fit the grid).
std::optional<GridBox> MovedBox(std::span<const Vec3> now, std::span<const Vec3> drawn, int xmax, float minMove);
/// The box grown by `margin` on every side, kept on a grid of `xmax` x `ymax`.
GridBox Grown(const GridBox& box, int margin, int xmax, int ymax);
/// Copies the box's vertices of `now` into `drawn`: a box drawn again with the reach of its
/// vertices' shading around it shows them where they are now.
void TakeBox(std::span<const Vec3> now, std::span<Vec3> drawn, const GridBox& box, int xmax);

/// The screen rectangle, grown by `pad` pixels, that holds the points of the box in `a` and in
/// `b` (body points) taken to the world by `toWorld` and seen by `camera`.
engine::PixelRect BoxOnScreen(const GridBox& box, std::span<const Vec3> a, std::span<const Vec3> b, int xmax,
                              const glm::mat4& toWorld, const engine::Camera& camera, int pad);

/// The screen rectangle, grown by `pad` pixels, of a world box given by its two corners.
engine::PixelRect WorldBoxOnScreen(Vec3 min, Vec3 max, const engine::Camera& camera, int pad);

}  // namespace game
