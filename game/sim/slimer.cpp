/*
 * Runs the slime in the play scene: it feeds touches to the simulation kernel and turns the
 * kernel's answer into mesh, sound, credits and redraw requests. onCreate loads the built-in
 * definitions, start finds the scene's objects and builds the body through Init, and update then
 * takes one step per frame. Inspector fields reach the kernel through SyncParams, before a rebuild
 * and before each step. The mesh, the embedded objects and the redraw test all read the kernel's
 * newPos after the step, so the order inside FrameStep matters. Scene objects are held as ids and
 * looked up at each use.
 */
#include "game/sim/slimer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/components/audio_source.h"
#include "engine/components/camera.h"
#include "engine/components/context.h"
#include "engine/components/light.h"
#include "engine/components/mesh_renderer.h"
#include "engine/components/render_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/services/folders.h"
#include "engine/services/services.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "game/data/slime_json.h"
#include "game/data/slime_storage.h"
#include "game/sim/play_feedback.h"
#include "game/sim/redraw_region.h"
#include "game/sim/render_quality.h"
#include "game/sim/shaders/slime_shader.h"
#include "game/util/scene_utils.h"

namespace game {

using engine::GameObject;
using engine::ObjectId;
using engine::components::AudioSource;
using engine::components::Camera;
using engine::components::Light;
using engine::components::MeshFilter;
using engine::components::MeshRenderer;

namespace {

// The kernel's random draws through the engine's one seeded generator.
class EngineRandom final : public sim::Random {
 public:
  explicit EngineRandom(engine::Random& r) : r_(r) {}
  float Range(float a, float b) override { return r_.range(a, b); }
  int Range(int a, int b) override { return r_.range(a, b); }

 private:
  // Not owned. The adapter is built on the stack around a kernel call and must not outlive the
  // engine's generator.
  engine::Random& r_;
};

// A missing object becomes the empty id, which Obj turns back into null.
ObjectId IdOf(GameObject* o) { return o ? o->id() : ObjectId{}; }

}  // namespace

// The kernel's questions about the scene.
class Slimer::KernelHost final : public sim::Host {
 public:
  explicit KernelHost(Slimer& s) : s_(s) {}
  bool IsBubbleCentreVisible(Vec3 localPos) override {
    // The kernel works in body space, while the screen and interface tests need world space.
    const Vec3 world = s_.transform().transformPoint(localPos);
    return GameUtils::IsWorldVectorInScreen(world) && !GameUtils::IsWorldVectorOverGUI(world);
  }
  // A missing sound source answers false, the same as a silent one.
  bool IsBubbleSoundPlaying() override { return s_.audioBubble && s_.audioBubble->isPlaying(); }

 private:
  Slimer& s_;
};

// Gives null for an empty id, and callers also test for an object that no longer resolves. Keep
// the id and call this again instead of storing the pointer.
GameObject* Slimer::Obj(ObjectId id) const { return id ? scene().resolve(id) : nullptr; }

Camera* Slimer::mainCamera() const {
  GameObject* o = Obj(MainCamera);
  return o ? o->getComponent<Camera>() : nullptr;
}

Light* Slimer::slimeLight() const {
  GameObject* o = Obj(slimelight);
  return o ? o->getComponent<Light>() : nullptr;
}

MeshRenderer* Slimer::bodyRenderer() const { return gameObject().getComponent<MeshRenderer>(); }

// ---------------------------------------------------------------------------------------------
// Creation and start-up

void Slimer::SetContext(GameContext& c) {
  context = &c;
  // The context may arrive before or after creation. Whichever of this and onCreate runs second
  // publishes the controller in the context.
  if (created()) c.slimer = this;
}

const GameContext& Slimer::Ctx() const {
  // Without a context a default-constructed one stands in, so callers can read settings and
  // services without testing the context itself; they still test the service pointers inside it.
  static const GameContext none;
  return context ? *context : none;
}

// The definitions must be loaded here, because StartUp, run later from start, already indexes
// slimeData and SlimeMaterials with currentSlime.
void Slimer::onCreate() {
  instance = this;
  if (context) context->slimer = this;
  EnsureSlimeShader();
  ApplyRenderQuality(Ctx().renderQuality);
  LoadDefinitions();
}

void Slimer::onDestroy() {
  FinishPendingShare();
  // Cleared only while it still points here: another controller may have been created since and
  // taken the slot, and its registration must survive. The context's pointer below follows the
  // same rule.
  if (instance == this) instance = nullptr;
  if (context && context->slimer == this) context->slimer = nullptr;
}

void Slimer::start() { StartUp(); }

// Fills the definition, material, sound and colour lists from one JSON file. An unreadable or
// invalid file is logged and leaves the lists as they were, because clearing starts after the
// parse has been checked.
void Slimer::LoadDefinitions() {
  if (definitionsFile.empty()) return;
  const auto path = engine::contentFolder() / definitionsFile;
  std::ifstream in(path);
  if (!in) {
    engine::log::errorf("Slimer: cannot read the built-in definitions {}", path.string());
    return;
  }
  // The last argument turns parse exceptions off; bad text then comes back as a discarded value,
  // tested below.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    engine::log::errorf("Slimer: the built-in definitions {} are not valid JSON", path.string());
    return;
  }
  auto& res = engine().resources();
  slimeData.clear();
  for (const auto& rec : j.value("slimeData", nlohmann::json::array())) {
    auto r = SlimeDataFromJson(rec.dump());
    if (!r) {
      engine::log::errorf("Slimer: built-in definition {}: {}", slimeData.size(), r.error);
      // A broken record still takes a place, with default values. Dropping it would shift the
      // later ones, so that index 3 would name the wrong slime and no longer pair with
      // SlimeMaterials[3].
      slimeData.push_back(SlimeData{});
    } else {
      slimeData.push_back(*r.data);
    }
  }
  SlimeMaterials.clear();
  for (const auto& p : j.value("SlimeMaterials", nlohmann::json::array()))
    SlimeMaterials.push_back(p.is_string() ? res.load<engine::Material>(p.get<std::string>()) : nullptr);
  // Movement clips: one per distinct path, in first-use order, and the built-in index kept
  // pointing at its clip.
  if (SlimeSound.empty()) {
    // Reached only when the list was empty, so clips already set are kept. An entry that is not a
    // string becomes a null clip and the later indexes hold.
    for (const auto& p : j.value("SlimeSound", nlohmann::json::array()))
      SlimeSound.push_back(p.is_string() ? res.load<engine::AudioClip>(p.get<std::string>()) : nullptr);
  }
  MyNewColors.clear();
  for (const auto& c : j.value("MyNewColors", nlohmann::json::array()))
    MyNewColors.push_back({c.value("r", 1.f), c.value("g", 1.f), c.value("b", 1.f), c.value("a", 1.f)});
}

