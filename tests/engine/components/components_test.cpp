// The components as scene files set them up: cameras and their conversions, culling masks,
// material lists, lights and sound sources.
#include <gmock/gmock.h>

#include "engine/components/audio_source.h"
#include "engine/components/camera.h"
#include "engine/components/light.h"
#include "engine/components/mesh_renderer.h"
#include "tests/engine/components/fixture.h"

namespace {

using engine::components::AudioSource;
using engine::components::Camera;
using engine::components::Light;
using engine::components::MeshRenderer;

// Loads small scenes written as JSON and checks what cameras, lights, renderers and sound sources
// make of their fields. The tests look objects up by name, then change a field, a transform or the
// active state and check that the results follow. Camera conversions depend on a screen size held
// as static state, which the fixture sets before each test. Positions and directions are compared
// axis by axis within this tolerance.
constexpr float kEps = 1e-3f;

void expectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, kEps);
  EXPECT_NEAR(a.y, b.y, kEps);
  EXPECT_NEAR(a.z, b.z, kEps);
}

class ComponentsTest : public comptest::SceneTest {
 protected:
  // Set for every test because the size is static and the conversion test changes it.
  void SetUp() override { Camera::setScreenSize({1080, 1920}); }
};

TEST_F(ComponentsTest, MainCameraIsTheActiveTaggedOne) {
  load(R"({"objects": [
    {"name": "Other", "components": [{"type": "Camera"}]},
    {"name": "Hidden", "tag": "MainCamera", "active": false, "components": [{"type": "Camera"}]},
    {"name": "Main", "tag": "MainCamera", "components": [{"type": "Camera", "fields": {"depth": 3}}]}]})");
  // The main camera needs the tag, an active object and an enabled component. "Other" lacks the
  // tag and "Hidden" is inactive, which leaves "Main".
  Camera* main = Camera::main(engine_.scene());
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->gameObject().name(), "Main");
  EXPECT_EQ(Camera::main(), main);

  find("Main")->getComponent<Camera>()->enabled = false;
  EXPECT_EQ(Camera::main(), nullptr) << "a disabled camera is not the main one";
  find("Hidden")->setActive(true);
  EXPECT_EQ(Camera::main()->gameObject().name(), "Hidden");

  find("Main")->getComponent<Camera>()->enabled = true;
  // By now all three cameras are active and enabled. "Main" has depth 3 and comes last, since the
  // list runs from low to high depth.
  auto all = Camera::allCameras(engine_.scene());
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all.back()->gameObject().name(), "Main") << "sorted by depth";

  engine_.scene().destroyImmediate(find("Hidden"));
  engine_.scene().destroyImmediate(find("Main"));
  // "Other" is still there, but an untagged camera does not step in.
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(ComponentsTest, OrthographicConversionsFollowTheTransform) {
  load(R"({"objects": [{"name": "Rig", "position": [1, 2, 0], "children": [
    {"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10],
     "components": [{"type": "Camera", "fields": {"orthographicSize": 5}}]}]}]})");
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  // 1080 x 1920: the view is 10 high and 5.625 wide, centred on the camera at (1, 2).
  expectNear(cam->worldToScreenPoint({1, 2, 0}), {540, 960, 10});
  // The lower left corner: half the width is 5 × 1080 / 1920 = 2.8125, and the bottom is 2 - 5 =
  // -3. The third value is the distance from the camera, so 10 in front of z = -10 is 0.
  expectNear(cam->screenToWorldPoint({0, 0, 10}), {1 - 2.8125f, -3, 0});
  // The distance 4 gives z = -10 + 4 = -6 and, in an orthographic view, leaves x and y alone.
  expectNear(cam->screenToWorldPoint({1080, 1920, 4}), {1 + 2.8125f, 7, -6});
  expectNear(cam->worldToViewportPoint({1 + 2.8125f, 2, 0}), {1, 0.5f, 10});
  expectNear(cam->viewportToWorldPoint({0.5f, 1, 10}), {1, 7, 0});
  expectNear(cam->screenToViewportPoint({270, 480, 3}), {0.25f, 0.25f, 3});
  expectNear(cam->viewportToScreenPoint({0.25f, 0.75f, 3}), {270, 1440, 3});

  Camera::setScreenSize({500, 500});
  // On a square screen the view is as wide as it is high, so the right edge is 5 from the centre
  // at x = 1.
  expectNear(cam->screenToWorldPoint({500, 250, 10}), {1 + 5, 2, 0});
  find("Rig")->transform().setLocalPosition({0, 0, 0});
  // Moving the parent carries the camera along: it now looks at the origin, still 10 away.
  expectNear(cam->worldToScreenPoint({0, 0, 0}), {250, 250, 10});
}

