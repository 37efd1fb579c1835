// The frame step: named stages in the order the body is advanced.
//
// The spring sweep is one Gauss-Seidel pass (each correction is seen by the springs after it),
// so it is bound by the latency of one spring, not by throughput. `RelaxVertex` keeps the
// vertex's own position in registers and derives the next spring's difference vector from the
// previous one's correction, which takes two operations off the chain; the division and the
// square root run side by side. Results differ from the plain formula only by rounding.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "game/sim/kernel/kernel.h"

// The sweep is built twice on x86-64 (AVX2 and the baseline) and the loader picks one for the
// machine; the VEX forms only save register copies, the arithmetic is the same.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__)
#define SLIME_SWEEP_CLONES __attribute__((target_clones("avx2", "default"), flatten))
#else
#define SLIME_SWEEP_CLONES
#endif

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
  const int x0 = delta.x > 0.f ? xmax - 2 : 1, x1 = delta.x > 0.f ? 0 : xmax - 1;
  const int dx = delta.x > 0.f ? -1 : 1;
  // Rows whose every vertex lies farther than the reach in y only copy (no side effects), so
  // they are copied whole; the y bounds of each row come from the read buffer.
  float* rowMin = c.st.rowMinY.data();
  float* rowMax = c.st.rowMaxY.data();
  for (int y = 1; y < ymax - 1; ++y) {
    float lo = f.read[1 + y * xmax].y, hi = lo;
    for (int x = 2; x < xmax - 1; ++x) {
      const float v = f.read[x + y * xmax].y;
      lo = v < lo ? v : lo;
      hi = v > hi ? v : hi;
    }
    rowMin[y] = lo;
    rowMax[y] = hi;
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
  for (int y = 1; y < ymax - 1; ++y) {
    bool any = false;
    for (int s = 0; s < n && !any; ++s) any = !outOfReach(y, fps[s].y);
    touched[y] = any;
    if (!any) copyRow(y);
  }
  for (int s = 0; s < n; ++s) {
    const Vec3 fp = fps[s];
    for (int y = y0; y != y1; y += dy) {
      if (!touched[y]) continue;
      if (outOfReach(y, fp.y)) {
        copyRow(y);
        continue;
      }
      for (int x = x0; x != x1; x += dx) CalculateFingerTouch(c, f, x + y * xmax, fp, delta);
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

// Positions and velocities back from the sweep's nodes.
void CopyOutNodes(StepCtx& c, const SweepNode* nodes) {
  Vec3* w = c.st.pos[c.st.write].data();
  Vec3* v = c.st.velocity.data();
  for (int i = 0; i < c.s.vertexCount; ++i) {
    w[i] = {nodes[i].p[0], nodes[i].p[1], nodes[i].p[2]};
    v[i] = {nodes[i].v[0], nodes[i].v[1], nodes[i].v[2]};
  }
}

// ---------------------------------------------------------------------------------------------
// Stage: the centre-out spring sweep.

// x, y, z and a zero lane. Lane-wise operations round exactly as the scalar ones.
using F4 = float __attribute__((vector_size(16)));

[[gnu::always_inline]] inline F4 Load4(const float* f) {
  F4 r;
  std::memcpy(&r, f, sizeof r);
  return r;
}

[[gnu::always_inline]] inline void Store4(float* f, F4 x) { std::memcpy(f, &x, sizeof x); }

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
    d = Load4(n[sp[0].j].p) - p;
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
      const float a = sp[k].strength * g;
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
      Store4(n[j].p, Load4(n[j].p) - corr);
      Store4(n[j].v, Load4(n[j].v) - corr);
    } else if (mj == kSlides) {
      const F4 pj = Load4(n[j].p);
      Store4(n[j].p, KeepZ(pj - corr, pj));
    }
    if (k + 1 < count) {
      // The next difference from the previous one: (p_next - p_i) - d, with the terms grouped
      // so that only one addition waits for the square root.
      const F4 e = Load4(n[sp[k + 1].j].p) - p;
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
  const int32_t* order;
  const int32_t* begin;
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

// Sweep position k alone.
void RelaxAt(const SweepCtx& s, int k) {
  const int i = s.order[k];
  const int count = s.begin[k + 1] - s.begin[k];
  if (count == 0) return;
  const Spring* sp = s.springs + s.begin[k];
  if (count == 6 && s.block[i] == 0) {
    RelaxOne<kFree, true>(s, i, sp, 6);
    return;
  }
  switch (s.mode[i]) {
    case kFree: RelaxOne<kFree>(s, i, sp, count); break;
    case kSlides: RelaxOne<kSlides>(s, i, sp, count); break;
    default: RelaxOne<kStuck>(s, i, sp, count); break;
  }
}

// Two free vertices with six springs each, spring by spring side by side.
template <bool kAllFree>
[[gnu::always_inline]] inline void RelaxPairOf(const SweepCtx& s, int ia, int ib, int ka, int kb) {
  SweepNode* const n = s.n;
  const uint8_t* const mode = s.mode;
  const float g = s.g, tight = s.tight;
  Relax<kFree, kAllFree> a{ia, s.springs + s.begin[ka], 6, {}, {}, {}};
  Relax<kFree, kAllFree> b{ib, s.springs + s.begin[kb], 6, {}, {}, {}};
  a.Begin(n);
  b.Begin(n);
#pragma GCC unroll 6
  for (int k = 0; k < 6; ++k) {
    a.Step(k, n, mode, g, tight);
    b.Step(k, n, mode, g, tight);
  }
  a.End(n);
  b.End(n);
}

// Sweep positions ka and kb, whose vertices touch disjoint positions: the two chains run side
// by side when both are free inner vertices, else one after the other (same result).
void RelaxPair(const SweepCtx& s, int ka, int kb) {
  const int ia = s.order[ka], ib = s.order[kb];
  const int ca = s.begin[ka + 1] - s.begin[ka], cb = s.begin[kb + 1] - s.begin[kb];
  if (ca != 6 || cb != 6 || s.mode[ia] != kFree || s.mode[ib] != kFree) {
    RelaxAt(s, ka);
    RelaxAt(s, kb);
    return;
  }
  if (s.block[ia] == 0 && s.block[ib] == 0) {
    RelaxPairOf<true>(s, ia, ib, ka, kb);
  } else {
    RelaxPairOf<false>(s, ia, ib, ka, kb);
  }
}

// Sweep rows [rBegin, rEnd) as the sequential sweep would. The sweep visits each row as its left
// part (columns xmid down to 0) then its right part (xmid + 1 up). A row's right part and the
// next row's left part touch the same positions only through the first two right vertices, so
// after those two the parts run side by side; every position still sees its corrections in
// sweep order.
SLIME_SWEEP_CLONES void SweepRows(const SweepCtx& sw, int xmax, int leftLen, int rBegin,
                                  int rEnd) {
  if (rBegin >= rEnd) return;
  const int rightLen = xmax - leftLen;
  for (int k = 0; k < leftLen; ++k) RelaxAt(sw, rBegin * xmax + k);
  for (int r = rBegin; r < rEnd; ++r) {
    const int right = r * xmax + leftLen;
    const int nextLeft = (r + 1) * xmax;
    const int lead = std::min(2, rightLen);
    for (int k = 0; k < lead; ++k) RelaxAt(sw, right + k);
    const int nl = r + 1 < rEnd ? leftLen : 0;
    int a = lead, b = 0;
    for (; a < rightLen && b < nl; ++a, ++b) RelaxPair(sw, nextLeft + b, right + a);
    for (; b < nl; ++b) RelaxAt(sw, nextLeft + b);
    for (; a < rightLen; ++a) RelaxAt(sw, right + a);
  }
}

struct SweepJob {
  const SweepCtx* sw;
  int xmax, leftLen, rBegin, rEnd;
};

void RunSweepJob(const void* arg) {
  const auto& j = *static_cast<const SweepJob*>(arg);
  SweepRows(*j.sw, j.xmax, j.leftLen, j.rBegin, j.rEnd);
}

// The sweep rows are ymid down to 0 (the lower half), then ymid + 1 up (the upper half). Once
// the lower half's first two rows are done, the rest of the lower half touches rows up to ymid
// only and the upper half rows from ymid + 1 only, so the two halves may run side by side (on
// the worker) with the same result.
void SpringPass(StepCtx& c, const uint8_t* mode, Worker* worker) {
  const BodySetup& s = c.s;
  const SweepCtx sw{s.springs.data(), s.sweepOrder.data(), s.sweepBegin.data(),
                    c.st.sweepNodes.data(), mode, c.st.blockModes.data(),
                    c.st.physicsStrength * c.p.stretchFactor, 2.f - c.p.tightnessFactor};
  const int xmax = s.grid.xmax, rows = s.grid.ymax, leftLen = s.xmid + 1;
  BlockModes(mode, c.st.blockModes.data(), s.vertexCount, xmax);
  if (!worker) {
    SweepRows(sw, xmax, leftLen, 0, rows);
    return;
  }
  const int lowerRows = s.ymid + 1, lead = std::min(2, lowerRows);
  SweepRows(sw, xmax, leftLen, 0, lead);
  const SweepJob upper{&sw, xmax, leftLen, lowerRows, rows};
  worker->Run(&RunSweepJob, &upper);
  SweepRows(sw, xmax, leftLen, lead, lowerRows);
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
  CopyOutNodes(c, state.sweepNodes.data());
  timer.Mark(Stage::Springs);
  RecalcNormals(setup, state);
  timer.Mark(Stage::Normals);
  result.uvsChanged = CalculateRefractions(setup, state, params.refractionLevel);
  timer.Mark(Stage::Refraction);
  EasePhysicsSpeed(c);
  timer.Mark(Stage::Easing);
  return result;
}

}  // namespace sim