// Looks up the scene's objects and hides the panels that start closed. A missing object is logged
// and the search goes on, so one run names all that this function misses; the result is false if
// there was at least one.
bool Slimer::FindAll() {
  engine::Scene& sc = scene();
  bool ok = true;
  auto need = [&](GameObject* o, const char* name, const char* where) {
    if (!o) {
      engine::log::errorf("Slimer start-up: no object \"{}\" {}", name, where);
      ok = false;
    }
    return IdOf(o);
  };
  auto inScene = [&](const char* name) { return need(sc.find(name), name, "in the scene"); };
  // A missing root is passed on as null, and the message then says that the parent is missing, so
  // errors for its children can be told from errors of their own.
  auto under = [&](ObjectId root, const char* rootName, const char* name) {
    return need(GameUtils::FindDeepChild(Obj(root), name), name,
                root ? (std::string("under \"") + rootName + "\"").c_str() : "(its parent is missing)");
  };
  auto show = [&](ObjectId id, bool on) {
    if (GameObject* o = Obj(id)) o->setActive(on);
  };

  // 1. Cameras, canvases, the menu.
  MainCamera = inScene("MainCamera");
  // The camera size is taken at start-up, before play can change it.
  if (Camera* cam = mainCamera()) initialCameraSize = cam->orthographicSize;
  TxCamera = inScene("TxCamera");
  show(TxCamera, false);
  RecCamera = inScene("RecCamera");
  show(RecCamera, false);
  canvas = inScene("Canvas");
  RecordCutoutCanvas = inScene("RecordCutoutCanvas");
  RecordFrames = under(RecordCutoutCanvas, "RecordCutoutCanvas", "RecordFrames");
  Menu = under(canvas, "Canvas", "Menu");
  show(Menu, true);

  // 2. The rest of the table, in its order.
  const ObjectId rc = RecordCutoutCanvas;
  ScreenCap = under(rc, "RecordCutoutCanvas", "ScreenCap");
  RecordFinger = under(rc, "RecordCutoutCanvas", "RecordFinger");
  RecordFingerPoke = under(rc, "RecordCutoutCanvas", "RecordFingerPoke");
  RecordBorderTR = under(rc, "RecordCutoutCanvas", "RecordBorderTR");
  RecordBorderBL = under(rc, "RecordCutoutCanvas", "RecordBorderBL");
  auto uc = [&](const char* name) { return under(canvas, "Canvas", name); };
  ListButton = uc("ListButton");
  ListPhoto = uc("ListPhoto");
  CreateButton = uc("CreateButton");
  SelectionRow = uc("SelectionRow");
  SelectionHeader = uc("SelectionHeader");
  SlimeGrid = uc("SlimeGrid");
  PhotoGrid = uc("PhotoGrid");
  ProgressBar = uc("ProgressBar");
  SharePanel = uc("SharePanel");
  show(SharePanel, false);
  CreatePanel = uc("CreatePanel");
  show(CreatePanel, false);
  // Searched under CreatePanel, so CreatePanel must have been looked up first.
  CreateLabelPanel = under(CreatePanel, "CreatePanel", "CreateLabelPanel");
  GreenScreenOnboardPanel = uc("GreenScreenOnboardPanel");
  show(GreenScreenOnboardPanel, false);
  ShareOnboardPanel = uc("ShareOnboardPanel");
  show(ShareOnboardPanel, false);
  CreateStirExamplePanel = uc("CreateStirExamplePanel");
  RecButtonAnim = uc("RecButton");
  StirSlider = uc("StirSlider");
  Bowl = inScene("Bowl");
  show(Bowl, false);
  BowlBlockers = uc("BowlBlockers");
  SlimeLockedPanel = uc("SlimeLockedPanel");
  show(SlimeLockedPanel, false);
  SlimeAvailablePanel = uc("SlimeAvailablePanel");
  show(SlimeAvailablePanel, false);
  SlimeDeletePanel = uc("SlimeDeletePanel");
  show(SlimeDeletePanel, false);
  TrainSelectSlimePanel = uc("TrainSelectSlimePanel");
  show(TrainSelectSlimePanel, false);
  SlimeAvailBadge = uc("SlimeAvailBadge");
  show(SlimeAvailBadge, false);
  SlimeAvailableCountText = uc("SlimeAvailableCountText");
  RatePanel = uc("RatePanel");
  show(RatePanel, false);
  ShareImage = uc("ShareImage");
  SlimeSelectPanel = uc("SlimeSelectPanel");
  show(SlimeSelectPanel, false);
  WaitPanel = uc("WaitPanel");
  show(WaitPanel, false);
  OnboardPanel = uc("OnboardPanel");
  show(OnboardPanel, false);
  DemoFinger = uc("DemoFinger");
  SavePanel = uc("SavePanel");
  show(SavePanel, false);
  CreditText = uc("CreditText");
  PlayPanel = uc("RecPanel");
  InfoPanel = uc("InfoPanel");
  show(InfoPanel, isCurrencyActive);
  InfoPanelAnim = InfoPanel;  // the animator of InfoPanel

  // 3, 4. Lights: the directional one at High quality, the point one otherwise.
  PointLight = inScene("PointLight");
  DirectionalLight = inScene("DirectionalLight");
  // The two lights are switched as a pair, one on and the other off, and slimelight names the lit
  // one. The choice is made at start-up: FindAll is not run again when the quality changes in
  // SetRenderQuality.
  const bool high = Ctx().renderQuality == RenderQuality::High;
  show(PointLight, !high);
  show(DirectionalLight, high);
  slimelight = high ? DirectionalLight : PointLight;
  return ok;
}

