// Tests of the simulation kernel, grouped by behaviour: body rebuild, frame step, finger rule,
// springs and shading, bubbles, bad input.
#include <gmock/gmock.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/sim/kernel/kernel.h"
#include "tests/game/sim/kernel/support.h"

namespace {

using sim::EventType;
using simtest::FakeHost;
using simtest::FpTraps;
using simtest::MakeTouch;
using simtest::ScriptedRandom;

// The sink captures `this`, so a Logged has to stay in place and outlive whatever logs through it.
// Each line is copied, because the view it arrives in may not last.
struct Logged {
  std::vector<std::string> lines;
  sim::LogSink Sink() {
    return [this](std::string_view l) { lines.emplace_back(l); };
  }
};

// Keeps the order of the list, so that a test can compare the whole sequence of a step and not
// just its contents.
std::vector<EventType> Types(const sim::Events& e) {
  std::vector<EventType> t;
  for (const sim::Event& ev : e.List()) t.push_back(ev.type);
  return t;
}

// Sums over the list, so a step without a credit event gives 0 and two payments in one step would
// show as a double amount.
int CreditsOf(const sim::Events& e) {
  int c = 0;
  for (const sim::Event& ev : e.List())
    if (ev.type == EventType::AddCredits) c += ev.credits;
  return c;
}

// A kernel with springs and damping switched off, so one step shows the finger rule alone.
struct QuietKernel {
  sim::Kernel k;
  FakeHost host;
  ScriptedRandom random;
  // Overrides these two fields whatever the caller passed and keeps the rest, so a test can still
  // choose its radius, strength or stickiness.
  explicit QuietKernel(sim::Params p = {}) {
    p.stretchFactor = 0.f;
    p.velocityDecay = 0.f;
    k.SetParams(p);
  }
  // The touches are taken by value because the input just refers to them; the parameter lives
  // until the kernel's step has returned. Time stands at 1 unless given, so tests of the credit
  // delay must pass their own.
  sim::StepResult Step(std::vector<sim::Touch> touches, float now = 1.f, bool onboard = false) {
    sim::FrameInput in;
    in.touches = touches;
    in.now = now;
    in.onboardPanelShown = onboard;
    return k.Step(in, host, random);
  }
  Vec3 Rest(int x, int y) const { return k.setup().origPos[k.setup().vi(x, y)]; }
  Vec3 Pos(int x, int y) const { return k.state().newPos()[k.setup().vi(x, y)]; }
};

// ---------------------------------------------------------------------------------------------
// Body rebuild

TEST(Rebuild, RestPositionsOfCornersAndCentre) {
  // The body is centred on the origin: 41 columns span 8.5 and 82 rows span 17, which puts the
  // first corner at (-4.25, -8.5). Indices run along the rows, so 40 ends the first row and 41 *
  // 82 - 1 = 3361 is the last vertex. Row 41 lies at -8.5 + 41 * 17 / 81 = 0.105.
  sim::Kernel k;
  const auto& o = k.setup().origPos;
  struct Case { int index; Vec3 want; } cases[] = {
      {0, {-4.25f, -8.5f, 0}}, {40, {4.25f, -8.5f, 0}}, {3361, {4.25f, 8.5f, 0}},
      {k.setup().vi(20, 41), {0.f, 0.105f, -0.051f}}};
  for (const auto& c : cases) {
    EXPECT_NEAR(o[c.index].x, c.want.x, 5e-4) << c.index;
    EXPECT_NEAR(o[c.index].y, c.want.y, 5e-4) << c.index;
    EXPECT_NEAR(o[c.index].z, c.want.z, 5e-4) << c.index;
  }
  EXPECT_EQ(k.setup().vertexCount, 3362);
  // 40 x 81 cells with two triangles each make 6480.
  EXPECT_EQ(k.setup().tris.size(), 3u * 6480u);
  EXPECT_EQ(k.setup().xmid, 20);
  EXPECT_EQ(k.setup().ymid, 41);
}

TEST(Rebuild, OnlyTheBorderIsPermanentlyFixed) {
  sim::Kernel k;
  const auto& s = k.setup();
  for (int y = 0; y < 82; ++y)
    for (int x = 0; x < 41; ++x) {
      const bool border = x == 0 || y == 0 || x == 40 || y == 81;
      EXPECT_EQ(s.isFixed[s.vi(x, y)] != 0, border) << x << "," << y;
    }
}

TEST(Rebuild, SpringsOfTheLastColumnsAndRows) {
  sim::Kernel k;
  const auto& s = k.setup();
  // A spring is stored at one of its two ends, so these lists hold the targets further on in the
  // grid and not the neighbours behind. Their order is checked too, because the sweep applies
  // springs in list order and each one moves the positions that the next one reads.
  auto targets = [&](int x, int y) {
    std::vector<int> t;
    for (const sim::Spring& c : s.SpringsOf(s.vi(x, y))) t.push_back(c.j);
    return t;
  };
  EXPECT_THAT(targets(39, 10),
              testing::ElementsAre(s.vi(40, 10), s.vi(39, 11), s.vi(40, 11), s.vi(39, 12)));
  // Springs that would reach past the last column or row are left out: the top of the last column
  // has one row above row 80, and the final corner owns no spring at all.
  EXPECT_THAT(targets(40, 80), testing::ElementsAre(s.vi(40, 81)));
  EXPECT_THAT(targets(40, 81), testing::IsEmpty());
  const auto inner = s.SpringsOf(s.vi(10, 10));
  ASSERT_EQ(inner.size(), 6u);
  EXPECT_FLOAT_EQ(inner[0].strength, 1.f);
  EXPECT_FLOAT_EQ(inner[3].strength, 0.7f);
  // The rest length of the first spring is one column's width, 8.5 / 40 = 0.2125.
  EXPECT_NEAR(inner[0].restDistance, 8.5f / 40.f, 1e-6);
  // Sweep starts at the centre vertex and visits every vertex once.
  EXPECT_EQ(s.sweepOrder.front(), s.vi(20, 41));
  // Columns 0 to 20 of the middle row take entries 0 to 20, so entry 21 is the first vertex to the
  // right of the centre.
  EXPECT_EQ(s.sweepOrder[21], s.vi(21, 41));
  EXPECT_EQ(s.sweepOrder.back(), s.vi(40, 81));
}

TEST(Rebuild, FirstTrianglesAndZeroVelocities) {
  sim::Kernel k;
  const auto& t = k.setup().tris;
  // With 41 vertices in a row, the first cell has corners 0, 1, 41 and 42. Its two triangles share
  // the diagonal from 0 to 42.
  EXPECT_THAT(std::vector<int>(t.begin(), t.begin() + 6), testing::ElementsAre(0, 41, 42, 42, 1, 0));
  for (const Vec3& v : k.state().velocity) ASSERT_EQ(v, Vec3{});
  EXPECT_EQ(k.state().uvs, k.setup().restUvs);
}

TEST(Rebuild, InitialRipplesComeFromTheHostGenerator) {
  sim::Kernel k;
  sim::Params p;
  p.applyInitialForces = true;
  // Rebuild reads applyInitialForces, so the parameters have to be set before it.
  k.SetParams(p);
  sim::SeededRandom r(3);
  ASSERT_TRUE(k.Rebuild(sim::GridDef{}, &r));
  int moving = 0;
  // The ripples push in depth alone, by at most 0.2. The count below guards against passing with a
  // body that got no ripples.
  for (const Vec3& v : k.state().velocity) {
    EXPECT_LE(std::fabs(v.z), 0.2f);
    EXPECT_EQ(v.x, 0.f);
    moving += v.z != 0.f;
  }
  EXPECT_GT(moving, 100);
}

TEST(Rebuild, RefusedGridKeepsTheBody) {
  Logged log;
  sim::Kernel k(log.Sink());
  ASSERT_TRUE(k.Rebuild({.xmax = 10, .ymax = 12, .xSize = 2, .ySize = 3}));
  // This velocity is a marker. A build that goes through leaves velocities at zero, so finding the
  // 1 again after a refusal shows that the old body was not touched.
  k.mutableState().velocity[11] = {0, 0, 1};
  // Too few columns, no rows, negative counts, a product of 10,000,000,000 vertices that no 32-bit
  // int can hold, a size that is not a number and a size of zero. Fields not named keep their
  // defaults.
  struct Case { sim::GridDef grid; } cases[] = {
      {{.xmax = 2, .ymax = 40}}, {{.xmax = 40, .ymax = 0}}, {{.xmax = -5, .ymax = -5}},
      {{.xmax = 100000, .ymax = 100000}}, {{.xSize = NAN}}, {{.ySize = 0}}};
  for (const auto& c : cases) {
    EXPECT_FALSE(k.Rebuild(c.grid));
    EXPECT_EQ(k.setup().grid.xmax, 10);
    EXPECT_EQ(k.state().velocity[11].z, 1.f);
  }
  // One line for each refusal, and none for the good build above.
  EXPECT_EQ(log.lines.size(), std::size(cases));
  EXPECT_THAT(log.lines[0], testing::HasSubstr("2 x 40"));

  // The very first build falls back to the default grid.
  sim::BodySetup setup;
  sim::BodyState state;
  // The result is false although a body was built: here false means that the requested grid was
  // refused, not that setup and state are empty.
  EXPECT_FALSE(sim::Rebuild({.xmax = 1, .ymax = 1}, {}, nullptr, setup, state, {}));
  EXPECT_EQ(setup.vertexCount, 41 * 82);
}

// ---------------------------------------------------------------------------------------------
// Frame step

TEST(FrameStep, SubStepCounts) {
  // A sub-step covers at most 0.4, rounded up: 0.41 needs 2, and 1.61 / 0.4 = 4.03 needs 5. No
  // move still takes one, and the cap of 5 also catches infinite and NaN lengths, which could not
  // be turned into a count.
  struct Case { float len; int n; } cases[] = {
      {0.f, 1}, {0.4f, 1}, {0.41f, 2}, {1.2f, 3}, {1.6f, 4}, {1.61f, 5}, {100.f, 5},
      {INFINITY, 5}, {NAN, 5}};
  for (const auto& c : cases) EXPECT_EQ(sim::SubStepCount(c.len), c.n) << c.len;
}

TEST(FrameStep, RestShapeIsKeptWithoutTouches) {
  FpTraps traps;
  sim::Kernel k;
  FakeHost host;
  ScriptedRandom random;
  for (int f = 0; f < 40; ++f) k.Step({}, host, random);
  const auto& o = k.setup().origPos;
  const auto pos = k.state().newPos();
  // Equality and not nearness: at rest a spring has to give exactly nothing, since even a rounding
  // error would add up frame after frame in an idle body.
  for (size_t i = 0; i < o.size(); ++i) ASSERT_EQ(pos[i], o[i]) << i;  // exactly
}

TEST(FrameStep, DecayRuleAndPhysicsSpeedEasing) {
  FpTraps traps;
  // While the speed is well above its target the damping is 0.3, otherwise the normal 0.01. The
  // last two rows bracket the switch: an excess of 0.06 still brakes, 0.05 no longer does.
  struct Case { float current, target, wantDecay; } cases[] = {
      {1.f, 1.f, 0.01f}, {1.f, 0.5f, 0.3f}, {0.56f, 0.5f, 0.3f}, {0.55f, 0.5f, 0.01f}};
  for (const auto& c : cases) {
    sim::Params p;
    p.stretchFactor = 0.f;  // springs off: the velocity pass alone
    p.physicsSpeed = c.target;
    sim::Kernel k;
    k.SetParams(p);
    k.SetCurrentPhysicsSpeed(c.current);
    const int v = k.setup().vi(10, 10);
    k.mutableState().velocity[v] = {0, 0, 1};
    FakeHost host;
    ScriptedRandom random;
    const sim::StepResult r = k.Step({}, host, random);
    EXPECT_FLOAT_EQ(k.state().velocity[v].z, 1.f - c.wantDecay) << c.current;
    // The total is 1 even where damping takes the velocity down to 0.7, so it reflects the speed
    // before the decay.
    EXPECT_FLOAT_EQ(r.movementTotal, 1.f);
    // The strength is the fourth power of the speed that the step began with; the easing checked
    // below affects the next step. A speed of 0.56 gives about 0.098.
    EXPECT_FLOAT_EQ(k.state().physicsStrength, c.current * c.current * c.current * c.current);
    // At 40 fps the excess keeps 80 %.
    EXPECT_NEAR(k.state().currentPhysicsSpeed, c.target + (c.current - c.target) * 0.8f, 1e-6);
  }
  sim::Kernel k;
  k.SetCurrentPhysicsSpeed(2.f);
  FakeHost host;
  ScriptedRandom random;
  sim::FrameInput in;
  in.dt = 0.f;
  k.Step(in, host, random);
  // The factor is the share of the excess kept: no time passed keeps none (as the easing rule
  // reads), half a reference frame keeps 1 - 0.2^0.5.
  EXPECT_FLOAT_EQ(k.state().currentPhysicsSpeed, 1.f);
  k.SetCurrentPhysicsSpeed(2.f);
  in.dt = 1.f / 80.f;
  k.Step(in, host, random);
  // The square root of 0.2 is 0.447, so 0.553 of the excess stays and the speed goes from 2 to
  // about 1.553.
  EXPECT_NEAR(k.state().currentPhysicsSpeed, 1.f + (1.f - std::pow(0.2f, 0.5f)), 1e-5);
}

TEST(FrameStep, FrozenOutsidePlayMode) {
  sim::Kernel k;
  FakeHost host;
  ScriptedRandom random;
  // A moving vertex and a touch give the step something to change. A body at rest would keep its
  // hash even if the step did run.
  k.mutableState().velocity[500] = {0, 0, 1};
  const uint64_t before = k.Hash();
  sim::FrameInput in;
  in.playMode = false;
  const sim::Touch t = MakeTouch({0, 0, 0}, {1, 0, 0}, true, false);
  in.touches = {&t, 1};
  const sim::StepResult r = k.Step(in, host, random);
  EXPECT_FALSE(r.stepped);
  EXPECT_EQ(k.Hash(), before);
  EXPECT_TRUE(k.events().List().empty());
}

TEST(FrameStep, TouchEventsAndCreditsInOrder) {
  QuietKernel q;
  // Down, moving, with the hint shown: down event, hint hidden.
  auto r = q.Step({MakeTouch({0, 0, 0}, {0.1f, 0, 0}, true, false, 3)}, 1.f, true);
  EXPECT_THAT(Types(q.k.events()),
              testing::ElementsAre(EventType::TouchDown, EventType::HideOnboardPanel));
  EXPECT_TRUE(r.isFingerActive);
  EXPECT_FLOAT_EQ(r.targetSlimeMoveAudioVol, 1.f);
  // Lifted: credits, then the stop sound (from the release inside the finger rule).
  q.Step({MakeTouch({0.1f, 0, 0}, {0.1f, 0, 0}, false, true, 3)}, 2.f);
  // The list holds the events of the latest step alone: the down event of the step before is gone.
  EXPECT_THAT(Types(q.k.events()),
              testing::ElementsAre(EventType::AddCredits, EventType::PlayStopSound));
  EXPECT_EQ(CreditsOf(q.k.events()), sim::FINGER_UP_CREDIT);
  // Lifted again within half a second: no credits.
  q.Step({MakeTouch({0.1f, 0, 0}, {0.1f, 0, 0}, false, true, 4)}, 2.4f);
  // 0.4 s after the payment at 2.0.
  EXPECT_EQ(CreditsOf(q.k.events()), 0);
  // This lift comes 0.51 s after the paid one but just 0.11 s after the refused one. That it pays
  // shows that a refused lift does not start the wait again.
  q.Step({MakeTouch({0.1f, 0, 0}, {0.1f, 0, 0}, false, true, 4)}, 2.51f);
  EXPECT_EQ(CreditsOf(q.k.events()), sim::FINGER_UP_CREDIT);
}

TEST(FrameStep, DemoTouchNeverEarnsNorActivates) {
  QuietKernel q;
  sim::FrameInput in;
  // Everything here would make a real touch count: it is lifted, it moves, the hint is shown and
  // no payment came before. The one difference is that it arrives as the demo touch.
  in.now = 5.f;
  in.onboardPanelShown = true;
  in.demoTouch = MakeTouch({0, 0, 0}, {1, 0, 0}, false, true, sim::kDemoTouchIndex);
  const sim::StepResult r = q.k.Step(in, q.host, q.random);
  EXPECT_FALSE(r.isFingerActive);
  EXPECT_EQ(CreditsOf(q.k.events()), 0);
  EXPECT_THAT(Types(q.k.events()), testing::Not(testing::Contains(EventType::HideOnboardPanel)));
}

TEST(FrameStep, HeldFingerKeepsPressing) {
  QuietKernel q;
  // Start and end are the same point, so there is no sideways move. With springs off nothing pulls
  // the vertex back, and each frame has to press on from the depth that the last one left.
  const Vec3 at = q.Rest(5, 5);
  float last = q.Pos(5, 5).z;
  for (int f = 0; f < 3; ++f) {
    q.Step({MakeTouch(at, at)});
    const float z = q.Pos(5, 5).z;
    EXPECT_GT(z, last) << f;
    last = z;
  }
}

// ---------------------------------------------------------------------------------------------
// Finger rule

TEST(Finger, WeightCurve) {
  // The function takes the squared share of the radius, hence c.r * c.r in the call. A weight of a
  // quarter is the limit for pressing: full strength reaches it at 0.811 of the radius, half
  // strength already at 0.748. A hugely negative strength must end at 0, not below it.
  struct Case { float r, strength, w, tol; } cases[] = {
      {0.f, 1.f, 1.f, 2e-6f}, {0.75f, 1.f, 0.5f, 1e-6f}, {0.811f, 1.f, 0.25f, 2e-3f},
      {0.748f, 0.5f, 0.25f, 2e-3f}, {0.f, -1000.f, 0.f, 1e-30f}};
  for (const auto& c : cases)
    EXPECT_NEAR(sim::FingerWeight(c.r * c.r, c.strength), c.w, c.tol) << c.r;
}

// Whether the step's pressed flags are set exactly where some sub-step's weight exceeds 0.25
// (from the positions `read` before the touch); gives how many are pressed.
int CheckPressedWhereTheWeightExceedsAQuarter(const sim::Kernel& k, const std::vector<Vec3>& read,
                                              Vec3 from, Vec3 to, const sim::Params& p) {
  const sim::BodySetup& s = k.setup();
  const Vec3 delta = to - from;
  const int n = sim::SubStepCount(delta.magnitude());
  // Callers have to pass a move longer than 1.6, so that the full five sub-steps are checked.
  EXPECT_EQ(n, 5);
  int pressed = 0;
  for (int i = 0; i < s.vertexCount; ++i) {
    // Border vertices are fixed for good and take no part in pressing, whatever the finger's
    // weight there.
    if (s.isFixed[i]) continue;
    bool want = false;
    for (int k2 = 0; k2 < n; ++k2) {
      // Sub-step points lie at 0, 1/5, 2/5, 3/5 and 4/5 of the way, so the end of the touch itself
      // is not one of them. All five are tested against the same positions, because a touch places
      // the vertices in its last sub-step.
      const Vec3 fp = from + delta * (static_cast<float>(k2) / static_cast<float>(n));
      const float dx = read[i].x - fp.x, dy = read[i].y - fp.y;
      const float d2 = dx * dx + dy * dy, r2 = p.fingerRadius * p.fingerRadius;
      // A NaN coordinate makes the distance comparison false, so such a vertex is expected to stay
      // unpressed without a case of its own.
      want = want || (d2 <= r2 && sim::FingerWeight(d2 / r2, p.fingerStrength) > 0.25f);
    }
    const bool got = (k.state().flags[i] & sim::kCurFixed) != 0;
    EXPECT_EQ(got, want) << i << " strength " << p.fingerStrength;
    // Stops at the first mismatch, to avoid thousands of failure messages; the count returned is
    // then incomplete.
    if (got != want) break;
    pressed += want;
  }
  return pressed;
}

// One fast finger across a fine body (121 x 161) that `prepare` changed first; checks its
// presses as above and gives how many.
int PressedByAFastFinger(const sim::Params& p,
                         const std::function<void(sim::BodyState&, const sim::BodySetup&)>& prepare) {
  QuietKernel q(p);
  EXPECT_TRUE(q.k.Rebuild({.xmax = 121, .ymax = 161, .xSize = 8.5f, .ySize = 17.f}));
  prepare(q.k.mutableState(), q.k.setup());
  // Copied after `prepare` and before the step, because the step moves the vertices and the check
  // needs the places the finger found.
  const std::vector<Vec3> read(q.k.state().newPos().begin(), q.k.state().newPos().end());
  // The move is (5.2, 2.8), about 5.9 long, which gives five sub-steps about 1.2 apart.
  const Vec3 from{-2.9f, -1.1f, 0}, to{2.3f, 1.7f, 0};
  q.Step({MakeTouch(from, to)});
  return CheckPressedWhereTheWeightExceedsAQuarter(q.k, read, from, to, p);
}

// Every sub-step of a touch presses exactly the interior vertices where the finger's weight
// exceeds 0.25, many of them near that edge here (a fine grid, positions jittered).
TEST(Finger, EverySubStepPressesWhereTheWeightExceedsAQuarter) {
  FpTraps traps;
  for (const float strength : {1.f, 0.37f, 2.5f}) {
    sim::Params p;
    p.fingerStrength = strength;
    p.fingerRadius = 1.3f;
    // The lower bound on the count keeps the test from passing because the finger met hardly
    // anything.
    EXPECT_GT(PressedByAFastFinger(p, [](sim::BodyState& st, const sim::BodySetup&) {
      // The generator starts anew for each strength, so all three see the same jitter. At 0.01 it
      // is small beside the column spacing of 8.5 / 120 = 0.07.
      sim::SeededRandom r(3);
      for (Vec3& v : st.pos[st.write]) v += Vec3{r.Range(-0.01f, 0.01f), r.Range(-0.01f, 0.01f), 0.f};
    }), 500);
  }
}

// A vertex with a NaN coordinate (first of its block of the touch pass, in its second half, or
// else) is not pressed and keeps no vertex near it from being pressed. Without traps: comparing
// a NaN raises one.
TEST(Finger, ANaNVertexNeitherPressesNorHidesItsNeighbours) {
  sim::Params p;
  p.fingerRadius = 1.3f;
  EXPECT_GT(PressedByAFastFinger(p, [](sim::BodyState& st, const sim::BodySetup& s) {
    for (int y = 60; y < 100; y += 3) {
      // Even rows start at column 1 and odd rows at column 5. With blocks of eight from column 1,
      // the NaN is the first or the fifth vertex of its block.
      for (int x = 1 + 4 * (y % 2); x < 120; x += 8) st.pos[st.write][s.vi(x, y)].x = NAN;
      // These go into the row above, which the loop over every third row leaves free of NaN in x,
      // at columns 2 to 9.
      st.pos[st.write][s.vi(2 + y % 8, y + 1)].y = NAN;
    }
  }), 300);
}

// A NaN in a block of the touch pass leaves the others in its bounds: a finger left of the
// block that reaches only the block's first vertex presses it.
TEST(Finger, ANaNInABlockKeepsItsFirstVertexInReach) {
  sim::Params p;
  p.fingerRadius = 1.3f;
  for (const int nanColumn : {18, 21, 24}) {  // first vertex 17: its block is columns 17 to 24
    QuietKernel q(p);
    ASSERT_TRUE(q.k.Rebuild({.xmax = 121, .ymax = 161, .xSize = 8.5f, .ySize = 17.f}));
    const sim::BodySetup& s = q.k.setup();
    sim::BodyState& st = q.k.mutableState();
    st.pos[st.write][s.vi(nanColumn, 80)].x = NAN;
    const Vec3 first = st.pos[st.write][s.vi(17, 80)];
    // The finger is 0.78 * 1.3 = 1.014 from column 17, inside the pressing reach of 0.811 * 1.3 =
    // 1.054. Column 18 is 0.07 further, at 1.085, and so just outside it.
    const Vec3 fp = first - Vec3{0.78f * p.fingerRadius, 0, 0};  // within 0.811 of the radius
    q.Step({MakeTouch(fp, fp)});
    EXPECT_NE(q.k.state().flags[s.vi(17, 80)] & sim::kCurFixed, 0) << nanColumn;
    // The nearest neighbour that is not NaN must stay free: column 18, or 19 when 18 holds the
    // NaN. This proves that the finger reached the first vertex alone.
    EXPECT_EQ(q.k.state().flags[s.vi(18 + (nanColumn == 18), 80)] & sim::kCurFixed, 0);
  }
}

// Beyond the sure reach no weight exceeds a quarter (checked float by float just past the
// bound, then across the reach), and the bound is tight: just inside it the weight is near one
// quarter. Degenerate fingers keep the whole reach.
TEST(Finger, SureReachBoundsTheWeightAboveAQuarter) {
  FpTraps traps;
  for (const float radius : {1.f, 1.3f, 0.05f, 40.f}) {
    for (const float strength : {1.f, 0.37f, 2.5f, -0.5f}) {
      const float r2 = radius * radius;
      // The bound is a squared distance like r2, so it can be compared with d2 without a root.
      const float bound = sim::SureReach(r2, strength);
      ASSERT_LE(bound, r2);
      float d2 = bound;
      // Walks up to 4000 neighbouring floats, because an error in rounding the bound would show
      // right beside it and slip through the coarse steps below.
      for (int k = 0; k < 4000 && d2 < r2; ++k) {
        d2 = std::nextafter(d2, r2);
        ASSERT_LE(sim::FingerWeight(d2 / r2, strength), 0.25f) << radius << " " << strength;
      }
      for (int k = 1; k <= 1000; ++k) {
        const float far = bound + (r2 - bound) * static_cast<float>(k) / 1000.f;
        if (far > bound) {
          ASSERT_LE(sim::FingerWeight(far / r2, strength), 0.25f) << far;
        }
      }
      EXPECT_NEAR(sim::FingerWeight(bound / r2, strength), 0.25f, 0.002f) << radius << " " << strength;
    }
  }
  // At strength -1 and below, the whole squared radius is returned, so no vertex is skipped on the
  // bound's account. The -0.5 in the loop above still has a proper bound. A radius of 0 gives a
  // reach of 0.
  EXPECT_EQ(sim::SureReach(1.f, -1.f), 1.f);
  EXPECT_EQ(sim::SureReach(1.f, -3.f), 1.f);
  EXPECT_EQ(sim::SureReach(0.f, 1.f), 0.f);
}

TEST(Finger, ReleaseKickPerSubStep) {
  FpTraps traps;
  // One sub-step kicks by -1.2, which is -2 times the stickiness of 0.6. A move of 2 has five
  // sub-steps and gives 5 * -1.2 = -6, so the kicks add up. The radius of 5 keeps the vertex well
  // within reach of all five.
  struct Case { float stickiness; float dx; float radius; float wantVz; } cases[] = {
      {0.f, 0.f, 1.f, 0.f}, {0.6f, 0.f, 1.f, -1.2f}, {0.6f, 2.f, 5.f, -6.f}};
  for (const auto& c : cases) {
    sim::Params p;
    p.materialStickiness = c.stickiness;
    p.fingerRadius = c.radius;
    QuietKernel q(p);
    const Vec3 mid = q.Rest(20, 20);
    const Vec3 d{c.dx, 0, 0};
    // The vertex lies at 0.4 of the way, right under the third of the five sub-steps and at most
    // 0.8 from the others.
    q.Step({MakeTouch(mid - d * 0.4f, mid + d * 0.6f, false, true)});
    EXPECT_FLOAT_EQ(q.k.state().velocity[q.k.setup().vi(20, 20)].z, c.wantVz) << c.dx;
  }
}

// Finger point of the last sub-step right on vertex (5, 5) of a flat region.
struct Press {
  QuietKernel q;
  Vec3 rest;
  explicit Press(sim::Params p, Vec3 delta) : q(p) {
    rest = q.Rest(5, 5);
    const int n = sim::SubStepCount(delta.magnitude());
    // Sets the start back so that the last sub-step, at (n - 1) / n of the way, meets the vertex.
    // A move of 1 has three sub-steps, so it starts 2/3 before the vertex. The weight there is the
    // greatest possible, which keeps the expected values simple.
    const Vec3 last = rest - delta * (static_cast<float>(n - 1) / static_cast<float>(n));
    q.Step({MakeTouch(last, last + delta)});
  }
  Vec3 Pos() const { return q.Pos(5, 5); }
};

TEST(Finger, NeighbourLimitCancelsTheSidewaysMoveOnly) {
  FpTraps traps;
  const float w = sim::FingerWeight(0.f, 1.f);
  // The limit cancels the sideways move altogether instead of shortening it. The rows bracket it:
  // between 1.0 and 1.6 along x in both directions, and between 1.5 and 1.8 along y.
  struct Case { Vec3 delta; bool moves; } cases[] = {
      {{1.0f, 0, 0}, true}, {{1.6f, 0, 0}, false}, {{-1.6f, 0, 0}, false},
      {{0, 1.5f, 0}, true}, {{0, 1.8f, 0}, false}};
  for (const auto& c : cases) {
    Press p({}, c.delta);
    const Vec3 got = p.Pos();
    if (c.moves) {
      // The vertex moves by the whole delta times the weight, although the touch ran in several
      // sub-steps: the shares are not added up, and the last sub-step places it.
      EXPECT_FLOAT_EQ(got.x, p.rest.x + c.delta.x * w) << c.delta.x << "," << c.delta.y;
      EXPECT_FLOAT_EQ(got.y, p.rest.y + c.delta.y * w);
    } else {
      EXPECT_EQ(got.x, p.rest.x) << c.delta.x << "," << c.delta.y;
      EXPECT_EQ(got.y, p.rest.y);
    }
    EXPECT_GT(got.z, 0.f);  // pressed in depth either way
    // A vertex whose sideways move was refused still counts as pressed and is held against the
    // springs.
    EXPECT_TRUE(p.q.k.state().IsCurrentlyFixed(p.q.k.setup(), p.q.k.setup().vi(5, 5)));
  }
}

TEST(Finger, DepthFollowsPressStrength) {
  FpTraps traps;
  const float w = sim::FingerWeight(0.f, 1.f);
  struct Case { float ps; } cases[] = {{0.5f}, {-0.5f}, {0.f}};
  for (const auto& c : cases) {
    sim::Params prm;
    prm.fingerPressStrength = c.ps;
    Press p(prm, {0, 0, 0});
    // For 0.5 and a weight near 1, X is 1.7 and Y is 0.5. The one nearer to zero wins, which takes
    // min for a positive and max for a negative strength. The depth is then 6 * (0.5 - 0.35) / 10
    // = 0.09.
    const float X = (0.5f * w + 0.5f) * 3.4f * c.ps, Y = 0.f + w * c.ps;
    const float pz = c.ps > 0 ? std::min(X, Y) : std::max(X, Y);
    EXPECT_FLOAT_EQ(p.Pos().z, 6.f * (pz + 0.7f * (0.f - pz)) / 10.f) << c.ps;
  }
}

TEST(Finger, FlipProtectionLevels) {
  FpTraps traps;
  const float w = sim::FingerWeight(0.f, 1.f);
  const float cell = 8.5f / 40.f;
  // Levels work in bands, and the rows sit on their edges. Below 50 the full move goes through,
  // from 50 to 75 it ends at nine tenths of a cell (0.9 * 0.2125 = 0.19 of the 1 asked for), and
  // from 76 the vertex does not move.
  struct Case { int level; float wantDx; bool keepsAll; } cases[] = {
      {0, w * 1.f, false}, {49, w * 1.f, false}, {50, 0.9f * cell, false},
      {75, 0.9f * cell, false}, {76, 0.f, true}, {100, 0.f, true}};
  for (const auto& c : cases) {
    sim::Params prm;
    prm.flipProtectionLevel = static_cast<sim::FlipProtectionLevel>(c.level);
    Press p(prm, {1.f, 0, 0});
    EXPECT_NEAR(p.Pos().x - p.rest.x, c.wantDx, 1e-5) << c.level;
    EXPECT_NEAR(p.Pos().y, p.rest.y, 1e-5) << c.level;
    if (c.keepsAll) {
      EXPECT_EQ(p.Pos(), p.rest) << c.level;  // depth included
    }
  }
}

TEST(Finger, HandleTriangleFlipCases) {
  // A vertex moves from a1 to a2 against the line through b1 and b2. The nine tenths count up to
  // the crossing and not to the target: the line at x = 1 gives 0.9, although a2 is at 2. Depth
  // plays no part in the test and is taken from a2.
  struct Case { Vec3 a1, a2, b1, b2, want; } cases[] = {
      // Crossing a vertical line: stop at nine tenths of the way.
      {{0, 0, 0}, {2, 0, 5}, {1, -1, 0}, {1, 1, 0}, {0.9f, 0, 5}},
      // Moving away from the line: unchanged.
      {{0, 0, 0}, {-2, 0, 5}, {1, -1, 0}, {1, 1, 0}, {-2, 0, 5}},
      // Parallel: unchanged.
      {{0, 0, 0}, {2, 0, 1}, {0, 1, 0}, {3, 1, 0}, {2, 0, 1}},
      // Equal x, judged on y.
      {{0, 0, 0}, {0, -2, 1}, {-1, -1, 0}, {1, -1, 0}, {0, -0.9f, 1}},
      // Identical points: the target itself.
      {{1, 1, 0}, {1, 1, 3}, {0, 0, 0}, {2, 0, 0}, {1, 1, 3}}};
  for (const auto& c : cases) {
    const Vec3 got = sim::HandleTriangleFlip(c.a1, c.a2, c.b1, c.b2);
    EXPECT_NEAR(got.x, c.want.x, 1e-6);
    EXPECT_NEAR(got.y, c.want.y, 1e-6);
    // Compared exactly, as z is passed on from the target without any arithmetic.
    EXPECT_EQ(got.z, c.want.z);
  }
}

TEST(Finger, ZeroRadiusTouchesNothing) {
  FpTraps traps;
  sim::Params p;
  p.fingerRadius = 0.f;
  QuietKernel q(p);
  // The finger sits right on a vertex, so the squared distance and the squared radius are both 0.
  // A weight computed from their quotient would be 0 / 0, which the traps turn into a failure.
  const Vec3 at = q.Rest(5, 5);
  const std::vector<Vec3> before(q.k.state().newPos().begin(), q.k.state().newPos().end());
  q.Step({MakeTouch(at, at)});
  // The lift is tried as well, because a release changes velocities on a path of its own.
  q.Step({MakeTouch(at, at, false, true)});
  for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(q.k.state().newPos()[i], before[i]) << i;
  for (uint8_t f : q.k.state().flags) ASSERT_EQ(f, 0);
  for (const Vec3& v : q.k.state().velocity) ASSERT_EQ(v, Vec3{});
}

// ---------------------------------------------------------------------------------------------
// Springs, normals and refraction

// The spring pass as the formula reads, for comparison with the kernel's sweep.
void ReferenceSprings(const sim::BodySetup& s, std::vector<Vec3>& p, std::vector<Vec3>& v,
                      const std::vector<uint8_t>& flags, float ps, float sf, float tight) {
  auto fixedNow = [&](int i) { return s.isFixed[i] || (flags[i] & sim::kCurFixed); };
  // Order matters: every spring moves both ends at once, and the next one reads the moved
  // positions. Visiting the vertices in another order would give another result.
  for (int i : s.sweepOrder) {
    for (const sim::Spring& c : s.SpringsOf(i)) {
      const int j = c.j;
      Vec3 d = p[j] - p[i];
      const float L = d.magnitude();
      // The rest length is scaled by 2 - tight. At 1 a spring at its rest length gives nothing, at
      // 2 the rest length drops out and the spring pulls by its whole length. The test for L > 0
      // avoids dividing by zero when both ends coincide.
      if (L > 0) d = d * c.strength * ps * sf * (1.f - c.restDistance * (2.f - tight) / L);
      else d = {};
      // A free end takes the change in velocity and position. A fixed end in a bubble slides in x
      // and y without gaining velocity, and any other fixed end stays.
      if (!fixedNow(i)) { v[i] += d; p[i] += d; }
      else if (flags[i] & sim::kBubble) { p[i] += Vec3{d.x, d.y, 0}; }
      if (!fixedNow(j)) { v[j] -= d; p[j] -= d; }
      else if (flags[j] & sim::kBubble) { p[j] -= Vec3{d.x, d.y, 0}; }
    }
  }
}

// The sweep runs in waves; it keeps the sequential result when every position sees the
// vertices that touch it (the vertex itself and its springs' ends) in sweep order, each in its
// own wave, and every sweep position is stepped once, in its part of the sweep.
TEST(Springs, WavesKeepTheSweepOrderOfEveryPosition) {
  for (const sim::GridDef grid :
       {sim::GridDef{3, 3, 2.f, 2.f}, sim::GridDef{4, 5, 2.f, 3.f}, sim::GridDef{9, 7, 3.f, 3.f},
        sim::GridDef{40, 80, 8.5f, 17.f}, sim::GridDef{}}) {
    sim::Kernel k;
    ASSERT_TRUE(k.Rebuild(grid));
    const sim::BodySetup& s = k.setup();
    const int n = s.vertexCount;
    // Four boundaries mark three parts, given as wave numbers; the last one must equal the number
    // of waves.
    const auto& part = s.sweepPartWaves;
    ASSERT_EQ(part[0], 0);
    ASSERT_EQ(part[3] + 1, static_cast<int>(s.waveBegin.size()));
    // Sweep rows count outward from the middle, not up the grid. The default grid is split at 2
    // and 42 of its 82 rows. On a 3 x 3 grid both inner limits are 2, so the middle part is empty.
    const int partRows[4] = {0, std::min(2, s.ymid + 1), s.ymid + 1, grid.ymax};
    std::vector<int> posOf(n);  // sweep position of each vertex
    for (int pos = 0; pos < n; ++pos) posOf[s.sweepOrder[pos]] = pos;
    std::vector<int> waveOf(n, -1);
    for (int w = 0; w + 1 < static_cast<int>(s.waveBegin.size()); ++w) {
      // Finds the last part that starts at or before wave w, which also steps over empty parts
      // that share a boundary.
      const int p = static_cast<int>(std::upper_bound(part.begin(), part.end(), w) - part.begin()) - 1;
      for (int q = s.waveBegin[w]; q < s.waveBegin[w + 1]; ++q) {
        const int pos = posOf[s.waveOrder[q]];
        ASSERT_EQ(waveOf[pos], -1) << "stepped twice";
        waveOf[pos] = w;
        ASSERT_GE(pos / grid.xmax, partRows[p]);  // sweep row of the position in its part
        ASSERT_LT(pos / grid.xmax, partRows[p + 1]);
        const int springs = s.springCount[s.sweepOrder[pos]];
        // Within a wave the vertices with six springs come first, and waveSix says how many there
        // are. This lets the sweep treat them in one run without asking for each count.
        EXPECT_EQ(q - s.waveBegin[w] < s.waveSix[w], springs == 6);
      }
    }
    std::vector<int> lastPos(n, -1), lastWave(n, -1);
    for (int pos = 0; pos < n; ++pos) {
      ASSERT_NE(waveOf[pos], -1) << "never stepped";
      const int i = s.sweepOrder[pos];
      std::vector<int> touched = {i};
      for (const sim::Spring& sp : s.SpringsOf(i)) touched.push_back(sp.j);
      // Positions are walked in sweep order, so the waves that touch a given vertex have to rise
      // strictly. Two in the same wave would write that vertex with no fixed order between them.
      for (int v : touched) {
        if (lastPos[v] >= 0) {
          ASSERT_LT(lastWave[v], waveOf[pos])
              << grid.xmax << " x " << grid.ymax << ": vertex " << v << " seen by sweep positions "
              << lastPos[v] << " and " << pos;
        }
        lastPos[v] = pos;
        lastWave[v] = waveOf[pos];
      }
    }
  }
}

TEST(Springs, SweepMatchesTheFormulaUpToRounding) {
  FpTraps traps;
  struct Case { float tight; float speed; } cases[] = {{1.f, 1.f}, {2.f, 1.f}, {0.5f, 0.7f},
                                                       {1.f, 0.f}};
  for (const auto& c : cases) {
    sim::Params prm;
    prm.tightnessFactor = c.tight;
    prm.velocityDecay = 0.f;
    sim::Kernel k;
    k.SetParams(prm);
    k.SetCurrentPhysicsSpeed(c.speed);
    sim::SeededRandom r(11);
    auto& st = k.mutableState();
    for (int i = 0; i < k.setup().vertexCount; ++i) {
      // Border vertices stay at rest; the sweep could not move them back.
      if (k.setup().isFixed[i]) continue;
      st.pos[st.write][i] += Vec3{r.Range(-0.05f, 0.05f), r.Range(-0.05f, 0.05f), r.Range(-0.2f, 0.2f)};
    }
    // Two coincident free vertices: their spring gives nothing.
    st.pos[st.write][k.setup().vi(9, 9)] = st.pos[st.write][k.setup().vi(10, 9)];
    // A sticky-bubble-like fixed patch that slides.
    for (int v : {k.setup().vi(20, 30), k.setup().vi(21, 30)}) st.flags[v] = sim::kBubble | sim::kCurFixed;
    // Copied after all changes to the state and before the step, so that the reference and the
    // kernel start from the same body.
    std::vector<Vec3> p = st.pos[st.write];
    // The kernel's velocities start at zero too and damping is off, so what is there after the
    // step comes from the springs alone.
    std::vector<Vec3> v(p.size());
    // The same fourth power that the step applies. For a speed of 0 the springs then give nothing,
    // and the body has to stay as it was jittered.
    const float ps = std::pow(c.speed, 4.f);
    ReferenceSprings(k.setup(), p, v, st.flags, ps, prm.stretchFactor, c.tight);
    FakeHost host;
    ScriptedRandom random;
    k.Step({}, host, random);
    const auto got = k.state().newPos();
    for (size_t i = 0; i < p.size(); ++i) {
      ASSERT_NEAR(got[i].x, p[i].x, 2e-5) << i << " tight " << c.tight;
      ASSERT_NEAR(got[i].y, p[i].y, 2e-5) << i;
      ASSERT_NEAR(got[i].z, p[i].z, 2e-5) << i;
      ASSERT_NEAR(k.state().velocity[i].z, v[i].z, 2e-5) << i;
    }
    EXPECT_EQ(got[k.setup().vi(20, 30)].z, p[k.setup().vi(20, 30)].z);  // slides, keeps depth
  }
}

TEST(Springs, TightnessTwoPullsByTheWholeLength) {
  FpTraps traps;
  sim::Params prm;
  prm.tightnessFactor = 2.f;
  sim::Kernel k;
  k.SetParams(prm);
  ASSERT_TRUE(k.Rebuild({.xmax = 3, .ymax = 3, .xSize = 2, .ySize = 2}));
  // Only the centre is free; its first spring (to the fixed right neighbour) moves it by
  // 0.49 of the difference.
  auto& st = k.mutableState();
  // In a 3 x 3 grid index 4 is the centre and 5 its right neighbour, which belongs to the border.
  const Vec3 c0 = st.pos[st.write][4];
  const Vec3 r0 = st.pos[st.write][5];
  std::vector<Vec3> p = st.pos[st.write];
  std::vector<Vec3> v(9);
  ReferenceSprings(k.setup(), p, v, st.flags, 1.f, 0.49f, 2.f);
  FakeHost host;
  ScriptedRandom random;
  k.Step({}, host, random);
  EXPECT_NEAR(k.state().newPos()[4].x, p[4].x, 1e-6);
  EXPECT_EQ(k.state().newPos()[5], r0);  // fixed end untouched
  // Columns are 2 / 2 = 1 apart, so the first spring pulls by 0.49 in x. The other springs act
  // after it, which is why the final position is compared with the reference and not with this
  // value.
  const Vec3 first = (r0 - c0) * 0.49f;
  EXPECT_GT(first.x, 0.f);
}

TEST(Refraction, NumbersAndSwitchingOff) {
  FpTraps traps;
  sim::Kernel k;
  sim::BodyState& st = k.mutableState();
  const auto& s = k.setup();
  // Without slopes the texture coordinates must equal the rest ones at any level.
  for (auto& p : st.pos[st.write]) p.z = 0.f;  // flat sheet
  ASSERT_TRUE(sim::CalculateRefractions(s, st, 0.5f));
  for (int i = 0; i < s.vertexCount; ++i) {
    ASSERT_NEAR(st.uvs[i].x, s.restUvs[i].x, 1e-6);
    ASSERT_NEAR(st.uvs[i].y, s.restUvs[i].y, 1e-6);
  }
  const int v = s.vi(10, 10);
  st.pos[st.write][v].z = -0.1f;
  sim::CalculateRefractions(s, st, 0.5f);
  // The dip of 0.1 times the level of 0.5 shifts both coordinates by 0.05.
  EXPECT_NEAR(st.uvs[v].x, s.restUvs[v].x + 0.05f, 1e-6);
  EXPECT_NEAR(st.uvs[v].y, s.restUvs[v].y + 0.05f, 1e-6);
  // Back to level 0: one more pass with zero slopes, then nothing.
  EXPECT_TRUE(sim::CalculateRefractions(s, st, 0.f));
  EXPECT_NEAR(st.uvs[v].x, s.restUvs[v].x, 1e-6);
  EXPECT_FALSE(st.isRefractionChanged);
  st.pos[st.write][v].x += 1.f;
  // False means that the pass was skipped; the coordinates keep their rest values even though a
  // vertex has moved since.
  EXPECT_FALSE(sim::CalculateRefractions(s, st, 0.f));
  EXPECT_NEAR(st.uvs[v].x, s.restUvs[v].x, 1e-6);
}

TEST(Normals, FaceTheViewer) {
  FpTraps traps;
  sim::Kernel k;
  sim::BodyState& st = k.mutableState();
  const auto& s = k.setup();
  st.pos[st.write][s.vi(10, 10)].z = 2.f;  // a spike
  sim::RecalcNormals(s, st);
  for (const Vec3& n : st.normals) {
    // The viewer is on the side of negative z, so no normal may point to positive z, not even on
    // the steep sides of the spike.
    ASSERT_LE(n.z, 0.f);
    ASSERT_NEAR(n.magnitude(), 1.f, 1e-5);
  }
  EXPECT_NEAR(st.normals[s.vi(30, 70)].z, -1.f, 1e-6);  // flat part
  EXPECT_LT(st.normals[s.vi(11, 10)].x, -0.5f);          // slope beside the spike
}

// The normal pass works on lanes of vertices; every inner normal must carry the bits of the
// one-vertex formula, on grids narrower than a lane group, exactly one group and wider.
TEST(Normals, InnerNormalsHaveTheBitsOfTheOneVertexFormula) {
  FpTraps traps;
  auto facing = [](Vec3 v) {
    const float m2 = v.sqrMagnitude();
    // Below a squared length of 1e-10 the factor becomes 0, which gives a zero normal instead of a
    // division by zero. The max keeps the root valid in that case as well.
    const float inv = (m2 > 1e-10f ? 1.f : 0.f) / std::sqrt(std::max(m2, 1e-10f));
    const float z = v.z * inv;
    // min(z, -z) turns z towards the viewer and leaves x and y as they are, so this is not a flip
    // of the whole vector.
    return Vec3{v.x * inv, v.y * inv, std::min(z, -z)};
  };
  // The inner rows are 7, 8, 17 and 39 vertices wide: less than a group of eight, exactly one, and
  // several with a rest.
  for (const sim::GridDef grid : {sim::GridDef{9, 7, 3.f, 3.f}, sim::GridDef{10, 13, 4.f, 5.f},
                                  sim::GridDef{19, 11, 5.f, 3.f}, sim::GridDef{}}) {
    sim::Kernel k;
    ASSERT_TRUE(k.Rebuild(grid));
    sim::BodyState& st = k.mutableState();
    const auto& s = k.setup();
    sim::SeededRandom random(3);
    std::vector<Vec3>& p = st.pos[st.write];
    for (Vec3& v : p) v += Vec3{random.Range(-0.05f, 0.05f), random.Range(-0.05f, 0.05f),
                                random.Range(-0.4f, 0.4f)};
    p[s.vi(1, 1)] = p[s.vi(2, 1)];  // a degenerate corner: a zero edge
    sim::RecalcNormals(s, st);
    for (int y = 1; y < grid.ymax - 1; ++y) {
      for (int x = 1; x < grid.xmax - 1; ++x) {
        const int i = s.vi(x, y);
        const Vec3 c = p[i];
        const Vec3 U = p[i + grid.xmax] - c, UR = p[i + grid.xmax + 1] - c, R = p[i + 1] - c;
        const Vec3 D = p[i - grid.xmax] - c, DL = p[i - grid.xmax - 1] - c, L = p[i - 1] - c;
        // The brackets are part of the formula: float addition depends on its order, and a
        // different grouping could change the last bit.
        const Vec3 want = facing(((cross(U, UR) + cross(UR, R)) + (cross(R, D) + cross(D, DL))) +
                                 (cross(DL, L) + cross(L, U)));
        // Comparing bytes also tells 0 from -0, which == would treat as equal.
        ASSERT_EQ(std::memcmp(&want, &st.normals[i], sizeof want), 0)
            << grid.xmax << " x " << grid.ymax << " at " << x << ", " << y;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Bubbles

struct Bubbles {
  sim::Kernel k;
  FakeHost host;
  ScriptedRandom random;
  // At a frequency of 1 every step attempts a bubble without drawing for the chance first, which
  // Form relies on.
  explicit Bubbles(bool sticky, float frequency = 1.f) {
    sim::Params p;
    p.isStickyBubble = sticky;
    p.bubbleFrequency = frequency;
    k.SetParams(p);
  }
  // Time stays at 10 for all steps, so within one test a second payment would fall inside the half
  // second after the first.
  void StepWith(std::vector<sim::Touch> t = {}, bool onboard = false) {
    sim::FrameInput in;
    in.touches = t;
    in.now = 10.f;
    in.onboardPanelShown = onboard;
    k.Step(in, host, random);
  }
  void Form(int cx, int cy) {
    // The two scripted draws are taken as the column and row of the centre. A chance draw before
    // them would use up the first and shift the rest.
    random.ints = {cx, cy};
    StepWith();
  }
  int vi(int x, int y) const { return k.setup().vi(x, y); }
  uint8_t Flags(int x, int y) const { return k.state().flags[vi(x, y)]; }
};

TEST(Bubbles, StickyLifecycleAndPop) {
  FpTraps traps;
  // A real touch that moves hides the hint first, so its pop pays.
  struct Case { bool onboard; float move; int credits; } cases[] = {
      {false, 0.f, sim::FINGER_UP_CREDIT}, {true, 0.f, 0}, {true, 0.06f, sim::FINGER_UP_CREDIT}};
  for (const auto& c : cases) {
    Bubbles b(true);
    b.Form(10, 20);
    EXPECT_THAT(Types(b.k.events()),
                testing::ElementsAre(EventType::BubbleFormed, EventType::PlayBubbleSound));
    EXPECT_EQ(b.k.events().List()[1].pitch >= 0.5f && b.k.events().List()[1].pitch <= 0.7f, true);
    EXPECT_TRUE(b.Flags(10, 20) & sim::kBubbleCentre);
    for (int v : {b.vi(11, 20), b.vi(9, 21), b.vi(11, 19)}) EXPECT_TRUE(b.k.state().flags[v] & sim::kBubble);
    // Stays fixed from frame to frame and keeps its depth.
    b.k.SetParams({.isStickyBubble = true, .bubbleFrequency = 0.f});
    for (int f = 0; f < 5; ++f) b.StepWith();
    EXPECT_FLOAT_EQ(b.k.state().newPos()[b.vi(10, 20)].z, -3.f);
    EXPECT_EQ(b.k.state().velocity[b.vi(10, 20)], Vec3{});
    // A finger on a ring vertex only leaves it in place; on the centre it pops.
    const Vec3 centre = b.k.state().newPos()[b.vi(10, 20)];
    b.StepWith({MakeTouch(centre - Vec3{c.move, 0, 0}, centre)}, c.onboard);
    if (c.move > 0) {
      // The order is the point here: the hint has to be gone before the pop decides about credits.
      EXPECT_THAT(Types(b.k.events()),
                  testing::ElementsAre(EventType::HideOnboardPanel, EventType::BubblePopped,
                                       EventType::AddCredits));
    }
    EXPECT_THAT(Types(b.k.events()), testing::Contains(EventType::BubblePopped));
    EXPECT_EQ(CreditsOf(b.k.events()), c.credits);
    // The pop clears the centre and its whole ring, a 3 x 3 patch.
    for (int y = 19; y <= 21; ++y)
      for (int x = 9; x <= 11; ++x) EXPECT_FALSE(b.Flags(x, y) & (sim::kBubble | sim::kBubbleCentre));
    b.StepWith();
    EXPECT_FALSE(b.Flags(10, 20) & sim::kCurFixed);  // free again the next frame
  }
}

// Only the last sub-step of a touch places the vertices; a centre that it pops keeps its place
// (the earlier sub-steps copied it), and pops once.
TEST(Bubbles, CentrePoppedByTheLastSubStepKeepsItsPlace) {
  FpTraps traps;
  Bubbles b(true);
  b.Form(20, 40);
  b.k.SetParams({.stretchFactor = 0.f, .isStickyBubble = true, .bubbleFrequency = 0.f});
  b.StepWith();
  // Moved since the frame before, so the other buffer holds an older place.
  sim::BodyState& st = b.k.mutableState();
  st.pos[st.write][b.vi(20, 40)].x += 0.05f;
  const Vec3 centre = b.k.state().newPos()[b.vi(20, 40)];
  // Five sub-steps 1.2 apart; only the last, at 0.8 of the way, reaches the centre.
  b.StepWith({MakeTouch(centre - Vec3{4.8f, 0, 0}, centre + Vec3{1.2f, 0, 0})});
  // Compared exactly: had the vertex been left unwritten after the pop, its older place, 0.05 away
  // in x, would show up here.
  EXPECT_EQ(b.k.state().newPos()[b.vi(20, 40)], centre);
  int pops = 0;
  for (const sim::Event& e : b.k.events().List()) pops += e.type == EventType::BubblePopped;
  EXPECT_EQ(pops, 1);
  EXPECT_FALSE(b.Flags(20, 40) & sim::kBubbleCentre);
}

TEST(Bubbles, NonStickyShapeAndNoFlags) {
  FpTraps traps;
  Bubbles b(false);
  // Replaces the whole set of parameters, not just the two named. With springs off the shape can
  // be read as it was placed, before anything pulls on it.
  b.k.SetParams({.stretchFactor = 0.f, .bubbleFrequency = 1.f});
  const Vec3 d0 = b.k.state().newPos()[b.vi(11, 21)];
  const Vec3 c0 = b.k.state().newPos()[b.vi(10, 20)];
  b.Form(10, 20);
  const auto p = b.k.state().newPos();
  EXPECT_FLOAT_EQ(p[b.vi(10, 20)].z, -2.5f);
  EXPECT_FLOAT_EQ(p[b.vi(11, 20)].z, 0.5f);
  EXPECT_FLOAT_EQ(p[b.vi(11, 21)].z, 0.3f);
  // The diagonal neighbour is drawn 12 % of the way towards the centre, measured from the places
  // both had before the bubble formed.
  EXPECT_FLOAT_EQ(p[b.vi(11, 21)].x, d0.x + (c0.x - d0.x) * 0.12f);
  for (uint8_t f : b.k.state().flags) ASSERT_EQ(f & sim::kBubble, 0);
}

TEST(Bubbles, BlockedAttempts) {
  FpTraps traps;
  enum Block { kHidden, kNearBubble, kFixedCentre, kNone };
  struct Case { Block block; bool forms; } cases[] = {
      {kHidden, false}, {kNearBubble, false}, {kFixedCentre, false}, {kNone, true}};
  for (const auto& c : cases) {
    Bubbles b(true);
    // The first bubble must really exist, or the second attempt would be blocked by nothing and
    // the case would mean little.
    if (c.block == kNearBubble) {
      b.Form(10, 20);
      ASSERT_TRUE(b.Flags(10, 20) & sim::kBubbleCentre);
    }
    if (c.block == kHidden) b.host.visible = false;
    std::vector<sim::Touch> t;
    // The touch presses the chosen centre in the very step of the attempt, so this also shows that
    // touches are handled before bubbles.
    if (c.block == kFixedCentre) {
      const Vec3 at = b.k.setup().origPos[b.vi(16, 26)];
      t.push_back(MakeTouch(at, at));
    }
    // (13, 23) is three columns and three rows from the bubble at (10, 20), which is still too
    // near.
    const int cx = c.block == kNearBubble ? 13 : 16, cy = c.block == kNearBubble ? 23 : 26;
    b.random.ints = {cx, cy};
    b.StepWith(t);
    EXPECT_EQ(bool(b.Flags(cx, cy) & sim::kBubbleCentre), c.forms) << c.block;
    const auto types = Types(b.k.events());
    EXPECT_EQ(std::count(types.begin(), types.end(), EventType::PlayBubbleSound), c.forms ? 1 : 0);
  }
}

TEST(Bubbles, AttemptFrequencyAndDraws) {
  FpTraps traps;
  // 125 and 2 agree with 250 * (1 - frequency) cut to a whole number. From 0.996 upwards there is
  // no chance draw, and values far above 1 behave like 1 instead of giving a negative range.
  struct Case { float frequency; int wantRange; } cases[] = {
      {0.5f, 125}, {0.99f, 2}, {0.996f, 0}, {1.f, 0}, {7.f, 0}, {1e30f, 0}};
  for (const auto& c : cases) {
    Bubbles b(false, c.frequency);
    b.random.ints = c.wantRange ? std::deque<int>{1} : std::deque<int>{5, 5};
    b.StepWith();
    ASSERT_FALSE(b.random.intDraws.empty()) << c.frequency;
    if (c.wantRange) {
      EXPECT_EQ(b.random.intDraws[0], std::make_pair(0, c.wantRange)) << c.frequency;
      EXPECT_EQ(b.random.intDraws.size(), 1u);  // drew 1: no attempt
    } else {
      // The position bounds keep three cells away from each side, so the ring around a centre does
      // not touch the fixed border.
      EXPECT_EQ(b.random.intDraws[0], std::make_pair(3, 41 - 3)) << c.frequency;
      EXPECT_EQ(b.random.intDraws[1], std::make_pair(3, 82 - 3));
    }
  }
  Bubbles never(false, 0.f);
  never.StepWith();
  // A frequency of 0 takes nothing from the generator, so switching bubbles off leaves its
  // sequence where it was.
  EXPECT_TRUE(never.random.intDraws.empty());
}

TEST(Bubbles, PitchDrawnOnlyWhenTheSoundIsQuiet) {
  Bubbles b(false);
  b.host.bubbleSoundPlaying = true;
  b.Form(10, 20);
  EXPECT_THAT(Types(b.k.events()), testing::ElementsAre(EventType::BubbleFormed));
  // The bubble still forms, but without a sound event there is no pitch to draw, and the
  // generator's sequence is not advanced.
  EXPECT_EQ(b.random.floatDraws, 0);
}

TEST(Bubbles, PressedRingVertexStaysOutButIsClearedWithThePop) {
  FpTraps traps;
  Bubbles b(true);
  // Starts from the current parameters, because a fresh set would lose the sticky mode chosen
  // above.
  sim::Params p = b.k.params();
  // Columns are 0.21 apart, so 0.05 cannot reach a neighbour.
  p.fingerRadius = 0.05f;  // reaches one vertex only
  b.k.SetParams(p);
  const Vec3 at = b.k.setup().origPos[b.vi(11, 20)];
  b.random.ints = {10, 20};
  b.StepWith({MakeTouch(at, at)});
  const Vec3 pressed = b.k.state().newPos()[b.vi(11, 20)];
  EXPECT_FALSE(b.Flags(11, 20) & sim::kBubble);
  EXPECT_NE(pressed.z, 0.5f);
  // The centre still lists the pressed vertex among its children, and that list is what lets a
  // later pop clear it along with the ring.
  EXPECT_THAT(b.k.state().childBubbles[b.vi(10, 20)], testing::Contains(b.vi(11, 20)));
}

// ---------------------------------------------------------------------------------------------
// Bad input

TEST(BadInput, NonFiniteParametersAreRefusedByName) {
  Logged log;
  sim::Kernel k(log.Sink());
  // Pointers to members let one loop break a different field each time and check that its name
  // appears in the log.
  struct Case { float sim::Params::*field; const char* name; float value; } cases[] = {
      {&sim::Params::fingerRadius, "fingerRadius", NAN},
      {&sim::Params::velocityDecay, "velocityDecay", INFINITY},
      {&sim::Params::refractionLevel, "refractionLevel", -INFINITY},
      {&sim::Params::bubbleFrequency, "bubbleFrequency", NAN}};
  for (const auto& c : cases) {
    sim::Params p = k.params();
    const float before = p.*c.field;
    p.*c.field = c.value;
    p.stretchFactor = 0.3f;  // a good change alongside is taken
    log.lines.clear();
    // Returns how many fields were refused. A bad field keeps its old value and does not hold back
    // the good ones.
    EXPECT_EQ(k.SetParams(p), 1);
    EXPECT_EQ(k.params().*c.field, before);
    EXPECT_EQ(k.params().stretchFactor, 0.3f);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_THAT(log.lines[0], testing::HasSubstr(c.name));
  }
  sim::Params p;
  // 1e300 is finite as a double but too large for a float, so the check has to cover the narrowed
  // value as well.
  EXPECT_FALSE(sim::SetParam(p, "fingerStrength", 1e300, log.Sink()));
  EXPECT_TRUE(sim::SetParam(p, "flipProtectionLevel", 75, log.Sink()));
  EXPECT_EQ(p.flipProtectionLevel, sim::FlipProtectionLevel::Med);
  EXPECT_FALSE(sim::SetParam(p, "noSuchThing", 1, log.Sink()));
  EXPECT_FALSE(k.SetCurrentPhysicsSpeed(NAN));
  EXPECT_EQ(k.state().currentPhysicsSpeed, 1.f);
}

TEST(BadInput, ExtremeParametersStayInsideTheArrays) {
  // Run under the sanitizers in CI: any index outside the arrays fails there.
  const sim::Params cases[] = {
      {.fingerRadius = 1e6f, .bubbleFrequency = 100.f},
      {.flipProtectionLevel = static_cast<sim::FlipProtectionLevel>(-7), .fingerRadius = -3.f},
      {.relativeMovementConstraint = -1.f, .fingerPressStrength = 1e3f, .isStickyBubble = true,
       .bubbleFrequency = 2.f},
      {.fingerStrength = -50.f, .refractionLevel = 1e3f},
  };
  // 3 x 3 is the smallest grid accepted and has a single free vertex. The bounds for a bubble's
  // position, 3 and xmax - 3, would cross there, while 7 columns leave them just one apart.
  for (const sim::GridDef& g : {sim::GridDef{.xmax = 3, .ymax = 3}, sim::GridDef{.xmax = 7, .ymax = 9},
                                sim::GridDef{}}) {
    for (const sim::Params& p : cases) {
      sim::Kernel k;
      k.SetParams(p);
      ASSERT_TRUE(k.Rebuild(g));
      FakeHost host;
      sim::SeededRandom random(5);
      for (int f = 0; f < 6; ++f) {
        const Vec3 a{float(f) * 0.7f - 2.f, 0.3f, 0}, b{float(f) * 0.7f - 1.f, -0.2f, 0};
        // Two fingers run over the same stretch in opposite directions, and most frames mark them
        // as held and lifted at once, a mix that the kernel has to bear.
        const sim::Touch t[2] = {MakeTouch(a, b, f < 5, f > 0, 1), MakeTouch(b, a, true, true, 2)};
        sim::FrameInput in;
        in.touches = t;
        in.now = float(f);
        k.Step(in, host, random);
      }
      // Even with two touches and a lift in every frame, the list must have room for all events.
      EXPECT_EQ(k.events().Dropped(), 0);
    }
  }
}

}  // namespace
