// Rebuild, parameters, passes shared with the host (normals, refraction), hashing and the
// seeded generator.
#include "game/sim/kernel/kernel.h"
#include "game/sim/kernel/passes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

namespace sim {
namespace {

// Keeps vertex and spring numbers within 32 bits: six springs for each of 4194304 vertices is
// about 25 million.
constexpr int64_t kMaxVertices = int64_t{1} << 22;

// NaN fails both comparisons and comes out as 0.
float Clamp01(float v) { return v > 1.f ? 1.f : (v > 0.f ? v : 0.f); }

// An empty sink is allowed; the line is then dropped.
void Log(const LogSink& log, const std::string& line) {
  if (log) log(line);
}

struct FloatField {
  const char* name;
  float Params::*member;
};

// ApplyParams and SetParam both walk this table, so a float parameter missing from it would be
// neither copied from a wanted set nor settable by name.
constexpr FloatField kFloatFields[] = {
    {"velocityDecay", &Params::velocityDecay},
    {"stretchFactor", &Params::stretchFactor},
    {"physicsSpeed", &Params::physicsSpeed},
    {"tightnessFactor", &Params::tightnessFactor},
    {"materialStickiness", &Params::materialStickiness},
    {"relativeMovementConstraint", &Params::relativeMovementConstraint},
    {"fingerPressStrength", &Params::fingerPressStrength},
    {"fingerRadius", &Params::fingerRadius},
    {"fingerStrength", &Params::fingerStrength},
    {"bubbleFrequency", &Params::bubbleFrequency},
    {"refractionLevel", &Params::refractionLevel},
};

struct BoolField {
  const char* name;
  bool Params::*member;
};

constexpr BoolField kBoolFields[] = {
    {"isFixedDuringSwipe", &Params::isFixedDuringSwipe},
    {"isStickyBubble", &Params::isStickyBubble},
    {"applyInitialForces", &Params::applyInitialForces},
};

// The name is a string_view with no guaranteed terminator, hence the explicit length in the
// format; snprintf cuts a line that outgrows the buffer.
std::string RefusedLine(std::string_view name, double value, double kept) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "Refused parameter %.*s = %g (not a finite number); keeping %g",
                static_cast<int>(name.size()), name.data(), value, kept);
  return buf;
}

bool GridAcceptable(const GridDef& g, const LogSink& log) {
  char buf[200];
  // Three vertices a side leave at least one inner vertex and keep the divisors xmax - 1 and ymax
  // - 1 above zero. The product is taken in 64 bits because 100000 x 100000 would overflow an int
  // before the limit could refuse it.
  if (g.xmax < 3 || g.ymax < 3 ||
      static_cast<int64_t>(g.xmax) * static_cast<int64_t>(g.ymax) > kMaxVertices) {
    std::snprintf(buf, sizeof buf,
                  "Refused body grid %d x %d (needs at least 3 x 3 and at most %lld vertices); "
                  "keeping the previous body",
                  g.xmax, g.ymax, static_cast<long long>(kMaxVertices));
    Log(log, buf);
    return false;
  }
  if (!std::isfinite(g.xSize) || !std::isfinite(g.ySize) || !(g.xSize > 0.f) ||
      !(g.ySize > 0.f)) {
    std::snprintf(buf, sizeof buf,
                  "Refused body size %g x %g (needs finite positive sizes); keeping the previous "
                  "body",
                  static_cast<double>(g.xSize), static_cast<double>(g.ySize));
    Log(log, buf);
    return false;
  }
  return true;
}