// Runs once, from start. Later steps lean on earlier ones: sound sources before the first clip,
// the definition before the material and tint, the credit balance before the version keys.
// Failures are gathered in startupComplete and acted on at the end, so the log shows them
// together.
void Slimer::StartUp() {
  startupComplete = FindAll();

  // 5. Folders of the persistent slime files, icons and textures.
  for (const auto& file : {SlimeStorage::GetPersistentFname("dummy"), SlimeStorage::GetPersistentIconFname("dummy"),
                           SlimeStorage::GetPersistentTexuresFname("dummy")}) {
    // The error_code form does not throw, and a folder that already exists is not an error.
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) engine::log::warningf("Unable to create folder {}: {}", file.parent_path().string(), ec.message());
  }

  // 6.
  if (GameObject* q = Obj(SlimeQuitPanel = IdOf(GameUtils::FindDeepChild(Obj(canvas), "SlimeQuitPanel")))) {
    q->setActive(false);
  } else {
    engine::log::error("Slimer start-up: no object \"SlimeQuitPanel\" under \"Canvas\"");
    startupComplete = false;
  }
  HaveChildren = 0;
  index = 1;
  captureFrames.clear();

  // 7. Frame rate.
  time().setVSync(false);
  time().setTargetFrameRate(40);
  GameUtils::referenceFPS = 40.f;

  // 8. Shake detector.
  lowPassFilterFactor = accelerometerUpdateInterval / lowPassKernelWidthInSeconds;
  // DetectShake compares squared lengths, so the threshold is squared once here: 2 becomes 4.
  // Running this line a second time would square it again, to 16.
  shakeDetectionThreshold *= shakeDetectionThreshold;
  // The average starts at the present reading. Starting from zero would make gravity itself look
  // like a shake in the first frames.
  lowPassValue = engine::components::input().acceleration();

  // 9. The seven sound sources in component order.
  const auto sources = gameObject().getComponents<AudioSource>();
  // Roles are given by component order alone, so reordering the sources on the object swaps the
  // sounds.
  if (sources.size() != 7) {
    engine::log::errorf("Slimer start-up: the slime object has {} sound sources, 7 expected", sources.size());
    startupComplete = false;
  }
  AudioSource** slots[] = {&audioSlimeMove, &audioSlimeStart, &audioSlimeStop, &audioBubble,
                           &audioBubblePop, &audioDrip,       &audioPour};
  // With too few sources the remaining slots become null, which is why the sound code tests each
  // pointer before use.
  for (size_t i = 0; i < 7; ++i) *slots[i] = i < sources.size() ? sources[i] : nullptr;
  // Must follow the slots, since it sets the clip on audioSlimeMove.
  ChangeSlimeAudio(0);

  // 10. The selection grid.
  if (Catalogue* catalogue = Ctx().catalogue) catalogue->CreateSlimeList();
  else engine::log::info("Slimer: selection grid not wired yet (CreateSlimeList)");

  // 11. The current slime.
  const bool haveDefinition = currentSlime >= 0 && currentSlime < static_cast<int>(slimeData.size());
  bool applied = true;
  // The applier needs both a valid index and a context that supplies it; otherwise Init builds the
  // body straight from the controller's fields.
  if (DefinitionApplier* applier = Ctx().applier.get(); haveDefinition && applier) {
    applied = applier->ApplyDefinition(*this, slimeData[currentSlime]);
  } else {
    engine::log::info("Slimer: definition apply not wired yet; building the body from the controller's fields");
    Init();
  }
  if (!applied) {
    engine::log::warning("Unable to load file. Loading default...");
  } else {
    // The built-in material of the current slime wins; failing that, the renderer's own shared
    // material is used. Both go through SetBodyMaterial, so the body ends up with a private copy.
    if (currentSlime >= 0 && currentSlime < static_cast<int>(SlimeMaterials.size()) && SlimeMaterials[currentSlime]) {
      SetBodyMaterial(SlimeMaterials[currentSlime]);
    } else if (MeshRenderer* r = bodyRenderer(); r && r->material()) {
      SetBodyMaterial(r->sharedMaterial());
    }
    if (MeshRenderer* r = bodyRenderer(); r && r->material()) {
      // Written after the material has been replaced, or the tint would land on the copy just
      // thrown away.
      const ColorRGBA tint = haveDefinition ? slimeData[currentSlime].ambientLightColor.ToColor() : ambientLightColor;
      r->material()->setColor(tint);
    }
  }

  // 12. Credits and version keys.
  engine::Preferences& prefs = engine::services().preferences();
  // Read before the version keys run, because without a wallet AddCredits adds the grant to this
  // field. A stored 500 with version 1.4 then becomes 1,000,500, while lastPopCredits stays at
  // 500.
  credits = lastPopCredits = prefs.getInt("credits", 0);
  // The kernel's worker thread, unless the setting turns it off.
  kernel_.SetWorkerEnabled(prefs.getInt(kSimWorkerKey, 1) != 0);
  ApplyVersionKeys(prefs, [this](int n) { AddCredits(n); });

  // 13. Bowl blockers follow the screen's shape.
  if (GameObject* b = Obj(BowlBlockers)) {
    // Read once at start-up. A 1000 x 1000 screen scales the blockers to 0.563, and a screen of
    // 563 x 1000 leaves them at 1.
    const engine::PixelSize screen = Camera::screenSize();
    b->transform().setLocalScale(BowlBlockersScale(screen.width, screen.height));
  }

  // 14, 15.
  if (Ctx().constants.IsDemo) {
    if (GameObject* m = Obj(Menu)) m->setActive(false);
  }
  if (GameObject* o = Obj(OnboardPanel)) o->setActive(false);

  // 16. Memory reclaim: in 2 s, then every 5 s (kept by the frame's own clock, not a timed
  // sequence: a resumed sequence redraws the window, and a reclaim shows nothing).
  nextReclaimTime_ = time().gameTime() + kFirstReclaimSeconds;

  // A scene that lacks part of what start-up needs ends the program (exit code 2).
  if (!startupComplete) {
    engine::log::error("Slimer start-up failed: the scene lacks the objects named above");
    // Asked for after the remaining steps have run, so those steps must cope with missing objects
    // by themselves.
    engine().quit(2);
  }
}

void Slimer::SetData() { engine::services().memory().requestReclaim(); }

// ---------------------------------------------------------------------------------------------
// Rebuild

void Slimer::SyncParams() {
  // Copies the tunable fields into a fresh parameter set. FrameStep calls this before each kernel
  // step, so a changed field takes effect in the next step without a rebuild; a field added to
  // sim::Params has to be copied here as well.
  sim::Params p;
  p.velocityDecay = velocityDecay;
  p.stretchFactor = stretchFactor;
  p.physicsSpeed = physicsSpeed;
  p.tightnessFactor = tightnessFactor;
  p.flipProtectionLevel = flipProtectionLevel;
  p.isFixedDuringSwipe = isFixedDuringSwipe;
  p.materialStickiness = materialStickiness;
  p.relativeMovementConstraint = relativeMovementConstraint;
  p.fingerPressStrength = fingerPressStrength;
  p.fingerRadius = fingerRadius;
  p.fingerStrength = fingerStrength;
  p.isStickyBubble = isStickyBubble;
  p.bubbleFrequency = bubbleFrequency;
  p.applyInitialForces = applyInitialForces;
  p.refractionLevel = refractionLevel;
  kernel_.SetParams(p);
}

