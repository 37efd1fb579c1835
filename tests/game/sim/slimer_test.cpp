// The play scene loaded headless: start-up, a scripted press and swipe, play mode, the hue step
// and the batched build of embedded objects, through the real components and scene file.
#include "game/play/slime_pager.h"
#include "game/sim/slimer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "engine/audio/audio_device.h"
#include "engine/components/audio_source.h"
#include "engine/components/camera.h"
#include "engine/components/components.h"
#include "engine/components/context.h"
#include "engine/components/mesh_renderer.h"
#include "engine/components/render_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services/services.h"
#include "engine/ui/ui.h"
#include "game/collection/slime_collection.h"
#include "game/sim/shaders/slime_shader.h"
#include "game/sim/sim_components.h"
#include "game/util/scene_utils.h"
#include "tests/support/headless_platform.h"
#include "tests/support/play_scene.h"

namespace game {
namespace {

using engine::GameObject;

// The play scene without the definition apply: the body is built from the controller's fields.
struct PlayScene : support::PlayScene {
  PlayScene() : support::PlayScene({.seed = 7, .definitions = false}) {}
};

float MaxDepth(std::span<const Vec3> a) {
  float m = -1e9f;
  for (Vec3 v : a) m = std::max(m, v.z);
  return m;
}

TEST(Slimer, StartUpFindsEveryObjectAndSetsTheScene) {
  PlayScene p;
  ASSERT_TRUE(p.Load());
  p.Frame();
  ASSERT_NE(Slimer::instance, nullptr);
  Slimer& s = p.S();
  EXPECT_TRUE(s.startupComplete);
  for (const char* hidden : {"TxCamera", "RecCamera", "Bowl", "PointLight", "SharePanel", "CreatePanel",
                             "SlimeSelectPanel", "WaitPanel", "OnboardPanel", "SavePanel", "SlimeQuitPanel",
                             "RatePanel", "Menu"})
    EXPECT_FALSE(p.Find(hidden)->activeSelf()) << hidden;
  for (const char* shown : {"DirectionalLight", "InfoPanel", "MainCamera"})
    EXPECT_TRUE(p.Find(shown)->activeSelf()) << shown;
  EXPECT_EQ(s.slimelight, p.Find("DirectionalLight")->id());
  EXPECT_EQ(p.eng.time().targetFrameRate(), 40);
  EXPECT_FALSE(p.eng.time().vSync());
  EXPECT_EQ(GameUtils::referenceFPS, 40.f);
  EXPECT_FLOAT_EQ(s.shakeDetectionThreshold, 4.f);
  EXPECT_FLOAT_EQ(s.lowPassFilterFactor, 1.f / 60.f);
  EXPECT_EQ(s.index, 1);
  ASSERT_NE(s.audioSlimeMove, nullptr);
  ASSERT_NE(s.audioPour, nullptr);
  EXPECT_TRUE(s.isPlayMode());

  // The bowl blockers follow the screen's shape: 0.563 / 0.5625.
  const Vec3 bs = p.Find("BowlBlockers")->transform().localScale();
  EXPECT_NEAR(bs.x, 1.0009f, 1e-4f);
  EXPECT_EQ(bs.z, 1.f);

  // The body: the default grid, its mesh, the analysed texture and the embedded objects.
  EXPECT_EQ(s.mesh->vertexCount(), 41u * 82u);
  EXPECT_EQ(s.mesh->triangles().size(), 6u * 40u * 81u);
  auto* renderer = p.Find("Slime")->getComponent<engine::components::MeshRenderer>();
  ASSERT_TRUE(renderer->material() && renderer->material()->mainTexture());
  EXPECT_EQ(renderer->material()->shader(), "slime");
  EXPECT_EQ(s.defaultHSVs.size(), 1024u * 1024u);
  EXPECT_EQ(s.currentTextureHue, s.defaultTextureHue);
  ASSERT_TRUE(s.children);
  EXPECT_EQ(s.children->size(), 160u);

  // A first install: no bonus, the fixed first-run text, version 2.
  auto& prefs = engine::services().preferences();
  EXPECT_EQ(s.credits, 0);
  EXPECT_EQ(prefs.getString("FirstRunTime"), "636607296000000000");
  EXPECT_EQ(prefs.getFloat("appVersion", 0), 2.f);
}

TEST(Slimer, AnOldInstallGetsTheUpgradeCreditsOnce) {
  {
    PlayScene p;
    engine::services().preferences().setString("slimeName", "Classic");
    engine::services().preferences().setInt("credits", 10);
    ASSERT_TRUE(p.Load());
    p.Frame();
    EXPECT_EQ(p.S().credits, 1000010);
    EXPECT_EQ(engine::services().preferences().getInt("credits"), 1000010);
    // The next start of the scene gives nothing more.
    p.eng.scene().clearAll();
    ASSERT_TRUE(p.Load());
    p.Frame();
    EXPECT_EQ(p.S().credits, 1000010);
  }
}

TEST(Slimer, PressAndSwipeMoveTheBody) {
  PlayScene p;
  ASSERT_TRUE(p.Load());
  p.Frame();
  Slimer& s = p.S();
  const std::vector<Vec3> before(s.newPos().begin(), s.newPos().end());
  using engine::TouchPhase;
  p.Frame(PlayScene::Touch(TouchPhase::Down, 540, 960));
  for (int i = 0; i < 8; ++i) p.Frame({});  // held still: the press deepens
  EXPECT_GT(MaxDepth(s.newPos()), 0.3f) << "the finger presses the sheet away from the viewer";
  const Vec3 centreBefore = s.newPos()[s.vi(20, 41)];
  for (int i = 1; i <= 10; ++i) p.Frame(PlayScene::Touch(TouchPhase::Moved, 540 + 12.f * i, 960 + 8.f * i));
  EXPECT_GT(s.newPos()[s.vi(23, 43)].x - before[s.vi(23, 43)].x, 0.05f) << "the swipe drags the surface";
  EXPECT_NE(s.newPos()[s.vi(20, 41)].x, centreBefore.x);
  EXPECT_GT(s.audioSlimeMove->volume(), 0.1f) << "movement raises the movement sound";
  p.Frame(PlayScene::Touch(TouchPhase::Up, 660, 1040));
  p.Frame({});
  EXPECT_EQ(s.credits, 120) << "a lifted finger pays once";
  EXPECT_EQ(engine::services().preferences().getInt("credits"), 120);
  // The embedded objects ride on the surface.
  const ChildSlime& c = s.children->front();
  GameObject* go = p.eng.scene().resolve(c.go);
  ASSERT_NE(go, nullptr);
  const Vec3 want = c.PlaceFrom(s.newPos());
  EXPECT_NEAR(go->transform().position().x, want.x, 1e-4f);
  EXPECT_NEAR(go->transform().position().z, want.z, 1e-4f);
}

TEST(Slimer, TouchesOverTheInterfaceAndOutsidePlayModeDoNothing) {
  PlayScene p;
  ASSERT_TRUE(p.Load());
  p.Frame();
  Slimer& s = p.S();
  for (int i = 0; i < 5; ++i) p.Frame();
  // Play mode off: the body keeps its shape however the finger moves.
  p.Find("WaitPanel")->setActive(true);
  EXPECT_FALSE(s.isPlayMode());
  const uint64_t frozen = s.kernel().Hash();
  p.Frame(PlayScene::Touch(engine::TouchPhase::Down, 540, 960));
  for (int i = 1; i <= 5; ++i) p.Frame(PlayScene::Touch(engine::TouchPhase::Moved, 540 + 30.f * i, 960));
  EXPECT_EQ(s.kernel().Hash(), frozen);
  EXPECT_EQ(s.audioSlimeMove->volume(), 0.f);
  p.Frame(PlayScene::Touch(engine::TouchPhase::Up, 690, 960));
  p.Frame();
  // Back in play: a disabled finger is ignored until it lifts.
  p.Find("WaitPanel")->setActive(false);
  p.Frame(PlayScene::Touch(engine::TouchPhase::Down, 540, 960));
  s.DisableFingers();
  const std::vector<Vec3> shape(s.newPos().begin(), s.newPos().end());
  for (int i = 1; i <= 5; ++i) p.Frame(PlayScene::Touch(engine::TouchPhase::Moved, 540 + 30.f * i, 960));
  float moved = 0;
  for (size_t k = 0; k < shape.size(); ++k) moved = std::max(moved, std::abs(s.newPos()[k].x - shape[k].x));
  EXPECT_LT(moved, 0.05f);
}

TEST(Slimer, HueStepRecoloursOnlyWhenTheWantedHueChanges) {
  PlayScene p;
  ASSERT_TRUE(p.Load());
  p.Frame();
  Slimer& s = p.S();
  auto count = [](const engine::log::Capture& cap) {
    return std::count_if(cap.lines().begin(), cap.lines().end(),
                         [](const auto& l) { return l.text.find(">>>> hsv:") != std::string::npos; });
  };
  {
    engine::log::Capture cap;
    for (int i = 0; i < 3; ++i) p.Frame();
    EXPECT_EQ(count(cap), 0) << "the texture's own hue is already shown";
  }
  s.overrideTextureHue = true;
  s.textureHue = std::fmod(s.defaultTextureHue + 0.5f, 1.f);
  {
    engine::log::Capture cap;
    for (int i = 0; i < 3; ++i) p.Frame();
    EXPECT_EQ(count(cap), 1);
    EXPECT_TRUE(cap.contains(">>>> Total: "));
  }
  EXPECT_EQ(s.currentTextureHue, s.textureHue);
  auto* renderer = p.Find("Slime")->getComponent<engine::components::MeshRenderer>();
  const engine::Image& img = renderer->material()->mainTexture()->image();
  float h, sat, v;
  float r = 0, g = 0, b = 0;
  for (size_t i = 0; i < img.pixels.size(); i += 4) r += img.pixels[i], g += img.pixels[i + 1], b += img.pixels[i + 2];
  RgbToHsv(r, g, b, h, sat, v);
  const float d = std::abs(h - s.textureHue);
  EXPECT_LT(std::min(d, 1.f - d), 0.08f) << "the texture now averages to the wanted hue";
  // The material resource itself is untouched: the body has its own copy.
  auto shared = p.eng.resources().load<engine::Material>("Materials/Slime_Classic");
  EXPECT_NE(shared->mainTexture(), renderer->material()->mainTexture());
}

TEST(Slimer, ANewBodyMaterialIsAnalysed) {
  PlayScene p;
  ASSERT_TRUE(p.Load());
  p.Frame();
  Slimer& s = p.S();
  s.SetBodyMaterial(p.eng.resources().load<engine::Material>("Materials/Slime_Toxic"));
  auto* renderer = p.Find("Slime")->getComponent<engine::components::MeshRenderer>();
  const engine::Image& img = renderer->material()->mainTexture()->image();
  EXPECT_EQ(s.reusablePixels, img.pixels) << "the pixels kept are the new material's";
  EXPECT_NEAR(s.defaultTextureHue, GetAverageHue(img.pixels), 1e-6f);

  // A material put on the renderer by other code is analysed before the next recolouring.
  auto other = p.eng.resources().load<engine::Material>("Materials/Slime_Lava")->copy();
  renderer->setMaterials({other});
  s.overrideTextureHue = true;
  s.textureHue = 0.6f;
  p.Frame();
  const auto source = p.eng.resources().load<engine::Material>("Materials/Slime_Lava")->mainTexture();
  EXPECT_NEAR(s.defaultTextureHue, GetAverageHue(source->image().pixels), 1e-6f);
  EXPECT_EQ(s.currentTextureHue, 0.6f);
  EXPECT_EQ(s.defaultHSVs.size(), static_cast<size_t>(source->width()) * source->height());
}

TEST(Slimer, BatchedBuildCounts) {
  PlayScene p;
  ASSERT_TRUE(p.Load());
  p.Frame();
  Slimer& s = p.S();
  s.childCount = 1000;
  engine::Sequence seq = s.CreateChildObjects(300);
  seq.step();  // runs to its first wait
  std::vector<size_t> counts{s.children->size()};
  {
    engine::log::Capture cap;
    s.CreateAllChildObjects();  // refused while one runs
    EXPECT_TRUE(cap.contains(engine::log::Level::Warning, "Can't run multiple child creations"));
  }
  for (int i = 0; i < 4; ++i) {
    seq.step();
    counts.push_back(s.children->size());
  }
  EXPECT_EQ(counts, (std::vector<size_t>{5, 8, 11, 15, 18}));
  while (!seq.done()) seq.step();
  EXPECT_EQ(s.children->size(), 1000u);
  EXPECT_FALSE(s.isChildCreationRunning);
  for (const ChildSlime& c : *s.children) {
    const int x = c.v % s.xmax, y = c.v / s.xmax;
    EXPECT_TRUE(x >= 1 && x <= s.xmax - 3 && y >= 1 && y <= s.ymax - 2) << c.v;
  }
  // No template: no objects; no materials: a warning and no objects.
  s.childMaterials.clear();
  {
    engine::log::Capture cap;
    s.CreateAllChildObjects();
    EXPECT_TRUE(cap.contains("Missing child material"));
  }
  EXPECT_TRUE(s.children->empty());
}

TEST(Slimer, TheHintsFingerPressesThroughTheDemoTouch) {
  PlayScene p;
  ASSERT_TRUE(p.Load());
  p.Frame();
  Slimer& s = p.S();
  GameObject* onboard = p.Find("OnboardPanel");
  GameObject* finger = p.Find("DemoFinger");
  ASSERT_TRUE(onboard && finger);
  onboard->setActive(true);  // its animation presses the hint's finger now and then
  int pressedFrames = 0, lifts = 0;
  bool sawNone = false;
  float deepest = 0;
  for (int i = 0; i < 200; ++i) {
    p.Frame();
    if (s.demoFinger) {
      EXPECT_EQ(s.demoFinger->index, 99);
      if (s.demoFinger->held) ++pressedFrames;
      if (s.demoFinger->wentUp()) ++lifts;
      deepest = std::max(deepest, MaxDepth(s.newPos()));
    } else {
      sawNone = true;
    }
  }
  EXPECT_GT(pressedFrames, 10);
  EXPECT_GE(lifts, 1) << "a lifted hint finger goes up for one frame, then is forgotten";
  EXPECT_TRUE(sawNone);
  EXPECT_GT(deepest, 0.2f) << "the hint presses the body";
  EXPECT_EQ(s.credits, 0) << "the demo touch never earns credits";
  EXPECT_TRUE(onboard->activeSelf()) << "only a real touch hides the hint";
}

TEST(Slimer, ABodyWithoutTextureOrMaterialStillPlays) {
  PlayScene p;
  ASSERT_TRUE(p.Load());
  p.Frame();
  Slimer& s = p.S();
  auto plain = std::make_shared<engine::Material>("slime");
  s.SetBodyMaterial(plain);
  s.overrideTextureHue = true;
  s.textureHue = 0.3f;
  const float before = s.currentTextureHue;
  p.Frame(PlayScene::Touch(engine::TouchPhase::Down, 540, 960));
  for (int i = 0; i < 3; ++i) p.Frame();
  EXPECT_EQ(s.currentTextureHue, before) << "no texture: nothing to recolour";
  EXPECT_GT(MaxDepth(s.newPos()), 0.2f);
  s.SetBodyMaterial(nullptr);
  p.Frame();
  s.childObject = {};
  s.Init();
  EXPECT_TRUE(s.children && s.children->empty()) << "no template: no objects";
}

TEST(Slimer, ShakeSnapsASlowSlimeBack) {
  PlayScene p;
  ASSERT_TRUE(p.Load());
  p.Frame();
  Slimer& s = p.S();
  s.physicsSpeed = 0.5f;
  for (int i = 0; i < 40; ++i) p.Frame();
  EXPECT_NEAR(s.currentPhysicsSpeed(), 0.5f, 0.01f);
  engine::InputFrame shift;
  shift.keys.push_back({"LeftShift", true});
  p.Frame(shift);
  // Speed back to 1 for the frame, then eased: 0.5 + 0.5 x 0.8.
  EXPECT_NEAR(s.currentPhysicsSpeed(), 0.9f, 1e-4f);
  EXPECT_NEAR(s.targetSlimeMoveAudioVol, 0.4f, 1e-6f);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// Each embedded object's pose after a frame, as the transforms hold it.
std::vector<std::pair<Vec3, Quat>> ChildPoses(support::PlayScene& p) {
  std::vector<std::pair<Vec3, Quat>> out;
  for (const ChildSlime& c : *p.S().children) {
    GameObject* go = p.eng.scene().resolve(c.go);
    out.emplace_back(go ? go->transform().localPosition() : Vec3{}, go ? go->transform().localRotation() : Quat{});
  }
  return out;
}

bool SameBits(const std::vector<std::pair<Vec3, Quat>>& a, const std::vector<std::pair<Vec3, Quat>>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
}

// The objects are placed in one batched pass from the frame's final shape, the same to the bit
// with the kernel's worker on or off; an object destroyed by other code is skipped.
TEST(Slimer, EmbeddedObjectsArePlacedTheSameWithOrWithoutTheWorker) {
  std::vector<std::pair<Vec3, Quat>> poses[2];
  uint64_t hashes[2] = {};
  int turned = 0;
  for (int k = 0; k < 2; ++k) {
    PlayScene p;
    ASSERT_TRUE(p.Load());
    Slimer& s = p.S();
    s.kernel().SetWorkerEnabled(k == 0);
    s.allowChild3dRotation = true;
    s.CreateAllChildObjects();
    p.Frame(PlayScene::Touch(engine::TouchPhase::Down, 540, 960));
    for (int i = 1; i <= 12; ++i) p.Frame(PlayScene::Touch(engine::TouchPhase::Moved, 540 + 30.f * i, 960 - 20.f * i));
    poses[k] = ChildPoses(p);
    hashes[k] = s.kernel().Hash();
    for (size_t i = 0; i < s.children->size(); ++i) {
      ChildSlime c = (*s.children)[i];  // a copy with its own last turn
      c.lastA = c.lastB = -1000;
      const Vec3 want = c.PlaceFrom(s.newPos());
      EXPECT_EQ(poses[k][i].first.x, want.x);
      EXPECT_EQ(poses[k][i].first.z, want.z);
      const Quat q = c.Pose(s.newPos()).rotation;
      const Quat& got = poses[k][i].second;
      EXPECT_TRUE(got.x == q.x && got.y == q.y && got.z == q.z && got.w == q.w) << i;
      if (!(q.x == 0 && q.y == 0)) ++turned;
    }
    if (k == 1) continue;
    // An object destroyed by other code is no longer placed; the rest still are.
    GameObject* gone = p.eng.scene().resolve(s.children->front().go);
    ASSERT_NE(gone, nullptr);
    p.eng.scene().destroy(gone);
    p.Frame(PlayScene::Touch(engine::TouchPhase::Moved, 700, 700));
    p.Frame(PlayScene::Touch(engine::TouchPhase::Moved, 600, 800));
    EXPECT_EQ(p.eng.scene().resolve(s.children->front().go), nullptr);
    GameObject* last = p.eng.scene().resolve(s.children->back().go);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->transform().localPosition().x, s.children->back().PlaceFrom(s.newPos()).x);
  }
  EXPECT_GT(turned, 0) << "the press tilts some objects";
  EXPECT_TRUE(SameBits(poses[0], poses[1]));
  EXPECT_EQ(hashes[0], hashes[1]);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// Counts the memory reclaim requests.
class CountingReclaimer final : public engine::MemoryReclaimer {
 public:
  explicit CountingReclaimer(int& count) : count_(count) {}
  void requestReclaim() override { ++count_; }

 private:
  int& count_;
};

// The periodic memory reclaim: 2 s after start-up, then every 5 s of game time.
TEST(Slimer, ReclaimsMemoryOnItsSchedule) {
  int reclaims = 0;
  PlayScene p;
  engine::services().setMemory(std::make_unique<CountingReclaimer>(reclaims));
  ASSERT_TRUE(p.Load());
  std::vector<int> at;  // frames (40 a second) with a reclaim
  for (int frame = 1; frame <= 13 * 40; ++frame) {
    const int before = reclaims;
    p.Frame();
    if (reclaims != before) at.push_back(frame);
  }
  ASSERT_EQ(at.size(), 3u);
  EXPECT_NEAR(at[0], 2 * 40, 3) << "2 s after start-up";
  EXPECT_EQ(at[1] - at[0], 5 * 40);
  EXPECT_EQ(at[2] - at[1], 5 * 40);
  engine::services().setMemory(std::make_unique<engine::LoggingMemoryReclaimer>());
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// After a swipe the body asks for pictures while it visibly moves, then comes to a true rest: a
// creep slower than about half a pixel a second asks for none until it adds up.
TEST(Slimer, ASwipedBodyStopsAskingForPicturesOnceItRests) {
  PlayScene p;
  ASSERT_TRUE(p.Load());
  Slimer& s = p.S();
  s.bubbleFrequency = 0;
  for (int i = 0; i < 400; ++i) p.Frame();  // the start-up ripples settle
  p.Frame(PlayScene::Touch(engine::TouchPhase::Down, 400, 900));
  for (int i = 1; i <= 10; ++i) p.Frame(PlayScene::Touch(engine::TouchPhase::Moved, 400 + 40.f * i, 900 + 30.f * i));
  p.Frame(PlayScene::Touch(engine::TouchPhase::Up, 800, 1200));
  std::vector<int> asked;  // frames a second that asked for a picture
  for (int second = 0; second < 40; ++second) {
    int n = 0;
    for (int f = 0; f < 40; ++f) {
      const uint64_t before = p.eng.scene().redrawRequests();
      p.Frame();
      n += p.eng.scene().redrawRequests() != before;
    }
    asked.push_back(n);
  }
  EXPECT_GE(asked[0], 30) << "the swing after the lift is drawn at the frame rate";
  int late = 0;
  for (int second = 20; second < 40; ++second) late += asked[second];
  EXPECT_LE(late, 2) << ::testing::PrintToString(asked);
}

// A window draws only the moving part of the body over the picture it kept. Through bubbles and
// their waves, drawn that way frame after frame as a window would, every kept picture is the
// whole frame's but for the sub-pixel creep left for later.
TEST(Slimer, PartialPicturesKeepTheWholeFramesPicture) {
  ASSERT_NE(support::HeadlessPlatform(), nullptr);
  engine::components::RenderSystem reference, window;  // the window made last: the current one
  ASSERT_TRUE(window.init());
  ASSERT_TRUE(reference.init());
  RegisterSlimeShader(window.renderer().shaders());
  RegisterSlimeShader(reference.renderer().shaders());
  const engine::PixelSize screen{270, 480};  // the cameras see the size the pictures have
  support::PlayScene p({.seed = 7, .screen = screen, .definitions = false});
  ASSERT_TRUE(p.Load());
  for (int i = 0; i < 400; ++i) p.Frame();  // the start-up ripples and sequences end
  p.S().bubbleFrequency = 0.9f;             // an attempt every 25 frames
  window.setKeepsPicture(true);
  reference.setFrameQuality(window.frameQuality());  // the slime's quality went to the current one
  reference.renderer().settings = window.renderer().settings;
  window.render(p.eng.scene(), screen);
  int partial = 0, worst = 0;  // partial frames; most colour channels off by more than 8 in one picture
  for (int i = 0; i < 240; ++i) {
    const uint64_t before = p.eng.scene().redrawRequests();
    p.Frame();
    const bool all = p.eng.scene().redrawRequests() != before;
    if (!all && !window.hasDamage()) continue;
    partial += !all;
    window.render(p.eng.scene(), screen, !all);
    const engine::Image kept = *window.readScreen();
    reference.render(p.eng.scene(), screen);
    const engine::Image whole = *reference.readScreen();
    ASSERT_EQ(kept.pixels.size(), whole.pixels.size());
    int off = 0;
    for (size_t k = 0; k < kept.pixels.size(); ++k)
      off += k % 4 != 3 && std::abs(int(kept.pixels[k]) - int(whole.pixels[k])) > 8;  // colour, not alpha
    worst = std::max(worst, off);
  }
  EXPECT_GT(partial, 40) << "the waves are drawn in part";
  // A vertex that moved less than the threshold since it was drawn may stand up to 0.3 px off
  // (the edges of a few glitter pieces); a part left out would leave thousands.
  EXPECT_LE(worst, 200);
  reference.shutdown();
  window.shutdown();
}

}  // namespace
}  // namespace game
