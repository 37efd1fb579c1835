#pragma once
// The slime controller: the one component at the centre of the play scene. It owns the body
// (a `sim::Kernel`), the mesh, the embedded objects and the texture colour data; it finds its
// cameras, lights, panels and sound sources at scene start; and each frame it gathers the
// touches, steps the kernel, applies the kernel's events in the order they happened, and eases
// the movement sound.
//
// Frame order (one update):
//   share slide show -> play mode test -> frame time average -> Tab -> movement sound on ->
//   shake detector -> touches collected (real, then the hint's) and converted to body space ->
//   kernel step (touches, bubble, velocities, springs, normals, refraction, physics easing) ->
//   events in order (sounds, credits, the hint panel) -> movement credits -> idle hint ->
//   hue -> embedded objects -> mesh upload -> movement sound volume.
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/math.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object_id.h"
#include "engine/core/registry.h"
#include "engine/core/sequence.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/texture.h"
#include "engine/input/touch.h"
#include "game/capture/share_recording.h"
#include "game/context/game_context.h"
#include "game/data/slime_data.h"
#include "game/sim/child_slime.h"
#include "game/sim/hue.h"
#include "game/sim/kernel/kernel.h"

namespace engine::components {
class AudioSource;
class Camera;
class Light;
class MeshFilter;
class MeshRenderer;
}  // namespace engine::components

namespace game {

/// One recorded frame of play (filled by the recording).
struct SlimeCaptureFrame {
  std::shared_ptr<engine::Texture> tx;  // 400 x 400 rendering of the recording camera
  std::vector<Vec3> fingers;            // world points of the fingers down at that moment
};

class Slimer : public engine::Component {
 public:
  // ---- constants ----
  static constexpr float MOVEMENT_CREDIT_SECONDS = 1.0f;  // seconds of movement per payment
  static constexpr int MOVEMENT_CREDIT = 220;             // credits per movement second
  static constexpr int FINGER_UP_CREDIT = 120;            // lifted finger, popped bubble
  static constexpr float CURRENT_VERSION = 2.0f;          // stored under "appVersion"
  static constexpr int GIF_FRAME_DELAY_MS = 200;          // recording frame delay
  static constexpr int MAX_RENDER_FRAMES = 20;            // recording frame limit
  static constexpr const char* kSimWorkerKey = "SimWorker";  // setting: 0 keeps the kernel on one thread
  static constexpr float kRestDistance = 0.005f;  // body units (about 0.3 px): a smaller move is not redrawn
  static constexpr float kRestSpeed = 0.0002f;    // body units a frame (about 0.5 px a second): a slower body shows no motion
  static constexpr float kDriftDistance = 0.02f;  // body units: a creep slower than kRestSpeed is redrawn once it adds up to this

  // ---- shared fields ----
  /// The controller last created, for tools and tests; the game's parts reach it through the
  /// context (`GameContext::slimer`).
  static inline Slimer* instance = nullptr;
  /// Where the game's parts meet (handed over at registration). Its catalogue builds the grid
  /// (start-up step 10; none: logged), its applier applies definitions (step 11; none: the body
  /// is rebuilt from the controller's own fields), its wallet keeps the credits (none: the
  /// balance and "credits" only, and movement credits are logged once as not wired).
  GameContext* context = nullptr;
  /// Takes the context (and becomes its slime once created).
  void SetContext(GameContext& c);

  // ---- simulation parameters (overwritten by every applied definition) ----
  float velocityDecay = 0.01f;                 // share of velocity removed per frame
  float stretchFactor = 0.49f;                 // gain of the spring correction
  float physicsSpeed = 1;                      // value currentPhysicsSpeed eases toward
  float tightnessFactor = 1;                   // springs pull to rest length x (2 - this)
  sim::FlipProtectionLevel flipProtectionLevel = sim::FlipProtectionLevel::None;
  bool isFixedDuringSwipe = true;              // a pressed vertex is held for the frame
  float materialStickiness = 0;                // depth kick under a lifted finger
  float relativeMovementConstraint = 0.2f;     // press limit, share of the body size
  float fingerPressStrength = 0.5f;            // depth of a press
  float fingerRadius = 1;                      // finger reach, body units
  float fingerStrength = 1;                    // sharpness of the falloff
  bool isStickyBubble = false;                 // bubbles stay until popped
  float bubbleFrequency = 0;                   // 0 = never
  float movementSoundDecayDuration = 0.8f;     // per-frame retention of a falling volume
  bool isStartAudioPlaying = false;            // a touch-down plays the start sound
  bool applyInitialForces = false;             // a rebuilt body starts with ripples
  float refractionLevel = 0;                   // refraction strength
  bool overrideTextureHue = false;             // recolour the texture to textureHue
  float textureHue = 0;                        // wanted hue 0..1, -1 keeps the texture's hues
  ColorRGBA ambientLightColor{0, 0, 0, 0};     // colour given to the body material on load
  engine::ObjectId childObject;                // template of the embedded objects, or none
  std::vector<std::shared_ptr<engine::Material>> childMaterials;  // drawn at random; empty: none
  int childCount = 1000;                       // embedded objects at High quality
  bool allowChild3dRotation = false;           // embedded objects tilt with the surface
  float childScale = 1;                        // scale factor of embedded objects
  int defaultSlimeIndex = 19;                  // catalogue index of the base slime

