// The frame step: named stages in the order the body is advanced.
//
// The spring sweep is one Gauss-Seidel pass (each correction is seen by the springs after it).
// `Relax` keeps the vertex's own position in registers and derives the next spring's difference
// vector from the previous one's correction, which takes two operations off the chain; the
// division and the square root run side by side. Results differ from the plain formula only by
// rounding. The sweep runs in waves of vertices that touch disjoint positions (BuildWaves), with
// the sequential sweep's bits: a wave's vertices go two to a register and four side by side, so
// the chains of one spring after another overlap instead of waiting on each other.
#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

#include "game/sim/kernel/kernel.h"
#include "game/sim/kernel/passes.h"

namespace sim {
namespace {

float Clamp01(float v) { return v > 1.f ? 1.f : (v > 0.f ? v : 0.f); }

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The logistic finger weight; inlined into the touch pass (the one call per vertex in reach).
[[gnu::always_inline]] inline float Weight(float r2, float fingerStrength) {
  float e = -9.f * ((1.f - std::sqrt(r2)) * (fingerStrength + 1.f) - 0.5f);
  e = std::min(e, 80.f);  // beyond this the weight is 0 to float precision; keeps exp finite
  return 1.f / (1.f + std::exp(e));
}

struct StepCtx {
  const BodySetup& s;
  BodyState& st;
  const Params& p;
  const FrameInput& in;
  Host& host;
  Random& random;
  Events& events;
  StepResult& result;
  bool onboardShown;
  bool stopSoundStarted = false;
};

void Swap(BodyState& st) { st.write = 1 - st.write; }

// ---------------------------------------------------------------------------------------------
// Stage: clear the per-frame fixed flags (bubble vertices keep theirs).

void ClearFrameFlags(StepCtx& c) {
  static_assert(kCurFixed == 1 && kBubble == 2, "the word form clears bit 0 unless bit 1 is set");
  uint8_t* f = c.st.flags.data();
  const int n = c.s.vertexCount;
  int i = 0;
  for (; i + 8 <= n; i += 8) {  // eight flags a word
    uint64_t w;
    std::memcpy(&w, f + i, sizeof w);
    w &= ~(~(w >> 1) & 0x0101010101010101ull);
    std::memcpy(f + i, &w, sizeof w);
  }
  for (; i < n; ++i) {
    const uint8_t keep = (f[i] & kBubble) ? 0xff : static_cast<uint8_t>(~kCurFixed);
    f[i] = static_cast<uint8_t>(f[i] & keep);
  }
}

// ---------------------------------------------------------------------------------------------
// Stage: touches. Each touch maps the read buffer into the write buffer once per sub-step.

void PopBubble(StepCtx& c, int i, int touchIndex) {
  uint8_t* f = c.st.flags.data();
  for (int k : c.st.childBubbles[i]) f[k] = static_cast<uint8_t>(f[k] & ~kBubble);
  f[i] = static_cast<uint8_t>(f[i] & ~(kBubble | kBubbleCentre));
  c.events.Push({.type = EventType::BubblePopped, .touchIndex = touchIndex, .vertex = i});
  if (!c.onboardShown) {
    c.events.Push(
        {.type = EventType::AddCredits, .touchIndex = touchIndex, .credits = FINGER_UP_CREDIT});
  }
}

struct FingerCtx {
  const Vec3* read;
  Vec3* write;
  float r2Max;       // fingerRadius^2
  float limX, limY;  // squared neighbour limits
  float kick;        // velocity z change on release
  bool wentUp;
  int touchIndex;
};

void CalculateFingerTouch(StepCtx& c, const FingerCtx& f, int i, Vec3 fp, Vec3 delta) {
  const Vec3 pos = f.read[i];
  const float dx = pos.x - fp.x, dy = pos.y - fp.y;
  const float d2 = dx * dx + dy * dy;
  // Out of reach, also for a zero radius (no 0 / 0).
  if (!(d2 <= f.r2Max)) {
    f.write[i] = pos;
    return;
  }
  const float w = Weight(d2 / f.r2Max, c.p.fingerStrength);
  if (!(w > 0.25f)) {
    f.write[i] = pos;
    return;
  }
  uint8_t& flags = c.st.flags[i];
  if (f.wentUp) {
    f.write[i] = pos;
    c.st.velocity[i].z -= f.kick;
    if (!c.stopSoundStarted) {
      c.stopSoundStarted = true;
      c.events.Push({.type = EventType::PlayStopSound, .touchIndex = f.touchIndex});
    }
    return;
  }
  if (flags & kBubbleCentre) {
    PopBubble(c, i, f.touchIndex);
    return;
  }
  if (flags & kBubble) {
    f.write[i] = pos;
    return;
  }
  flags = c.p.isFixedDuringSwipe ? static_cast<uint8_t>(flags | kCurFixed)
                                 : static_cast<uint8_t>(flags & ~kCurFixed);

  const int xmax = c.s.grid.xmax;
  const Vec3 R = f.read[i + 1], D = f.read[i - xmax], DL = f.read[i - xmax - 1];
  const Vec3 L = f.read[i - 1], U = f.read[i + xmax], UR = f.read[i + xmax + 1];

  Vec3 t = pos;
  t.x = pos.x + delta.x * w;
  t.y = pos.y + delta.y * w;
  auto sq = [&t](Vec3 o) { return (t.x - o.x) * (t.x - o.x) + (t.y - o.y) * (t.y - o.y); };
  if (sq(R) > f.limX || sq(L) > f.limX || sq(U) > f.limY || sq(D) > f.limY) {
    t.x = pos.x;
    t.y = pos.y;
  }

  const float ps = c.p.fingerPressStrength;
  const float X = (0.5f * w + 0.5f) * 3.4f * ps;
  const float Y = pos.z + w * ps;
  const float pz = ps > 0.f ? std::min(X, Y) : std::max(X, Y);
  t.z = (R.z + L.z + U.z + D.z + 6.f * (pz + 0.7f * (pos.z - pz))) / 10.f;

  const int level = static_cast<int>(c.p.flipProtectionLevel);
  const Vec3 ring[7] = {R, D, DL, L, U, UR, R};
  if (level >= 50 && level <= 75) {
    for (int e = 0; e < 6; ++e) t = HandleTriangleFlip(pos, t, ring[e], ring[e + 1]);
  }
  if (level >= 75) {
    for (int e = 0; e < 6; ++e) {
      const Vec3 a = ring[e], b = ring[e + 1];
      if ((a.x - t.x) * (b.y - t.y) - (b.x - t.x) * (a.y - t.y) > 0.f) {
        t = pos;
        break;
      }
    }
  }
  f.write[i] = t;
}

// Interior columns of a row in blocks of kTouchBlock; the bounds come from the read buffer.
int TouchBlockCount(int xmax) { return (xmax - 2 + kTouchBlock - 1) / kTouchBlock; }

void BlockBounds(const Vec3* row, int xmax, TouchBlock* out) {
  for (int b = 0, x = 1; x < xmax - 1; ++b) {
    TouchBlock t{row[x].x, row[x].x, row[x].y, row[x].y};
    const int last = std::min(x + kTouchBlock, xmax - 1);
    for (++x; x < last; ++x) {
      const Vec3 v = row[x];
      t.minX = v.x < t.minX ? v.x : t.minX;
      t.maxX = v.x > t.maxX ? v.x : t.maxX;
      t.minY = v.y < t.minY ? v.y : t.minY;
      t.maxY = v.y > t.maxY ? v.y : t.maxY;
    }
    out[b] = t;
  }
}

// Whether every vertex of the block is farther from `fp` than the reach (r2Max squared).
// Rounding is monotone, so a vertex's squared distance is at least the bound's; a NaN vertex is
// left out of the bounds, and the vertex test would only copy it as well.
bool OutOfReach(const TouchBlock& t, Vec3 fp, float r2Max) {
  const float gx = t.minX - fp.x > 0.f ? t.minX - fp.x : (fp.x - t.maxX > 0.f ? fp.x - t.maxX : 0.f);
  const float gy = t.minY - fp.y > 0.f ? t.minY - fp.y : (fp.y - t.maxY > 0.f ? fp.y - t.maxY : 0.f);
  return gx * gx + gy * gy > r2Max;
}

void RunTouch(StepCtx& c, const Touch& touch, bool isDemo) {
  if (touch.overInterface) return;
  if (!Finite(touch.prev) || !Finite(touch.cur)) return;  // a broken point moves nothing
  const Vec3 last = touch.prev;
  const Vec3 delta = touch.cur - touch.prev;
  const float len = delta.magnitude();

  if (touch.WentDown()) {
    c.result.targetSlimeMoveAudioVol = 1.f;
    c.events.Push({.type = EventType::TouchDown, .touchIndex = touch.index});
  }
  if (!isDemo && len > 0.05f && c.onboardShown) {
    c.onboardShown = false;
    c.events.Push({.type = EventType::HideOnboardPanel, .touchIndex = touch.index});
  }
  if (touch.index != kDemoTouchIndex) {
    if (len > 0.05f) c.result.isFingerActive = true;
    if (touch.WentUp() && c.in.now - c.st.lastFingerUpCreditTime > 0.5f) {
      c.events.Push(
          {.type = EventType::AddCredits, .touchIndex = touch.index, .credits = FINGER_UP_CREDIT});
      c.st.lastFingerUpCreditTime = c.in.now;
    }
  }
  c.result.targetSlimeMoveAudioVol =
      std::min(1.f, std::max(c.result.targetSlimeMoveAudioVol, 3.f * len));

  Swap(c.st);
  const int xmax = c.s.grid.xmax, ymax = c.s.grid.ymax;
  FingerCtx f;
  f.read = c.st.pos[1 - c.st.write].data();
  f.write = c.st.pos[c.st.write].data();
  f.r2Max = c.p.fingerRadius * c.p.fingerRadius;
  const float lx = c.p.relativeMovementConstraint * c.s.grid.xSize;
  const float ly = c.p.relativeMovementConstraint * c.s.grid.ySize;
  f.limX = lx * lx;
  f.limY = ly * ly;
  f.kick = 2.f * c.st.currentPhysicsSpeed * c.p.materialStickiness;
  f.wentUp = touch.WentUp();
  f.touchIndex = touch.index;

  const int n = SubStepCount(len);
  const int y0 = delta.y > 0.f ? ymax - 2 : 1, y1 = delta.y > 0.f ? 0 : ymax - 1;
  const int dy = delta.y > 0.f ? -1 : 1;
  const int dx = delta.x > 0.f ? -1 : 1;  // columns right to left when the touch moves right
  // Rows whose every vertex lies farther than the reach in y only copy (no side effects), so
  // they are copied whole; the y bounds of each row come from the read buffer.
  float* rowMin = c.st.rowMinY.data();
  float* rowMax = c.st.rowMaxY.data();
  // Four running bounds a row, so the comparisons do not wait on each other; a NaN never
  // enters them (its vertex only copies itself).
  constexpr float kInf = std::numeric_limits<float>::infinity();
  for (int y = 1; y < ymax - 1; ++y) {
    const Vec3* row = f.read + y * xmax;
    float lo[4] = {kInf, kInf, kInf, kInf}, hi[4] = {-kInf, -kInf, -kInf, -kInf};
    int x = 1;
    for (; x + 4 <= xmax - 1; x += 4) {
      for (int l = 0; l < 4; ++l) {
        const float v = row[x + l].y;
        lo[l] = v < lo[l] ? v : lo[l];
        hi[l] = v > hi[l] ? v : hi[l];
      }
    }
    for (; x < xmax - 1; ++x) {
      const float v = row[x].y;
      lo[0] = v < lo[0] ? v : lo[0];
      hi[0] = v > hi[0] ? v : hi[0];
    }
    rowMin[y] = std::min(std::min(lo[0], lo[1]), std::min(lo[2], lo[3]));
    rowMax[y] = std::max(std::max(hi[0], hi[1]), std::max(hi[2], hi[3]));
  }
  Vec3 fps[5];
  for (int s = 0; s < n; ++s) {
    fps[s] = last + delta * Clamp01(static_cast<float>(s) / static_cast<float>(n));
  }
  auto outOfReach = [&](int y, float fy) {
    const float below = rowMin[y] - fy, above = fy - rowMax[y];
    return (below > 0.f && below * below > f.r2Max) ||
           (above > 0.f && above * above > f.r2Max) || !(f.r2Max > 0.f);
  };
  auto copyRow = [&](int y) {
    const int row = 1 + y * xmax;
    std::copy(f.read + row, f.read + row + (xmax - 2), f.write + row);
  };
  // A row out of reach of every sub-step is copied once; its sub-steps would only copy it.
  uint8_t* touched = c.st.rowTouched.data();
  const int blocks = TouchBlockCount(xmax);
  for (int y = 1; y < ymax - 1; ++y) {
    bool any = false;
    for (int s = 0; s < n && !any; ++s) any = !outOfReach(y, fps[s].y);
    touched[y] = any;
    if (any) {
      BlockBounds(f.read + y * xmax, xmax, c.st.touchBlocks.data() + y * blocks);
    } else {
      copyRow(y);
    }
  }
  for (int s = 0; s < n; ++s) {
    const Vec3 fp = fps[s];
    for (int y = y0; y != y1; y += dy) {
      if (!touched[y]) continue;
      if (outOfReach(y, fp.y)) {
        copyRow(y);
        continue;
      }
      // Blocks of the row out of reach only copy; the others go vertex by vertex, in the
      // sub-step's direction (only vertices in reach have side effects, in the same order).
      const TouchBlock* rowBlocks = c.st.touchBlocks.data() + y * blocks;
      const int b0 = dx > 0 ? 0 : blocks - 1, b1 = dx > 0 ? blocks : -1;
      for (int b = b0; b != b1; b += dx) {
        const int first = 1 + b * kTouchBlock, last = std::min(first + kTouchBlock, xmax - 1);
        if (OutOfReach(rowBlocks[b], fp, f.r2Max)) {
          std::copy(f.read + first + y * xmax, f.read + last + y * xmax, f.write + first + y * xmax);
          continue;
        }
        const int xa = dx > 0 ? first : last - 1, xb = dx > 0 ? last : first - 1;
        for (int x = xa; x != xb; x += dx) CalculateFingerTouch(c, f, x + y * xmax, fp, delta);
      }
    }
  }
}

void TouchPass(StepCtx& c) {
  for (const Touch& t : c.in.touches) RunTouch(c, t, false);
  if (c.in.demoTouch) RunTouch(c, *c.in.demoTouch, true);
}

// ---------------------------------------------------------------------------------------------
// Stage: one attempt to form a bubble, into the write buffer.

void CreateBubbleEffect(StepCtx& c) {
  const Params& p = c.p;
  if (!(p.bubbleFrequency > 0.f)) return;
  const int xmax = c.s.grid.xmax, ymax = c.s.grid.ymax;
  if (xmax < 7 || ymax < 7) return;  // no centre three vertices away from the border
  // A frequency of 1 or more (n <= 1) attempts every frame without a draw.
  const float nf = (1.f - p.bubbleFrequency) * 250.f;
  if (nf >= 2.f) {
    const int n = static_cast<int>(nf);
    if (c.random.Range(0, n) != 0) return;
  }
  const int cx = std::clamp(c.random.Range(3, xmax - 3), 3, xmax - 4);
  const int cy = std::clamp(c.random.Range(3, ymax - 3), 3, ymax - 4);
  const int centre = cx + cy * xmax;
  uint8_t* f = c.st.flags.data();
  for (int y = cy - 3; y <= cy + 3; ++y) {
    for (int x = cx - 3; x <= cx + 3; ++x) {
      if (f[x + y * xmax] & kBubble) return;
    }
  }
  Vec3* w = c.st.pos[c.st.write].data();
  if (c.st.IsCurrentlyFixed(c.s, centre)) return;
  if (!c.host.IsBubbleCentreVisible(w[centre])) return;

  const bool sticky = p.isStickyBubble;
  w[centre].z = sticky ? -3.f : -2.5f;
  const std::array<int32_t, 8> ring = {centre + 1,        centre - 1,       centre + xmax,
                                       centre - xmax,     centre + xmax + 1, centre + xmax - 1,
                                       centre - xmax + 1, centre - xmax - 1};
  if (sticky) {
    c.st.childBubbles[centre] = ring;
    f[centre] = static_cast<uint8_t>(f[centre] | kBubble | kBubbleCentre | kCurFixed);
  }
  for (int k = 0; k < 8; ++k) {
    const int v = ring[k];
    if ((f[v] & kBubble) || c.st.IsCurrentlyFixed(c.s, v)) continue;
    if (k >= 4) {
      w[v].x += (w[centre].x - w[v].x) * 0.12f;
      w[v].y += (w[centre].y - w[v].y) * 0.12f;
      w[v].z = 0.3f;
    } else {
      w[v].z = 0.5f;
    }
    if (sticky) f[v] = static_cast<uint8_t>(f[v] | kBubble | kCurFixed);
  }
  c.events.Push({.type = EventType::BubbleFormed, .vertex = centre});
  if (!c.host.IsBubbleSoundPlaying()) {
    c.events.Push(
        {.type = EventType::PlayBubbleSound, .vertex = centre, .pitch = c.random.Range(0.5f, 0.7f)});
  }
}

// ---------------------------------------------------------------------------------------------
// Stage: swap; the post-touch shape (now the read buffer) is the base of the step. The velocity
// pass reads it and the sweep's nodes are written back over the whole write buffer, so no copy.

void SwapBuffers(StepCtx& c) { Swap(c.st); }

// ---------------------------------------------------------------------------------------------
// Stage: velocities damped and added to positions; each vertex's spring mode for the sweep.

// x, y, z and a zero lane. Lane-wise operations round exactly as the scalar ones.
using F4 = float __attribute__((vector_size(16)));

enum Mode : uint8_t { kFree = 0, kSlides = 1, kStuck = 2 };  // how a vertex takes corrections

// The sweep's planes of a body state.
struct SweepPlanes {
  float* p[3];  // x, y, z
  float* v[3];
};

SweepPlanes PlanesOfSweep(BodyState& st, int slotCount) {
  float* f = st.sweepPlanes.data();
  SweepPlanes n;
  for (int c = 0; c < 3; ++c) {
    n.p[c] = f + static_cast<ptrdiff_t>(kPx + c) * slotCount;
    n.v[c] = f + static_cast<ptrdiff_t>(kVx + c) * slotCount;
  }
  return n;
}

// One branch-free pass: a fixed vertex keeps its position bit for bit and gets a zero velocity;
// the speeds are summed in index order, so the total keeps its bits. The results go to the
// sweep's planes; `CopyOutPlanes` writes them back after the sweep.
void VelocityPass(StepCtx& c, uint8_t* mode, const SweepPlanes& n) {
  const Params& p = c.p;
  const float decay =
      c.st.currentPhysicsSpeed > p.physicsSpeed * 1.1f ? 0.3f : p.velocityDecay;
  const float cps = c.st.currentPhysicsSpeed;
  c.st.physicsStrength = cps * cps * cps * cps;
  const float keep = 1.f - decay;
  const Vec3* w = c.st.pos[1 - c.st.write].data();  // the post-touch shape
  const Vec3* v = c.st.velocity.data();
  const uint8_t* fixed = c.s.isFixed.data();
  const uint8_t* f = c.st.flags.data();
  const int32_t* slot = c.s.slot.data();
  float total = 0.f;
  for (int i = 0; i < c.s.vertexCount; ++i) {
    const Vec3 vi = v[i];
    total += vi.magnitude();
    const bool isFixedNow = fixed[i] | (f[i] & kCurFixed);
    const Vec3 nv = vi * keep;
    const Vec3 wi = w[i];
    const Vec3 moved = wi + nv;
    const int s = slot[i];
    n.v[0][s] = isFixedNow ? 0.f : nv.x, n.v[1][s] = isFixedNow ? 0.f : nv.y;
    n.v[2][s] = isFixedNow ? 0.f : nv.z;
    n.p[0][s] = isFixedNow ? wi.x : moved.x, n.p[1][s] = isFixedNow ? wi.y : moved.y;
    n.p[2][s] = isFixedNow ? wi.z : moved.z;
    const uint8_t fixedMode = (f[i] & kBubble) ? uint8_t{kSlides} : uint8_t{kStuck};
    mode[i] = isFixedNow ? fixedMode : uint8_t{kFree};
  }
  c.result.movementTotal = total;
}

// Positions and velocities back from the sweep's planes; the positions also into the planes
// that the normal pass reads.
void CopyOutPlanes(StepCtx& c, const SweepPlanes& n, const PositionPlanes& planes) {
  Vec3* const w = c.st.pos[c.st.write].data();
  Vec3* const v = c.st.velocity.data();
  const int32_t* slot = c.s.slot.data();
  for (int i = 0; i < c.s.vertexCount; ++i) {
    const int s = slot[i];
    const float x = n.p[0][s], y = n.p[1][s], z = n.p[2][s];
    w[i] = {x, y, z};
    v[i] = {n.v[0][s], n.v[1][s], n.v[2][s]};
    planes.x[i] = x, planes.y[i] = y, planes.z[i] = z;
  }
}

// ---------------------------------------------------------------------------------------------
// Stage: the centre-out spring sweep.

// Below this squared length a spring takes the plain formula, so 1 / L^2 cannot overflow.
constexpr float kSmallL2 = 1e-20f;

// x, y from `a`, z and the pad from `b`.
[[gnu::always_inline]] inline F4 KeepZ(F4 a, F4 b) { return F4{a[0], a[1], b[2], b[3]}; }

// A slot's position or velocity as x, y, z and a zero lane.
[[gnu::always_inline]] inline F4 Load3(float* const (&plane)[3], int s) {
  return F4{plane[0][s], plane[1][s], plane[2][s], 0.f};
}
[[gnu::always_inline]] inline void Store3(float* const (&plane)[3], int s, F4 x) {
  plane[0][s] = x[0], plane[1][s] = x[1], plane[2][s] = x[2];
}

// One vertex's springs in list order. `Begin`, `Step` for each k and `End`. Always inlined: a
// call per spring would sit on the chain. With `kAllFree` the neighbours' modes are known to be
// free and are not read.
template <int M, bool kAllFree = false>
struct Relax {
  int s;  // the vertex's slot
  const Spring* sp;
  int count;
  F4 p, v, d;