// Builds the body anew: mesh, kernel buffers, texture analysis and embedded objects. The
// parameters go in before Rebuild, and the mesh is filled after it from the kernel's setup. The
// embedded objects come late because they are placed on the new grid's rest positions.
void Slimer::Init() {
  // 1, 2. A new mesh for the mesh holder.
  mesh = std::make_shared<engine::Mesh>();
  mesh->name = "Slime";
  if (MeshFilter* f = gameObject().getComponent<MeshFilter>()) f->setMesh(mesh);

  // 3, 6, 7, 8, 9. Grid, rest shape, buffers, springs, refraction, ripples.
  SyncParams();
  EngineRandom random(engine().random());
  // On refusal the code carries on with the kernel's existing setup, so the new mesh is filled
  // with the previous body.
  if (!kernel_.Rebuild({.xmax = xmax, .ymax = ymax, .xSize = xSize, .ySize = ySize}, &random)) {
    engine::log::error("Slimer: the body grid was refused; keeping the previous body");
  }
  const sim::BodySetup& s = kernel_.setup();
  // The grid size is read back from the kernel, so after a refusal the fields match the buffers in
  // use and not the size that was asked for. Index arithmetic such as x + y * xmax depends on
  // this.
  xmax = s.grid.xmax;
  ymax = s.grid.ymax;
  xmid = s.xmid;
  ymid = s.ymid;
  colors.assign(s.vertexCount, ColorRGBA{0, 0, 1, 1});

  // 4, 5. The mesh: rest positions, rest coordinates, colours, triangles; frequently updated.
  meshTris_.assign(s.tris.begin(), s.tris.end());
  mesh->setVertices(s.origPos);
  mesh->setUVs(s.restUvs);
  mesh->setColors(colors);
  mesh->setTriangles(meshTris_);
  mesh->setGridLayout(xmax, ymax);
  // Normals from the kernel are preferred; without them they are computed from the triangles,
  // which therefore have to be set first.
  if (!kernel_.state().normals.empty()) mesh->setNormals(kernel_.state().normals);
  else mesh->recalculateNormals();
  mesh->recalculateBounds();
  mesh->markDynamic();
  // The rest coordinates set above are replaced when the kernel already holds shifted ones.
  if (kernel_.state().isRefractionChanged) mesh->setUVs(kernel_.state().uvs);

  // 10. No rotation.
  transform().setLocalRotation({});
  // The main camera shows no more than the body, so the body fills the screen at any shape.
  if (Camera* cam = mainCamera()) cam->fillArea = {xSize * 0.995f, ySize * 0.995f};

  // 11. Texture colour data.
  AnalyseTexture();

  // 12. Embedded objects at once.
  CreateAllChildObjects();

  // 13. The recording starts over.
  captureFrames.clear();
  // Goes together with clearing captureFrames: the count and the list must start over as one.
  framesCaptured = 0;
}

// ---------------------------------------------------------------------------------------------
// Hue analysis and recolouring

void Slimer::SetBodyMaterial(const std::shared_ptr<engine::Material>& material) {
  MeshRenderer* r = bodyRenderer();
  if (!r) {
    engine::log::error("Slimer: the slime object has no mesh renderer");
    return;
  }
  // The body gets its own copy: recolouring writes its texture, never the shared resource.
  r->setMaterials({material ? material->copy() : nullptr});
  // Runs on the private copy, since the analysis installs a new texture in the material.
  AnalyseTexture();
}

// Makes the body texture readable, stores its pixels as HSV and takes its average hue as the
// default. These stored values are the source for later recolouring, so the analysis must run
// again whenever another texture is put in place. Without a texture it returns and keeps the old
// data.
void Slimer::AnalyseTexture() {
  MeshRenderer* r = bodyRenderer();
  engine::Material* m = r ? r->material() : nullptr;
  std::shared_ptr<engine::Texture> tex = m ? m->mainTexture() : nullptr;
  if (!tex) return;
  analysedTexture_ = tex.get();  // also when unreadable: asked once, not every frame
  auto readable = GameUtils::TextureToReadable(*tex);
  if (!readable || readable->image().empty()) {
    engine::log::warningf("Slimer: the body texture \"{}\" cannot be read", tex->name());
    return;
  }
  // The readable copy replaces the texture in the material below, so its address is the one
  // FrameStep must recognise. Keeping the old address would start a new analysis in the next
  // frame.
  analysedTexture_ = readable.get();
  reusablePixels = readable->image().pixels;
  GetPixelHSVs(reusablePixels, defaultHSVs);
  // The readable copy becomes the material's texture, so recolouring can write it.
  m->setMainTexture(readable);
  defaultTextureHue = currentTextureHue = GetAverageHue(readable->image().pixels);
  // The analysis has just reset the current hue to the texture's own, so an override must be put
  // back. Hue -1 goes with saturation 0, and other hues with saturation -1, the same pairing as in
  // FrameStep.
  if (overrideTextureHue) ChangeTextureHueSaturation(textureHue, textureHue == -1.f ? 0.f : -1.f);
}

// Recolours from the HSV values of the analysed texture, not from the pixels now shown, so
// repeated changes do not build up rounding or drift. The shift is taken from the texture's
// default hue.
void Slimer::ChangeTextureHueSaturation(float hue, float saturation) {
  const auto t0 = std::chrono::steady_clock::now();
  MeshRenderer* r = bodyRenderer();
  engine::Material* m = r ? r->material() : nullptr;
  std::shared_ptr<engine::Texture> tex = m ? m->mainTexture() : nullptr;
  if (!tex) return;
  const size_t pixels = static_cast<size_t>(tex->width()) * tex->height();
  // Guards the pairing of pixels and stored values: a 64 x 64 texture needs exactly 4096 HSV
  // entries. After a mismatch nothing is written and the current hue stays as it was.
  if (pixels != defaultHSVs.size() || tex->image().empty()) {
    engine::log::warning("Slimer: the body texture does not match the analysed pixels; analyse it first");
    return;
  }
  // Four channel values per pixel, so 4096 pixels take 16,384 entries.
  reusablePixels.resize(pixels * 4);
  RecolourPixels(defaultHSVs, HueShift(hue, defaultTextureHue), hue == -1.f, saturation, reusablePixels);
  const auto t1 = std::chrono::steady_clock::now();
  engine::log::debugf(">>>> hsv: {}", std::chrono::duration<double>(t1 - t0).count());
  engine::Image img;
  img.width = tex->width();
  img.height = tex->height();
  // Copied, not moved, so the working buffer keeps its storage for the next recolouring.
  img.pixels = reusablePixels;
  tex->setPixels(std::move(img));
  // Stored exactly as given, because FrameStep compares the wanted hue with it to decide whether
  // to recolour.
  currentTextureHue = hue;
  const auto t2 = std::chrono::steady_clock::now();
  engine::log::debugf(">>>> Apply: {}", std::chrono::duration<double>(t2 - t1).count());
  engine::log::debugf(">>>> Total: {}", std::chrono::duration<double>(t2 - t0).count());
}