TEST_F(ComponentsTest, CullingMasksReadNamesBitsAndWords) {
  // A list of layer names sets one bit for each, as in 1 | 32 for Default and UI. A whole number
  // is taken as the bits themselves, so "6" sets bits 1 and 2 and "-1" sets all 32. Two words
  // stand for all and none.
  struct Case {
    const char* value;
    uint32_t bits;
  } cases[] = {{R"(["Default"])", 1u}, {R"(["Default", "UI"])", 1u | 32u}, {"6", 6u},
               {"-1", 0xFFFFFFFFu},   {R"("Everything")", 0xFFFFFFFFu},   {R"("Nothing")", 0u},
               {"[]", 0u}};
  for (const Case& c : cases) {
    // Each case names its object "C", so the previous one is removed before the lookup.
    engine_.scene().clearAll();
    load(std::string(R"({"objects": [{"name": "C", "components": [{"type": "Camera", "fields": {"cullingMask": )") +
         c.value + "}}]}]}");
    EXPECT_EQ(find("C")->getComponent<Camera>()->cullingMask.bits, c.bits) << c.value;
  }
  // An unknown layer name, an unknown word, a fraction and a number inside a list each make the
  // whole load fail, with an error that names the field.
  for (const char* bad : {R"(["Default", "Nope"])", R"("Some")", "1.5", R"([3])"}) {
    auto r = engine::loadSceneText(
        engine_, std::string(R"({"objects": [{"name": "C", "components": [{"type": "Light", "fields": {"cullingMask": )") +
                     bad + "}}]}]}",
        "bad");
    EXPECT_FALSE(r.ok) << bad;
    EXPECT_THAT(r.error, ::testing::HasSubstr("cullingMask")) << bad;
  }
}

TEST_F(ComponentsTest, LightsReadTheirKindAndPlacement) {
  load(R"({"objects": [
    {"name": "Sun", "rotation": [90, 0, 0], "components": [{"type": "Light", "fields": {"type": "Directional", "intensity": 0.5}}]},
    {"name": "Lamp", "position": [1, 2, 3], "components": [{"type": "Light", "fields": {"type": "Point", "range": 4, "color": "#FF0000"}}]}]})");
  // The lights come back in scene order, so the sun is first.
  auto lights = Light::allLights(engine_.scene());
  ASSERT_EQ(lights.size(), 2u);
  const engine::Light sun = lights[0]->gfx(), lamp = lights[1]->gfx();
  EXPECT_EQ(sun.type, engine::LightType::Directional);
  EXPECT_FLOAT_EQ(sun.intensity, 0.5f);
  expectNear(engine::rotate(sun.rotation, {0, 0, 1}), {0, -1, 0});  // pitched down by 90 degrees
  EXPECT_EQ(lamp.type, engine::LightType::Point);
  expectNear(lamp.position, {1, 2, 3});
  EXPECT_FLOAT_EQ(lamp.range, 4);
  EXPECT_EQ(lamp.color, (ColorRGBA{1, 0, 0, 1}));
  find("Lamp")->setActive(false);
  // The light of an inactive object is left out.
  EXPECT_EQ(Light::allLights(engine_.scene()).size(), 1u);
}

