// The render system drawing scenes from files: culling masks, material lists, instancing,
// camera order and targets, and the render utilities.
#include <gmock/gmock.h>

#include "engine/components/camera.h"
#include "engine/components/mesh_renderer.h"
#include "engine/components/render_system.h"
#include "tests/engine/components/fixture.h"

namespace {

using engine::Image;
using engine::components::Camera;
using engine::components::RenderSystem;

// Draws small JSON scenes into a headless frame, mainly 64 x 64, then checks pixels read back and
// the system's draw counters. The fixture needs a GL context before it can start the render
// system, and then writes the materials and the quad mesh that the scenes refer to. Its helpers
// return pieces of JSON that a test joins into one scene and loads. A test then changes a
// component or a setting, draws again and compares. The helper camera shows 10 units of height, so
// one unit is 6.4 pixels in the usual frame.
std::array<int, 3> rgb(const Image& img, int x, int yFromTop) {
  const uint8_t* p = img.at(x, yFromTop);
  return {p[0], p[1], p[2]};
}

// Pictures of different sizes give 255, the largest possible mean, so the "less than" checks fail
// instead of reading out of range. Alpha counts as well as colour. Two empty pictures give 0 / 0,
// which is not a number and fails the comparisons too.
double meanDifference(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height) return 255;
  double sum = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
  return sum / static_cast<double>(a.pixels.size());
}

class RenderSystemTest : public comptest::SceneTest {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
    // context and a started render system.
    ASSERT_NE(comptest::glPlatform(), nullptr) << "no headless GL context";
    ASSERT_TRUE(rs_.init());
    write("Materials/Red.json", R"({"shader": "unlit", "colors": {"_Color": [1, 0, 0, 1]}})");
    write("Materials/Blue.json", R"({"shader": "unlit", "colors": {"_Color": [0, 0, 1, 1]}})");
    write("Materials/Green.json", R"({"shader": "unlit", "colors": {"_Color": [0, 1, 0, 1]}})");
    // A unit square centred on its origin, facing the camera.
    write("Meshes/Quad.obj", "v -0.5 -0.5 0\nv 0.5 -0.5 0\nv 0.5 0.5 0\nv -0.5 0.5 0\nf 1 4 3\nf 1 3 2\n");
  }
  // GoogleTest calls this even when SetUp failed, so shutdown() can follow an init() that failed
  // or was not reached.
  void TearDown() override { rs_.shutdown(); }

  /// A 64 x 64 frame of the scene as it is now.
  Image frame() {
    rs_.render(engine_.scene(), {64, 64});
    auto img = rs_.readScreen();
    // ASSERT cannot be used in a function that returns a value, so a failed read is recorded here
    // and an empty picture returned.
    EXPECT_TRUE(img.has_value());
    return img ? *img : Image{};
  }
  static std::string quad(const std::string& name, float x, float y, float size, const std::string& layer,
                          const std::string& materials) {
    // name and layer are put in quotes here, but materials is pasted as raw JSON and must be a
    // whole array, such as ["Materials/Red"]. The mesh is one unit wide, so size is the edge
    // length in units.
    return R"({"name": ")" + name + R"(", "layer": ")" + layer + R"(", "position": [)" + std::to_string(x) + ", " +
           std::to_string(y) + R"(, 0], "scale": [)" + std::to_string(size) + ", " + std::to_string(size) +
           R"(, 1], "components": [{"type": "MeshFilter", "fields": {"mesh": "Meshes/Quad"}},
              {"type": "MeshRenderer", "fields": {"materials": )" + materials + "}}]}";
  }
  static std::string camera(const std::string& fields) {
    // fields is pasted straight after the last entry of the JSON object, so it must be empty or
    // begin with a comma.
    return R"({"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera",
             "fields": {"orthographicSize": 5, "backgroundColor": [0, 0, 0, 1])" + fields + "}}]}";
  }

  RenderSystem rs_;
};

