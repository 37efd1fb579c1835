/*
 * Builds small triangle meshes from formulas and saves them as OBJ text. Flat-shaded shapes are
 * extruded or pulled out from a 2D outline, while round ones are sampled on a grid by gridSurface
 * with smooth normals. Both paths go through addVertex, which keeps positions, normals and uvs the
 * same length, and toObj relies on that by using one index for the three of them. makeKindMesh
 * holds the sizes per kind, and writeMeshes runs makeKindMesh and toObj for the names from
 * objectKinds().
 */
#include "tools/gen/meshes.h"

#include <cmath>
#include <filesystem>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/gfx/image.h"
#include "tools/gen/textures.h"

namespace gen {
namespace {

constexpr float kPi = 3.14159265f;
using V3 = std::array<float, 3>;
using V2 = std::array<float, 2>;

V3 sub(V3 a, V3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 cross(V3 a, V3 b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
V3 normalize(V3 a) {
  float l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  // A zero-length vector, such as the cross product of a collapsed triangle, becomes (0, 0, -1)
  // toward the viewer instead of dividing by zero.
  return l > 0 ? V3{a[0] / l, a[1] / l, a[2] / l} : V3{0, 0, -1};
}

// Appends to the three arrays together and returns the new index. Pushing to one of them elsewhere
// would shift the shared numbering that toObj writes out.
int addVertex(Mesh& m, V3 p, V3 n, V2 uv) {
  m.positions.push_back(p);
  m.normals.push_back(normalize(n));
  m.uvs.push_back(uv);
  return static_cast<int>(m.positions.size()) - 1;
}

// One flat-shaded triangle (its own three vertices).
void flatTri(Mesh& m, V3 a, V3 b, V3 c, V2 ua, V2 ub, V2 uc) {
  // The normal follows the winding, so callers must pass the corners counter-clockwise as seen
  // from outside. The vertices are not shared with neighbours, which keeps the edges hard.
  V3 n = cross(sub(b, a), sub(c, a));
  int i = addVertex(m, a, n, ua), j = addVertex(m, b, n, ub), k = addVertex(m, c, n, uc);
  m.triangles.push_back({i, j, k});
}

// Planar uv of the front and back caps: x, y in [-extent, extent] map to 0..1.
V2 planar(V3 p, float extent) { return {0.5f + p[0] / (2 * extent), 0.5f + p[1] / (2 * extent)}; }

// A closed prism from an outline that is star-shaped around the origin and runs counter-clockwise in x-y.
Mesh prism(const std::vector<V2>& outline, float thickness, float extent, V2 sideUv = {0.5f, 0.5f}) {
  Mesh m;
  float zf = -thickness / 2, zb = thickness / 2;  // front faces the viewer at -z
  size_t n = outline.size();
  for (size_t i = 0; i < n; ++i) {
    // The modulo joins the last point back to the first and closes the prism.
    V2 a = outline[i], b = outline[(i + 1) % n];
    V3 fa{a[0], a[1], zf}, fb{b[0], b[1], zf}, fc{0, 0, zf};
    V3 ba{a[0], a[1], zb}, bb{b[0], b[1], zb}, bc{0, 0, zb};
    // Outline runs counter-clockwise in x-y (seen from +z): the front cap (normal -z) winds a, c, b.
    flatTri(m, fa, fc, fb, planar(fa, extent), planar(fc, extent), planar(fb, extent));
    flatTri(m, ba, bb, bc, planar(ba, extent), planar(bb, extent), planar(bc, extent));
    // The three corners share one uv, so a side wall takes a single texture colour instead of a
    // stretched strip.
    V2 su = sideUv;
    flatTri(m, fa, fb, bb, su, su, su);
    flatTri(m, fa, bb, ba, su, su, su);
  }
  return m;
}

std::vector<V2> starOutline(int points, float outer, float inner) {
  std::vector<V2> o;
  for (int i = 0; i < points * 2; ++i) {
    // Starts at 90 degrees so that a tip points up, then steps half a point at a time. Five points
    // give 10 vertices 36 degrees apart, with tips at even i and notches at odd i.
    float a = kPi / 2 + i * kPi / points;
    float r = (i % 2 == 0) ? outer : inner;
    o.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return o;
}

// Latitude-longitude grid over a surface given by f(u, v) -> position and normal.
template <class F>
Mesh gridSurface(int nu, int nv, F f) {
  Mesh m;
  // Both loops include their end value, giving (nu + 1) * (nv + 1) vertices. The first and last
  // columns may coincide in space but carry u = 0 and u = 1, so the texture does not run backwards
  // across the seam.
  for (int j = 0; j <= nv; ++j)
    for (int i = 0; i <= nu; ++i) {
      float u = static_cast<float>(i) / nu, v = static_cast<float>(j) / nv;
      auto [p, n] = f(u, v);
      addVertex(m, p, n, {u, v});
    }
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      // Corners of one grid cell: a and b on row j, c and d above them on row j + 1. With nu = 10,
      // cell i = 2, j = 1 gives a = 13, b = 14, c = 24, d = 25. For outward faces, f must make the
      // u direction cross the v direction point outward.
      int a = j * (nu + 1) + i, b = a + 1, c = a + nu + 1, d = c + 1;
      // Skip degenerate triangles at the poles of a sphere.
      auto degenerate = [&](int x, int y, int z) {
        V3 cr = cross(sub(m.positions[y], m.positions[x]), sub(m.positions[z], m.positions[x]));
        // Compares the squared cross product with a small threshold rather than zero, because
        // rounding leaves pole vertices slightly apart.
        return cr[0] * cr[0] + cr[1] * cr[1] + cr[2] * cr[2] < 1e-14f;
      };
      if (!degenerate(a, b, c)) m.triangles.push_back({a, b, c});
      if (!degenerate(b, d, c)) m.triangles.push_back({b, d, c});
    }
  return m;
}

Mesh sphere(float r, int nu, int nv) {
  return gridSurface(nu, nv, [r](float u, float v) {
    float th = u * 2 * kPi, ph = v * kPi;
    V3 n{std::sin(ph) * std::cos(th), std::sin(ph) * std::sin(th), -std::cos(ph)};
    return std::pair<V3, V3>{V3{n[0] * r, n[1] * r, n[2] * r}, n};
  });
}

Mesh torus(float R, float r, int nu, int nv) {
  return gridSurface(nu, nv, [R, r](float u, float v) {
    float th = u * 2 * kPi, ph = v * 2 * kPi;
    V3 n{std::cos(ph) * std::cos(th), std::cos(ph) * std::sin(th), std::sin(ph)};
    V3 p{(R + r * std::cos(ph)) * std::cos(th), (R + r * std::cos(ph)) * std::sin(th), r * std::sin(ph)};
    return std::pair<V3, V3>{p, n};
  });
}

// A capsule along x: a cylinder of length `len` with hemispherical ends.
Mesh capsule(float len, float r, int nu, int rings) {
  // Each end takes rings + 1 rows, and the step between the two middle rows is the cylinder. With
  // rings = 2, nv is 5: rows 0 to 2 form the left end and rows 3 to 5 the right.
  int nv = rings * 2 + 1;
  return gridSurface(nu, nv, [len, r, rings, nv](float u, float v) {
    float th = u * 2 * kPi;
    // Recovers the row number from v = j / nv. Rounding matters, as truncation could land one row
    // too low.
    int j = static_cast<int>(std::lround(v * nv));
    float cx, ph;
    if (j <= rings) {
      ph = kPi / 2 * j / rings;  // 0 at the left tip
      cx = -len / 2;
    } else {
      // Both this row's first value and the left end's last are a quarter turn, so the two equator
      // rows have equal radius and differ just in cx.
      ph = kPi / 2 + kPi / 2 * (j - rings - 1) / rings;
      cx = len / 2;
    }
    float ring = std::sin(ph);
    V3 n{-std::cos(ph), ring * std::cos(th), ring * std::sin(th)};
    V3 p{cx + n[0] * r, n[1] * r, n[2] * r};
    return std::pair<V3, V3>{p, n};
  });
}

// Two shallow cones over a star outline that share their rim at z = 0, so there is no side wall.
// The 10 outline edges give 20 triangles.
Mesh puffyStar(float outer, float inner, float depth) {
  Mesh m;
  std::vector<V2> o = starOutline(5, outer, inner);
  V3 front{0, 0, -depth}, back{0, 0, depth};
  for (size_t i = 0; i < o.size(); ++i) {
    V2 a2 = o[i], b2 = o[(i + 1) % o.size()];
    V3 a{a2[0], a2[1], 0}, b{b2[0], b2[1], 0};
    flatTri(m, a, front, b, planar(a, outer), {0.5f, 0.5f}, planar(b, outer));
    flatTri(m, a, b, back, planar(a, outer), planar(b, outer), {0.5f, 0.5f});
  }
  return m;
}

std::vector<V2> heartOutline(float s, int n) {
  std::vector<V2> o;
  for (int i = 0; i < n; ++i) {
    float t = 2 * kPi * i / n;
    // The classic heart curve, centred and scaled to about s across; counter-clockwise in x-y.
    float x = 16 * std::pow(std::sin(t), 3.0f);
    float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
    o.push_back({x / 34.0f * s, (y + 2.5f) / 34.0f * s});
  }
  // The curve runs clockwise for increasing t; reverse it.
  return {o.rbegin(), o.rend()};
}

std::vector<V2> circleOutline(float r, int n) {
  std::vector<V2> o;
  for (int i = 0; i < n; ++i) {
    float a = 2 * kPi * i / n;
    o.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return o;
}

}  // namespace

// The third prism argument is the uv extent and should reach the outline's farthest x or y to keep
// uvs in 0..1. The heart spans 16 / 34 * 0.4 = 0.188 to each side, inside its 0.21. The fruit
// slice's side uv of (0.5, 0.99) picks a colour close to the rim of its cap.
Mesh makeKindMesh(const std::string& kind) {
  if (kind == "Beads") return torus(0.1f, 0.05f, 14, 8);
  if (kind == "FoamBalls") return sphere(0.09f, 10, 6);
  if (kind == "Pearls") return sphere(0.1f, 14, 8);
  if (kind == "Glitter") return prism(circleOutline(0.06f, 6), 0.008f, 0.06f);
  if (kind == "Stars") return prism(starOutline(5, 0.17f, 0.075f), 0.035f, 0.17f);
  if (kind == "Hearts") return prism(heartOutline(0.4f, 24), 0.05f, 0.21f, {0.5f, 0.5f});
  if (kind == "FruitSlices") return prism(circleOutline(0.28f, 20), 0.04f, 0.28f, {0.5f, 0.99f});
  if (kind == "Sprinkles") return capsule(0.16f, 0.03f, 8, 2);
  if (kind == "Star3D") return puffyStar(0.2f, 0.085f, 0.08f);
  return {};
}

std::string toObj(const Mesh& mesh, const std::string& name) {
  // An empty mesh still yields these two header lines and nothing more.
  std::string s = fmt::format("# {} ({} triangles)\no {}\n", name, mesh.triangles.size(), name);
  for (const auto& p : mesh.positions) s += fmt::format("v {:.5f} {:.5f} {:.5f}\n", p[0], p[1], p[2]);
  for (const auto& t : mesh.uvs) s += fmt::format("vt {:.5f} {:.5f}\n", t[0], t[1]);
  for (const auto& n : mesh.normals) s += fmt::format("vn {:.5f} {:.5f} {:.5f}\n", n[0], n[1], n[2]);
  // OBJ counts from 1, so triangle (0, 1, 2) becomes "f 1/1/1 2/2/2 3/3/3".
  for (const auto& f : mesh.triangles)
    s += fmt::format("f {0}/{0}/{0} {1}/{1}/{1} {2}/{2}/{2}\n", f[0] + 1, f[1] + 1, f[2] + 1);
  return s;
}

bool writeMeshes(const std::string& root) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(fs::path(root) / "Meshes", ec);
  // A failed directory or file makes the result false, but the loop goes on so that the remaining
  // kinds are still attempted.
  bool ok = !ec;
  for (const auto& kind : objectKinds()) {
    std::string text = toObj(makeKindMesh(kind), kind);
    fs::path p = fs::path(root) / "Meshes" / (kind + ".obj");
    if (!engine::writeFileBytesAtomic(p, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()))) {
      engine::log::errorf("Cannot write {}", p.string());
      ok = false;
    }
  }
  return ok;
}

}  // namespace gen