// Derives what stays constant for a body: rest positions, texture coordinates, the fixed border,
// triangles and springs. Expects a grid that GridAcceptable passed, or the default one.
void BuildSetup(const GridDef& g, BodySetup& s) {
  const int xmax = g.xmax, ymax = g.ymax, n = xmax * ymax;
  s.grid = g;
  s.xmid = xmax / 2;
  s.ymid = ymax / 2;
  s.vertexCount = n;
  s.origPos.assign(n, Vec3{});
  s.restUvs.assign(n, Vec2{});
  s.isFixed.assign(n, 0);
  const float fx = static_cast<float>(xmax);
  // Radius, in grid steps, of the sphere that gives the rest shape its slight bulge towards
  // negative z.
  const float capR = 0.6f * fx;
  for (int y = 0; y < ymax; ++y) {
    for (int x = 0; x < xmax; ++x) {
      const int k = x + y * xmax;
      // Dividing by xmax - 1 puts the last column at exactly 1, so the body spans -xSize/2 to
      // +xSize/2.
      const float u = Clamp01(static_cast<float>(x) / static_cast<float>(xmax - 1));
      const float v = Clamp01(static_cast<float>(y) / static_cast<float>(ymax - 1));
      const float gx = static_cast<float>(x - s.xmid), gy = static_cast<float>(y - s.ymid);
      // Outside the radius the root's argument is held at 0, which leaves the body flat there. On
      // a 100 x 100 grid capR is 60: the centre rises by 60 / 100 x 0.01 = 0.006 of xSize, while
      // the corner at (-50, -50) has 3600 - 5000 and stays flat.
      const float cap = std::sqrt(std::max(0.f, capR * capR - gx * gx - gy * gy));
      // + 0: the flat part rests at +0, not -0, so hashes do not hinge on the sign of zero.
      s.origPos[k] = {u * g.xSize - g.xSize * 0.5f, v * g.ySize - g.ySize * 0.5f,
                      g.xSize * (-cap / fx) * 0.01f + 0.f};
      s.restUvs[k] = {u, v};
      s.isFixed[k] = (x == 0 || y == 0 || x == xmax - 1 || y == ymax - 1) ? 1 : 0;
    }
  }

  s.tris.clear();
  s.tris.reserve(static_cast<size_t>(6) * (xmax - 1) * (ymax - 1));
  for (int r = 0; r < ymax - 1; ++r) {
    for (int c = 0; c < xmax - 1; ++c) {
      const int a = c + r * xmax;
      // Both triangles share the diagonal from a to a + xmax + 1, the same one the normal passes
      // assume, so changing the split means changing those too. With xmax = 10 the first cell
      // gives 0, 10, 11 and 11, 1, 0, wound clockwise with x right and y up, facing negative z.
      s.tris.insert(s.tris.end(), {a, a + xmax, a + xmax + 1, a + xmax + 1, a + 1, a});
    }
  }

  // Centre-out order of the spring pass: rows ymid..0 then ymid+1..ymax-1, and within each row
  // columns xmid..0 then xmid+1..xmax-1.
  std::vector<int> rows, cols;
  // With ymax = 5 the rows run 2, 1, 0, 3, 4.
  for (int y = s.ymid; y >= 0; --y) rows.push_back(y);
  for (int y = s.ymid + 1; y < ymax; ++y) rows.push_back(y);
  for (int x = s.xmid; x >= 0; --x) cols.push_back(x);
  for (int x = s.xmid + 1; x < xmax; ++x) cols.push_back(x);

  s.sweepOrder.clear();
  s.sweepOrder.reserve(n);
  s.springs.clear();
  s.springs.reserve(static_cast<size_t>(6) * n);
  s.springFirst.assign(n, 0);
  s.springCount.assign(n, 0);
  // Offsets point right, up or both, so a pair of vertices is stored once, at its lower-numbered
  // end. The near links have length one cell and the far ones two.
  static constexpr int kOffsets[6][2] = {{1, 0}, {0, 1}, {1, 1}, {2, 0}, {0, 2}, {2, 2}};
  for (int y : rows) {
    for (int x : cols) {
      const int i = x + y * xmax;
      s.sweepOrder.push_back(i);
      // Springs are appended in sweep order, so a pass in that order reads them front to back,
      // while springFirst and springCount are looked up by vertex number. The top right vertex has
      // a count of 0.
      s.springFirst[i] = static_cast<int32_t>(s.springs.size());
      for (int k = 0; k < 6; ++k) {
        const int x2 = x + kOffsets[k][0], y2 = y + kOffsets[k][1];
        if (x2 < 0 || y2 < 0 || x2 >= xmax || y2 >= ymax) continue;
        const int j = x2 + y2 * xmax;
        // The rest length is the distance in the rest shape, bulge included, so all of origPos
        // must be filled before this loop. The partner is kept both as an index and as a byte
        // offset into the sweep nodes.
        s.springs.push_back({j, (s.origPos[j] - s.origPos[i]).magnitude(), kSpringStrength[k],
                             static_cast<int32_t>(j * sizeof(SweepNode))});
        ++s.springCount[i];
      }
    }
  }
  BuildWaves(s);
}