TEST_F(RenderSystemTest, CullingMaskChoosesLayers) {
  load(R"({"objects": [)" + camera(R"(, "cullingMask": ["Default"])") + "," +
       quad("Left", -2.5f, 0, 5, "Default", R"(["Materials/Red"])") + "," +
       quad("Right", 2.5f, 0, 5, "UI", R"(["Materials/Blue"])") + "]}");
  Image img = frame();
  // Left spans x from -5 to 0, which is pixels 0 to 32, and Right the other half, so x 16 and 48
  // are the middles of the two quads.
  EXPECT_EQ(rgb(img, 16, 32), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(rgb(img, 48, 32), (std::array<int, 3>{0, 0, 0})) << "the UI layer is not drawn";

  // Bit 5 is the UI layer. The mask now leaves out Default, so the two halves swap roles on the
  // next frame.
  find("Cam")->getComponent<Camera>()->cullingMask.bits = 1u << 5;
  img = frame();
  EXPECT_EQ(rgb(img, 16, 32), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(rgb(img, 48, 32), (std::array<int, 3>{0, 0, 255}));
}

TEST_F(RenderSystemTest, SecondMaterialDrawsOverTheFirst) {
  load(R"({"objects": [)" + camera("") + "," + quad("Q", 0, 0, 4, "Default", R"(["Materials/Red", "Materials/Green"])") +
       "]}");
  Image img = frame();
  EXPECT_EQ(rgb(img, 32, 32), (std::array<int, 3>{0, 255, 0}));
  // Each material of a renderer costs its own draw of the same mesh. Both draws lie at the same
  // depth, so the later one has to win there.
  EXPECT_EQ(rs_.stats().drawCalls, 2);
  find("Q")->getComponent<engine::components::MeshRenderer>()->setMaterials({});
  img = frame();
  EXPECT_EQ(rgb(img, 32, 32), (std::array<int, 3>{0, 0, 0})) << "no materials: nothing drawn";
}

TEST_F(RenderSystemTest, InstancedBatchDrawsTheSamePictureAsSeparateDraws) {
  std::string objects = camera("");
  for (int i = 0; i < 100; ++i) {
    // Centres lie one unit apart from -4.5 to 4.5 and the squares are 0.6 wide, so none overlap
    // and the order of the draws cannot change the picture.
    const float x = -4.5f + float(i % 10), y = -4.5f + float(i / 10);
    objects += "," + quad("Q" + std::to_string(i), x, y, 0.6f, "Default",
                          i % 3 ? R"(["Materials/Red"])" : R"(["Materials/Blue"])");
  }
  load(R"({"objects": [)" + objects + "]}");
  Image batched = frame();
  EXPECT_EQ(rs_.stats().objects, 100);
  EXPECT_EQ(rs_.stats().drawCalls, 2) << "one instanced call per material";
  EXPECT_EQ(rs_.stats().instancedBatches, 2);
  // The same scene drawn again with one call per square, as the reference for the batched picture.
  rs_.renderer().settings.instancing = false;
  Image separate = frame();
  EXPECT_EQ(rs_.stats().drawCalls, 100);
  EXPECT_LT(meanDifference(batched, separate), 0.01);
  // The first square's centre at (-4.5, -4.5) is 0.5 units from the left and bottom edges, about
  // 3.2 pixels in.
  EXPECT_EQ(rgb(batched, 3, 64 - 3), (std::array<int, 3>{0, 0, 255}));  // first square, bottom left
}

TEST_F(RenderSystemTest, CamerasDrawInDepthOrderAndIntoTargets) {
  load(R"({"objects": [
    {"name": "Back", "position": [0, 0, -10], "components": [{"type": "Camera", "fields": {"depth": 0,
      "backgroundColor": [0, 0, 0, 1], "cullingMask": ["Default"]}}]},
    {"name": "Front", "position": [0, 0, -10], "components": [{"type": "Camera", "fields": {"depth": 1,
      "clearFlags": "DepthOnly", "cullingMask": ["UI"]}}]},
    {"name": "Icon", "position": [0, 0, -10], "components": [{"type": "Camera", "fields": {"depth": -1,
      "orthographicSize": 1, "targetSize": [8, 8], "backgroundColor": [1, 1, 1, 1], "cullingMask": ["UI"]}}]},)" +
       quad("Big", 0, 0, 10, "Default", R"(["Materials/Red"])") + "," +
       quad("Small", 0, 0, 2, "UI", R"(["Materials/Blue"])") + "]}");
  Image img = frame();
  // The count includes Icon, which draws into its own target. By depth it comes first at -1, then
  // Back clears the screen and paints red, then Front clears depth alone and adds blue over the
  // red.
  EXPECT_EQ(rs_.stats().cameras, 3);
  EXPECT_EQ(rgb(img, 32, 32), (std::array<int, 3>{0, 0, 255})) << "the later camera draws over";
  EXPECT_EQ(rgb(img, 4, 4), (std::array<int, 3>{255, 0, 0}));
  auto target = find("Icon")->getComponent<Camera>()->targetTexture;
  ASSERT_NE(target, nullptr);
  auto icon = rs_.readPixels(*target);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width, 8);
  // An orthographic size of 1 shows two units of height, exactly the small quad's edge.
  EXPECT_EQ(rgb(*icon, 4, 4), (std::array<int, 3>{0, 0, 255})) << "the small quad fills the icon camera's view";
}