// ---------------------------------------------------------------------------------------------
// Embedded objects

engine::Sequence Slimer::CreateChildObjects(int frameCount) {
  // Builds the embedded objects as a resumable sequence spread over about frameCount frames, or in
  // one go when that is 0 or less. The flag refuses a second build while one is suspended, as both
  // would write to the same list. Each later exit has to clear it, or no further build could
  // start.
  if (isChildCreationRunning) {
    engine::log::warning("Can't run multiple child creations");
    co_return;
  }
  isChildCreationRunning = true;
  engine::Scene& sc = scene();
  // The old objects leave the scene before the list is emptied, since the list holds what is
  // needed to find them.
  if (children) {
    for (ChildSlime& c : *children) c.Destroy(sc);
    children->clear();
  }
  GameObject* tmpl = Obj(childObject);
  // This test comes after the old objects are gone, so a missing template leaves the body with
  // none.
  if (!tmpl) {
    isChildCreationRunning = false;
    co_return;
  }
  if (childMaterials.empty()) {
    engine::log::warning("Missing child material");
    isChildCreationRunning = false;
    co_return;
  }
  // Below High quality a third is built, rounded down: 50 becomes 16.
  const int count = Ctx().renderQuality == RenderQuality::High ? childCount : childCount / 3;
  // Objects per frame, which may be a fraction. 60 objects over 20 frames give 3. With frameCount
  // 0 the value equals the count, which the index never reaches, so the wait below is not entered.
  // The floor of 0.01 keeps the threshold moving.
  const float perFrame = frameCount <= 0 ? static_cast<float>(count)
                                         : std::max(0.01f, static_cast<float>(count) / static_cast<float>(frameCount));
  float threshold = perFrame;
  children.emplace();
  children->reserve(std::max(0, count));
  engine::Random& rnd = engine().random();
  Camera* cam = mainCamera();
  const std::span<const Vec3> rest = origPos();
  for (int i = 0;; ++i) {
    if (i >= count) break;
    tmpl = Obj(childObject);
    if (!tmpl) break;  // the template went away while the build waited
    GameObject* inst = sc.instantiate(*tmpl, &gameObject());
    if (!inst) break;
    if (auto* r = inst->getComponent<MeshRenderer>())
      r->setMaterial(childMaterials[rnd.range(0, static_cast<int>(childMaterials.size()))]);
    int x = 1, y = 1;
    // Draws random grid points until one is in view, so the objects are not spent on parts of the
    // body outside the screen.
    for (int tries = 0;; ++tries) {
      x = rnd.range(1, xmax - 2);
      y = rnd.range(1, ymax - 1);
      const Vec3 world = transform().transformPoint(rest[x + y * xmax]);
      // Without a camera nothing can be tested; a thousand misses mean the body is out of view.
      if (!cam || GameUtils::IsWorldVectorInScreen(world) || tries > 1000) break;
    }
    // The grid point becomes one vertex index: column 3 of row 2 on a 50-column grid is 103.
    // RequestMovedRedraw splits it again with the same xmax.
    ChildSlime child(*inst, x + y * xmax, xmax, childScale, allowChild3dRotation, rnd);
    // Placed at once on the current shape, so the object does not appear at the template's
    // position while the build waits.
    child.Update(sc, newPos());
    children->push_back(child);
    // With 3 per frame the first wait comes after the object with index 3, and the threshold then
    // moves to 6. With 0.25 per frame the loop waits several frames between two objects.
    while (threshold <= static_cast<float>(i)) {
      co_await engine::nextFrame();
      threshold += perFrame;
    }
  }
  isChildCreationRunning = false;
  // Comes last, when the old objects have been destroyed and the new ones hold their materials.
  engine().resources().releaseUnused();
}

// Steps the sequence to its end on the spot. With a frame count of 0 it has no wait on the way, so
// the objects exist when Init goes on.
void Slimer::CreateAllChildObjects() {
  engine::Sequence seq = CreateChildObjects(0);
  while (!seq.done()) seq.step();
}

void Slimer::UpdateChildSlimes() {
  if (!children || children->empty()) return;
  const glm::mat4 inv = transform().worldToLocalMatrix();
  // At an identity transform, body and world coordinates are equal, so a null matrix is passed in
  // place of sixteen floats. The pointer leads into a local variable and is good for this call
  // alone.
  const bool identity = inv == glm::mat4(1.0f);
  childPlacer_.Place(scene(), *children, newPos(), identity ? nullptr : &inv[0][0]);
}

// ---------------------------------------------------------------------------------------------
// Sound, shake, credits, small operations

void Slimer::ChangeSlimeAudio(int ID) {
  // An index out of range, or a missing source, leaves the present clip in place.
  if (ID < 0 || ID >= static_cast<int>(SlimeSound.size()) || !audioSlimeMove) return;
  audioSlimeMove->setClip(SlimeSound[ID]);
}

// Feeds the running average, so a skipped frame also skips a reading. It must run after FrameStep
// has zeroed the target volume; the kernel's value is later combined by maximum, which makes 0.4 a
// lower limit for that frame.
void Slimer::HandleDeviceShake() {
  const engine::Input& in = engine::components::input();
  if (DetectShake(in.acceleration(), lowPassValue, lowPassFilterFactor, shakeDetectionThreshold,
                  in.keyboard().held("LeftShift"))) {
    targetSlimeMoveAudioVol = 0.4f;
    setCurrentPhysicsSpeed(1.f);
  }
}

void Slimer::AddCredits(int count) {
  // With a wallet the balance is the wallet's business, and the code below must not add the amount
  // a second time.
  if (Wallet* wallet = Ctx().wallet) {
    wallet->AddCredits(count);
    return;
  }
  // The balance and its store only; the text and the info panel come with the credits work.
  credits += count;
  engine::services().preferences().setInt("credits", credits);
}

// Runs once per played frame, so the note about a missing wallet is logged a single time behind a
// flag.
void Slimer::CalculateCredits(float totalSlimeVelocity) {
  if (Wallet* wallet = Ctx().wallet) {
    wallet->CalculateCredits(totalSlimeVelocity);
    return;
  }
  if (!warnedCredits_) {
    warnedCredits_ = true;
    engine::log::info("Slimer: movement credits not wired yet (CalculateCredits)");
  }
}

