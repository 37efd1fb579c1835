/*
 * Draws small scenes into render targets with a real GL context, reads the pixels back and
 * compares them with colours worked out by hand. The Render fixture supplies a unit quad and
 * draw(), which renders a list of items and returns the picture; squareCamera() makes world
 * coordinates easy to turn into pixels. The tests cover orientation, layers, draw order, blending,
 * shader fallback and instancing. A stored picture guards the demo scene as a whole, and the last
 * test reads the screen itself.
 */
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/gfx/renderer.h"
#include "engine/platform/demo_scene.h"
#include "gl_fixture.h"

namespace {

using namespace engine;

// Without lighting the pixel equals the material colour, so tests can compare exact bytes.
std::shared_ptr<Material> unlit(ColorRGBA c) {
  auto m = std::make_shared<Material>("unlit");
  m->setColor(c);
  return m;
}

// Image rows count from the top while world y points up. On a 32 pixel target seeing -1..1, world
// y 0.5 is 8 rows from the top.
std::array<uint8_t, 4> px(const Image& img, int x, int yFromTop) {
  const uint8_t* p = img.at(x, yFromTop);
  return {p[0], p[1], p[2], p[3]};
}

// Camera seeing x, y in -1..1 on a square target.
Camera squareCamera(int size) {
  Camera cam;
  // This is half the visible height. The width follows from the target's shape, so a square target
  // gives the same range in x.
  cam.orthographicSize = 1;
  cam.backgroundColor = {0, 0, 0, 1};
  cam.targetTexture = Texture::createRenderTarget(size, size);
  return cam;
}

class Render : public testgl::GlTest {
 protected:
  // The view is 2 units wide and high, so a scale of 2 makes this quad fill it.
  Render() { buildGrid(quad, 1, 1, 1, 1); }  // unit quad centred on the origin
  Image draw(Camera& cam, std::span<const DrawItem> items, std::span<const Light> lights = {}) {
    renderer.render(cam, items, lights);
    auto img = renderer.readPixels(cam.targetTexture.get());
    // A fatal ASSERT needs a function returning void, so a failed read is recorded here and an
    // empty image returned.
    EXPECT_TRUE(img);
    return img ? *img : Image{};
  }
  Mesh quad;
};

TEST_F(Render, RenderTargetReadBackIsTopRowFirstWithYUp) {
  Camera cam = squareCamera(32);
  std::vector<std::shared_ptr<Material>> red{unlit({1, 0, 0, 1})};
  // A 2 x 1 quad over the upper half of the view.
  DrawItem item{&quad, red, trs({0, 0.5f, 0}, {}, {2, 1, 1})};
  Image img = draw(cam, std::span(&item, 1));
  ASSERT_EQ(img.width, 32);
  EXPECT_EQ(px(img, 16, 4), (std::array<uint8_t, 4>{255, 0, 0, 255}));
  // Row 28 is in the lower half, which the quad leaves uncovered, so the background shows.
  EXPECT_EQ(px(img, 16, 28), (std::array<uint8_t, 4>{0, 0, 0, 255}));
  // A readable copy of the target keeps the pixels after the target changes.
  auto copy = cam.targetTexture->copy();
  // Row 28 from the bottom is 31 - 28 = 3 from the top, inside the red half.
  EXPECT_EQ(copy->getPixel(16, 28)[0], 255);  // y from the bottom
  EXPECT_FALSE(copy->isRenderTarget());
  // The world point of that pixel agrees with the camera's conversion (y up in screen space).
  Vec3 s = cam.worldToScreenPoint({0, 0.5f, 0});
  // World y 0.5 lies three quarters of the way from -1 to 1, and 0.75 * 32 = 24.
  EXPECT_NEAR(s.y, 24, 1e-3);
}

TEST_F(Render, TextureBottomRowIsVZero) {
  Camera cam = squareCamera(16);
  Image pic = Image::filled(2, 2, 0, 0, 255);
  pic.at(0, 0)[0] = pic.at(1, 0)[0] = 255;  // top row magenta
  auto tex = Texture::fromImage(pic, "TopMagenta");
  // Point filtering returns a texel unblended, and clamping keeps the opposite edge from showing
  // at the border. Both are needed for exact colours.
  tex->setFilterMode(FilterMode::Point);
  tex->setWrapMode(WrapMode::Clamp);
  EXPECT_EQ(tex->getPixel(0, 1)[0], 255);  // y counted from the bottom
  auto m = unlit({1, 1, 1, 1});
  m->setMainTexture(tex);
  std::vector<std::shared_ptr<Material>> mats{m};
  DrawItem item{&quad, mats, trs({}, {}, {2, 2, 1})};
  Image img = draw(cam, std::span(&item, 1));
  EXPECT_EQ(px(img, 8, 2), (std::array<uint8_t, 4>{255, 0, 255, 255}));
  EXPECT_EQ(px(img, 8, 13), (std::array<uint8_t, 4>{0, 0, 255, 255}));
  // Offset and scale of the main texture: v scaled by 0.5 shows only the bottom row.
  m->mainTextureScale = {1, 0.5f};
  img = draw(cam, std::span(&item, 1));
  EXPECT_EQ(px(img, 8, 2), (std::array<uint8_t, 4>{0, 0, 255, 255}));
}

TEST_F(Render, CullingMaskHidesLayers) {
  Camera cam = squareCamera(16);
  std::vector<std::shared_ptr<Material>> red{unlit({1, 0, 0, 1})}, green{unlit({0, 1, 0, 1})};
  // The two quads fill the left and right halves, one on layer 0 and one on layer 5. Columns 4 and
  // 12 are the middles of these halves.
  DrawItem items[] = {{&quad, red, trs({-0.5f, 0, 0}), 0}, {&quad, green, trs({0.5f, 0, 0}), 5}};
  struct Case { uint32_t mask; bool left, right; };
  for (Case c : {Case{kAllLayers, true, true}, Case{1u << 0, true, false}, Case{1u << 5, false, true}, Case{0, false, false}}) {
    // A layer is drawn when the bit of its number is set in the mask, so 1 << 5 leaves the right
    // quad alone and 0 leaves nothing.
    cam.cullingMask = c.mask;
    Image img = draw(cam, items);
    EXPECT_EQ(px(img, 4, 8)[0], c.left ? 255 : 0) << c.mask;
    EXPECT_EQ(px(img, 12, 8)[1], c.right ? 255 : 0) << c.mask;
  }
}

TEST_F(Render, LaterMaterialsDrawOverEarlierOnes) {
  Camera cam = squareCamera(16);
  auto spot = std::make_shared<Material>("transparent");
  spot->setColor({0, 0, 1, 1});
  spot->setFloat("_AlphaFactor", 0.5f);
  std::vector<std::shared_ptr<Material>> mats{unlit({1, 0, 0, 1}), unlit({0, 1, 0, 1})};
  DrawItem item{&quad, mats, trs({}, {}, {2, 2, 1})};
  // Both materials draw the same quad at the same depth. A depth test that passes only nearer
  // pixels would keep the red.
  EXPECT_EQ(px(draw(cam, std::span(&item, 1)), 8, 8), (std::array<uint8_t, 4>{0, 255, 0, 255}));
  mats.push_back(spot);
  DrawItem withSpot{&quad, mats, item.model};
  auto p = px(draw(cam, std::span(&withSpot, 1)), 8, 8);
  // Half of the blue over half of the green beneath: 0.5 * 255 is about 128 in each channel.
  EXPECT_NEAR(p[1], 128, 2);
  EXPECT_NEAR(p[2], 128, 2);
}

TEST_F(Render, KeywordsAndVertexColoursReachTheShader) {
  Camera cam = squareCamera(16);
  auto m = std::make_shared<Material>("lit");
  m->setColor({0, 0, 0, 1});
  m->setColor("_EmissionColor", {0, 0.5f, 1, 1});
  std::vector<std::shared_ptr<Material>> mats{m};
  DrawItem item{&quad, mats, trs({}, {}, {2, 2, 1})};
  // There are no lights and the colour is black. The emission colour is set, but it has no effect
  // until its keyword is on.
  EXPECT_EQ(px(draw(cam, std::span(&item, 1)), 8, 8), (std::array<uint8_t, 4>{0, 0, 0, 255}));
  m->enableKeyword("_EMISSION");
  auto lit = px(draw(cam, std::span(&item, 1)), 8, 8);
  EXPECT_NEAR(lit[1], 128, 1);
  EXPECT_EQ(lit[2], 255);
  // Vertex colours multiply the material colour.
  const ColorRGBA red{1, 0, 0, 1};
  std::vector<ColorRGBA> colors(quad.vertexCount(), red);
  quad.setColors(colors);
  // A white material leaves the vertex colour unchanged, so the red can come only from the mesh.
  std::vector<std::shared_ptr<Material>> white{unlit({1, 1, 1, 1})};
  DrawItem tinted{&quad, white, item.model};
  EXPECT_EQ(px(draw(cam, std::span(&tinted, 1)), 8, 8), (std::array<uint8_t, 4>{255, 0, 0, 255}));
}

TEST_F(Render, TransparentItemsDrawBackToFront) {
  Camera cam = squareCamera(16);
  auto half = [](ColorRGBA c) {
    auto m = std::make_shared<Material>("transparent");
    m->setColor(c);
    m->setFloat("_AlphaFactor", 0.5f);
    return std::vector<std::shared_ptr<Material>>{m};
  };
  auto red = half({1, 0, 0, 1}), green = half({0, 1, 0, 1});
  // Near green submitted before far red: red must still be drawn first.
  DrawItem items[] = {{&quad, green, trs({0, 0, 1}, {}, {2, 2, 1})}, {&quad, red, trs({0, 0, 5}, {}, {2, 2, 1})}};
  // Far red gives 128, and near green then halves it to 64 while adding 128 of its own. In the
  // order of submission the two values would be swapped.
  auto p = px(draw(cam, items), 8, 8);
  EXPECT_NEAR(p[0], 64, 2);
  EXPECT_NEAR(p[1], 128, 2);
  // An overlay behind an opaque quad still shows: it ignores depth.
  auto overlay = std::make_shared<Material>("overlay");
  overlay->setColor({0, 0, 1, 1});
  std::vector<std::shared_ptr<Material>> over{overlay}, solid{unlit({1, 1, 1, 1})};
  DrawItem stack[] = {{&quad, over, trs({0, 0, 8}, {}, {2, 2, 1})}, {&quad, solid, trs({0, 0, 1}, {}, {2, 2, 1})}};
  EXPECT_EQ(px(draw(cam, stack), 8, 8), (std::array<uint8_t, 4>{0, 0, 255, 255}));
}

TEST_F(Render, BrokenOrUnknownShaderLogsAndDrawsWithTheFallback) {
  Camera cam = squareCamera(16);
  // Only the vertex stage is invalid.
  renderer.shaders().registerShader({.name = "broken", .vertex = "void main() { this is not glsl; }",
                                     .fragment = "out vec4 c; void main() { c = vec4(1.0); }"});
  // One name fails to compile and the other was not registered. Both must log an error with the
  // name and still draw in the material's own colour. The capture is made anew for each, so one
  // error cannot stand in for the other.
  for (const char* shader : {"broken", "no_such_shader"}) {
    auto m = std::make_shared<Material>(shader);
    m->setColor({1, 1, 0, 1});
    std::vector<std::shared_ptr<Material>> mats{m};
    DrawItem item{&quad, mats, trs({}, {}, {2, 2, 1})};
    log::Capture cap;
    Image img = draw(cam, std::span(&item, 1));
    EXPECT_EQ(px(img, 8, 8), (std::array<uint8_t, 4>{255, 255, 0, 255})) << shader;
    EXPECT_TRUE(cap.contains(log::Level::Error, shader)) << shader;
  }
  log::Capture cap;
  // Registering the name again lets the next program() call compile it afresh, so the failure is
  // logged once more for this capture.
  renderer.shaders().registerShader({.name = "broken", .vertex = "void main() { this is not glsl; }"});
  renderer.shaders().program("broken", {});
  EXPECT_TRUE(cap.contains(log::Level::Error, "vertex stage failed to compile: "));
}

TEST_F(Render, InstancingDrawsTheSamePictureAsSeparateDraws) {
  Camera cam = squareCamera(64);
  auto lit = std::make_shared<Material>("lit");
  lit->setColor({0.8f, 0.5f, 0.3f, 1});
  std::vector<std::shared_ptr<Material>> mats{lit};
  std::vector<DrawItem> items;
  std::vector<glm::mat4> models;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      // Each quad has its own place, tilt and depth by column, so an instance drawn with a wrong
      // matrix changes the picture.
      models.push_back(trs({-0.9f + 0.2f * x, -0.9f + 0.2f * y, 0.01f * x}, quatFromEuler({10.0f * y, 5.0f * x, 0}),
                           {0.15f, 0.15f, 1}));
      items.push_back({&quad, mats, models.back()});
    }
  Light light{.type = LightType::Directional, .rotation = quatFromEuler({20, -20, 0})};
  renderer.settings.instancing = true;
  Image batched = draw(cam, items, std::span(&light, 1));
  // All items share one mesh and one material, which lets them go out in a single call. The
  // figures cover one render, so they must be read before the next.
  EXPECT_EQ(renderer.stats().drawCalls, 1);
  EXPECT_EQ(renderer.stats().objects, 100);
  renderer.settings.instancing = false;
  Image separate = draw(cam, items, std::span(&light, 1));
  EXPECT_EQ(renderer.stats().drawCalls, 100);
  EXPECT_EQ(batched.pixels, separate.pixels);
  // The same matrices handed over directly must also give the same pixels.
  renderer.drawInstanced(cam, quad, *lit, models, std::span(&light, 1), true);
  EXPECT_EQ(renderer.stats().instancedBatches, 1);
  EXPECT_EQ(renderer.readPixels(cam.targetTexture.get())->pixels, separate.pixels);
}