  [[gnu::always_inline]] void Begin(const SweepPlanes& n) {
    p = Load3(n.p, s);
    v = Load3(n.v, s);
    d = Load3(n.p, sp[0].slot) - p;
  }

  [[gnu::always_inline]] void Step(int k, const SweepPlanes& n, const uint8_t* mode, float g,
                                   float tight) {
    const int j = sp[k].j, sj = sp[k].slot;
    const uint8_t mj = kAllFree ? uint8_t{kFree} : mode[j];
    F4 a4 = {0, 0, 0, 0};  // d x a
    F4 q4 = {0, 0, 0, 0};  // d x a x rest / L, taken off d x a
    if (M != kStuck || mj != kStuck) {
      const F4 sq = d * d;
      const float L2 = (sq[0] + sq[1]) + sq[2];
      // Six springs are listed by direction, so their strengths are known where the count is.
      assert(count != 6 || sp[k].strength == kSpringStrength[k]);
      const float a = (count == 6 ? kSpringStrength[k] : sp[k].strength) * g;
      const float B = sp[k].restDistance * tight;
      if (L2 > kSmallL2) [[likely]] {
        const float r = (a * B) / L2;
        const float sL = std::sqrt(L2);
        if (sL != B) [[likely]] {  // at the exact rest length the correction is exactly zero
          a4 = d * a;
          q4 = (d * r) * sL;
        }
      } else if (L2 > 0.f) {
        const float m = a * (1.f - B / std::sqrt(L2));
        a4 = d * m;
      }
    }
    const F4 corr = a4 - q4;  // the correction d
    if (mj == kFree) {
      Store3(n.p, sj, Load3(n.p, sj) - corr);
      Store3(n.v, sj, Load3(n.v, sj) - corr);
    } else if (mj == kSlides) {
      n.p[0][sj] -= corr[0];
      n.p[1][sj] -= corr[1];
    }
    if (k + 1 < count) {
      // The next difference from the previous one: (p_next - p_i) - d, with the terms grouped
      // so that only one addition waits for the square root.
      const F4 e = Load3(n.p, sp[k + 1].slot) - p;
      if constexpr (M == kFree) {
        d = (e - a4) + q4;
      } else if constexpr (M == kSlides) {
        d = KeepZ((e - a4) + q4, e);
      } else {
        d = e;
      }
    }
    if constexpr (M == kFree) {
      p += corr;
      v += corr;
    } else if constexpr (M == kSlides) {
      p = KeepZ(p + corr, p);
    }
  }

