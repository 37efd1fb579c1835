#pragma once
// The slime body as plain data over arrays: a grid of vertices with springs, pushed by fingers,
// relaxed by one centre-out Gauss-Seidel sweep per frame, shaded and refracted.
//
// The kernel knows nothing of scenes, meshes or sounds. A host (the slime controller) owns one
// `Kernel`, feeds it touches in the body's local space once per frame, copies its positions,
// normals and texture coordinates into the mesh, and applies its ordered `Events` (credits,
// sounds, panel changes) in list order. Random draws and the one scene question (is a bubble's
// centre visible) go through interfaces that the host passes in.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "common/math.h"

namespace sim {

/// How a press is kept from folding the surface; compared as a number.
enum class FlipProtectionLevel : int { None = 0, Low = 50, Med = 75, High = 100 };

/// Credits paid for a lifted finger and for a popped bubble.
inline constexpr int FINGER_UP_CREDIT = 120;
/// Index of the onboarding hint's synthetic touch; no real touch has it.
inline constexpr int kDemoTouchIndex = 99;

/// Grid of a body: fixed from one rebuild to the next.
struct GridDef {
  int xmax = 41;       // columns, at least 3
  int ymax = 82;       // rows, at least 3
  float xSize = 8.5f;  // body width, body units
  float ySize = 17.f;  // body height, body units
};

/// Simulation parameters; a plain aggregate with the toy's defaults.
struct Params {
  float velocityDecay = 0.01f;               // share of velocity removed per frame
  float stretchFactor = 0.49f;               // gain of the spring correction
  float physicsSpeed = 1.f;                  // value toward which currentPhysicsSpeed eases
  float tightnessFactor = 1.f;               // springs pull toward rest length x (2 - this)
  FlipProtectionLevel flipProtectionLevel = FlipProtectionLevel::None;  // folding guard
  bool isFixedDuringSwipe = true;            // a pressed vertex is held for the frame
  float materialStickiness = 0.f;            // depth kick under a lifted finger, per frame
  float relativeMovementConstraint = 0.2f;   // neighbour distance limit, share of body size
  float fingerPressStrength = 0.5f;          // depth of a press, body units
  float fingerRadius = 1.f;                  // finger reach, body units (0 touches nothing)
  float fingerStrength = 1.f;                // sharpness of the finger falloff
  bool isStickyBubble = false;               // bubbles stay until popped
  float bubbleFrequency = 0.f;               // 0 never; 1 or more: an attempt every frame
  bool applyInitialForces = false;           // a rebuilt body starts with 60 ripples
  float refractionLevel = 0.f;               // texture shift per unit of depth slope
};

/// One spring as the sweep reads it: the other end and its constants.
struct Spring {
  int32_t j = 0;             // vertex at the other end
  float restDistance = 0.f;  // 3D rest length, body units
  float strength = 1.f;      // 1 or 0.7
  int32_t node = 0;          // byte offset of j's node in the sweep's nodes (j x its size)
};

/// Everything fixed for a body between two rebuilds.
struct BodySetup {
  GridDef grid;
  int xmid = 0, ymid = 0;            // xmax / 2, ymax / 2
  int vertexCount = 0;               // xmax x ymax
  std::vector<Vec3> origPos;         // rest positions
  std::vector<Vec2> restUvs;         // rest texture coordinates
  std::vector<int32_t> tris;         // 6 x (xmax - 1) x (ymax - 1) indices, two triangles a cell
  std::vector<uint8_t> isFixed;      // 1 on the grid border
  std::vector<int32_t> sweepOrder;   // vertices in centre-out spring-pass order
  std::vector<Spring> springs;       // active springs, in sweep order, each vertex's in list order
  std::vector<int32_t> springFirst;  // by vertex: index of its first spring in `springs`
  std::vector<uint8_t> springCount;  // by vertex: how many springs start there (0..6)
  // The sweep in waves of vertices that touch disjoint positions (BuildWaves): wave w is
  // waveOrder[waveBegin[w], waveBegin[w + 1]), its vertices with six springs first (waveSix[w]
  // of them). Waves [sweepPartWaves[p], sweepPartWaves[p + 1]) sweep part p: the lower half's
  // first two rows, the rest of the lower half, the upper half.
  std::vector<int32_t> waveOrder;
  std::vector<int32_t> waveBegin;
  std::vector<int32_t> waveSix;
  std::array<int32_t, 4> sweepPartWaves{};