// Sizes every per-vertex and per-row buffer for the new grid and puts the body at rest.
// currentPhysicsSpeed is not touched, so it carries over a rebuild.
void ResetState(const BodySetup& s, BodyState& st) {
  const int n = s.vertexCount;
  // Both position buffers get the rest shape, so it makes no difference which one is read first.
  st.pos[0] = s.origPos;
  st.pos[1] = s.origPos;
  st.write = 0;
  st.velocity.assign(n, Vec3{});
  st.flags.assign(n, 0);
  st.childBubbles.assign(n, {});
  st.normals.assign(n, Vec3{0, 0, -1});
  st.uvs = s.restUvs;
  st.springMode.assign(n, 0);
  st.sweepNodes.assign(n, SweepNode{});
  st.blockModes.assign(n, 0);
  // Room for three planes of n floats, handed out by PlanesOf.
  st.normalScratch.assign(static_cast<size_t>(3) * n, 0.f);
  st.rowMinY.assign(s.grid.ymax, 0.f);
  st.rowMaxY.assign(s.grid.ymax, 0.f);
  st.rowTouched.assign(s.grid.ymax, 0);
  // Division rounded up over the xmax - 2 inner columns, so a partly filled last block gets its
  // own entry.
  const int touchBlocksPerRow = (s.grid.xmax - 2 + kTouchBlock - 1) / kTouchBlock;
  st.touchBlocks.assign(static_cast<size_t>(s.grid.ymax) * touchBlocksPerRow, {});
  st.isRefractionChanged = false;
}

void ApplyInitialRipples(const BodySetup& s, BodyState& st, Random& random) {
  const int xmax = s.grid.xmax, ymax = s.grid.ymax;
  // Below 7 the clamp bounds further down would also cross (6 gives 3 and 2), which std::clamp
  // does not permit.
  if (xmax < 7 || ymax < 7) return;  // no room for a ripple away from the border
  // The draws come in a fixed order, strength then column then row, so an equal seed gives equal
  // ripples. A later ripple replaces the velocities of an earlier one where they overlap; they are
  // not summed.
  for (int r = 0; r < 60; ++r) {
    const float v = random.Range(-0.2f, 0.2f);
    // SeededRandom excludes the upper bound and already yields 3 to xmax - 4; the clamp holds that
    // range for a generator that can return the bound itself.
    const int cx = std::clamp(random.Range(3, xmax - 3), 3, xmax - 4);
    const int cy = std::clamp(random.Range(3, ymax - 3), 3, ymax - 4);
    const int c = s.vi(cx, cy);
    st.velocity[c] = {0, 0, v};
    // The four neighbours move at 40 percent of the centre: 0.2 gives them 0.08.
    for (int k : {c + 1, c - 1, c + xmax, c - xmax}) st.velocity[k] = {0, 0, 0.4f * v};
  }
}

}  // namespace

float SeededRandom::Range(float a, float b) {
  // A float holds 24-bit integers exactly, so the top 24 bits convert without rounding. Dividing
  // by the largest of them lets u reach both 0 and 1.
  const float u = static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1u);
  return a + (b - a) * u;
}

int SeededRandom::Range(int a, int b) {
  // An empty range returns a without drawing, so the generator's sequence does not advance.
  if (b <= a) return a;
  // The upper bound is excluded: Range(3, 7) gives 3 to 6. Subtracting in 64 bits keeps even the
  // full int range from overflowing.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
  return static_cast<int>(a + static_cast<int64_t>(Next() % span));
}