  [[gnu::always_inline]] void End(const SweepPlanes& n) const {
    if constexpr (M == kFree) {
      Store3(n.p, s, p);
      Store3(n.v, s, v);
    } else if constexpr (M == kSlides) {
      n.p[0][s] = p[0], n.p[1][s] = p[1];  // z as it was
    }
  }
};

struct SweepCtx {
  const Spring* springs;
  const int32_t* springFirst;  // by vertex
  const uint8_t* springCount;  // by vertex
  const int32_t* slot;         // by vertex
  SweepPlanes n;
  const uint8_t* mode;
  const uint8_t* block;  // 0 where the vertex and every spring end are free (BlockModes)
  float g, tight;
};

// A vertex's springs end in the 3 x 3 block of columns x..x+2 and rows y..y+2 it starts; the
// modes of that block or-ed together (0: all free). Eight vertices a word; an index whose block
// runs past the grid gets the or of what is there, which only its fewer than six springs see.
void BlockModes(const uint8_t* mode, uint8_t* block, int n, int xmax) {
  auto load = [](const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
  };
  auto store = [](uint8_t* p, uint64_t w) { std::memcpy(p, &w, sizeof w); };
  int i = 0;
  for (; i + 10 <= n; i += 8) {
    store(block + i, load(mode + i) | load(mode + i + 1) | load(mode + i + 2));
  }
  for (; i < n; ++i) {
    block[i] = mode[i] | (i + 1 < n ? mode[i + 1] : 0) | (i + 2 < n ? mode[i + 2] : 0);
  }
  // In place: each index reads only later ones, not yet rewritten.
  i = 0;
  for (; i + 2 * xmax + 8 <= n; i += 8) {
    store(block + i, load(block + i) | load(block + i + xmax) | load(block + i + 2 * xmax));
  }
  for (; i < n; ++i) {
    block[i] = block[i] | (i + xmax < n ? block[i + xmax] : 0) |
               (i + 2 * xmax < n ? block[i + 2 * xmax] : 0);
  }
}

template <int M, bool kAllFree = false>
[[gnu::always_inline]] inline void RelaxOne(const SweepCtx& s, int i, const Spring* sp, int count) {
  // Locals: the plane stores may alias the context's floats, which would reload them each spring.
  const SweepPlanes n = s.n;
  const uint8_t* const mode = s.mode;
  const float g = s.g, tight = s.tight;
  Relax<M, kAllFree> r{s.slot[i], sp, count, {}, {}, {}};
  r.Begin(n);
#pragma GCC unroll 6
  for (int k = 0; k < count; ++k) r.Step(k, n, mode, g, tight);
  r.End(n);
}

// Vertex i alone.
void RelaxVertex(const SweepCtx& s, int i) {
  const int count = s.springCount[i];
  if (count == 0) return;
  const Spring* sp = s.springs + s.springFirst[i];
  if (count == 6 && s.block[i] == 0) {
    RelaxOne<kFree, true>(s, i, sp, 6);
    return;
  }
  // Six springs (most vertices here) with the count known, so the springs unroll fully.
  const bool six = count == 6;
  switch (s.mode[i]) {
    case kFree: six ? RelaxOne<kFree>(s, i, sp, 6) : RelaxOne<kFree>(s, i, sp, count); break;
    case kSlides: RelaxOne<kSlides>(s, i, sp, count); break;
    default: six ? RelaxOne<kStuck>(s, i, sp, 6) : RelaxOne<kStuck>(s, i, sp, count); break;
  }
}

// Eight lanes of floats, and of lane masks (all bits set or clear).
using F8 = float __attribute__((vector_size(32)));
using I8 = int32_t __attribute__((vector_size(32)));

[[gnu::always_inline]] inline F8 Load8(const float* f) {
  F8 r;
  std::memcpy(&r, f, sizeof r);
  return r;
}
[[gnu::always_inline]] inline void Store8(float* f, const F8& x) { std::memcpy(f, &x, sizeof x); }
[[gnu::always_inline]] inline F8 And(const F8& x, const I8& m) {
  return reinterpret_cast<F8>(reinterpret_cast<I8>(x) & m);
}
[[gnu::always_inline]] inline F8 Select(const I8& m, const F8& a, const F8& b) {
  return reinterpret_cast<F8>((reinterpret_cast<I8>(a) & m) | (reinterpret_cast<I8>(b) & ~m));
}
[[gnu::always_inline]] inline bool Any(const I8& m) {
  using U4 = uint64_t __attribute__((vector_size(32)));
  const U4 q = reinterpret_cast<U4>(m);
  return ((q[0] | q[1]) | (q[2] | q[3])) != 0;
}

// The wide code's constants of a sweep: each direction's gain and the tightness in every lane.
struct WideGains {
  F8 gain[6];  // kSpringStrength[k] x g: a spring's strength x g, in every lane
  F8 tight;
  float g, tightness;  // the same as scalars, for lanes that take the plain formula

