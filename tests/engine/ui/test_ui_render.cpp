// Headless drawing: the sample screen as PNG files (look at them), and text that stays in its box.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/gfx/gpu.h"
#include "engine/gfx/image.h"
#include "engine/gfx/texture.h"
#include "engine/platform/platform.h"
#include "engine/services/services.h"
#include "engine/text/bidi.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "ui_fixture.h"

namespace {

// Adapts the free function ReorderToVisual to the interface that the services object takes.
struct BidiReorderer final : engine::TextReorderer {
  std::string toVisual(std::string_view logical) override { return engine::text::ReorderToVisual(logical); }
};

// Adds real drawing to the interface fixture. The platform is static, so one headless GL context
// serves the whole suite, while the scene belongs to each test. Tests change the scene, call
// render to get the pixels, and usually save them for a person to look at.
struct RenderFixture : uitest::UiFixture {
  static inline std::unique_ptr<engine::Platform> platform;
  static void SetUpTestSuite() {
    engine::PlatformOptions o;
    o.headless = true;
    o.size = {540, 960};
    platform = engine::createPlatform(o);
  }
  static void TearDownTestSuite() {
    // The interface's GPU objects go first, while the context that owns them still exists;
    // platform.reset() ends it.
    engine::ui::releaseGpu();
    platform.reset();
  }
  void SetUp() override {
    // A skip issued in SetUp also keeps the test body from running, so the tests can use platform
    // without checking it.
    if (!platform) GTEST_SKIP() << "no headless GL context";
    // Layout and drawing must use the same size. This is half of the 1080 x 1920 canvas, so one
    // canvas unit is half a pixel.
    screen = platform->screenSize();
  }
  engine::Image render(engine::ui::DrawStats* stats = nullptr) {
    // 0.3 comes out as about 76 of 255, which pixel tests can tell from both black glyphs and
    // white plates.
    glClearColor(0.3f, 0.3f, 0.3f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    auto s = engine::ui::draw(engine.scene(), screen);
    if (stats) *stats = s;
    // The pixels are read before present, because a buffer swap may leave the back buffer's
    // contents undefined. If reading fails, the caller gets an empty image to test for.
    auto img = platform->readScreen();
    EXPECT_TRUE(img.has_value());
    platform->present();
    return img ? *img : engine::Image{};
  }
  void save(const engine::Image& img, const std::string& name) {
    auto dir = std::filesystem::path(SLIME_BINARY_DIR) / "ui-screenshots";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(engine::savePngFile(dir / name, img));
  }
  /// Labels in right-to-left scripts, reordered through the reordering service as the game does.
  void reorderLabels() {
    // Call this once after loading a scene. It overwrites each right-to-left label with its visual
    // order, so a second call would reorder text that is already reordered.
    engine::services().setReorderer(std::make_unique<BidiReorderer>());
    for (auto* root : engine.scene().roots())
      for (auto* t : root->getComponentsInChildren<engine::ui::Text>(true))
        if (engine::text::hasRightToLeft(t->text)) t->text = engine::services().reorderer().toVisual(t->text);
  }
};

TEST_F(RenderFixture, SampleScreen) {
  auto text = engine::readFileBytes(std::filesystem::path(SLIME_SOURCE_DIR) / "content/scenes/ui-sample.json");
  ASSERT_TRUE(text.has_value());
  load(std::string(text->begin(), text->end()));
  reorderLabels();
  engine::ui::DrawStats stats;
  // This first picture is dropped; the statistics and the saved file come from the second draw.
  render();
  save(render(&stats), "ui-sample.png");
  // Together the two limits check batching: more than 50 quads have to share at most three draw
  // calls.
  EXPECT_GT(stats.quads, 50);
  EXPECT_LE(stats.drawCalls, 3);

  // Typing into the field, holding a tile down, and a disabled tile.
  auto* field = get<engine::ui::InputField>("Canvas/Panel/NameField");
  // Focus is given directly, without a tap, so that the text passed to the next frame reaches the
  // field.
  field->activate();
  frame({}, "Blue goo");
  save(render(), "ui-sample-typing.png");
  EXPECT_EQ(field->text, "Blue goo");
  auto* cam = get<engine::ui::RectTransform>("Canvas/Panel/Grid/CameraButton");
  // The touch stays down while the picture is taken, so the tile is drawn pressed, and is lifted
  // only afterwards.
  down(cam->screenRect().center());
  save(render(), "ui-sample-pressed.png");
  up(cam->screenRect().center());
}

// A developer aid, skipped unless SLIME_UI_SHOT names a scene file: draws that scene's canvases.
TEST_F(RenderFixture, SkippedUnlessSLIME_UI_SHOT_DrawsThatScene) {
  const char* file = std::getenv("SLIME_UI_SHOT");
  if (!file) GTEST_SKIP() << "set SLIME_UI_SHOT to a scene file";
  auto r = engine::loadSceneFile(engine, file, true);
  if (!r) {
    // Scenes with game components need the game's registry; only the interface is drawn here.
    GTEST_SKIP() << r.error;
  }
  frame();
  reorderLabels();
  engine::ui::DrawStats stats;
  render();
  // The picture is named after the scene file: menu.json gives menu.png.
  save(render(&stats), std::filesystem::path(file).stem().string() + ".png");
  std::printf("draw calls %d, quads %d\n", stats.drawCalls, stats.quads);
}

TEST_F(RenderFixture, BadAndOverlongLabelsStayInsideTheirRectangle) {
  // C3 announces a two-byte character but 28 is a plain parenthesis, and FF and FE never occur in
  // UTF-8.
  std::string bad = "Bad \xC3\x28 bytes \xFF\xFE and a very long label that goes on and on past the end of its box";
  nlohmann::json label = bad;
  (void)label;
  load(uitest::canvasScene(uitest::box("Plate", 540, 960, 400, 120,
                                       R"({"type":"Image","fields":{"color":[1,1,1,1]}})")));
  auto* plate = obj("Canvas/Plate");
  // The label sits on the plate's own object, so both share one rectangle, 200 x 60 pixels on this
  // screen.
  auto* t = plate->addComponent<engine::ui::Text>();
  t->text = bad;
  t->fontSize = 48;
  t->color = {0, 0, 0, 1};
  engine::Image img = render();
  save(img, "ui-overlong-label.png");
  ASSERT_FALSE(img.empty());
  // Dark pixels only inside the plate (screen rect in pixels, image rows top first).
  engine::ui::Rect r = plate->getComponent<engine::ui::RectTransform>()->screenRect();
  int inside = 0, outside = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const uint8_t* p = img.at(x, y);
      // Plate, background and glyphs are all shades of grey, so the red channel is enough to judge
      // darkness.
      if (p[0] > 40) continue;  // the background is mid grey, the plate white, glyphs black
      // Image rows count down from the top while screen y grows upward. Row 0 of 960 becomes y
      // 959.5, the centre of the topmost pixel.
      float sy = float(img.height - 1 - y) + 0.5f, sx = float(x) + 0.5f;
      // One pixel of slack on each side allows for edges that fall between pixels.
      if (sx >= r.x - 1 && sx <= r.xMax() + 1 && sy >= r.y - 1 && sy <= r.yMax() + 1) ++inside;
      else ++outside;
    }
  // Without this, a label that was not drawn at all would pass the check for stray pixels.
  EXPECT_GT(inside, 200);
  EXPECT_EQ(outside, 0);
  EXPECT_TRUE(t->layoutFor(r.width, r.height, 0.5f).truncated || t->layoutFor(r.width, r.height, 0.5f).clipped);
}

TEST_F(RenderFixture, ScrolledContentIsClippedAndPicturesDraw) {
  std::string cells;
  // The cells carry no position or size, since the grid places them. Three fit across 800 units,
  // so twelve make four rows and a content height of 40 + 4 x 240 + 3 x 20 = 1060.
  for (int i = 0; i < 12; ++i)
    cells += std::string(i ? "," : "") + R"({"name":"E)" + std::to_string(i) + R"(","components":[{"type":"RectTransform"},
        {"type":"Image","fields":{"color":[0,0,0,1],"cornerRadius":30}},{"type":"Button"}]})";
  load(uitest::canvasScene(
      R"({"name":"View","components":[{"type":"RectTransform","fields":{"sizeDelta":[800,600]}},
          {"type":"Image","fields":{"color":[1,1,1,1]}},{"type":"ScrollView","fields":{"content":{"ref":"./Content"}}}],
         "children":[{"name":"Content","components":[
           {"type":"RectTransform","fields":{"anchorMin":[0,1],"anchorMax":[1,1],"pivot":[0.5,1],"sizeDelta":[0,0]}},
           {"type":"GridLayoutGroup","fields":{"cellSize":[240,240],"spacing":[20,20],"padding":20}},
           {"type":"ContentSizeFitter"}],"children":[)" + cells + R"(]}]},)" +
      uitest::box("Picture", 540, 1700, 300, 200, R"({"type":"Image","fields":{"type":"Sliced","border":[8,8,8,8],"borderScale":4}})")));
  // A 32 x 32 picture: red border 8 texels wide round a blue middle.
  engine::Image pic = engine::Image::filled(32, 32, 255, 0, 0);
  // Rows and columns 8 to 23 turn from red to blue, which leaves 8 texels of red on each side.
  for (int y = 8; y < 24; ++y)
    for (int x = 8; x < 24; ++x) pic.at(x, y)[0] = 0, pic.at(x, y)[2] = 255;
  get<engine::ui::Image>("Canvas/Picture")->setTexture(engine::Texture::fromImage(pic));
  // Halfway through the scroll range of 1060 - 600 = 460 the view shows 230..830 of the content.
  // That cuts the first row, 20..260, and the last, 800..1040, so clipping is tested at both
  // edges.
  get<engine::ui::ScrollView>("Canvas/View")->setNormalizedPosition({0, 0.5f});
  frame();
  engine::Image img = render();
  save(img, "ui-scroll-clip.png");
  ASSERT_FALSE(img.empty());
  engine::ui::Rect view = get<engine::ui::RectTransform>("Canvas/View")->screenRect();
  int outside = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const uint8_t* p = img.at(x, y);
      // All three channels are needed: the picture's blue middle has no red either and would
      // otherwise count as a tile.
      bool black = p[0] < 20 && p[1] < 20 && p[2] < 20;
      float sy = float(img.height - 1 - y) + 0.5f, sx = float(x) + 0.5f;
      if (black && !view.contains({sx, sy})) ++outside;
    }
  EXPECT_EQ(outside, 0);
  // The sliced picture keeps a red corner of 8 x 4 units (16 px at half size) and a blue middle.
  engine::ui::Rect pr = get<engine::ui::RectTransform>("Canvas/Picture")->screenRect();
  // Takes screen coordinates and flips y to find the image row.
  auto at = [&](float sx, float sy) { return img.at(int(sx), img.height - 1 - int(sy)); };
  EXPECT_GT(at(pr.x + 8, pr.y + 8)[0], 200);
  EXPECT_GT(at(pr.center().x, pr.center().y)[2], 200);
  // A picture that was simply stretched to 150 pixels would have a border of about 37, and this
  // point would still be red.
  EXPECT_LT(at(pr.x + 20, pr.center().y)[0], 60);  // past the 16 px border: the middle
}

}  // namespace