// Play stops while one of these three panels is really visible, meaning that its parents are
// active too. A panel missing from the scene counts as hidden.
bool Slimer::isPlayMode() const {
  for (ObjectId id : {WaitPanel, SlimeSelectPanel, SharePanel})
    if (GameObject* o = Obj(id); o && o->activeInHierarchy()) return false;
  return true;
}

int Slimer::GetRoundedFPS() const { return RoundedFPS(avgFrameDuration); }

void Slimer::DisableFingers() { engine::components::input().touches().disableFingers(); }

// Shows the title whose object name equals titleObjName and hides its siblings; a name that
// matches none hides them all.
void Slimer::InitCreateStirPanel(bool isActive, const std::string& titleObjName) {
  GameObject* panel = GameUtils::FindDeepChild(Obj(CreatePanel), "StirSlimePanel");
  if (!panel) return;
  panel->setActive(isActive);
  if (GameObject* titles = GameUtils::FindDeepChild(panel, "Titles"))
    for (GameObject* t : titles->children()) t->setActive(t->name() == titleObjName);
}

// Setting the override makes FrameStep keep this hue. The recolouring happens here, with the
// caller's saturation, and stores the hue as current, so the next frame sees no difference and
// does not recolour with its own saturation value.
void Slimer::OnCreateColor(float hue, float saturation) {
  overrideTextureHue = true;
  textureHue = hue;
  ChangeTextureHueSaturation(hue, saturation);
}

void Slimer::OnFilenameInputEndEdit(const std::string& text) {
  engine::log::info("fname = " + text);
  displayLabel = text;
  slimeName = text;
}

// ---------------------------------------------------------------------------------------------
// The frame step

void Slimer::update() {
  // Kept outside FrameStep, which returns early while a panel covers the play; memory is reclaimed
  // during that time as well.
  ReclaimWhenDue();
  FrameStep();
}

// The next time is counted from the due time, not from now, so small delays do not add up. Due at
// 7 and seen at 7.1, the next is 12; seen at 30 after a stall, 12 has passed already and the next
// is 35.
void Slimer::ReclaimWhenDue() {
  const double now = time().gameTime();
  if (now < nextReclaimTime_) return;
  SetData();
  nextReclaimTime_ += kReclaimSeconds;
  if (nextReclaimTime_ <= now) nextReclaimTime_ = now + kReclaimSeconds;  // a long stall: no catching up
}

// Fills out with the real touches and demo with the onboarding hint's touch, both in body
// coordinates. They are cleared first, so a frame without a camera hands the kernel none.
void Slimer::CollectTouches(std::vector<sim::Touch>& out, std::optional<sim::Touch>& demo) {
  out.clear();
  demo.reset();
  Camera* cam = mainCamera();
  // Touches become body points: screen point -> scene point at the slime's depth -> local.
  const float d = cam ? (transform().position() - cam->transform().position()).magnitude() : 0.f;
  const glm::mat4 toLocal = transform().worldToLocalMatrix();
  // Uses cam without a test, so it may be called only after the check for a missing camera further
  // down.
  auto local = [&](Vec2 p) {
    const Vec3 w = cam->screenToWorldPoint({p.x, p.y, d});
    const glm::vec4 l = toLocal * glm::vec4(w.x, w.y, w.z, 1.f);
    return Vec3{l.x, l.y, l.z};
  };
  auto convert = [&](const engine::Touch& t) {
    sim::Touch s;
    s.index = t.index;
    s.held = t.held;
    s.heldBefore = t.heldBefore;
    s.overInterface = t.startedOverUI;
    s.prev = local(t.previousPosition);
    s.cur = local(t.position);
    return s;
  };

  // The hint's finger presses while its local scale z is below 0.9.
  GameObject* onboard = Obj(OnboardPanel);
  GameObject* finger = Obj(DemoFinger);
  // The finger's scale stands for its press, so the animation of the hint decides when the
  // synthetic touch goes down and up.
  const bool pressing = onboard && onboard->activeSelf() && finger && finger->transform().localScale().z < 0.9f;
  Vec2 p{};
  if (pressing && cam) {
    // An interface element is placed in screen pixels already; anything else is projected.
    if (auto* rt = finger->getComponent<engine::ui::RectTransform>()) {
      p = rt->localToScreen().apply({0, 0});
    } else {
      const Vec3 sp = cam->worldToScreenPoint(finger->transform().position());
      p = {sp.x, sp.y};
    }
  }
  // Runs before the camera check returns. Without a camera it counts as not pressing, so a demo
  // touch still held is let go and does not stay stuck.
  std::optional<engine::Touch> hint = StepDemoTouch(demoFinger, pressing && cam, p, time().unscaledDeltaTime());

  if (!cam) {
    if (!warnedNoCamera_) {
      warnedNoCamera_ = true;
      engine::log::error("Slimer: no main camera; touches cannot reach the slime");
    }
    return;
  }
  for (const engine::Touch& t : engine::components::input().touches().touches()) out.push_back(convert(t));
  if (hint) demo = convert(*hint);
}

// Carries out the kernel's events in list order, after the step that produced them. The start and
// stop sounds are left alone while they are playing, whereas the pop sound is played for each
// event. Each handler tolerates a missing source or panel.
void Slimer::ApplyEvents() {
  for (const sim::Event& e : kernel_.events().List()) {
    switch (e.type) {
      case sim::EventType::TouchDown:
        // Set straight to full. The easing at the end of the same frame then starts from 1 and
        // moves toward the target.
        if (audioSlimeMove) audioSlimeMove->setVolume(1.f);
        if (isStartAudioPlaying && audioSlimeStart && !audioSlimeStart->isPlaying()) audioSlimeStart->play();
        break;
      case sim::EventType::HideOnboardPanel:
        if (GameObject* o = Obj(OnboardPanel)) o->setActive(false);
        break;
      case sim::EventType::AddCredits:
        AddCredits(e.credits);
        break;
      case sim::EventType::PlayStopSound:
        if (audioSlimeStop && !audioSlimeStop->isPlaying()) audioSlimeStop->play();
        break;
      case sim::EventType::BubblePopped:
        if (audioBubblePop) audioBubblePop->play();
        break;
      case sim::EventType::BubbleFormed:
        break;
      case sim::EventType::PlayBubbleSound:
        if (audioBubble) {
          // The pitch has to be set before the sound starts.
          audioBubble->setPitch(e.pitch);
          audioBubble->play();
        }
        break;
    }
  }
}