  WideGains(float gIn, float tightIn) : g(gIn), tightness(tightIn) {
    for (int k = 0; k < 6; ++k) {
      const float a = kSpringStrength[k] * g;
      gain[k] = F8{a, a, a, a, a, a, a, a};
    }
    tight = F8{tightIn, tightIn, tightIn, tightIn, tightIn, tightIn, tightIn, tightIn};
  }
};

// The active lanes of a run: vertices whose block is all free (BlockModes).
uint32_t ActiveLanes(const SweepCtx& s, const SweepRun& run) {
  uint32_t bits = 0;
  for (int l = 0; l < run.lanes; ++l) bits |= uint32_t{s.block[run.vertex + l * run.step] == 0} << l;
  return bits;
}

// A run's lanes for `ShortLaneCorrections`, and its results.
struct ShortLaneArgs {
  float d[3][8], L2[8], B[8];
  int32_t active[8];
};
struct ShortLaneResult {
  float a4[3][8], q4[3][8];
};

// One spring's corrections lane by lane, exactly as `Relax::Step` makes them (a = strength x g).
[[gnu::noinline]] void ShortLaneCorrections(const ShortLaneArgs& in, float a, ShortLaneResult& out) {
  out = {};
  for (int l = 0; l < 8; ++l) {
    if (!in.active[l]) continue;
    const float L2 = in.L2[l], B = in.B[l];
    if (L2 > kSmallL2) {
      const float r = (a * B) / L2;
      const float sL = std::sqrt(L2);
      if (sL == B) continue;
      for (int c = 0; c < 3; ++c) out.a4[c][l] = in.d[c][l] * a, out.q4[c][l] = (in.d[c][l] * r) * sL;
    } else if (L2 > 0.f) {
      const float m = a * (1.f - B / std::sqrt(L2));
      for (int c = 0; c < 3; ++c) out.a4[c][l] = in.d[c][l] * m;
    }
  }
}

// The free vertices of one run, six springs each and every spring end free, one vertex a lane:
// x, y and z of positions, velocities and differences in three registers each. Every active
// lane does the operations of `Relax<kFree, true>::Step` in the same order, so it gives that
// chain's bits. Inactive lanes (past the run, or with a vertex that is not free nearby) move
// nothing: their corrections are +0, which leaves what they subtract from as it is, and their
// own slots are written back as they stand in the planes at the end.
struct RelaxLanes {
  int s;                 // slot of lane 0
  const int32_t* off;    // the other ends' slot offsets by direction
  const float* rest;     // rest lengths of direction 0 at lane 0; direction k is k planes on
  ptrdiff_t restStride;  // floats from one direction's rest plane to the next
  I8 active;
  F8 p[3], v[3], d[3];