  // ---- body geometry (set before a rebuild) ----
  int xmax = 41, ymax = 82;                    // grid columns and rows
  float xSize = 8.5f, ySize = 17;              // body size, body units
  int xmid = 0, ymid = 0;                      // xmax / 2, ymax / 2 (set by the rebuild)
  std::shared_ptr<engine::Mesh> mesh;          // the drawn body
  std::vector<ColorRGBA> colors;               // vertex colours, all (0, 0, 1, 1)

  // ---- frame-step state ----
  float targetSlimeMoveAudioVol = 0;           // movement sound target, 0..1
  bool isFingerActive = false;                 // a real touch moved this frame
  std::optional<engine::Touch> demoFinger;     // the onboarding hint's touch (index 99)
  float avgFrameDuration = 0.025f;             // seconds, eased average
  float slimeWaitTime = 0;                     // seconds a played slime stays untouched
  bool SlimeIsInMove = false;                  // a slime is being played from menu or selection
  bool isCurrencyActive = true;                // credits are earned and shown
  float slimeMoveTime = 0, subCredit = 0;      // credit bookkeeping (seconds)
  float lastShareImageSwapTime = 0;            // seconds, scene time

  // ---- shake detector ----
  float accelerometerUpdateInterval = 1.f / 60.f;
  float lowPassKernelWidthInSeconds = 1;
  float shakeDetectionThreshold = 2;           // g; squared at scene start
  float lowPassFilterFactor = 0;
  Vec3 lowPassValue;

  // ---- texture colour state ----
  std::vector<uint8_t> reusablePixels;         // RGBA8, the texture's own pixel format
  HsvPlanes defaultHSVs;                       // per source pixel
  float defaultTextureHue = 0, currentTextureHue = 0;

  // ---- embedded objects ----
  std::optional<std::vector<ChildSlime>> children;  // none until first built
  bool isChildCreationRunning = false;

  // ---- sound ----
  engine::components::AudioSource* audioSlimeMove = nullptr;   // 0: movement (loops)
  engine::components::AudioSource* audioSlimeStart = nullptr;  // 1: finger lands
  engine::components::AudioSource* audioSlimeStop = nullptr;   // 2: finger lifts
  engine::components::AudioSource* audioBubble = nullptr;      // 3: bubble forms
  engine::components::AudioSource* audioBubblePop = nullptr;   // 4: bubble pops
  engine::components::AudioSource* audioDrip = nullptr;        // 5: create flow drip
  engine::components::AudioSource* audioPour = nullptr;        // 6: create flow pour
  std::vector<std::shared_ptr<engine::AudioClip>> SlimeSound;  // movement clips

  // ---- catalogue and current slime ----
  std::string definitionsFile;                 // built-in lists, relative to the content folder
  std::vector<SlimeData> slimeData;            // built-in catalogue
  std::vector<std::shared_ptr<engine::Material>> SlimeMaterials;  // parallel to slimeData
  std::vector<ColorRGBA> MyNewColors;          // colours of the create flow
  int currentSlime = 0;
  std::string slimeName;
  int index = 0;
  engine::ObjectId Loading;

  // ---- credits ----
  int credits = 0, lastPopCredits = 0;

  // ---- create flow ----
  bool isCreateActive = false, InCreateSlime = false, allowCreateChildOverride = false;
  std::string createState, createProto, createChild, displayLabel;
  float createColor = -1;
  int HaveChildren = 0, MyChildCount = 0, SlimeID = 0;