TEST_F(RenderSystemTest, RenderToTextureReusesItsTargetAndRestoresTheCamera) {
  load(R"({"objects": [)" + camera("") + "," + quad("Left", -2.5f, 0, 5, "Default", R"(["Materials/Red"])") + "," +
       quad("Right", 2.5f, 0, 5, "UI", R"(["Materials/Blue"])") + "]}");
  Camera* cam = Camera::main();
  // At 32 x 16 the view is 20 units wide, 1.6 pixels a unit, so the right quad covers x 16 to 24.
  // Pixel (20, 8) is its middle: black while the mask leaves out UI, blue once it is drawn.
  auto tex = rs_.renderToTexture(*cam, 32, 16, 1u);  // Default only
  ASSERT_NE(tex, nullptr);
  EXPECT_FALSE(tex->isRenderTarget()) << "a readable texture";
  ASSERT_EQ(tex->width(), 32);
  EXPECT_EQ(rgb(tex->image(), 20, 8), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(cam->cullingMask.bits, 0xFFFFFFFFu) << "the camera's own mask stays";
  EXPECT_EQ(cam->targetTexture, nullptr);

  // Without a mask argument the camera's own mask applies, which includes UI. Passing tex asks for
  // its pixels to be replaced in place.
  auto again = rs_.renderToTexture(*cam, 32, 16, std::nullopt, tex);
  EXPECT_EQ(again, tex) << "the same texture is filled again";
  EXPECT_EQ(rgb(tex->image(), 20, 8), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(rs_.renderer().renderTargets().size(), 1u) << "one pooled target serves both";

  engine::log::Capture log;
  // tex is 32 x 16, so it cannot take a 16 x 16 picture: the call gives null and logs the
  // requested size.
  EXPECT_EQ(rs_.renderToTexture(*cam, 16, 16, std::nullopt, tex), nullptr);
  EXPECT_TRUE(log.contains(engine::log::Level::Error, "16x16"));

  auto readable = rs_.textureToReadable(*tex);
  ASSERT_NE(readable, nullptr);
  // The result is a separate texture with equal pixels and the same name.
  EXPECT_NE(readable, tex);
  EXPECT_EQ(readable->image().pixels, tex->image().pixels);
  EXPECT_EQ(readable->name(), tex->name());
}

}  // namespace

// The screen's picture at each frame quality: plain, multisampled (soft edges, same colours
// inside), drawn smaller and stretched over the whole screen; a second camera still draws over
// the first inside the buffer.
TEST_F(RenderSystemTest, FrameQualityBuffersThePictureAndResolvesItOntoTheScreen) {
  load(R"({"objects": [)" + camera("") + "," +
       R"({"name": "Over", "position": [0, 0, -10], "components": [{"type": "Camera", "fields": {"orthographicSize": 5,
           "depth": 1, "clearFlags": "DepthOnly"}}]},)" +
       quad("Q", 0, 0, 4.3f, "Default", R"(["Materials/Red"])") + "]}");
  // Slanted edges cut many pixels partway, which multisampling shows as mixed colours.
  find("Q")->transform().setLocalRotation(engine::quatFromEuler({0, 0, 20}));
  auto softPixels = [](const Image& img) {
    int n = 0;
    // Steps through the red byte of each four-byte pixel and counts values strictly between 20 and
    // 235, neither background nor full red.
    for (size_t i = 0; i < img.pixels.size(); i += 4) n += img.pixels[i] > 20 && img.pixels[i] < 235;
    return n;
  };
  const Image plain = frame();
  EXPECT_EQ(softPixels(plain), 0);

  rs_.setFrameQuality({.msaaSamples = 4});
  const Image smooth = frame();
  EXPECT_GT(softPixels(smooth), 20);
  EXPECT_EQ(rgb(smooth, 32, 32), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(rgb(smooth, 1, 1), (std::array<int, 3>{0, 0, 0}));

  // One sample switches multisampling off again, so this frame tests the scale alone: it is drawn
  // at half size, yet the screen read back is still 64 wide.
  rs_.setFrameQuality({.msaaSamples = 1, .renderScale = 0.5f});
  const Image small = frame();
  EXPECT_EQ(small.width, 64);
  EXPECT_EQ(rgb(small, 32, 32), (std::array<int, 3>{255, 0, 0}));
  EXPECT_LT(meanDifference(small, plain), 12);
}