  [[gnu::always_inline]] void Begin(const SweepPlanes& n) {
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c) {
      p[c] = Load8(n.p[c] + s);
      v[c] = Load8(n.v[c] + s);
      d[c] = Load8(n.p[c] + s + off[0]) - p[c];
    }
  }

  [[gnu::always_inline]] void Step(int k, const SweepPlanes& n, const WideGains& g) {
    const F8 L2 = (d[0] * d[0] + d[1] * d[1]) + d[2] * d[2];
    const F8 B = Load8(rest + k * restStride) * g.tight;
    F8 a4[3], q4[3];
    if (Any(active & ~(L2 > kSmallL2))) [[unlikely]] {
      ShortLanes(k, L2, B, g, a4, q4);
    } else {
      const F8 one = {1, 1, 1, 1, 1, 1, 1, 1};
      const F8 L2s = Select(active, L2, one);  // inactive lanes divide by 1, not by 0
      const F8 a = g.gain[k];
      const F8 r = (a * B) / L2s;
      const F8 sL = Sqrt8(L2s);
      // At the exact rest length the correction is exactly zero (+0 in every lane, as there).
      const I8 moves = (sL != B) & active;
#pragma GCC unroll 3
      for (int c = 0; c < 3; ++c) {
        a4[c] = And(d[c] * a, moves);
        q4[c] = And((d[c] * r) * sL, moves);
      }
    }
    const int sj = s + off[k];
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c) {
      const F8 corr = a4[c] - q4[c];
      Store8(n.p[c] + sj, Load8(n.p[c] + sj) - corr);
      Store8(n.v[c] + sj, Load8(n.v[c] + sj) - corr);
      if (k + 1 < 6) d[c] = ((Load8(n.p[c] + s + off[k + 1]) - p[c]) - a4[c]) + q4[c];
      p[c] += corr;
      v[c] += corr;
    }
  }

