// Sound sources from a scene on the loopback device, and the demo grid dented by touches.
#include <gmock/gmock.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/components/audio_source.h"
#include "engine/components/camera.h"
#include "engine/components/context.h"
#include "engine/components/demo_grid.h"
#include "engine/components/mesh_renderer.h"
#include "tests/engine/components/fixture.h"

namespace {

using engine::components::AudioSource;

// Checks sound sources and the listener as a scene sets them up, and a grid that gives way under a
// finger. The sound tests open a loopback device, load a scene and move the device's time forward
// by hand, using mono clips computed in memory so that no sound file is needed. The grid test
// builds its own engine, feeds touches through the shared input pointer and reads the depth of the
// sheet after a number of frames.
std::shared_ptr<engine::AudioClip> tone(double seconds) {
  std::vector<float> s(static_cast<size_t>(seconds * 22050));
  for (size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * std::sin(float(i) * 0.1f);
  return engine::AudioClip::fromSamples(s, 1, 22050, "tone");
}

class AudioSourceTest : public comptest::SceneTest {
 protected:
  // Opened before any scene is loaded, because a source that plays on awake starts as soon as it
  // is created.
  void SetUp() override { device_ = engine::AudioDevice::open({.mode = engine::AudioMode::Loopback}); }
  void TearDown() override {
    engine_.scene().clearAll();  // sources go before the device
    device_.reset();
  }
  std::unique_ptr<engine::AudioDevice> device_;
};

TEST_F(AudioSourceTest, PlayOnAwakeLoopingAndOneShots) {
  // Added under the path the scene uses, so the clip is found there when the scene loads.
  engine_.resources().add<engine::AudioClip>("Sounds/Tone", tone(0.1));
  load(R"({"objects": [{"name": "S", "components": [
    {"type": "AudioSource", "fields": {"clip": "Sounds/Tone", "loop": true}},
    {"type": "AudioSource", "fields": {"clip": "Sounds/Tone", "playOnAwake": false}}]}]})");
  auto sources = find("S")->getComponents<AudioSource>();
  ASSERT_TRUE(device_->active());
  EXPECT_TRUE(sources[0]->isPlaying()) << "played on creation";
  EXPECT_FALSE(sources[1]->isPlaying());
  sources[1]->play();
  // Three times the clip's length, so only the looping source can still be playing.
  device_->advance(0.3);
  EXPECT_TRUE(sources[0]->isPlaying()) << "looping";
  EXPECT_FALSE(sources[1]->isPlaying()) << "a 0.1 s clip ended";

  sources[1]->playOneShot(tone(0.1), 0.5f);
  EXPECT_TRUE(sources[1]->isPlaying());
  device_->advance(0.3);
  EXPECT_FALSE(sources[1]->isPlaying());

  find("S")->setActive(false);
  EXPECT_FALSE(sources[0]->isPlaying()) << "hiding the object stops it";
  find("S")->setActive(true);
  // Showing the object starts the source again without a call to play.
  EXPECT_TRUE(sources[0]->isPlaying());
  sources[0]->stop();
  EXPECT_FALSE(sources[0]->isPlaying());
}

TEST_F(AudioSourceTest, ListenerVolumeFollowsTheComponent) {
  load(R"({"objects": [{"name": "L", "components": [{"type": "AudioListener", "fields": {"volume": 0.25}}]}]})");
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.25f);
  // The component passes its volume on to the global listener, which clamps 2 to 1.
  find("L")->getComponent<engine::components::AudioListener>()->setVolume(2);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1.0f);
}

TEST(DemoGridTest, TouchesDentTheSheetAndItSpringsBack) {
  engine::testing::TempFolder folder;
  engine::Engine eng({.resourceRoot = folder.path()});
  engine::components::registerAll(eng);
  auto r = engine::loadSceneText(eng, R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"name": "Grid", "components": [{"type": "DemoGrid", "fields": {"columns": 20, "rows": 36}}]}]})",
                                 "demo");
  ASSERT_TRUE(r.ok) << r.error;
  engine::components::Camera::setScreenSize({540, 960});
  engine::Input input;
  // The components keep using this pointer to a local variable, so it is cleared at the end of the
  // test before input goes away.
  engine::components::setInput(&input);
  auto* grid = eng.scene().find("Grid")->getComponent<engine::components::DemoGrid>();
  // The scene lists only DemoGrid, so the renderer and its material must come from the grid
  // itself.
  ASSERT_NE(grid->gameObject().getComponent<engine::components::MeshRenderer>(), nullptr);
  ASSERT_NE(grid->gameObject().getComponent<engine::components::MeshRenderer>()->material(), nullptr);

  // Hold a finger a quarter of the way up the screen, in the middle: world (0, -2.5).
  input.apply({.touches = {{.index = 0, .phase = engine::TouchPhase::Down, .position = {270, 240}}}}, 0.025f);
  for (int i = 0; i < 40; ++i) {
    eng.frame(0.025);
    // Down lasts for the first frame only; the finger then rests for the remaining 39, a press of
    // 1 s in all.
    if (i == 0) input.apply({.touches = {{.index = 0, .phase = engine::TouchPhase::Stationary}}}, 0.025f);
  }
  EXPECT_GT(grid->depthAt({0, -2.5f}), 0.5f);
  EXPECT_LT(grid->depthAt({0, 2.5f}), 0.01f) << "far from the finger";

  input.apply({.touches = {{.index = 0, .phase = engine::TouchPhase::Up}}}, 0.025f);
  for (int i = 0; i < 80; ++i) {
    eng.frame(0.025);
    // Applied after the frame, so the first frame sees the finger lifted and the rest of the 2 s
    // see no touch.
    input.apply({}, 0.025f);
  }
  EXPECT_LT(grid->depthAt({0, -2.5f}), 0.02f) << "sprung back";
  engine::components::setInput(nullptr);
}

}  // namespace
