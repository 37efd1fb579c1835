// The part of the body a window at rest draws again.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/gfx/camera.h"
#include "game/sim/redraw_region.h"

namespace {

using game::GridBox;

// The grid has 30 vertices, and vertex i stands in column i % 6 and row i / 6.
constexpr int kCols = 6, kRows = 5;

// A flat sheet with one unit between neighbours, stored row by row with x running fastest, so a
// vertex's position equals its column and row.
std::vector<Vec3> Grid() {
  std::vector<Vec3> g;
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x) g.push_back({float(x), float(y), 0});
  return g;
}

// Each axis is held against the threshold by itself: 0.09 on all three is a move of about 0.16 in
// length, yet it does not count at 0.1. Boxes are first column, first row, last column, last row,
// both ends included, so vertex 8 (column 2, row 1) alone gives {2, 1, 2, 1}, and vertices 0 and
// 29 give the whole grid.
TEST(RedrawRegion, MovedBoxHoldsTheVerticesThatMovedFarEnough) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, Vec3>> moves;  // vertex, displacement
    std::optional<GridBox> box;
  };
  // Comparisons with NaN are false, so such a vertex must neither start a box nor stretch one.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Case> cases = {
      {"nothing moved", {}, std::nullopt},
      {"below the threshold on every axis", {{7, {0.09f, -0.09f, 0.09f}}}, std::nullopt},
      {"one vertex in depth", {{8, {0, 0, -0.2f}}}, GridBox{2, 1, 2, 1}},
      {"two corners span the grid", {{0, {0.2f, 0, 0}}, {29, {0, 0.2f, 0}}}, GridBox{0, 0, 5, 4}},
      {"a NaN is no move this box can show", {{14, {nan, 0, 0}}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Vec3> drawn = Grid();
    std::vector<Vec3> now = drawn;
    for (auto [i, d] : c.moves) now[i] += d;
    EXPECT_EQ(game::MovedBox(now, drawn, kCols, 0.1f), c.box);
  }
  EXPECT_EQ(game::MovedBox(Grid(), std::vector<Vec3>(3), kCols, 0.1f), std::nullopt) << "sizes differ";
  // Seven vertices do not fill whole rows of six, so no column and row can be told from an index.
  EXPECT_EQ(game::MovedBox(std::vector<Vec3>(7), std::vector<Vec3>(7), kCols, 0.1f), std::nullopt) << "not a grid";
}

TEST(RedrawRegion, GrownBoxStaysOnTheGridAndTakenVerticesCountAsDrawn) {
  // Growing by 2 gives columns -1 to 4 and rows -1 to 5; the low ends are cut to 0 and the last
  // row to 4.
  EXPECT_EQ(game::Grown({1, 1, 2, 3}, 2, kCols, kRows), (GridBox{0, 0, 4, 4}));
  std::vector<Vec3> drawn = Grid();
  std::vector<Vec3> now = drawn;
  for (Vec3& v : now) v.z = 1;
  // Only the box's three columns and two rows take the new z of 1; the other 24 vertices must keep
  // their old z, or a move still waiting to be drawn would be forgotten.
  game::TakeBox(now, drawn, {1, 2, 3, 3}, kCols);
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x)
      EXPECT_EQ(drawn[y * kCols + x].z, (x >= 1 && x <= 3 && y >= 2 && y <= 3) ? 1 : 0) << x << "," << y;
}

TEST(RedrawRegion, BoxOnScreenCoversBothShapesWithItsPad) {
  engine::Camera camera;  // orthographic, 5 units from the centre to the top
  camera.orthographicSize = 5;
  camera.position = {0, 0, -10};
  camera.screen = {100, 100};
  std::vector<Vec3> before = Grid(), after = Grid();
  after[0] = {-1, -1, 0};  // vertex 0 moved down and left
  // With vertex 0 at -1 the box spans -1 to 1 on both axes: 20 pixels around the centre at 50,
  // then 2 more on each side. The span is symmetric, so the result is the same whichever way the
  // screen's y runs.
  const engine::PixelRect r = game::BoxOnScreen({0, 0, 1, 1}, after, before, kCols, glm::mat4(1.f), camera, 2);
  // 10 px a unit, the world's origin at the screen's centre: x and y 40..60, a pixel more where
  // the projection rounds up.
  EXPECT_EQ(r.x, 40 - 2);
  EXPECT_EQ(r.y, 40 - 2);
  EXPECT_NEAR(r.width, 20 + 4, 1);
  EXPECT_NEAR(r.height, 20 + 4, 1);
}

}  // namespace