// Compares with the shape last handed over for drawing, not with the last frame, so slow creeping
// adds up until it counts. Beyond kDriftDistance the answer is yes; up to kRestDistance it is no;
// in between it depends on whether a vertex is still moving faster than kRestSpeed.
bool Slimer::MovedSinceDrawn() const {
  const std::span<const Vec3> now = newPos(), before = prevPos();
  // A size mismatch, as on the first frame or after a rebuild with another grid, means there is
  // nothing to compare with, so the body is drawn.
  if (drawnPos_.size() != now.size() || before.size() != now.size()) return true;
  float sinceDrawn = 0.f;
  for (size_t i = 0; i < now.size(); ++i) sinceDrawn = std::max(sinceDrawn, LargestAxis(now[i] - drawnPos_[i]));
  if (!(sinceDrawn <= kDriftDistance)) return true;  // also a NaN
  if (sinceDrawn <= kRestDistance) return false;
  // Still moving? The read buffer holds the shape this step started from.
  for (size_t i = 0; i < now.size(); ++i)
    if (LargestAxis(now[i] - before[i]) > kRestSpeed) return true;
  return false;
}

// True for events whose effects are not limited to the moved vertices and so call for a full
// redraw. Forming a bubble and its sound are left out; a new event type counts as visible until it
// is added here.
bool Slimer::EventsShowBeyondShape() const {
  const auto& events = kernel_.events().List();
  return std::any_of(events.begin(), events.end(), [](const sim::Event& e) {
    return e.type != sim::EventType::BubbleFormed && e.type != sim::EventType::PlayBubbleSound;
  });
}

// Asks for a redraw of just the part that moved. False means that the partial way is not possible
// and the caller must redraw everything; true means the matter is settled, even when no vertex had
// moved far enough.
bool Slimer::RequestMovedRedraw() {
  auto* rs = engine::components::RenderSystem::current();
  Camera* cam = mainCamera();
  MeshRenderer* body = bodyRenderer();
  const std::span<const Vec3> now = newPos();
  if (!rs || !cam || !body || drawnPos_.size() != now.size()) return false;
  const std::optional<GridBox> moved = MovedBox(now, drawnPos_, xmax, kDamageMove);
  if (!moved) return true;  // nothing moved far enough to be drawn again yet
  // The shading around a vertex changes with it, so the drawn area is wider than the box of moved
  // vertices.
  const GridBox box = Grown(*moved, kShadingReach, xmax, ymax);
  const glm::mat4 toWorld = body->gameObject().transform().localToWorldMatrix();
  // Covers both the new and the last drawn positions; without the old ones a trace of the former
  // outline would stay on screen.
  engine::PixelRect rect = BoxOnScreen(box, now, drawnPos_, xmax, toWorld, cam->gfx(), kDamagePad);
  // An object riding on that part is covered where it is and where it was (as far as its
  // anchor moved); nothing to add once the part holds the whole screen.
  const engine::PixelSize screen = cam->gfx().screen;
  const engine::PixelRect all{0, 0, screen.width, screen.height};
  const bool wholeScreen = rect.clippedTo(all) == all;
  if (children && !wholeScreen) {
    for (const ChildSlime& child : *children) {
      // Column and row of the anchor vertex: 103 on a 50-column grid gives column 3, row 2. An
      // object anchored outside the box is skipped.
      GameObject* o = box.contains(child.v % xmax, child.v / xmax) ? Obj(child.go) : nullptr;
      if (!o) continue;
      // Old place minus new place, so adding it to the present bounds gives the bounds as last
      // drawn. It must be computed before TakeBox overwrites the old positions.
      const Vec3 shift = child.PlaceFrom(drawnPos_) - child.PlaceFrom(now);
      for (MeshRenderer* r : o->getComponentsInChildren<MeshRenderer>()) {
        const engine::Bounds b = r->bounds();
        rect = rect.united(WorldBoxOnScreen(b.min(), b.max(), cam->gfx(), kDamagePad));
        rect = rect.united(WorldBoxOnScreen(b.min() + shift, b.max() + shift, cam->gfx(), kDamagePad));
      }
    }
  }
  // Takes the moved box, not the grown one. Vertices in the margin moved less than kDamageMove;
  // they keep their old record, so their small steps go on adding up until they count.
  TakeBox(now, drawnPos_, *moved, xmax);
  rs->addDamage(rect);
  return true;
}

// Sends the kernel's shape to the mesh. The normals must belong to the same step as the positions;
// texture coordinates are sent only when the step changed them.
void Slimer::UploadMesh(bool uvsChanged) {
  if (!mesh) return;
  mesh->setVertices(newPos());  // also the bounds: one pass
  mesh->setNormals(kernel_.state().normals);
  if (uvsChanged) mesh->setUVs(uvs());
}