// With the picture kept, a frame may draw only its damaged part: the result is the full frame's
// where the damage holds the change, and outside the damage the kept picture stays.
TEST_F(RenderSystemTest, DamageRedrawsOnlyItsPartOverTheKeptPicture) {
  load(R"({"objects": [)" + camera("") + "," + quad("Q", -2, 0, 3, "Default", R"(["Materials/Red"])") + "]}");
  rs_.setKeepsPicture(true);
  const std::vector<engine::components::FrameQuality> qualities = {{}, {.msaaSamples = 4}, {.renderScale = 0.5f}};
  for (const auto& quality : qualities) {
    // Labels failures with the samples times ten plus the scale, so four samples give 40 plus the
    // scale.
    SCOPED_TRACE(quality.msaaSamples * 10 + quality.renderScale);
    rs_.setFrameQuality(quality);
    // The previous round leaves the quad at -1, so each round first puts it back.
    find("Q")->transform().setLocalPosition({-2, 0, 0});
    const Image before = frame();
    find("Q")->transform().setLocalPosition({-1, 0, 0});  // 6.4 px a unit: the right edge moves from x 19 to 25
    rs_.render(engine_.scene(), {64, 64});                  // the whole frame, the reference
    const Image whole = *rs_.readScreen();
    // Without a visible change the comparisons below would prove nothing.
    ASSERT_GT(meanDifference(before, whole), 0);

    find("Q")->transform().setLocalPosition({-2, 0, 0});
    // A full frame puts the old position back into the kept picture, so the damaged frame that
    // follows has to produce the change itself.
    frame();
    find("Q")->transform().setLocalPosition({-1, 0, 0});
    // The quad covers x 9.6 to 28.8 before the move and 16 to 35.2 after it, so these 40 columns
    // hold both its old and new place.
    rs_.addDamage({0, 0, 40, 64});
    rs_.render(engine_.scene(), {64, 64}, true);
    EXPECT_EQ(meanDifference(*rs_.readScreen(), whole), 0) << "the damage holds the whole change";

    find("Q")->transform().setLocalPosition({-2, 0, 0});
    frame();
    find("Q")->transform().setLocalPosition({-1, 0, 0});
    // Columns 48 to 64 are background in both positions. The quad has moved in the scene, but the
    // screen must still show it at its old place.
    rs_.addDamage({48, 0, 16, 64});  // away from the quad
    rs_.render(engine_.scene(), {64, 64}, true);
    EXPECT_EQ(meanDifference(*rs_.readScreen(), before), 0) << "outside the damage the picture stays";
  }
  // Without a kept picture of this size a damaged frame draws everything.
  find("Q")->transform().setLocalPosition({-2, 0, 0});
  // Leaves a kept picture of 32 x 32, which cannot serve the 64 x 64 frame below. The loop's last
  // quality, half scale, is still set.
  rs_.render(engine_.scene(), {32, 32});
  find("Q")->transform().setLocalPosition({-1, 0, 0});
  rs_.addDamage({48, 0, 16, 64});
  rs_.render(engine_.scene(), {64, 64}, true);
  EXPECT_EQ(meanDifference(*rs_.readScreen(), frame()), 0);
}