TEST_F(ComponentsTest, MaterialListsAndBounds) {
  write("Materials/A.json", R"({"shader": "unlit", "colors": {"_Color": [1, 0, 0, 1]}})");
  write("Materials/B.json", R"({"shader": "unlit", "colors": {"_Color": [0, 0, 1, 1]}})");
  // A triangle 1 wide and 2 high. Scaled by 2 and moved to x = 10, its box runs from (10, 0, 0) to
  // (12, 4, 0), as checked below.
  write("Meshes/Tri.obj", "v 0 0 0\nv 1 0 0\nv 0 2 0\nf 1 2 3\n");
  load(R"({"objects": [
    {"name": "Spot", "position": [10, 0, 0], "scale": [2, 2, 2], "components": [
      {"type": "MeshFilter", "fields": {"mesh": "Meshes/Tri"}},
      {"type": "MeshRenderer", "fields": {"materials": ["Materials/A", "Materials/B"]}}]},
    {"name": "Twin", "components": [{"type": "MeshRenderer", "fields": {"materials": ["Materials/A"]}}]}]})");
  auto* r = find("Spot")->getComponent<MeshRenderer>();
  auto* twin = find("Twin")->getComponent<MeshRenderer>();
  ASSERT_EQ(r->materials().size(), 2u);
  EXPECT_EQ(r->material()->name, "A");
  EXPECT_EQ(r->materials()[1]->name, "B");
  EXPECT_EQ(r->material(), twin->material()) << "a material resource is shared";

  // The first call gives this renderer a copy of its own and later calls return that copy.
  // Colouring the shared material instead would also change Twin.
  engine::Material* own = r->instanceMaterial();
  EXPECT_NE(own, twin->material());
  EXPECT_EQ(r->instanceMaterial(), own) << "copied once";
  own->setColor({0, 1, 0, 1});
  EXPECT_EQ(twin->material()->color(), (ColorRGBA{1, 0, 0, 1}));

  const engine::Bounds b = r->bounds();
  expectNear(b.min(), {10, 0, 0});
  expectNear(b.max(), {12, 4, 0});
  expectNear(twin->bounds().extents, {0, 0, 0});  // no mesh: a point at the object

  EXPECT_EQ(MeshRenderer::allRenderers(engine_.scene()).size(), 2u);
  r->setMaterials({});
  // With an empty list there is no first material, and the result is null.
  EXPECT_EQ(r->material(), nullptr);
}

TEST_F(ComponentsTest, MissingResourcesAreLoggedAndNull) {
  // Created before the load, so that it catches the errors logged while the resources are looked
  // up.
  engine::log::Capture log;
  load(R"({"objects": [{"name": "S", "components": [
    {"type": "MeshFilter", "fields": {"mesh": "Meshes/Nope"}},
    {"type": "MeshRenderer", "fields": {"materials": ["Materials/Nope"]}},
    {"type": "AudioSource", "fields": {"clip": "Sounds/Nope"}}]}]})");
  EXPECT_TRUE(log.contains(engine::log::Level::Error, "Meshes/Nope"));
  EXPECT_TRUE(log.contains(engine::log::Level::Error, "Materials/Nope"));
  EXPECT_TRUE(log.contains(engine::log::Level::Error, "Sounds/Nope"));
  auto* s = find("S");
  // The components exist all the same; a missing resource leaves null in its place.
  EXPECT_EQ(s->getComponent<engine::components::MeshFilter>()->mesh(), nullptr);
  EXPECT_EQ(s->getComponent<MeshRenderer>()->material(), nullptr);
  auto* src = s->getComponent<AudioSource>();
  EXPECT_EQ(src->clip(), nullptr);
  src->play();  // silent, not an error
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(ComponentsTest, SevenSoundSourcesKeepComponentOrder) {
  std::string sources;
  // Each source gets a pitch of its own, from 1 to 7, so a change in their order would show.
  for (int i = 0; i < 7; ++i)
    sources += std::string(i ? "," : "") + R"({"type": "AudioSource", "fields": {"pitch": )" + std::to_string(1 + i) +
               R"(, "volume": 0.5, "loop": true, "playOnAwake": false}})";
  load(R"({"objects": [{"name": "Slime", "components": [)" + sources + "]}]}");
  auto list = find("Slime")->getComponents<AudioSource>();
  ASSERT_EQ(list.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    EXPECT_FLOAT_EQ(list[static_cast<size_t>(i)]->pitch(), float(1 + i));
    // Nothing has been played yet, so the settings must reach the underlying source when the
    // component is created.
    EXPECT_FLOAT_EQ(list[static_cast<size_t>(i)]->source().pitch(), float(1 + i)) << "applied at creation";
    EXPECT_TRUE(list[static_cast<size_t>(i)]->source().looping());
  }
  list[0]->setVolume(3);
  // The volume is clamped from 3 to 1.
  EXPECT_FLOAT_EQ(list[0]->volume(), 1);
  list[0]->setPitch(-1);
  EXPECT_FLOAT_EQ(list[0]->pitch(), 1) << "a pitch at or below 0 is ignored";
}

}  // namespace