  // ---- capture and sharing ----
  std::deque<SlimeCaptureFrame> captureFrames;
  int framesCaptured = 0, lastRecordFigerActiveFrame = 0;
  float lastRecordActiveTime = 0, lastframeCaptureTime = 0;
  std::deque<std::shared_ptr<engine::Texture>> shareImages;
  std::string lastShareButtonClicked;
  int rateResult = 0;

  // ---- cameras, lights and scene objects found at start ----
  engine::ObjectId MainCamera, TxCamera, RecCamera;
  float initialCameraSize = 5;
  engine::ObjectId PointLight, DirectionalLight, slimelight;
  engine::ObjectId canvas, RecordCutoutCanvas, RecordFrames, Menu, ScreenCap, RecordFinger,
      RecordFingerPoke, RecordBorderTR, RecordBorderBL, ListButton, ListPhoto, CreateButton,
      SelectionRow, SelectionHeader, SlimeGrid, PhotoGrid, ProgressBar, SharePanel, CreatePanel,
      CreateLabelPanel, GreenScreenOnboardPanel, ShareOnboardPanel, CreateStirExamplePanel,
      RecButtonAnim, StirSlider, Bowl, BowlBlockers, SlimeLockedPanel, SlimeAvailablePanel,
      SlimeDeletePanel, TrainSelectSlimePanel, SlimeAvailBadge, SlimeAvailableCountText, RatePanel,
      ShareImage, SlimeSelectPanel, WaitPanel, OnboardPanel, DemoFinger, SavePanel, CreditText,
      PlayPanel, InfoPanel, InfoPanelAnim, SlimeQuitPanel;
  bool startupComplete = false;  // every object of the start-up table was found

  // ---- operations ----
  /// Rebuilds the body from the current parameters (grid, springs, mesh, texture, objects).
  void Init();
  /// Grid index of column x, row y.
  int vi(int x, int y) const { return x + y * xmax; }
  /// True when none of WaitPanel, SlimeSelectPanel and SharePanel is shown in the hierarchy.
  bool isPlayMode() const;
  /// Frame-rate bucket (30, 20, 15 or 5) of the average frame duration.
  int GetRoundedFPS() const;
  /// Sets physicsSpeed (a slider).
  void OnSquishChange(float v) { physicsSpeed = v; }
  /// Marks every current touch as started over the interface until it lifts.
  void DisableFingers();
  /// Shows "StirSlimePanel" (or hides it) and, of its "Titles", only the child named titleObjName.
  void InitCreateStirPanel(bool isActive, const std::string& titleObjName);
  /// Recolours the body texture to `hue` and keeps that hue (saturation -1 keeps saturation).
  void OnCreateColor(float hue, float saturation);
  /// The developer save panel's file-name field: displayLabel and slimeName become the text.
  void OnFilenameInputEndEdit(const std::string& text);
  /// Asks the platform to reclaim unreferenced memory now.
  void SetData();
  /// Selects movement clip ID when it exists.
  void ChangeSlimeAudio(int ID);
  /// The shake detector (left Shift on a keyboard counts as a shake).
  void HandleDeviceShake();
  /// Adds (or with a negative count takes) credits.
  void AddCredits(int count);
  /// Movement credits of this frame's summed body speed.
  void CalculateCredits(float totalSlimeVelocity);

  /// Gives the body renderer `material` (as its own copy) and analyses its main texture.
  void SetBodyMaterial(const std::shared_ptr<engine::Material>& material);
  /// Analyses the body material's main texture for recolouring (a rebuild does this, and the
  /// frame step does it whenever the body shows a texture other than the analysed one).
  void AnalyseTexture();
  /// Recolours the body texture: hue -1 keeps hues; saturation -1 or 0 keeps saturation.
  void ChangeTextureHueSaturation(float hue, float saturation);

  /// Replaces every embedded object, spread over about frameCount frames (0: at once).
  engine::Sequence CreateChildObjects(int frameCount);
  /// Builds every embedded object within this call.
  void CreateAllChildObjects();
  /// Places every embedded object from the current shape.
  void UpdateChildSlimes();