  /// Grid index of column x, row y.
  int vi(int x, int y) const { return x + y * grid.xmax; }
  /// The springs that start at vertex i, in list order.
  std::span<const Spring> SpringsOf(int i) const {
    return {springs.data() + springFirst[i], springCount[i]};
  }
};

/// Per-vertex flag bits of `BodyState::flags`.
enum VertexFlag : uint8_t {
  kCurFixed = 1,       // fixed for this frame (pressed, or a sticky bubble vertex)
  kBubble = 2,         // part of a sticky bubble
  kBubbleCentre = 4,   // centre of a sticky bubble: `childBubbles` holds its ring
};

/// Columns of one block of the touch pass.
inline constexpr int kTouchBlock = 8;
/// Bounds of one block of a row in x and y (the touch pass skips blocks out of a finger's reach).
struct TouchBlock {
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
};

/// A vertex as the spring sweep holds it: position and velocity padded to four lanes (the fourth
/// stays 0), so each is one vector load and store.
struct alignas(16) SweepNode {
  float p[4];
  float v[4];
};
/// What moves: contiguous arrays, replaced at every rebuild.
struct BodyState {
  std::array<std::vector<Vec3>, 2> pos;        // the two position buffers
  int write = 0;                               // index of the write buffer (newPos) in `pos`
  std::vector<Vec3> velocity;                  // displacement per frame
  std::vector<uint8_t> flags;                  // VertexFlag bits
  std::vector<std::array<int32_t, 8>> childBubbles;  // ring of a bubble centre (kBubbleCentre)
  std::vector<Vec3> normals;                   // per-vertex normals, facing -z
  std::vector<Vec2> uvs;                       // texture coordinates the mesh shows
  std::vector<uint8_t> springMode;             // scratch of the spring pass, sized by rebuilds
  std::vector<SweepNode> sweepNodes;           // scratch of the spring pass, sized by rebuilds
  std::vector<uint8_t> blockModes;             // scratch of the spring pass, sized by rebuilds
  std::vector<float> normalScratch;            // scratch of the normal pass, 3 x vertexCount
  std::vector<float> rowMinY, rowMaxY;         // scratch of the touch pass, per row
  std::vector<uint8_t> rowTouched;             // scratch of the touch pass, per row
  std::vector<TouchBlock> touchBlocks;         // scratch of the touch pass, per row and block
  bool isRefractionChanged = false;            // the last refraction pass ran with a level
  float currentPhysicsSpeed = 1.f;             // eases toward physicsSpeed; kept by rebuilds
  float physicsStrength = 1.f;                 // currentPhysicsSpeed^4 of the last step
  float lastFingerUpCreditTime = 0.f;          // seconds, scene time; kept by rebuilds

  /// The write buffer: the body's current shape after a step.
  std::span<const Vec3> newPos() const { return pos[write]; }
  /// The read buffer.
  std::span<const Vec3> prevPos() const { return pos[1 - write]; }
  /// Whether vertex i is fixed now (border or this frame).
  bool IsCurrentlyFixed(const BodySetup& s, int i) const {
    return s.isFixed[i] || (flags[i] & kCurFixed);
  }
};

/// One touch of a frame, in the body's local space.
struct Touch {
  int index = 0;              // identifies the touch while it lasts
  bool held = false;          // held now
  bool heldBefore = false;    // held in the previous frame
  bool overInterface = false; // started over the interface: ignored
  Vec3 prev;                  // previous point, local space
  Vec3 cur;                   // current point, local space