uint64_t SeededRandom::Next() {
  // The state moves by a fixed odd step and so passes through all 64-bit values before repeating;
  // the mixing below works on a copy. Unsigned overflow wraps and is relied on here.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// A refused grid leaves an existing body untouched. If there is no body yet, the default grid is
// built so that the kernel has something to run, and the result is still false.
bool Rebuild(const GridDef& grid, const Params& params, Random* random, BodySetup& setup,
             BodyState& state, const LogSink& log) {
  const bool ok = GridAcceptable(grid, log);
  if (!ok && setup.vertexCount > 0) return false;
  BuildSetup(ok ? grid : GridDef{}, setup);
  ResetState(setup, state);
  // Must follow ResetState, which clears isRefractionChanged: at level 0 this then returns at once
  // and the rest coordinates stand.
  CalculateRefractions(setup, state, params.refractionLevel);
  if (params.applyInitialForces && random) ApplyInitialRipples(setup, state, *random);
  return ok;
}

// Fields are judged one by one: a non-finite value keeps the current one and is counted, while the
// others still take effect. The result is the number refused.
int ApplyParams(const Params& wanted, Params& current, const LogSink& log) {
  int refused = 0;
  for (const FloatField& f : kFloatFields) {
    const float v = wanted.*f.member;
    if (std::isfinite(v)) {
      current.*f.member = v;
    } else {
      Log(log, RefusedLine(f.name, v, current.*f.member));
      ++refused;
    }
  }
  for (const BoolField& f : kBoolFields) current.*f.member = wanted.*f.member;
  current.flipProtectionLevel = wanted.flipProtectionLevel;
  return refused;
}

bool SetParam(Params& params, std::string_view name, double value, const LogSink& log) {
  // A finite double can still be too large for a float, 1e39 for example, so the magnitude is
  // checked before the narrowing cast.
  const bool finite = std::isfinite(value) && std::fabs(value) <= static_cast<double>(FLT_MAX);
  for (const FloatField& f : kFloatFields) {
    if (name != f.name) continue;
    if (!finite) {
      Log(log, RefusedLine(name, value, params.*f.member));
      return false;
    }
    params.*f.member = static_cast<float>(value);
    return true;
  }
  for (const BoolField& f : kBoolFields) {
    if (name != f.name) continue;
    // Infinity is accepted and means true, being non-zero; NaN is the one value refused for a
    // switch.
    if (std::isnan(value)) {
      Log(log, RefusedLine(name, value, params.*f.member ? 1 : 0));
      return false;
    }
    params.*f.member = value != 0;
    return true;
  }
  if (name == "flipProtectionLevel") {
    if (!finite) {
      Log(log, RefusedLine(name, value, static_cast<int>(params.flipProtectionLevel)));
      return false;
    }
    // Converting a double outside int's range is undefined, so it is limited first: 3e9 becomes
    // 1e9. The cast then drops the fraction, 2.7 becoming 2.
    const double clamped = std::clamp(value, -1e9, 1e9);
    params.flipProtectionLevel = static_cast<FlipProtectionLevel>(static_cast<int>(clamped));
    return true;
  }
  Log(log, "Unknown parameter " + std::string(name));
  return false;
}

// Stops a move from a1 to a2 short of the line through b1 and b2, as seen in x and y. A move from
// (0,0) to (2,0) against the line x = 1 has h = 4 and meets it at (1,0), so the result is (0.9, 0)
// with a2's z. The line is treated as endless; just the move is bounded.
Vec3 HandleTriangleFlip(Vec3 a1, Vec3 a2, Vec3 b1, Vec3 b2) {
  const float h = (a1.x - a2.x) * (b1.y - b2.y) - (a1.y - a2.y) * (b1.x - b2.x);
  if (h == 0.f) return a2;  // parallel lines; also covers a1 == a2
  const float c1 = a1.x * a2.y - a2.x * a1.y;
  const float c2 = b1.x * b2.y - b1.y * b2.x;
  const float ix = (c1 * (b1.x - b2.x) - (a1.x - a2.x) * c2) / h;
  const float iy = (c1 * (b1.y - b2.y) - (a1.y - a2.y) * c2) / h;
  bool onMove;
  // Tested along x, or along y for a vertical move, where x cannot tell positions apart. The start
  // counts as on the move and the end does not: a vertex already on the line stays put, and one
  // that lands exactly on it gets there.
  if (a1.x != a2.x) {
    onMove = a1.x < a2.x ? (a1.x <= ix && ix < a2.x) : (a2.x < ix && ix <= a1.x);
  } else {
    onMove = a1.y < a2.y ? (a1.y <= iy && iy < a2.y) : (a2.y < iy && iy <= a1.y);
  }
  if (!onMove) return a2;
  return {a1.x + 0.9f * (ix - a1.x), a1.y + 0.9f * (iy - a1.y), a2.z};
}

namespace {

// Unit length (zero when 1e-5 or shorter), with z made non-positive.
inline Vec3 FacingViewer(Vec3 v) {
  // Selects instead of branches: no mispredicted jump per vertex.
  const float m2 = v.sqrMagnitude();
  // Clamping the root's argument to 1e-10 keeps the divisor non-zero, so a tiny vector gives 0 /
  // 1e-5 = 0 instead of a NaN.
  const float inv = (m2 > 1e-10f ? 1.f : 0.f) / std::sqrt(std::max(m2, 1e-10f));
  const float z = v.z * inv;
  // min(z, -z) is -|z| and keeps a zero's sign; length unchanged, so no second normalisation.
  return {v.x * inv, v.y * inv, std::min(z, -z)};
}

// The inner normals are computed on vectors of lanes, one vertex a lane: lane-wise operations
// round exactly as the scalar ones, so every lane gives the bits of the one-vertex formula.
using F8 = float __attribute__((vector_size(32)));
using F4 = float __attribute__((vector_size(16)));

template <typename T>
[[gnu::always_inline]] inline T Load(const float* q) {
  if constexpr (std::is_same_v<T, float>) {
    return *q;
  } else {
    // Neighbour offsets start at any float, so the lanes are copied with memcpy, which needs no
    // vector alignment.
    T v;
    std::memcpy(&v, q, sizeof v);
    return v;
  }
}

// Sum of the cross products of the six edge vectors around vertex k, counter-clockwise from up:
// cross(U, UR), cross(UR, R), cross(R, D), cross(D, DL), cross(DL, L), cross(L, U).
template <typename T>
[[gnu::always_inline]] inline void NormalSum(const PositionPlanes& pl, int k, int xmax, T& sx,
                                             T& sy, T& sz) {
  // Reads from k - xmax - 1 to k + xmax + 1 in each lane, so k and the lanes after it must be
  // inner vertices of one row.
  const float *px = pl.x, *py = pl.y, *pz = pl.z;
  auto edge = [&](int o, T& ex, T& ey, T& ez) {
    ex = Load<T>(px + k + o) - Load<T>(px + k);
    ey = Load<T>(py + k + o) - Load<T>(py + k);
    ez = Load<T>(pz + k + o) - Load<T>(pz + k);
  };
  T ax, ay, az, bx, by, bz, rx, ry, rz, dx, dy, dz, ex, ey, ez, lx, ly, lz;
  edge(xmax, ax, ay, az);
  edge(xmax + 1, bx, by, bz);
  edge(1, rx, ry, rz);
  edge(-xmax, dx, dy, dz);
  edge(-xmax - 1, ex, ey, ez);
  edge(-1, lx, ly, lz);
  // Float addition depends on its grouping, so rearranging these sums would change the low bits of
  // the normals. On a flat grid with unit spacing the six cross products have z = -1 each, giving
  // (0, 0, -6) and a unit normal of (0, 0, -1).
  sx = (((ay * bz - az * by) + (by * rz - bz * ry)) + ((ry * dz - rz * dy) + (dy * ez - dz * ey))) +
       ((ey * lz - ez * ly) + (ly * az - lz * ay));
  sy = (((az * bx - ax * bz) + (bz * rx - bx * rz)) + ((rz * dx - rx * dz) + (dz * ex - dx * ez))) +
       ((ez * lx - ex * lz) + (lz * ax - lx * az));
  sz = (((ax * by - ay * bx) + (bx * ry - by * rx)) + ((rx * dy - ry * dx) + (dx * ey - dy * ex))) +
       ((ex * ly - ey * lx) + (lx * ay - ly * ax));
}

// FacingViewer on eight lanes, operation for operation.
[[gnu::always_inline]] inline void FacingViewer8(F8& x, F8& y, F8& z) {
  const F8 m2 = (x * x + y * y) + z * z;
  // Adding a scalar to a zero vector puts it in all eight lanes; the comparisons and selects below
  // then decide lane by lane.
  const F8 small = F8{} + 1e-10f;
  const F8 clamped = m2 < small ? small : m2;  // std::max(m2, small)
  const F8 root = Sqrt8(clamped);
  const F8 inv = (m2 > small ? F8{} + 1.f : F8{}) / root;
  const F8 zs = z * inv;
  x = x * inv;
  y = y * inv;
  z = -zs < zs ? -zs : zs;  // std::min(zs, -zs)
}

// Four vertices from lanes into x, y, z order: three vector stores.
[[gnu::always_inline]] inline void StoreVec3x4(Vec3* out, F4 x, F4 y, F4 z) {
  // Indices 0 to 3 pick lanes of the first operand and 4 to 7 lanes of the second.
  const F4 xy = __builtin_shufflevector(x, y, 0, 4, 1, 5);  // x0 y0 x1 y1
  const F4 yz = __builtin_shufflevector(y, z, 1, 5, 2, 6);  // y1 z1 y2 z2
  const F4 xy3 = __builtin_shufflevector(x, y, 3, 7, 3, 7);  // x3 y3 . .
  const F4 o0 = __builtin_shufflevector(xy, z, 0, 1, 4, 2);   // x0 y0 z0 x1
  const F4 o1 = __builtin_shufflevector(yz, x, 0, 1, 6, 2);   // y1 z1 x2 y2
  const F4 o2 = __builtin_shufflevector(z, xy3, 2, 4, 5, 3);  // z2 x3 y3 z3
  // Relies on Vec3 being three packed floats: four of them take exactly the twelve floats written
  // here.
  float* f = reinterpret_cast<float*>(out);
  std::memcpy(f, &o0, sizeof o0);
  std::memcpy(f + 4, &o1, sizeof o1);
  std::memcpy(f + 8, &o2, sizeof o2);
}

[[gnu::always_inline]] inline void StoreVec3x8(Vec3* out, const F8& x, const F8& y, const F8& z) {
  StoreVec3x4(out, __builtin_shufflevector(x, x, 0, 1, 2, 3), __builtin_shufflevector(y, y, 0, 1, 2, 3),
              __builtin_shufflevector(z, z, 0, 1, 2, 3));
  StoreVec3x4(out + 4, __builtin_shufflevector(x, x, 4, 5, 6, 7),
              __builtin_shufflevector(y, y, 4, 5, 6, 7), __builtin_shufflevector(z, z, 4, 5, 6, 7));
}

// Inner vertices eight a time; a row's last group overlaps the one before it (the same values
// written twice). Rows narrower than a group go one vertex at a time.
SLIME_KERNEL_CLONES void InnerNormals(const PositionPlanes& pl, int xmax, int ymax, Vec3* nrm) {
  for (int y = 1; y < ymax - 1; ++y) {
    const int row = y * xmax;
    if (xmax - 2 < 8) {
      for (int x = 1; x < xmax - 1; ++x) {
        float sx, sy, sz;
        NormalSum(pl, row + x, xmax, sx, sy, sz);
        nrm[row + x] = FacingViewer({sx, sy, sz});
      }
      continue;
    }
    for (int x = 1;; x += 8) {
      // With xmax = 20 the inner columns are 1 to 18 and groups start at 1, 9 and 11, the last
      // pulled back from 17 so that it ends at 18 and leaves the border alone. With xmax = 10 a
      // single group covers the row.
      x = std::min(x, xmax - 1 - 8);
      F8 sx, sy, sz;
      NormalSum(pl, row + x, xmax, sx, sy, sz);
      FacingViewer8(sx, sy, sz);
      StoreVec3x8(nrm + row + x, sx, sy, sz);
      if (x == xmax - 1 - 8) break;
    }
  }
}

}  // namespace

namespace {

// The normal of a border vertex from the triangles of the cells around it that exist (which
// neighbours it has: left, right, down, up).
template <bool kHasL, bool kHasR, bool kHasD, bool kHasU>
void BorderNormal(const Vec3* p, int x, int y, int xmax, Vec3* nrm) {
  const int k = x + y * xmax;
  const Vec3 c = p[k];
  Vec3 sum{};
  // The cells up-right and down-left are cut by the diagonal through this vertex and add two
  // triangles; the other two cells add one. The flags are compile-time, so a neighbour that does
  // not exist is never read.
  if constexpr (kHasR && kHasU) {
    const Vec3 eU = p[k + xmax] - c, eUR = p[k + xmax + 1] - c, eR = p[k + 1] - c;
    sum += cross(eU, eUR) + cross(eUR, eR);
  }
  if constexpr (kHasR && kHasD) sum += cross(p[k + 1] - c, p[k - xmax] - c);
  if constexpr (kHasL && kHasD) {
    const Vec3 eD = p[k - xmax] - c, eDL = p[k - xmax - 1] - c, eL = p[k - 1] - c;
    sum += cross(eD, eDL) + cross(eDL, eL);
  }
  if constexpr (kHasL && kHasU) sum += cross(p[k - 1] - c, p[k + xmax] - c);
  nrm[k] = FacingViewer(sum);
}

}  // namespace

// The planes must hold the same positions as the write buffer: inner normals come from the planes
// and border normals from the buffer, and a mismatch would show as a seam along the border.
void NormalsFromPlanes(const BodySetup& setup, BodyState& state, const PositionPlanes& planes) {
  // Area-weighted smooth normals: per vertex the sum of the cross products of its six (fewer on
  // the border) triangles, each taken from the vertex's own edge vectors. Inner vertices go in
  // one straight pass over the planes; the border by side, each with the cells it has.
  const Vec3* p = state.pos[state.write].data();
  const int xmax = setup.grid.xmax, ymax = setup.grid.ymax;
  Vec3* nrm = state.normals.data();
  InnerNormals(planes, xmax, ymax, nrm);
  // Bottom and top rows, then the left and right columns, then the corners.
  for (int x = 1; x < xmax - 1; ++x) {
    BorderNormal<true, true, false, true>(p, x, 0, xmax, nrm);
    BorderNormal<true, true, true, false>(p, x, ymax - 1, xmax, nrm);
  }
  for (int y = 1; y < ymax - 1; ++y) {
    BorderNormal<false, true, true, true>(p, 0, y, xmax, nrm);
    BorderNormal<true, false, true, true>(p, xmax - 1, y, xmax, nrm);
  }
  BorderNormal<false, true, false, true>(p, 0, 0, xmax, nrm);
  BorderNormal<true, false, false, true>(p, xmax - 1, 0, xmax, nrm);
  BorderNormal<false, true, true, false>(p, 0, ymax - 1, xmax, nrm);
  BorderNormal<true, false, true, false>(p, xmax - 1, ymax - 1, xmax, nrm);
}

// Three views into normalScratch, laid end to end. They own nothing and go stale when a rebuild
// resizes that buffer.
PositionPlanes PlanesOf(BodyState& state, int vertexCount) {
  float* x = state.normalScratch.data();
  return {x, x + vertexCount, x + 2 * static_cast<ptrdiff_t>(vertexCount)};
}

// Fills the planes from the write buffer itself, for callers that have no planes ready; earlier
// contents of normalScratch are overwritten.
void RecalcNormals(const BodySetup& setup, BodyState& state) {
  const int n = setup.vertexCount;
  const PositionPlanes pl = PlanesOf(state, n);
  const Vec3* p = state.pos[state.write].data();
  for (int k = 0; k < n; ++k) pl.x[k] = p[k].x, pl.y[k] = p[k].y, pl.z[k] = p[k].z;
  NormalsFromPlanes(setup, state, pl);
}

bool CalculateRefractions(const BodySetup& setup, BodyState& state, float refractionLevel) {
  // At level 0 one more pass runs after a refracted one, to take the bend out of the coordinates;
  // later calls at 0 return false. True means the coordinates were rewritten.
  if (refractionLevel == 0.f && !state.isRefractionChanged) return false;
  const int xmax = setup.grid.xmax, ymax = setup.grid.ymax;
  const float xSize = setup.grid.xSize, ySize = setup.grid.ySize;
  const Vec3* p = state.pos[state.write].data();
  Vec2* uv = state.uvs.data();
  for (int y = 0; y < ymax; ++y) {
    for (int x = 0; x < xmax; ++x) {
      const int k = x + y * xmax;
      // The slope is the depth step from the left or lower neighbour, and the first column or row,
      // having none, gets 0. For xSize 4, x = 1, a step of 0.1 and level 0.5, u is 3 / 4 - 0.05 =
      // 0.70.
      const float gx = x > 0 ? (p[k].z - p[k - 1].z) * refractionLevel : 0.f;
      const float gy = y > 0 ? (p[k].z - p[k - xmax].z) * refractionLevel : 0.f;
      uv[k] = {(p[k].x + xSize * 0.5f) / xSize - gx, (p[k].y + ySize * 0.5f) / ySize - gy};
    }
  }
  state.isRefractionChanged = refractionLevel != 0.f;
  return true;
}

// Folds in position, velocity and flags by vertex number, then the physics speed. Normals, texture
// coordinates and child bubbles are left out, so a difference in those alone does not show.
uint64_t HashState(const BodySetup& setup, const BodyState& state) {
  uint64_t h = 0xcbf29ce484222325ull;
  auto word = [&h](uint32_t w) {
    h ^= w;
    h *= 0x100000001b3ull;
  };
  auto fl = [&word](float f) {
    uint32_t w;
    // Hashes the raw bits, so a difference in the last bit counts, and so does +0 against -0.
    std::memcpy(&w, &f, sizeof w);
    word(w);
  };
  const Vec3* p = state.pos[state.write].data();
  for (int i = 0; i < setup.vertexCount; ++i) {
    fl(p[i].x);
    fl(p[i].y);
    fl(p[i].z);
    fl(state.velocity[i].x);
    fl(state.velocity[i].y);
    fl(state.velocity[i].z);
    word(state.flags[i]);
  }
  fl(state.currentPhysicsSpeed);
  return h;
}

Kernel::Kernel(LogSink log) : log_(std::move(log)) {
  // Builds the default body at once, so a kernel has vertices from the start. With no generator
  // there are no initial ripples.
  sim::Rebuild(GridDef{}, params_, nullptr, setup_, state_, log_);
}

bool Kernel::Rebuild(const GridDef& grid, Random* random) {
  return sim::Rebuild(grid, params_, random, setup_, state_, log_);
}

void Kernel::SetWorkerEnabled(bool on) {
  // Asking twice keeps the running worker, and where none is available the request has no effect.
  // Turning it off destroys the worker.
  if (on && !worker_ && WorkerAvailable()) worker_ = std::make_unique<Worker>();
  if (!on) worker_.reset();
}

// This speed belongs to the body state and not to Params, so ApplyParams does not reach it; a
// non-finite value is refused in the same way.
bool Kernel::SetCurrentPhysicsSpeed(float v) {
  if (!std::isfinite(v)) {
    Log(log_, RefusedLine("currentPhysicsSpeed", v, state_.currentPhysicsSpeed));
    return false;
  }
  state_.currentPhysicsSpeed = v;
  return true;
}

}  // namespace sim