  /// The physics speed now (eases toward physicsSpeed).
  float currentPhysicsSpeed() const { return kernel_.state().currentPhysicsSpeed; }
  void setCurrentPhysicsSpeed(float v) { kernel_.SetCurrentPhysicsSpeed(v); }
  /// currentPhysicsSpeed^4 of the last step.
  float physicsStrength() const { return kernel_.state().physicsStrength; }
  /// Rest positions, and the write (current shape) and read buffers.
  std::span<const Vec3> origPos() const { return kernel_.setup().origPos; }
  std::span<const Vec3> newPos() const { return kernel_.state().newPos(); }
  std::span<const Vec3> prevPos() const { return kernel_.state().prevPos(); }
  /// Texture coordinates the mesh shows.
  std::span<const Vec2> uvs() const { return kernel_.state().uvs; }
  /// The body kernel (tests and tools).
  sim::Kernel& kernel() { return kernel_; }
  /// Timings of the last kernel step.
  const sim::Profile& profile() const { return profile_; }
  /// Copies the controller's parameters into the kernel (each frame, and before a rebuild).
  void SyncParams();

  /// The main camera, the slime light and the body renderer, or null.
  engine::components::Camera* mainCamera() const;
  engine::components::Light* slimeLight() const;
  engine::components::MeshRenderer* bodyRenderer() const;

  // ---- recording and sharing ----
  /// The after-frame step: captures a recording frame when one is due.
  void RecordFrame();
  /// The record button: shows the share panel with the recording playing and starts making
  /// "share.gif" in the background (nothing while the ring is empty).
  void OnShowShare();
  /// A share button: remembers the target and, once the animation is written, hands it over.
  void OnShareRecording(std::string shareType);
  /// The result of a share, as the share service words it.
  void RecordShareHandler(std::string message);
  /// The share panel's close button (a panel closed without a share reports a "Cancel:").
  void OnShareClose();
  /// "share.gif" in the persistent data folder.
  static std::filesystem::path GetShareImagePath();
  /// The share encoder (tests wait on it).
  ShareEncoder& shareEncoder() { return shareEncoder_; }

  void onCreate() override;
  void start() override;
  void update() override;
  void lateUpdate() override;
  void onDestroy() override;

  static void describe(engine::ComponentInfo& info);

 private:
  class KernelHost;
  void StartUp();
  bool FindAll();
  void LoadDefinitions();
  void FrameStep();
  void CollectTouches(std::vector<sim::Touch>& out, std::optional<sim::Touch>& demo);
  void ApplyEvents();
  void UploadMesh(bool uvsChanged);
  engine::GameObject* Obj(engine::ObjectId id) const;
  /// The context, or an empty one (no parts, default flags) when none was handed over.
  const GameContext& Ctx() const;

  sim::Kernel kernel_;
  ChildPlacer childPlacer_;     // places `children` each frame
  static constexpr double kFirstReclaimSeconds = 2, kReclaimSeconds = 5;  // memory reclaim schedule, game time
  double nextReclaimTime_ = 1e300;  // game time of the next memory reclaim (set at start-up)
  /// Requests the periodic memory reclaim when it is due.
  void ReclaimWhenDue();
  std::vector<Vec3> drawnPos_;  // the body as last asked to be drawn
  /// Whether the body changed visibly since drawnPos_: a vertex moved more than kRestDistance
  /// while the body still moves (faster than kRestSpeed this frame), or more than kDriftDistance.
  bool MovedSinceDrawn() const;
  static constexpr float kDamageMove = kRestDistance;  // body units: a vertex that moved less is not redrawn
  static constexpr int kDamagePad = 3;                 // pixels around the redrawn part (multisampling, rims)
  /// Marks, for a partial redraw, the part of the screen that the moved vertices cover as drawn
  /// and as they are now, with their shading's reach and the objects they carry; the vertices of
  /// the moved box then count as drawn. False when that cannot be told (no renderer, camera or
  /// body), and then nothing is marked.
  bool RequestMovedRedraw();
  /// Whether this step's events show on screen beyond the body's shape (a formed bubble and its
  /// sound do not).
  bool EventsShowBeyondShape() const;
  sim::Profile profile_;
  std::vector<sim::Touch> touches_;      // this frame's touches in body space (reused)
  std::vector<uint32_t> meshTris_;       // kernel triangles for the mesh
  const engine::Texture* analysedTexture_ = nullptr;  // the body texture the pixel data belong to
  void PollShare();
  void StartShareEncoding();
  void FinishPendingShare();
  void ShowShareStatus(const std::string& text);
  void HandOverShare(const std::string& shareType);
  ShareEncoder shareEncoder_;
  std::string pendingShareTarget_;     // pressed while the animation was being made
  bool shareReady_ = false;            // share.gif holds the recording the panel shows
  bool sharedSincePanelShown_ = false;
  bool destroying_ = false;            // the scene is going: no panel updates
  bool warnedCredits_ = false;
  bool warnedNoCamera_ = false;
};

}  // namespace game