  // The corrections where an active lane is too short for the formula with 1 / L^2, through
  // memory so that nothing of the lanes leaves registers on the common path.
  [[gnu::always_inline]] void ShortLanes(int k, const F8& L2, const F8& B, const WideGains& g,
                                         F8 (&a4)[3], F8 (&q4)[3]) const {
    ShortLaneArgs in;
    for (int c = 0; c < 3; ++c) Store8(in.d[c], d[c]);
    Store8(in.L2, L2);
    Store8(in.B, B);
    std::memcpy(in.active, &active, sizeof in.active);
    ShortLaneResult out;
    ShortLaneCorrections(in, kSpringStrength[k] * g.g, out);
    for (int c = 0; c < 3; ++c) a4[c] = Load8(out.a4[c]), q4[c] = Load8(out.q4[c]);
  }

  [[gnu::always_inline]] void End(const SweepPlanes& n) const {
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c) {
      Store8(n.p[c] + s, Select(active, p[c], Load8(n.p[c] + s)));
      Store8(n.v[c] + s, Select(active, v[c], Load8(n.v[c] + s)));
    }
  }
};

struct SweepLayout {
  const std::array<std::array<int32_t, 6>, 2>& offset;  // BodySetup::slotOffset
  const float* rest;           // BodySetup::restSlots
  ptrdiff_t slotCount;
};

[[gnu::always_inline]] inline RelaxLanes LanesOf(const SweepLayout& l, const SweepRun& run,
                                                 uint32_t bits) {
  const I8 bit = {1, 2, 4, 8, 16, 32, 64, 128};
  const int32_t b = static_cast<int32_t>(bits);
  RelaxLanes r;
  r.s = run.slot;
  r.off = l.offset[run.skew].data();
  r.rest = l.rest + run.slot;
  r.restStride = l.slotCount;
  r.active = (I8{b, b, b, b, b, b, b, b} & bit) != 0;
  return r;
}

// The lanes that a run's vector left out, one by one (the wave's vertices are disjoint, so
// after the vector is as good as before).
void RelaxLeftOut(const SweepCtx& s, const SweepRun& run, uint32_t bits) {
  for (int l = 0; l < run.lanes; ++l) {
    if (!(bits >> l & 1)) RelaxVertex(s, run.vertex + l * run.step);
  }
}

// One run, or two side by side so that their chains overlap.
[[gnu::always_inline]] inline void RelaxRuns(const SweepCtx& s, const SweepLayout& l,
                                             const WideGains& g, const SweepRun* runs, int count) {
  const SweepPlanes n = s.n;
  uint32_t bits[2] = {0, 0};
  for (int r = 0; r < count; ++r) bits[r] = ActiveLanes(s, runs[r]);
  if (count == 2 && bits[0] != 0 && bits[1] != 0) {
    RelaxLanes a = LanesOf(l, runs[0], bits[0]), b = LanesOf(l, runs[1], bits[1]);
    a.Begin(n);
    b.Begin(n);
#pragma GCC unroll 6
    for (int k = 0; k < 6; ++k) {
      a.Step(k, n, g);
      b.Step(k, n, g);
    }
    a.End(n);
    b.End(n);
  } else {
    for (int r = 0; r < count; ++r) {
      if (bits[r] == 0) continue;
      RelaxLanes a = LanesOf(l, runs[r], bits[r]);
      a.Begin(n);
#pragma GCC unroll 6
      for (int k = 0; k < 6; ++k) a.Step(k, n, g);
      a.End(n);
    }
  }
  for (int r = 0; r < count; ++r) RelaxLeftOut(s, runs[r], bits[r]);
}