TEST_F(Render, DemoSceneMatchesTheExpectedPicture) {
  DemoScene scene;
  scene.camera.targetTexture = Texture::createRenderTarget(90, 160);
  // A fixed time makes the animated scene repeatable, which the stored picture depends on.
  scene.update(0.5);
  scene.draw(renderer, {90, 160});
  auto img = renderer.readPixels(scene.camera.targetTexture.get());
  ASSERT_TRUE(img);
  const std::filesystem::path expected = std::filesystem::path(SLIME_SOURCE_DIR) / "tests/engine/gfx/data/demo_scene_90x160.png";
  // With this variable set, the current picture replaces the stored one before it is loaded. PNG
  // is lossless, so the comparison then passes whatever was drawn; look at the new file before
  // keeping it.
  if (std::getenv("SLIME_UPDATE_EXPECTED")) {
    ASSERT_TRUE(savePngFile(expected, *img, 9));
  }
  auto want = loadImageFile(expected);
  ASSERT_TRUE(want) << expected;
  // The limit is a mean over all channel values, which tolerates small rendering differences. A
  // picture of another size counts as 255 and fails.
  EXPECT_LT(testgl::meanDifference(*img, *want), 3.0);
  // The lights matter: without them the picture is clearly different.
  scene.lights.clear();
  // There is no update() in between, so the lights are the one thing that differs from the first
  // picture.
  scene.draw(renderer, {90, 160});
  EXPECT_GT(testgl::meanDifference(*renderer.readPixels(scene.camera.targetTexture.get()), *want), 10.0);
}

TEST_F(Render, ScreenReadBackHasTheScreenSize) {
  Camera cam;
  cam.backgroundColor = {0, 1, 0, 1};
  // This camera has no target texture and draws to the screen, so the renderer must know the size
  // of that screen first.
  renderer.setScreenSize(testgl::platform()->screenSize());
  renderer.render(cam, {});
  // Without a target, readPixels() reads the screen. The platform's own reader is checked beside
  // it.
  auto a = renderer.readPixels();
  auto b = testgl::platform()->readScreen();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->width, 64);
  EXPECT_EQ(b->height, 64);
  EXPECT_EQ(px(*b, 10, 10), (std::array<uint8_t, 4>{0, 255, 0, 255}));
}

}  // namespace