  /// Went down this frame.
  bool WentDown() const { return held && !heldBefore; }
  /// Went up this frame.
  bool WentUp() const { return !held && heldBefore; }
};

/// Input of one frame.
struct FrameInput {
  std::span<const Touch> touches;   // real touches, in the touch package's order
  std::optional<Touch> demoTouch;   // the onboarding hint's touch, handled after the real ones
  float dt = 0.025f;                // frame duration, seconds
  float now = 0.f;                  // scene time, seconds
  float referenceFPS = 40.f;        // frame rate the easing rates are meant for
  bool playMode = true;             // false: the body is frozen and nothing happens
  bool onboardPanelShown = false;   // the onboarding hint's own active flag
};

/// Kinds of things that happen during a step besides movement.
enum class EventType : uint8_t {
  TouchDown,          // a touch went down: movement sound to full volume, start sound
  HideOnboardPanel,   // a real touch moved more than 0.05
  AddCredits,         // `credits` to add now (lifted finger, popped bubble)
  PlayStopSound,      // play the stop sound unless it is playing
  BubblePopped,       // a sticky bubble at `vertex` popped: play the pop sound
  BubbleFormed,       // a bubble formed at `vertex`
  PlayBubbleSound,    // play the bubble sound at `pitch` (drawn only when it was not playing)
};

/// One event; fields that do not apply keep their defaults.
struct Event {
  EventType type = EventType::TouchDown;
  int touchIndex = -1;  // touch that caused it, -1 for none
  int vertex = -1;      // vertex concerned, -1 for none
  int credits = 0;      // AddCredits only
  float pitch = 1.f;    // PlayBubbleSound only
  bool operator==(const Event&) const = default;
};

/// Ordered events of one step; fixed capacity, no allocation while stepping.
class Events {
 public:
  static constexpr size_t kCapacity = 1024;
  Events() { list_.reserve(kCapacity); }
  /// Forgets the previous step's events.
  void Clear() { list_.clear(); dropped_ = 0; }
  /// Appends an event, or counts it as dropped when full.
  void Push(const Event& e) {
    if (list_.size() < kCapacity) list_.push_back(e); else ++dropped_;
  }
  /// The events in the order the host applies them.
  std::span<const Event> List() const { return list_; }
  /// Events lost to a full list (0 in any sane frame).
  int Dropped() const { return dropped_; }

 private:
  std::vector<Event> list_;
  int dropped_ = 0;
};

/// Stages of a step, in order.
enum class Stage : int {
  ClearFlags, Touches, Bubble, SwapCopy, Velocity, Springs, Normals, Refraction, Easing, Count
};
/// Names of the stages, for reports.
inline constexpr std::array<const char*, static_cast<int>(Stage::Count)> kStageNames = {
    "clearFlags", "touches", "bubble", "swapCopy", "velocity", "springs", "normals",
    "refraction", "easing"};

/// Time spent in each stage of the last profiled step, nanoseconds.
struct Profile {
  std::array<int64_t, static_cast<int>(Stage::Count)> ns{};
};

/// Scalar results of a step that the host reads besides the arrays and events.
struct StepResult {
  bool stepped = false;               // false when frozen (not play mode)
  float movementTotal = 0.f;          // sum of velocity lengths before the velocity pass
  float targetSlimeMoveAudioVol = 0;  // the movement sound's target volume, 0..1
  bool isFingerActive = false;        // a real touch moved more than 0.05
  bool uvsChanged = false;            // the refraction pass rewrote `uvs`
};

/// Random draws supplied by the host.
class Random {
 public:
  virtual ~Random() = default;
  /// Uniform float from a to b, both included.
  virtual float Range(float a, float b) = 0;
  /// Uniform integer from a to b, b excluded (a when b <= a).
  virtual int Range(int a, int b) = 0;
};

/// Questions the kernel asks the scene.
class Host {
 public:
  virtual ~Host() = default;
  /// Whether a bubble centre at this local point is on screen and not under the interface.
  virtual bool IsBubbleCentreVisible(Vec3 localPos) = 0;
  /// Whether the bubble sound is playing now.
  virtual bool IsBubbleSoundPlaying() = 0;
};

/// A small seeded generator (SplitMix64) for tests, traces and headless runs.
class SeededRandom final : public Random {
 public:
  explicit SeededRandom(uint64_t seed) : state_(seed) {}
  float Range(float a, float b) override;
  int Range(int a, int b) override;

 private:
  uint64_t Next();
  uint64_t state_;
};

/// Receives one log line (a refused parameter or grid).
using LogSink = std::function<void(std::string_view)>;

/// One persistent helper thread that takes part of a step (the upper half of the spring sweep).
/// Between jobs it sleeps on an atomic wait; it runs each job with the floating-point traps of
/// the thread that handed it over, so a NaN traps where it is made on either thread.
class Worker {
 public:
  using Job = void (*)(const void* arg);
  Worker();
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  /// Hands `job(arg)` to the thread; `arg` must live until Wait returns.
  void Run(Job job, const void* arg);
  /// Returns once the job handed over last has finished.
  void Wait();