// Steps the waves [w0, w1) of the schedule: each wave's runs two at a time, then its other
// sweep positions one by one. A wave's vertices touch disjoint positions, so their order is
// free.
SLIME_KERNEL_CLONES void SweepWaves(const SweepCtx& sw, const BodySetup& s, int w0, int w1) {
  const int32_t* const order = s.waveOrder.data();
  const int32_t* const begin = s.waveBegin.data();
  const SweepRun* const runs = s.waveRuns.data();
  const int32_t* const runBegin = s.waveRunBegin.data();
  const int32_t* const sweepOrder = s.sweepOrder.data();
  const SweepLayout layout{s.slotOffset, s.restSlots.data(), s.slotCount};
  const WideGains gains(sw.g, sw.tight);
  for (int w = w0; w < w1; ++w) {
    int r = runBegin[w];
    for (; r + 2 <= runBegin[w + 1]; r += 2) RelaxRuns(sw, layout, gains, runs + r, 2);
    if (r < runBegin[w + 1]) RelaxRuns(sw, layout, gains, runs + r, 1);
    for (int q = begin[w]; q < begin[w + 1]; ++q) RelaxVertex(sw, sweepOrder[order[q]]);
  }
}

struct SweepJob {
  const SweepCtx* sw;
  const BodySetup* s;
  int w0, w1;
};

void RunSweepJob(const void* arg) {
  const auto& j = *static_cast<const SweepJob*>(arg);
  SweepWaves(*j.sw, *j.s, j.w0, j.w1);
}

// The sweep rows are ymid down to 0 (the lower half), then ymid + 1 up (the upper half). Once
// the lower half's first two rows are done, the rest of the lower half touches rows up to ymid
// only and the upper half rows from ymid + 1 only, so the two halves may run side by side (on
// the worker) with the same result.
void SpringPass(StepCtx& c, const uint8_t* mode, const SweepPlanes& n, Worker* worker) {
  const BodySetup& s = c.s;
  const SweepCtx sw{s.springs.data(), s.springFirst.data(), s.springCount.data(), s.slot.data(),
                    n, mode, c.st.blockModes.data(),
                    c.st.physicsStrength * c.p.stretchFactor, 2.f - c.p.tightnessFactor};
  BlockModes(mode, c.st.blockModes.data(), s.vertexCount, s.grid.xmax);
  const std::array<int32_t, 4>& part = s.sweepPartWaves;
  if (!worker) {
    SweepWaves(sw, s, part[0], part[3]);
    return;
  }
  SweepWaves(sw, s, part[0], part[1]);
  const SweepJob upper{&sw, &s, part[2], part[3]};
  worker->Run(&RunSweepJob, &upper);
  SweepWaves(sw, s, part[1], part[2]);
  worker->Wait();
}

// ---------------------------------------------------------------------------------------------
// Stage: the physics speed eases toward its target, corrected for the frame duration.

float LerpTimeFactor(float changeRate, float refFPS, float deltaTime) {
  if (changeRate == 0.f) return 0.f;
  if (changeRate == 1.f) return 1.f;
  return 1.f - std::pow(1.f - changeRate, refFPS * deltaTime);
}

void EasePhysicsSpeed(StepCtx& c) {
  const float f = Clamp01(LerpTimeFactor(0.8f, c.in.referenceFPS, c.in.dt));
  const float target = c.p.physicsSpeed;
  c.st.currentPhysicsSpeed = target + (c.st.currentPhysicsSpeed - target) * f;
}

class StageTimer {
 public:
  explicit StageTimer(Profile* p) : profile_(p) {
    if (profile_) last_ = std::chrono::steady_clock::now();
  }
  void Mark(Stage s) {
    if (!profile_) return;
    const auto now = std::chrono::steady_clock::now();
    profile_->ns[static_cast<int>(s)] =
        std::chrono::duration_cast<std::chrono::nanoseconds>(now - last_).count();
    last_ = now;
  }