// One frame of play. Inputs are gathered first, the kernel steps once, and its events, credits,
// hue, objects, mesh and redraw follow in that order. The movement sound is eased last, when the
// shake, the kernel and the events have all had their say on the volume.
void Slimer::FrameStep() {
  const float dt = time().deltaTime();
  const float now = static_cast<float>(time().gameTime());

  // 1, 2.
  targetSlimeMoveAudioVol = 0;
  if (GameObject* share = Obj(SharePanel);
      share && share->activeInHierarchy() && now - lastShareImageSwapTime > 0.2f && !shareImages.empty()) {
    lastShareImageSwapTime = now;
    // The list works as a ring: the front picture is shown and put at the back. With three
    // pictures each returns after three swaps, at least 0.2 s apart.
    auto tx = shareImages.front();
    shareImages.pop_front();
    if (GameObject* si = Obj(ShareImage))
      if (auto* img = si->getComponent<engine::ui::Image>()) img->setTexture(tx);
    shareImages.push_back(tx);
    scene().requestRedraw();
  }

  // 3. Frozen outside play mode.
  if (!isPlayMode()) {
    if (audioSlimeMove && audioSlimeMove->isPlaying()) {
      audioSlimeMove->setVolume(0);
      audioSlimeMove->stop();
    }
    return;
  }

  // 4, 5, 6, 7.
  avgFrameDuration = dt + 0.05f * (avgFrameDuration - dt);
  const engine::Input& in = engine::components::input();
  if (in.keyboard().wentDown("Tab"))
    if (GameObject* sp = Obj(SavePanel)) sp->setActive(!sp->activeSelf());
  if (audioSlimeMove && !audioSlimeMove->isPlaying()) audioSlimeMove->play();
  HandleDeviceShake();

  // 8 to 15 and 20 (normals, refraction), 22: the kernel.
  std::optional<sim::Touch> demo;
  CollectTouches(touches_, demo);
  SyncParams();
  GameObject* onboard = Obj(OnboardPanel);
  sim::FrameInput input;
  input.touches = touches_;
  input.demoTouch = demo;
  input.dt = dt;
  input.now = now;
  input.referenceFPS = GameUtils::referenceFPS;
  // A fixed value, since the early return above has dealt with the other case.
  input.playMode = true;
  input.onboardPanelShown = onboard && onboard->activeSelf();
  KernelHost host(*this);
  EngineRandom random(engine().random());
  const sim::StepResult result = kernel_.Step(input, host, random, &profile_);
  // The maximum keeps the level set by a shake when the kernel asks for less.
  targetSlimeMoveAudioVol = std::max(targetSlimeMoveAudioVol, result.targetSlimeMoveAudioVol);
  isFingerActive = result.isFingerActive;
  ApplyEvents();
  // A body that moved since it was last asked to be drawn (or is touched, or changed by an
  // event) is drawn again, once the objects it carries are placed (20); at rest the window stops
  // redrawing.
  const bool drawAll = !touches_.empty() || demo || EventsShowBeyondShape();
  const bool moved = drawAll || MovedSinceDrawn();

  // 16. Movement credits.
  CalculateCredits(result.movementTotal);

  // 17. Idle hint.
  if (!Ctx().constants.IsDemo) {
    // The wait grows while SlimeIsInMove holds and no finger is active, and after more than 8 s
    // the hint appears and the count starts again. A finger, or SlimeIsInMove turning false, sets
    // it back to zero.
    if (isFingerActive) slimeWaitTime = 0;
    if (SlimeIsInMove) {
      if (slimeWaitTime > 8.f) {
        if (GameObject* o = Obj(OnboardPanel)) o->setActive(true);
        slimeWaitTime = 0;
      } else if (!isFingerActive) {
        slimeWaitTime += dt;
      }
    } else {
      slimeWaitTime = 0;
    }
  }

  // 18. Hue. A body texture put in place by other code is analysed before it is recoloured,
  // so a recolouring never writes the previous texture's pixels into it.
  if (MeshRenderer* r = bodyRenderer(); r && r->material()) {
    if (const auto& tex = r->material()->mainTexture(); tex && tex.get() != analysedTexture_) AnalyseTexture();
  }
  const float h = overrideTextureHue ? textureHue : defaultTextureHue;
  // An exact comparison is enough, because ChangeTextureHueSaturation stores the very value passed
  // in. If it gave up early, the hues still differ and the next frame tries again.
  if (h != currentTextureHue) {
    ChangeTextureHueSaturation(h, h == -1.f ? 0.f : -1.f);
    scene().requestRedraw();
  }

  // 19, 20.
  UpdateChildSlimes();
  UploadMesh(result.uvsChanged);
  if (moved && (drawAll || !RequestMovedRedraw())) {
    // A full redraw shows the whole present shape, so the whole record is replaced; the partial
    // way has updated just its own box.
    drawnPos_.assign(newPos().begin(), newPos().end());
    scene().requestRedraw();
  }

  // 21. Movement sound volume.
  if (audioSlimeMove)
    audioSlimeMove->setVolume(EaseMoveVolume(audioSlimeMove->volume(), targetSlimeMoveAudioVol, movementSoundDecayDuration));
}

// ---------------------------------------------------------------------------------------------
// Scene table

void Slimer::describe(engine::ComponentInfo& info) {
  // Binds string names to the fields a scene can set and the operations it can call. The strings
  // are the contract with the scene data: a member may be renamed in the code, but changing its
  // string cuts the link. A field missing here keeps its default from the class.
  info.field("velocityDecay", &Slimer::velocityDecay)
      .field("stretchFactor", &Slimer::stretchFactor)
      .field("physicsSpeed", &Slimer::physicsSpeed)
      .field("tightnessFactor", &Slimer::tightnessFactor)
      .field("flipProtectionLevel", &Slimer::flipProtectionLevel)
      .field("isFixedDuringSwipe", &Slimer::isFixedDuringSwipe)
      .field("materialStickiness", &Slimer::materialStickiness)
      .field("relativeMovementConstraint", &Slimer::relativeMovementConstraint)
      .field("fingerPressStrength", &Slimer::fingerPressStrength)
      .field("fingerRadius", &Slimer::fingerRadius)
      .field("fingerStrength", &Slimer::fingerStrength)
      .field("isStickyBubble", &Slimer::isStickyBubble)
      .field("bubbleFrequency", &Slimer::bubbleFrequency)
      .field("movementSoundDecayDuration", &Slimer::movementSoundDecayDuration)
      .field("isStartAudioPlaying", &Slimer::isStartAudioPlaying)
      .field("applyInitialForces", &Slimer::applyInitialForces)
      .field("refractionLevel", &Slimer::refractionLevel)
      .field("overrideTextureHue", &Slimer::overrideTextureHue)
      .field("textureHue", &Slimer::textureHue)
      .field("ambientLightColor", &Slimer::ambientLightColor)
      .field("childObject", &Slimer::childObject)
      .field("childMaterials", &Slimer::childMaterials)
      .field("childCount", &Slimer::childCount)
      .field("allowChild3dRotation", &Slimer::allowChild3dRotation)
      .field("childScale", &Slimer::childScale)
      .field("defaultSlimeIndex", &Slimer::defaultSlimeIndex)
      .field("xmax", &Slimer::xmax)
      .field("ymax", &Slimer::ymax)
      .field("xSize", &Slimer::xSize)
      .field("ySize", &Slimer::ySize)
      .field("accelerometerUpdateInterval", &Slimer::accelerometerUpdateInterval)
      .field("lowPassKernelWidthInSeconds", &Slimer::lowPassKernelWidthInSeconds)
      .field("shakeDetectionThreshold", &Slimer::shakeDetectionThreshold)
      .field("SlimeSound", &Slimer::SlimeSound)
      .field("definitionsFile", &Slimer::definitionsFile)
      .field("SlimeMaterials", &Slimer::SlimeMaterials)
      .field("MyNewColors", &Slimer::MyNewColors)
      .field("currentSlime", &Slimer::currentSlime)
      .field("Loading", &Slimer::Loading)
      .field("isCurrencyActive", &Slimer::isCurrencyActive)
      .operation("OnSquishChange", &Slimer::OnSquishChange)
      .operation("DisableFingers", &Slimer::DisableFingers)
      .operation("OnFilenameInputEndEdit", &Slimer::OnFilenameInputEndEdit)
      .operation("SetData", &Slimer::SetData)
      .operation("ChangeSlimeAudio", &Slimer::ChangeSlimeAudio)
      .operation("Init", &Slimer::Init)
      .operation("OnShowShare", &Slimer::OnShowShare)
      .operation("OnShareRecording", &Slimer::OnShareRecording)
      .operation("RecordShareHandler", &Slimer::RecordShareHandler)
      .operation("OnShareClose", &Slimer::OnShareClose);
}

}  // namespace game
