// The frame step: named stages in the order the body is advanced.
//
// The spring sweep is one Gauss-Seidel pass (each correction is seen by the springs after it).
// `Relax` keeps the vertex's own position in registers and derives the next spring's difference
// vector from the previous one's correction, which takes two operations off the chain; the
// division and the square root run side by side. Results differ from the plain formula only by
// rounding. The sweep runs in waves of vertices that touch disjoint positions (BuildWaves), with
// the sequential sweep's bits: a wave's vertices go two to a register and eight side by side,
// so the chains of one spring after another overlap instead of waiting on each other.
#include <algorithm>
#include <bit>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

#include "game/sim/kernel/kernel.h"
#include "game/sim/kernel/passes.h"

namespace sim {
namespace {

// x, y, z and a zero lane. Lane-wise operations round exactly as the scalar ones.
using F4 = float __attribute__((vector_size(16)));

[[gnu::always_inline]] inline F4 Load4(const float* f) {
  F4 r;
  std::memcpy(&r, f, sizeof r);
  return r;
}

// The x and the y of four consecutive positions, vertex l in lane l (reads exactly those four).
[[gnu::always_inline]] inline void LoadXY4(const Vec3* v, F4& x, F4& y) {
  static_assert(sizeof(Vec3) == 3 * sizeof(float), "positions are packed x, y, z");
  const float* f = reinterpret_cast<const float*>(v);
  const F4 a = Load4(f), b = Load4(f + 4), c = Load4(f + 8);
  x = __builtin_shufflevector(__builtin_shufflevector(a, b, 0, 3, 6, 6), c, 0, 1, 2, 5);
  y = __builtin_shufflevector(__builtin_shufflevector(a, b, 1, 4, 7, 7), c, 0, 1, 2, 6);
}

[[gnu::always_inline]] inline F4 Min4(F4 v, F4 lo) { return v < lo ? v : lo; }
[[gnu::always_inline]] inline F4 Max4(F4 v, F4 hi) { return v > hi ? v : hi; }

float Clamp01(float v) { return v > 1.f ? 1.f : (v > 0.f ? v : 0.f); }

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The logistic finger weight from its exponent; inlined into the touch pass.
[[gnu::always_inline]] inline float WeightExponent(float r2, float fingerStrength) {
  const float e = -9.f * ((1.f - std::sqrt(r2)) * (fingerStrength + 1.f) - 0.5f);
  return std::min(e, 80.f);  // beyond this the weight is 0 to float precision; keeps exp finite
}
[[gnu::always_inline]] inline float WeightOf(float e) { return 1.f / (1.f + std::exp(e)); }
[[gnu::always_inline]] inline float Weight(float r2, float fingerStrength) {
  return WeightOf(WeightExponent(r2, fingerStrength));
}

// Whether the weight from exponent e exceeds 0.25 (e near ln 3): below ln 2.99 it surely does
// (1 / (1 + 2.99) > 0.2506 with the rounding of exp and of the division), above ln 3.01 it
// surely does not (< 0.2494); between, and for a NaN, the weight itself decides.
[[gnu::always_inline]] inline bool WeightAboveQuarter(float e) {
  if (e < 1.0952f) return true;
  if (e > 1.1020f) return false;
  return WeightOf(e) > 0.25f;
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
  float keepBeyond;  // squared distance beyond which a vertex surely keeps its place (SureReach)
  float limX, limY;  // squared neighbour limits
  float kick;        // velocity z change on release
  bool wentUp;
  int touchIndex;
};

// What the finger at fp does to vertex i besides placing it.
enum class Press { Keep, Popped, Move };  // keeps its read position, popped a bubble, moves

// The side effects of one sub-step on vertex i (pressed flag, release kick, pop). Whether the
// weight exceeds 0.25 mostly needs no exp; the weight itself goes to `*w` only where the vertex
// moves and `w` asks for it (the last sub-step).
[[gnu::always_inline]] inline Press PressVertex(StepCtx& c, const FingerCtx& f, int i, Vec3 pos,
                                                Vec3 fp, float* w) {
  const float dx = pos.x - fp.x, dy = pos.y - fp.y;
  const float d2 = dx * dx + dy * dy;
  // Out of reach, also for a zero radius (no 0 / 0).
  if (!(d2 <= f.keepBeyond)) return Press::Keep;
  const float e = WeightExponent(d2 / f.r2Max, c.p.fingerStrength);
  if (!WeightAboveQuarter(e)) return Press::Keep;
  uint8_t& flags = c.st.flags[i];
  if (f.wentUp) {
    c.st.velocity[i].z -= f.kick;
    if (!c.stopSoundStarted) {
      c.stopSoundStarted = true;
      c.events.Push({.type = EventType::PlayStopSound, .touchIndex = f.touchIndex});
    }
    return Press::Keep;
  }
  if (flags & kBubbleCentre) {
    PopBubble(c, i, f.touchIndex);
    return Press::Popped;
  }
  if (flags & kBubble) return Press::Keep;
  flags = c.p.isFixedDuringSwipe ? static_cast<uint8_t>(flags | kCurFixed)
                                 : static_cast<uint8_t>(flags & ~kCurFixed);
  if (w) *w = WeightOf(e);
  return Press::Move;
}

// The last sub-step on vertex i: its side effects and its new position. Every sub-step maps
// the read buffer, so the last one places every vertex; a popped centre is left as the earlier
// sub-steps (which copy it) or the buffer had it, `popKeeps` telling which.
void CalculateFingerTouch(StepCtx& c, const FingerCtx& f, int i, Vec3 fp, Vec3 delta,
                          bool popKeeps) {
  const Vec3 pos = f.read[i];
  float w = 0.f;
  switch (PressVertex(c, f, i, pos, fp, &w)) {
    case Press::Keep: f.write[i] = pos; return;
    case Press::Popped: if (popKeeps) f.write[i] = pos; return;
    case Press::Move: break;
  }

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

// A full block's bounds leave a NaN out (it is never the running bound, which starts at an
// infinity); a partial block's may be NaN, which only sends it vertex by vertex. Either way a
// NaN vertex is copied, as the vertex test does.
void BlockBounds(const Vec3* row, int xmax, TouchBlock* out) {
  static_assert(kTouchBlock == 8, "a block is two groups of four");
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const F4 inf = {kInf, kInf, kInf, kInf};
  for (int b = 0, x = 1; x < xmax - 1; ++b) {
    if (x + kTouchBlock <= xmax - 1) {  // a full block: two groups of four, then across lanes
      F4 x0, y0, x1, y1;
      LoadXY4(row + x, x0, y0);
      LoadXY4(row + x + 4, x1, y1);
      const F4 loX = Min4(x1, Min4(x0, inf)), hiX = Max4(x1, Max4(x0, -inf));
      const F4 loY = Min4(y1, Min4(y0, inf)), hiY = Max4(y1, Max4(y0, -inf));
      const F4 lo = Min4(__builtin_shufflevector(loX, loY, 0, 1, 4, 5),
                         __builtin_shufflevector(loX, loY, 2, 3, 6, 7));
      const F4 hi = Max4(__builtin_shufflevector(hiX, hiY, 0, 1, 4, 5),
                         __builtin_shufflevector(hiX, hiY, 2, 3, 6, 7));
      const F4 lo2 = Min4(lo, __builtin_shufflevector(lo, lo, 1, 0, 3, 2));
      const F4 hi2 = Max4(hi, __builtin_shufflevector(hi, hi, 1, 0, 3, 2));
      out[b] = {lo2[0], hi2[0], lo2[2], hi2[2]};
      x += kTouchBlock;
      continue;
    }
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

// Whether every vertex of the block is farther from `fp` than `reach2`, squared.
// Rounding is monotone, so a vertex's squared distance is at least the bound's; a NaN vertex is
// left out of the bounds, and the vertex test would only copy it as well.
bool OutOfReach(const TouchBlock& t, Vec3 fp, float reach2) {
  const float gx = t.minX - fp.x > 0.f ? t.minX - fp.x : (fp.x - t.maxX > 0.f ? fp.x - t.maxX : 0.f);
  const float gy = t.minY - fp.y > 0.f ? t.minY - fp.y : (fp.y - t.maxY > 0.f ? fp.y - t.maxY : 0.f);
  return gx * gx + gy * gy > reach2;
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
  f.keepBeyond = SureReach(f.r2Max, c.p.fingerStrength);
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
    F4 lo = {kInf, kInf, kInf, kInf}, hi = {-kInf, -kInf, -kInf, -kInf};
    int x = 1;
    for (; x + 4 <= xmax - 1; x += 4) {
      F4 vx, vy;
      LoadXY4(row + x, vx, vy);
      lo = Min4(vy, lo);
      hi = Max4(vy, hi);
    }
    if (x > 1 && x < xmax - 1) {  // the last four again: a vertex seen twice changes no bound
      F4 vx, vy;
      LoadXY4(row + xmax - 5, vx, vy);
      lo = Min4(vy, lo);
      hi = Max4(vy, hi);
      x = xmax - 1;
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
    return (below > 0.f && below * below > f.keepBeyond) ||
           (above > 0.f && above * above > f.keepBeyond) || !(f.r2Max > 0.f);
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
  // Each sub-step rewrites every vertex from the read buffer, so only the last one's positions
  // stay: the earlier ones leave only their side effects, and skip what has none.
  for (int s = 0; s < n; ++s) {
    const Vec3 fp = fps[s];
    const bool lastStep = s + 1 == n;
    for (int y = y0; y != y1; y += dy) {
      if (!touched[y]) continue;
      if (outOfReach(y, fp.y)) {
        if (lastStep) copyRow(y);
        continue;
      }
      // Blocks of the row out of reach only copy; the others go vertex by vertex, in the
      // sub-step's direction (only vertices in reach have side effects, in the same order).
      const TouchBlock* rowBlocks = c.st.touchBlocks.data() + y * blocks;
      const int b0 = dx > 0 ? 0 : blocks - 1, b1 = dx > 0 ? blocks : -1;
      for (int b = b0; b != b1; b += dx) {
        const int first = 1 + b * kTouchBlock, last = std::min(first + kTouchBlock, xmax - 1);
        if (OutOfReach(rowBlocks[b], fp, f.keepBeyond)) {
          if (lastStep) {
            std::copy(f.read + first + y * xmax, f.read + last + y * xmax, f.write + first + y * xmax);
          }
          continue;
        }
        const int xa = dx > 0 ? first : last - 1, xb = dx > 0 ? last : first - 1;
        for (int x = xa; x != xb; x += dx) {
          const int i = x + y * xmax;
          if (lastStep) {
            CalculateFingerTouch(c, f, i, fp, delta, n > 1);
          } else {
            PressVertex(c, f, i, f.read[i], fp, nullptr);
          }
        }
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


enum Mode : uint8_t { kFree = 0, kSlides = 1, kStuck = 2 };  // how a vertex takes corrections

// One branch-free pass: a fixed vertex keeps its position bit for bit and gets a zero velocity;
// the speeds are summed in index order, so the total keeps its bits. The results go to the
// sweep's padded nodes; `CopyOutNodes` writes them back after the sweep.
void VelocityPass(StepCtx& c, uint8_t* mode, SweepNode* nodes) {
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
  float total = 0.f;
  for (int i = 0; i < c.s.vertexCount; ++i) {
    const Vec3 vi = v[i];
    total += vi.magnitude();
    const bool isFixedNow = fixed[i] | (f[i] & kCurFixed);
    const Vec3 nv = vi * keep;
    const Vec3 wi = w[i];
    const Vec3 moved = wi + nv;
    SweepNode& n = nodes[i];
    n.v[0] = isFixedNow ? 0.f : nv.x, n.v[1] = isFixedNow ? 0.f : nv.y;
    n.v[2] = isFixedNow ? 0.f : nv.z;
    n.p[0] = isFixedNow ? wi.x : moved.x, n.p[1] = isFixedNow ? wi.y : moved.y;
    n.p[2] = isFixedNow ? wi.z : moved.z;
    const uint8_t fixedMode = (f[i] & kBubble) ? uint8_t{kSlides} : uint8_t{kStuck};
    mode[i] = isFixedNow ? fixedMode : uint8_t{kFree};
  }
  c.result.movementTotal = total;
}

// Positions and velocities back from the sweep's nodes; the positions also into the planes
// that the normal pass reads.
void CopyOutNodes(StepCtx& c, const SweepNode* nodes, const PositionPlanes& planes) {
  static_assert(sizeof(Vec3) == 3 * sizeof(float), "positions are packed x, y, z");
  float* const w = reinterpret_cast<float*>(c.st.pos[c.st.write].data());
  float* const v = reinterpret_cast<float*>(c.st.velocity.data());
  const int n = c.s.vertexCount;
  auto load = [](const float* f) {
    F4 r;
    std::memcpy(&r, f, sizeof r);
    return r;
  };
  auto store = [](float* f, F4 x) { std::memcpy(f, &x, sizeof x); };
  // Four nodes at a time. Each one four-float store in index order: its fourth lane lands on
  // the next vertex's x, which the next store overwrites. The planes by a four by four turn.
  int i = 0;
  for (; i + 4 < n; i += 4) {
    const F4 p0 = load(nodes[i].p), p1 = load(nodes[i + 1].p);
    const F4 p2 = load(nodes[i + 2].p), p3 = load(nodes[i + 3].p);
    store(w + 3 * i, p0);
    store(w + 3 * i + 3, p1);
    store(w + 3 * i + 6, p2);
    store(w + 3 * i + 9, p3);
    store(v + 3 * i, load(nodes[i].v));
    store(v + 3 * i + 3, load(nodes[i + 1].v));
    store(v + 3 * i + 6, load(nodes[i + 2].v));
    store(v + 3 * i + 9, load(nodes[i + 3].v));
    const F4 xy01 = __builtin_shufflevector(p0, p1, 0, 4, 1, 5);
    const F4 xy23 = __builtin_shufflevector(p2, p3, 0, 4, 1, 5);
    const F4 z01 = __builtin_shufflevector(p0, p1, 2, 6, 2, 6);
    const F4 z23 = __builtin_shufflevector(p2, p3, 2, 6, 2, 6);
    store(planes.x + i, __builtin_shufflevector(xy01, xy23, 0, 1, 4, 5));
    store(planes.y + i, __builtin_shufflevector(xy01, xy23, 2, 3, 6, 7));
    store(planes.z + i, __builtin_shufflevector(z01, z23, 0, 1, 4, 5));
  }
  for (; i < n; ++i) {
    const SweepNode& node = nodes[i];
    std::memcpy(w + 3 * i, node.p, 3 * sizeof(float));
    std::memcpy(v + 3 * i, node.v, 3 * sizeof(float));
    planes.x[i] = node.p[0], planes.y[i] = node.p[1], planes.z[i] = node.p[2];
  }
}

// ---------------------------------------------------------------------------------------------
// Stage: the centre-out spring sweep.



[[gnu::always_inline]] inline void Store4(float* f, F4 x) { std::memcpy(f, &x, sizeof x); }

// The node of a spring's other end, by its byte offset (no scaling of the index per use).
[[gnu::always_inline]] inline SweepNode& NodeOf(SweepNode* n, const Spring& sp) {
  return *reinterpret_cast<SweepNode*>(reinterpret_cast<char*>(n) + sp.node);
}
[[gnu::always_inline]] inline const SweepNode& NodeOf(const SweepNode* n, const Spring& sp) {
  return *reinterpret_cast<const SweepNode*>(reinterpret_cast<const char*>(n) + sp.node);
}

// x, y from `a`, z and the pad from `b`.
[[gnu::always_inline]] inline F4 KeepZ(F4 a, F4 b) { return F4{a[0], a[1], b[2], b[3]}; }

// One vertex's springs in list order. `Begin`, `Step` for each k and `End`; two vertices that
// touch disjoint positions may be stepped spring by spring side by side. Always inlined: a call
// per spring would sit on the chain and keep two chains from overlapping. With `kAllFree` the
// neighbours' modes are known to be free and are not read.
template <int M, bool kAllFree = false>
struct Relax {
  int i;
  const Spring* sp;
  int count;
  F4 p, v, d;

  [[gnu::always_inline]] void Begin(const SweepNode* n) {
    p = Load4(n[i].p);
    v = Load4(n[i].v);
    d = Load4(NodeOf(n, sp[0]).p) - p;
  }

  [[gnu::always_inline]] void Step(int k, SweepNode* n, const uint8_t* mode, float g, float tight) {
    // Below this squared length the plain formula is used, so 1 / L^2 cannot overflow.
    constexpr float kSmallL2 = 1e-20f;
    const int j = sp[k].j;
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
    SweepNode& nj = NodeOf(n, sp[k]);
    if (mj == kFree) {
      Store4(nj.p, Load4(nj.p) - corr);
      Store4(nj.v, Load4(nj.v) - corr);
    } else if (mj == kSlides) {
      const F4 pj = Load4(nj.p);
      Store4(nj.p, KeepZ(pj - corr, pj));
    }
    if (k + 1 < count) {
      // The next difference from the previous one: (p_next - p_i) - d, with the terms grouped
      // so that only one addition waits for the square root.
      const F4 e = Load4(NodeOf(n, sp[k + 1]).p) - p;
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

  [[gnu::always_inline]] void End(SweepNode* n) const {
    if constexpr (M == kFree) {
      Store4(n[i].p, p);
      Store4(n[i].v, v);
    } else if constexpr (M == kSlides) {
      Store4(n[i].p, p);  // z as it was
    }
  }
};

struct SweepCtx {
  const Spring* springs;
  const int32_t* first;  // by vertex: its first spring
  const uint8_t* count;  // by vertex: how many springs
  SweepNode* n;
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
  // Locals: the node stores may alias the context's floats, which would reload them each spring.
  SweepNode* const n = s.n;
  const uint8_t* const mode = s.mode;
  const float g = s.g, tight = s.tight;
  Relax<M, kAllFree> r{i, sp, count, {}, {}, {}};
  r.Begin(n);
#pragma GCC unroll 6
  for (int k = 0; k < count; ++k) r.Step(k, n, mode, g, tight);
  r.End(n);
}

// Vertex i alone.
void RelaxAt(const SweepCtx& s, int i) {
  const int count = s.count[i];
  if (count == 0) return;
  const Spring* sp = s.springs + s.first[i];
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

// Two vertices in one eight-lane register: a in lanes 0-3, b in lanes 4-7.
using F8 = float __attribute__((vector_size(32)));

[[gnu::always_inline]] inline F8 Cat(F4 a, F4 b) {
  return __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7);
}
[[gnu::always_inline]] inline F4 Lo(const F8& x) { return __builtin_shufflevector(x, x, 0, 1, 2, 3); }
[[gnu::always_inline]] inline F4 Hi(const F8& x) { return __builtin_shufflevector(x, x, 4, 5, 6, 7); }
[[gnu::always_inline]] inline F8 Load8(const float* a, const float* b) {
  return Cat(Load4(a), Load4(b));
}
[[gnu::always_inline]] inline void Store8(float* a, float* b, const F8& x) {
  std::memcpy(a, &x, sizeof(F4));
  std::memcpy(b, reinterpret_cast<const char*>(&x) + sizeof(F4), sizeof(F4));  // one extract
}
using I8 = int32_t __attribute__((vector_size(32)));

// The wide code's constants of a sweep: each direction's gain and the tightness in every lane.
struct WideGains {
  F8 gain[6];  // kSpringStrength[k] x g: a spring's strength x g, in every lane
  F8 tight;
  float g, tightness;  // the same as scalars, for the one-vertex code

  WideGains(float gIn, float tightIn) : g(gIn), tightness(tightIn) {
    for (int k = 0; k < 6; ++k) {
      const float a = kSpringStrength[k] * g;
      gain[k] = F8{a, a, a, a, a, a, a, a};
    }
    tight = F8{tightIn, tightIn, tightIn, tightIn, tightIn, tightIn, tightIn, tightIn};
  }
};

// Two free vertices whose springs all end on free vertices, six springs each, stepped together:
// positions, velocities and differences in the halves of one register. Every lane does the
// operations of `Relax<kFree, true>::Step`, so each half gives that chain's bits. A spring
// shorter than the plain formula's bound in either half is stepped by the one-vertex code.
// `Begin`, `Step` for each k and `End`, like `Relax`.
struct RelaxWide {
  int ia, ib;
  const Spring *sa, *sb;
  F8 p, v, d;

  [[gnu::always_inline]] void Begin(const SweepNode* n) {
    p = Load8(n[ia].p, n[ib].p);
    v = Load8(n[ia].v, n[ib].v);
    d = Load8(NodeOf(n, sa[0]).p, NodeOf(n, sb[0]).p) - p;
  }

  [[gnu::always_inline]] void Step(int k, SweepNode* n, const uint8_t* mode, const WideGains& c) {
    constexpr float kSmallL2 = 1e-20f;  // as in Relax::Step
    const F8 sq = d * d;
    // (x + y) + z of each half, in every lane of that half: the pad lane's square is +0, so
    // z + 0 is z, and each lane adds the same two sums (addition commutes exactly).
    const F8 xy = sq + __builtin_shufflevector(sq, sq, 1, 0, 3, 2, 5, 4, 7, 6);
    const F8 L2 = xy + __builtin_shufflevector(xy, xy, 2, 3, 0, 1, 6, 7, 4, 5);
    if (!(L2[0] > kSmallL2) || !(L2[4] > kSmallL2)) [[unlikely]] {
      Relax<kFree, true> a{ia, sa, 6, Lo(p), Lo(v), Lo(d)};
      Relax<kFree, true> b{ib, sb, 6, Hi(p), Hi(v), Hi(d)};
      a.Step(k, n, mode, c.g, c.tightness);
      b.Step(k, n, mode, c.g, c.tightness);
      p = Cat(a.p, b.p);
      v = Cat(a.v, b.v);
      d = Cat(a.d, b.d);
      return;
    }
    // Both vertices have all six springs, in the grid's direction order: the same strengths.
    assert(sa[k].strength == kSpringStrength[k] && sb[k].strength == kSpringStrength[k]);
    const F8 a = c.gain[k];
    const float ra = sa[k].restDistance, rb = sb[k].restDistance;
    const F8 B = F8{ra, ra, ra, ra, rb, rb, rb, rb} * c.tight;
    const F8 r = (a * B) / L2;
    const F8 sL = Sqrt8(L2);
    // At the exact rest length the correction is exactly zero (+0 in every lane, as there).
    const I8 moves = sL != B;
    const F8 a4 = reinterpret_cast<F8>(reinterpret_cast<I8>(d * a) & moves);
    const F8 q4 = reinterpret_cast<F8>(reinterpret_cast<I8>((d * r) * sL) & moves);
    const F8 corr = a4 - q4;
    SweepNode &na = NodeOf(n, sa[k]), &nb = NodeOf(n, sb[k]);
    Store8(na.p, nb.p, Load8(na.p, nb.p) - corr);
    Store8(na.v, nb.v, Load8(na.v, nb.v) - corr);
    if (k + 1 < 6) {
      const F8 e = Load8(NodeOf(n, sa[k + 1]).p, NodeOf(n, sb[k + 1]).p) - p;
      d = (e - a4) + q4;
    }
    p += corr;
    v += corr;
  }

  [[gnu::always_inline]] void End(SweepNode* n) const {
    Store8(n[ia].p, n[ib].p, p);
    Store8(n[ia].v, n[ib].v, v);
  }
};

// Vertices ia, ib, which touch disjoint positions, in the halves of one register.
[[gnu::always_inline]] inline RelaxWide WideOf(const SweepCtx& s, int ia, int ib) {
  RelaxWide w;
  w.ia = ia, w.ib = ib;
  w.sa = s.springs + s.first[ia], w.sb = s.springs + s.first[ib];
  return w;
}

// Pairs of vertices (k[0], k[1]), (k[2], k[3]) and so on, which touch disjoint
// positions, stepped spring by spring side by side, so that their chains overlap: each waits on
// its division and square root far longer than four chains take to issue.
template <int kPairs>
[[gnu::always_inline]] inline void RelaxPairs(const SweepCtx& s, const WideGains& c, const int* k) {
  SweepNode* const n = s.n;
  const uint8_t* const mode = s.mode;
  RelaxWide w[kPairs];
#pragma GCC unroll 4
  for (int q = 0; q < kPairs; ++q) {
    w[q] = WideOf(s, k[2 * q], k[2 * q + 1]);
    w[q].Begin(n);
  }
#pragma GCC unroll 6
  for (int j = 0; j < 6; ++j) {
#pragma GCC unroll 4
    for (int q = 0; q < kPairs; ++q) w[q].Step(j, n, mode, c);
  }
#pragma GCC unroll 4
  for (int q = 0; q < kPairs; ++q) w[q].End(n);
}

// Steps the vertices of one wave: all touch disjoint positions, so their order is free.
// Vertices that the wide code can take go eight at a time (four registers side by side); the
// others one by one, and consecutive calls do not wait on each other.
class Wave {
 public:
  explicit Wave(const SweepCtx& s) : s_(s), gains_(s.g, s.tight) {}
  /// Vertex i, which has six springs.
  void AddSix(int i) {
    if (s_.block[i] != 0) {
      RelaxAt(s_, i);
      return;
    }
    wide_[count_++] = i;
    if (count_ == 8) {
      RelaxPairs<4>(s_, gains_, wide_);
      count_ = 0;
    }
  }
  void Flush() {
    switch (count_ / 2) {
      case 3: RelaxPairs<3>(s_, gains_, wide_); break;
      case 2: RelaxPairs<2>(s_, gains_, wide_); break;
      case 1: RelaxPairs<1>(s_, gains_, wide_); break;
      default: break;
    }
    if (count_ % 2 == 1) RelaxAt(s_, wide_[count_ - 1]);
    count_ = 0;
  }

 private:
  const SweepCtx& s_;
  const WideGains gains_;
  int wide_[8];
  int count_ = 0;
};

// Steps the waves [w0, w1) of the schedule.
SLIME_KERNEL_CLONES void SweepWaves(const SweepCtx& sw, const BodySetup& s, int w0, int w1) {
  const int32_t* const order = s.waveOrder.data();
  const int32_t* const begin = s.waveBegin.data();
  const int32_t* const six = s.waveSix.data();
  Wave wave(sw);
  for (int w = w0; w < w1; ++w) {
    const int first = begin[w], split = first + six[w], last = begin[w + 1];
    for (int q = first; q < split; ++q) wave.AddSix(order[q]);
    wave.Flush();
    for (int q = split; q < last; ++q) RelaxAt(sw, order[q]);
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
void SpringPass(StepCtx& c, const uint8_t* mode, Worker* worker) {
  const BodySetup& s = c.s;
  const SweepCtx sw{s.springs.data(), s.springFirst.data(), s.springCount.data(),
                    c.st.sweepNodes.data(), mode, c.st.blockModes.data(),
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

// The squared distance d2 beyond which PressVertex surely keeps the vertex: past the reach, or
// where the weight's exponent exceeds 1.1020 (WeightAboveQuarter). For a positive strength + 1
// every rounding step of the exponent is monotone in d2, so the bound is found by bisection on
// the order of the floats; otherwise the reach itself.
float SureReach(float r2Max, float fingerStrength) {
  if (!(r2Max > 0.f) || !(r2Max <= std::numeric_limits<float>::max()) ||
      !(fingerStrength + 1.f > 0.f)) {
    return r2Max;
  }
  auto keeps = [&](float d2) { return WeightExponent(d2 / r2Max, fingerStrength) > 1.1020f; };
  if (!keeps(r2Max)) return r2Max;
  // Non-negative floats order as their bits: find the first bits t with keeps(t).
  uint32_t lo = 0, hi = std::bit_cast<uint32_t>(r2Max);  // keeps(hi); the first is in [lo, hi]
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (keeps(std::bit_cast<float>(mid))) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return hi == 0 ? 0.f : std::bit_cast<float>(hi - 1);
}

int SubStepCount(float deltaLength) {
  const float q = deltaLength / 0.4f;
  if (!(q <= 4.f)) return 5;  // also for a non-finite length
  return std::max(1, static_cast<int>(std::ceil(q)));
}

// The sequential sweep visits each row as its left part (b = 0.., columns xmid down to 0) then
// its right part (a = 0.., columns xmid + 1 up). Two vertices share a position only when their
// columns are at most two apart, so with row r's left vertex b in wave 4r + b and its right
// vertex a in wave 4r + 2 + a, every pair that shares a position falls in two waves in sweep
// order (row r + 1's left part waits for the first two right vertices of row r, a left vertex
// for the one before it, and so on), and a wave's vertices touch disjoint positions. Each part
// of the sweep (see SpringPass) is scheduled on its own.
void BuildWaves(BodySetup& s) {
  const int xmax = s.grid.xmax, rows = s.grid.ymax, leftLen = s.xmid + 1;
  const int rightLen = xmax - leftLen;
  const int lowerRows = s.ymid + 1, lead = std::min(2, lowerRows);
  const int bounds[4] = {0, lead, lowerRows, rows};
  s.waveOrder.clear();
  s.waveBegin.assign(1, 0);
  s.waveSix.clear();
  std::vector<int32_t> others;
  for (int part = 0; part < 3; ++part) {
    s.sweepPartWaves[part] = static_cast<int32_t>(s.waveSix.size());
    const int r0 = bounds[part], count = bounds[part + 1] - r0;
    const int waves = count > 0 ? 4 * (count - 1) + std::max(leftLen, rightLen + 2) : 0;
    for (int t = 0; t < waves; ++t) {
      others.clear();
      int six = 0;
      auto add = [&](int k) {
        const int32_t i = s.sweepOrder[k];
        if (s.springCount[i] == 6) {
          s.waveOrder.push_back(i);
          ++six;
        } else {
          others.push_back(i);
        }
      };
      for (int r = std::max(0, (t - std::max(leftLen, rightLen + 2)) / 4); r <= t / 4 && r < count;
           ++r) {
        const int b = t - 4 * r, a = t - 2 - 4 * r;
        if (b >= 0 && b < leftLen) add((r0 + r) * xmax + b);
        if (a >= 0 && a < rightLen) add((r0 + r) * xmax + leftLen + a);
      }
      s.waveOrder.insert(s.waveOrder.end(), others.begin(), others.end());
      s.waveBegin.push_back(static_cast<int32_t>(s.waveOrder.size()));
      s.waveSix.push_back(six);
    }
  }
  s.sweepPartWaves[3] = static_cast<int32_t>(s.waveSix.size());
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
  VelocityPass(c, state.springMode.data(), state.sweepNodes.data());
  timer.Mark(Stage::Velocity);
  SpringPass(c, state.springMode.data(), worker);
  const PositionPlanes planes = PlanesOf(state, setup.vertexCount);
  CopyOutNodes(c, state.sweepNodes.data(), planes);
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