 private:
  void Loop();
  Job job_ = nullptr;
  const void* arg_ = nullptr;
  int traps_ = 0;
  bool stop_ = false;
  std::atomic<uint32_t> posted_{0}, done_{0};
  std::thread thread_;
};

/// Whether this build can run a worker thread.
bool WorkerAvailable();

/// Builds setup and state for a grid; false (nothing changed) when the grid is refused.
bool Rebuild(const GridDef& grid, const Params& params, Random* random, BodySetup& setup,
             BodyState& state, const LogSink& log);

/// Copies `wanted` into `current`, refusing each non-finite float (logged by name).
/// Gives the number of refused fields.
int ApplyParams(const Params& wanted, Params& current, const LogSink& log);

/// Sets one numeric parameter by its field name; false when unknown or refused (logged).
bool SetParam(Params& params, std::string_view name, double value, const LogSink& log);

/// Advances the body by one frame. Does not allocate. With a worker, part of the spring sweep
/// runs on it; the result is the same to the bit.
StepResult step(const BodySetup& setup, BodyState& state, const Params& params,
                const FrameInput& input, Host& host, Random& random, Events& events,
                Profile* profile = nullptr, Worker* worker = nullptr);

/// Gives the target a2 shortened so that the move from a1 does not cross the line b1-b2 (x, y).
Vec3 HandleTriangleFlip(Vec3 a1, Vec3 a2, Vec3 b1, Vec3 b2);

/// Sub-steps of a touch that moved this far this frame: ceil(length / 0.4), from 1 to 5.
int SubStepCount(float deltaLength);

/// Logistic finger weight at squared normalised distance r2.
float FingerWeight(float r2, float fingerStrength);

/// The squared distance (body units) beyond which a finger of squared reach r2Max presses no
/// vertex: its weight there stays at most 0.25. At most r2Max.
float SureReach(float r2Max, float fingerStrength);

/// Normals of the write buffer, facing the viewer (-z); writes state.normals.
void RecalcNormals(const BodySetup& setup, BodyState& state);

/// The refraction pass; gives whether it rewrote state.uvs.
bool CalculateRefractions(const BodySetup& setup, BodyState& state, float refractionLevel);

/// FNV-1a (64-bit) over the bits of the write buffer, velocities, flags and the physics speed.
uint64_t HashState(const BodySetup& setup, const BodyState& state);

/// The owner of one body: setup, state, parameters and the last step's events.
class Kernel {
 public:
  /// A kernel with the default grid and parameters, built at once.
  explicit Kernel(LogSink log = {});

  /// Rebuilds the body for `grid` with the current parameters; a refused grid keeps the body.
  bool Rebuild(const GridDef& grid, Random* random = nullptr);
  /// Sets the parameters; non-finite fields are refused and keep their value.
  int SetParams(const Params& p) { return ApplyParams(p, params_, log_); }
  /// Sets currentPhysicsSpeed; a non-finite value is refused.
  bool SetCurrentPhysicsSpeed(float v);
  /// One frame.
  StepResult Step(const FrameInput& in, Host& host, Random& random, Profile* profile = nullptr) {
    return sim::step(setup_, state_, params_, in, host, random, events_, profile, worker_.get());
  }
  /// Starts or stops the worker thread (where the build has threads); the results are the same.
  void SetWorkerEnabled(bool on);
  bool workerEnabled() const { return worker_ != nullptr; }

  const Params& params() const { return params_; }
  const BodySetup& setup() const { return setup_; }
  const BodyState& state() const { return state_; }
  /// Mutable state, for hosts and tests that place vertices or bubbles by hand.
  BodyState& mutableState() { return state_; }
  const Events& events() const { return events_; }
  uint64_t Hash() const { return HashState(setup_, state_); }

 private:
  LogSink log_;
  Params params_;
  BodySetup setup_;
  BodyState state_;
  Events events_;
  std::unique_ptr<Worker> worker_;
};

}  // namespace sim