 private:
  Profile* profile_;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace

float FingerWeight(float r2, float fingerStrength) { return Weight(r2, fingerStrength); }

int SubStepCount(float deltaLength) {
  const float q = deltaLength / 0.4f;
  if (!(q <= 4.f)) return 5;  // also for a non-finite length
  return std::max(1, static_cast<int>(std::ceil(q)));
}

namespace {

// The quadrants of the sweep's planes: lower left, lower right, upper left, upper right, as
// inclusive column and row ranges, and the skew of their slots (0: x + 4y is constant along
// consecutive slots, 1: x - 4y).
struct Quadrant {
  int x0, x1, y0, y1, skew;
};

std::array<Quadrant, 4> QuadrantsOf(const BodySetup& s) {
  const int xmax = s.grid.xmax, ymax = s.grid.ymax, xm = s.xmid, ym = s.ymid;
  return {{{0, xm, 0, ym, 0}, {xm + 1, xmax - 1, 0, ym, 1}, {0, xm, ym + 1, ymax - 1, 1},
           {xm + 1, xmax - 1, ym + 1, ymax - 1, 0}}};
}

int QuadrantOf(const BodySetup& s, int x, int y) {
  return (x > s.xmid ? 1 : 0) + (y > s.ymid ? 2 : 0);
}

// Whether the vertex at x, y goes in a run: six springs, not on the border, and every spring
// end in its own quadrant (the middle columns and rows where quadrants meet go one by one).
bool InRun(const BodySetup& s, int x, int y) {
  const int xmax = s.grid.xmax, ymax = s.grid.ymax;
  const bool sixSprings = x + 2 <= xmax - 1 && y + 2 <= ymax - 1;
  const bool inside = (x > s.xmid || x + 2 <= s.xmid) && (y > s.ymid || y + 2 <= s.ymid);
  return x >= 1 && y >= 1 && sixSprings && inside;
}

}  // namespace

// Slot of x, y in a quadrant: base + x W + y (4W + 1) or base + x W - y (4W + 1). Along a wave
// in a quadrant the next row's vertex is four columns over (BuildWaves), one slot on. Within a
// quadrant 4W + 1 is wider than its columns, so no two vertices share a slot.
void BuildSlots(BodySetup& s) {
  const int xmax = s.grid.xmax;
  const int w = std::max(s.xmid + 1, xmax - s.xmid - 1) / 4 + 1;
  const int rowStep = 4 * w + 1;
  // A vector reads and writes up to seven lanes past its run and its springs' ends two columns
  // and two rows on: the gap keeps all of that inside the quadrant's own stretch of the planes.
  const int gap = (2 * w + 2 * rowStep + 16 + 7) / 8 * 8;
  for (int skew = 0; skew < 2; ++skew) {
    const int sign = skew == 0 ? 1 : -1;
    for (int k = 0; k < 6; ++k) {
      s.slotOffset[skew][k] = kSpringOffsets[k][0] * w + sign * kSpringOffsets[k][1] * rowStep;
    }
  }
  s.slot.assign(s.vertexCount, 0);
  int cursor = gap;
  for (const Quadrant& q : QuadrantsOf(s)) {
    const int sign = q.skew == 0 ? 1 : -1;
    const int lo = q.x0 * w + std::min(sign * q.y0, sign * q.y1) * rowStep;
    const int hi = q.x1 * w + std::max(sign * q.y0, sign * q.y1) * rowStep;
    for (int y = q.y0; y <= q.y1; ++y) {
      for (int x = q.x0; x <= q.x1; ++x) s.slot[s.vi(x, y)] = cursor + x * w + sign * y * rowStep - lo;
    }
    cursor += hi - lo + 1 + gap;
  }
  s.slotCount = (cursor + 7) / 8 * 8;
}

// The sequential sweep visits each row as its left part (b = 0.., columns xmid down to 0) then
// its right part (a = 0.., columns xmid + 1 up). Two vertices share a position only when their
// columns are at most two apart, so with row r's left vertex b in wave 4r + b and its right
// vertex a in wave 4r + 2 + a, every pair that shares a position falls in two waves in sweep
// order (row r + 1's left part waits for the first two right vertices of row r, a left vertex
// for the one before it, and so on), and a wave's vertices touch disjoint positions. Each part
// of the sweep (see SpringPass) is scheduled on its own. A wave's vertices in one quadrant lie
// four columns apart a row, on consecutive slots (BuildSlots): those that InRun takes go in runs
// of up to eight.
void BuildWaves(BodySetup& s) {
  const int xmax = s.grid.xmax, rows = s.grid.ymax, leftLen = s.xmid + 1;
  const int rightLen = xmax - leftLen;
  const int lowerRows = s.ymid + 1, lead = std::min(2, lowerRows);
  const int bounds[4] = {0, lead, lowerRows, rows};
  const std::array<Quadrant, 4> quadrants = QuadrantsOf(s);
  s.waveOrder.clear();
  s.waveBegin.assign(1, 0);
  s.waveRuns.clear();
  s.waveRunBegin.assign(1, 0);
  s.restSlots.assign(static_cast<size_t>(6) * s.slotCount, 0.f);
  std::array<std::vector<int32_t>, 4> inRun;  // a wave's run vertices by quadrant
  int waves = 0;
  for (int part = 0; part < 3; ++part) {
    s.sweepPartWaves[part] = waves;
    const int r0 = bounds[part], count = bounds[part + 1] - r0;
    const int partWaves = count > 0 ? 4 * (count - 1) + std::max(leftLen, rightLen + 2) : 0;
    for (int t = 0; t < partWaves; ++t) {
      for (auto& list : inRun) list.clear();
      auto add = [&](int k) {
        const int i = s.sweepOrder[k], x = i % xmax, y = i / xmax;
        if (InRun(s, x, y)) {
          inRun[QuadrantOf(s, x, y)].push_back(i);
        } else {
          s.waveOrder.push_back(k);
        }
      };
      for (int r = std::max(0, (t - std::max(leftLen, rightLen + 2)) / 4); r <= t / 4 && r < count;
           ++r) {
        const int b = t - 4 * r, a = t - 2 - 4 * r;
        if (b >= 0 && b < leftLen) add((r0 + r) * xmax + b);
        if (a >= 0 && a < rightLen) add((r0 + r) * xmax + leftLen + a);
      }
      for (int q = 0; q < 4; ++q) {
        std::vector<int32_t>& list = inRun[q];
        std::sort(list.begin(), list.end(), [&](int i, int j) { return s.slot[i] < s.slot[j]; });
        const int step = quadrants[q].skew == 0 ? xmax - 4 : -xmax - 4;
        for (size_t l0 = 0; l0 < list.size(); l0 += 8) {
          SweepRun run;
          run.slot = s.slot[list[l0]];
          run.vertex = list[l0];
          run.step = step;
          run.lanes = static_cast<int8_t>(std::min<size_t>(8, list.size() - l0));
          run.skew = static_cast<int8_t>(quadrants[q].skew);
          for (int l = 0; l < run.lanes; ++l) {
            const int i = list[l0 + l];
            assert(i == run.vertex + l * step && s.slot[i] == run.slot + l);
            for (int k = 0; k < 6; ++k) {
              s.restSlots[static_cast<size_t>(k) * s.slotCount + s.slot[i]] =
                  s.springs[s.springFirst[i] + k].restDistance;
            }
          }
          s.waveRuns.push_back(run);
        }
      }
      s.waveBegin.push_back(static_cast<int32_t>(s.waveOrder.size()));
      s.waveRunBegin.push_back(static_cast<int32_t>(s.waveRuns.size()));
      ++waves;
    }
  }
  s.sweepPartWaves[3] = waves;
}

StepResult step(const BodySetup& setup, BodyState& state, const Params& params,
                const FrameInput& input, Host& host, Random& random, Events& events,
                Profile* profile, Worker* worker) {
  StepResult result;
  events.Clear();
  if (profile) *profile = Profile{};
  if (!input.playMode || setup.vertexCount == 0) return result;
  result.stepped = true;
  StepCtx c{setup, state, params, input, host, random, events, result, input.onboardPanelShown};
  StageTimer timer(profile);
  ClearFrameFlags(c);
  timer.Mark(Stage::ClearFlags);
  TouchPass(c);
  timer.Mark(Stage::Touches);
  CreateBubbleEffect(c);
  timer.Mark(Stage::Bubble);
  SwapBuffers(c);
  timer.Mark(Stage::SwapCopy);
  const SweepPlanes sweep = PlanesOfSweep(state, setup.slotCount);
  VelocityPass(c, state.springMode.data(), sweep);
  timer.Mark(Stage::Velocity);
  SpringPass(c, state.springMode.data(), sweep, worker);
  const PositionPlanes planes = PlanesOf(state, setup.vertexCount);
  CopyOutPlanes(c, sweep, planes);
  timer.Mark(Stage::Springs);
  NormalsFromPlanes(setup, state, planes);
  timer.Mark(Stage::Normals);
  result.uvsChanged = CalculateRefractions(setup, state, params.refractionLevel);
  timer.Mark(Stage::Refraction);
  EasePhysicsSpeed(c);
  timer.Mark(Stage::Easing);
  return result;
}

}  // namespace sim
