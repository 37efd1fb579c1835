/*
 * Checks where layout puts rectangles, and at the end how an Image finds its sprites. The first
 * tests do the arithmetic directly, on one rectangle and on the canvas scale. The others load a
 * JSON scene through the fixture and compare screenRect results, in pixels with y growing upward,
 * with positions worked out by hand. A test that changes the scene runs a frame, or calls
 * layoutScene itself, before it reads rectangles again.
 */
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/gfx/image.h"
#include "engine/gfx/texture.h"
#include "engine/ui/graphics.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "ui_fixture.h"

using namespace engine::ui;
using uitest::UiFixture;

namespace {

// x and y are the left and bottom edges, so an expected top edge has to be turned into top minus
// height first.
void expectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 1e-3f);
  EXPECT_NEAR(r.y, y, 1e-3f);
  EXPECT_NEAR(r.width, w, 1e-3f);
  EXPECT_NEAR(r.height, h, 1e-3f);
}

}  // namespace

TEST(RectMath, AnchorsPivotAndSize) {
  struct Case {
    Vec2 aMin, aMax, pivot, pos, size;
    Rect rect;   // own space
    Vec2 pivotPos;
  };
  // The origin is the parent's pivot, so its edges lie at x -500 and 500 and at y -1000 and 1000.
  const Rect parent{-500, -1000, 1000, 2000};  // a 1000 x 2000 parent with a centred pivot
  // rect is measured from the element's own pivot, and pivotPos from the parent's. In the top-left
  // case the anchor is (-500, 1000); adding (20, -30) puts the pivot at (-480, 970), and a pivot
  // of (0, 1) makes the rectangle hang from y 0 down to -100. Between separated anchors sizeDelta
  // is added to the anchored span: 1000 - 20 = 980.
  const Case cases[] = {
      // fixed size at the centre
      {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}, {-100, -50, 200, 100}, {0, 0}},
      // top-left anchor, pivot at the top-left, 20 in and 30 down
      {{0, 1}, {0, 1}, {0, 1}, {20, -30}, {200, 100}, {0, -100, 200, 100}, {-480, 970}},
      // stretched with 10 in on every side
      {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -20}, {-490, -990, 980, 1980}, {0, 0}},
      // stretched across the bottom, 150 tall, pivot at the bottom
      {{0, 0}, {1, 0}, {.5f, 0}, {0, 40}, {0, 150}, {-500, 0, 1000, 150}, {0, -960}},
      // pivot at the right: the anchored position moves the right edge
      {{1, .5f}, {1, .5f}, {1, .5f}, {-10, 0}, {300, 60}, {-300, -30, 300, 60}, {490, 0}},
  };
  for (const Case& c : cases) {
    engine::Engine e;
    auto* o = e.scene().createObject("R");
    auto* rt = o->addComponent<RectTransform>();
    rt->anchorMin = c.aMin, rt->anchorMax = c.aMax, rt->pivot = c.pivot;
    rt->anchoredPosition = c.pos, rt->sizeDelta = c.size;
    // computeRect returns the rectangle and hands the pivot position back through pp.
    Vec2 pp;
    Rect r = RectTransform::computeRect(*rt, parent, pp);
    expectRect(r, c.rect.x, c.rect.y, c.rect.width, c.rect.height);
    EXPECT_NEAR(pp.x, c.pivotPos.x, 1e-3f);
    EXPECT_NEAR(pp.y, c.pivotPos.y, 1e-3f);
  }
}

// The default canvas is laid out for 1080 x 1920, so that screen gives a factor of 1.
TEST(RectMath, CanvasScaleFollowsTheScreen) {
  Canvas c;
  EXPECT_FLOAT_EQ(c.scaleFactor({1080, 1920}), 1);
  EXPECT_FLOAT_EQ(c.scaleFactor({540, 960}), 0.5f);
  // At 0 the width alone decides: 720 / 1080 gives about 0.667 although the height is unchanged,
  // and dividing the screen width by that factor gives back 1080 canvas units.
  c.matchWidthOrHeight = 0;
  EXPECT_FLOAT_EQ(c.scaleFactor({720, 1920}), 720.0f / 1080);
  EXPECT_FLOAT_EQ(c.canvasSize({720, 1920}).x, 1080);
}

TEST_F(UiFixture, ScreenRectsThroughNestedRectanglesAndScale) {
  screen = {540, 960};
  // Panel is centred at (540, 960), so it spans x 140..940 and y 660..1260 in canvas units. Corner
  // hangs from its top-right point (940, 1260), which puts its lower left at (840, 1210).
  load(uitest::canvasScene(uitest::box("Panel", 540, 960, 800, 600, "",
                                       R"({"name":"Corner","components":[{"type":"RectTransform","fields":{"anchorMin":[1,1],"anchorMax":[1,1],"pivot":[1,1],"sizeDelta":[100,50]}}]})")));
  auto* panel = get<RectTransform>("Canvas/Panel");
  auto* corner = get<RectTransform>("Canvas/Panel/Corner");
  // Half-size screen: everything in pixels is halved.
  expectRect(panel->screenRect(), 70, 330, 400, 300);
  expectRect(corner->screenRect(), 420, 605, 50, 25);
  // A UI object's world position is its pivot in screen pixels.
  EXPECT_NEAR(corner->transform().position().x, 470, 1e-2f);
  EXPECT_NEAR(corner->transform().position().y, 630, 1e-2f);
  // Scaling the panel about its pivot scales the child's screen rectangle with it.
  panel->transform().setLocalScale({0.5f, 0.5f, 1});
  // Panel's centre stays at pixel (270, 480) and its top-right point moves in to (370, 555).
  // Corner, now 25 x 12.5, therefore starts at (345, 542.5).
  frame();
  expectRect(corner->screenRect(), 345, 542.5f, 25, 12.5f);
}

TEST_F(UiFixture, GridPlacesCellsRowByRowFromTheTopLeft) {
  std::string cells;
  for (int i = 0; i < 5; ++i) cells += (i ? "," : "") + uitest::box("C" + std::to_string(i), 0, 0, 10, 10);
  load(uitest::canvasScene(uitest::box(
      "Grid", 540, 960, 700, 800,
      R"({"type":"GridLayoutGroup","fields":{"padding":{"left":10,"right":10,"top":20,"bottom":0},"cellSize":[200,100],"spacing":[30,40]}})",
      cells)));
  auto* grid = get<GridLayoutGroup>("Canvas/Grid");
  // A fourth column would need 900 units, more than the whole grid has.
  EXPECT_EQ(grid->columnCount(700), 3);  // 10 + 3 x 200 + 2 x 30 = 670 <= 690
  // Five cells in three columns make two rows, so one vertical gap of 40 is counted, not two: 260
  // in all.
  EXPECT_NEAR(grid->preferredSize(5, 700).y, 20 + 2 * 100 + 40, 1e-3f);
  // Grid rectangle: x 190..890, y 560..1360 on the canvas.
  const float left = 190 + 10, top = 1360 - 20;
  // Columns repeat every 200 + 30 = 230 units and rows every 100 + 40 = 140. C4 is in column 1 of
  // row 1, for example.
  const int expectCol[] = {0, 1, 2, 0, 1}, expectRow[] = {0, 0, 0, 1, 1};
  for (int i = 0; i < 5; ++i) {
    auto* c = get<RectTransform>("Canvas/Grid/C" + std::to_string(i));
    expectRect(c->screenRect(), left + expectCol[i] * 230, top - 100 - expectRow[i] * 140, 200, 100);
  }
  // Fixed columns and centred block.
  grid->columns = 2;
  grid->childAlignment = ChildAlignment::UpperCenter;
  frame();
  // The padding leaves 680 units and two columns take 430, so the block starts 125 further in. C2
  // now opens the second row, and its bottom is 100 + 140 = 240 below the top padding.
  float block = 2 * 200 + 30, off = (680 - block) / 2;
  expectRect(get<RectTransform>("Canvas/Grid/C2")->screenRect(), left + off, top - 240, 200, 100);
  // A rebuild: children asked to be destroyed give up their cells within the same frame.
  engine.scene().destroy(obj("Canvas/Grid/C0"));
  engine.scene().destroy(obj("Canvas/Grid/C1"));
  // Calling layout directly, with no frame in between, shows that the pending destruction alone
  // frees the cells. C2 moves up to the first row.
  layoutScene(engine.scene(), screen);
  expectRect(get<RectTransform>("Canvas/Grid/C2")->screenRect(), left + off, top - 100, 200, 100);
}

TEST_F(UiFixture, VerticalLayoutStacksChildrenAndTheFitterSizesTheContent) {
  // The array form of padding is left, right, top, bottom, as the expected edges below show.
  load(uitest::canvasScene(uitest::box(
      "List", 540, 960, 600, 100,
      R"({"type":"VerticalLayoutGroup","fields":{"padding":[20,30,10,40],"spacing":5}},{"type":"ContentSizeFitter"})",
      uitest::box("A", 0, 0, 100, 50) + "," + uitest::box("Hidden", 0, 0, 100, 999) + "," + uitest::box("B", 0, 0, 100, 70))));
  obj("Canvas/List/Hidden")->setActive(false);
  frame();
  frame();
  auto* list = get<RectTransform>("Canvas/List");
  // Height: top 10 + 50 + 5 + 70 + bottom 40; hidden children take no room.
  EXPECT_NEAR(list->height(), 175, 1e-3f);
  // The same height is computed from the width alone, so it must agree with what the fitter
  // applied.
  EXPECT_NEAR(preferredHeight(*obj("Canvas/List"), 600), 175, 1e-3f);
  // Positions are taken relative to the list's own rectangle, because the fitter has changed its
  // height from 100 to 175.
  Rect lr = list->screenRect();
  Rect a = get<RectTransform>("Canvas/List/A")->screenRect();
  Rect b = get<RectTransform>("Canvas/List/B")->screenRect();
  expectRect(a, lr.x + 20, lr.yMax() - 10 - 50, 600 - 50, 50);
  // Children are widened from 100 to the inner width, 600 - 20 - 30 = 550, but keep their own
  // heights.
  expectRect(b, lr.x + 20, a.y - 5 - 70, 550, 70);
}

TEST_F(UiFixture, WrappingVerticalLayoutPutsTilesInRowsAndWideChildrenOnTheirOwn) {
  // Inner width 300: three 90-wide tiles with spacing 10 fit a row; a 300-wide header does not.
  std::string kids = uitest::box("H1", 0, 0, 300, 40);
  // Three tiles take 3 x 90 + 2 x 10 = 290 of the 300 units. T3 would need 390, so it starts a new
  // row, and H2 cannot join it there because 90 + 10 + 300 is too wide.
  for (int i = 0; i < 4; ++i) kids += "," + uitest::box("T" + std::to_string(i), 0, 0, 90, 60);
  kids += "," + uitest::box("H2", 0, 0, 300, 40) + "," + uitest::box("T4", 0, 0, 90, 60);
  load(uitest::canvasScene(uitest::box(
      "List", 540, 960, 320, 100,
      R"({"type":"VerticalLayoutGroup","fields":{"padding":[10,10,5,20],"spacing":10,"wrap":true}},{"type":"ContentSizeFitter"})",
      kids)));
  frame();
  frame();
  auto* list = get<RectTransform>("Canvas/List");
  // Rows: H1, T0-T2, T3, H2, T4 -> 5 + 40 + 60 + 60 + 40 + 60 + 4 * 10 + 20.
  EXPECT_NEAR(list->height(), 325, 1e-3f);
  EXPECT_NEAR(preferredHeight(*obj("Canvas/List"), 320), 325, 1e-3f);
  Rect lr = list->screenRect();
  // left and top are distances from the list's top-left corner. Each new row adds the previous
  // row's height and one gap: T0 is at 5 + 40 + 10 = 55 and T3 at 55 + 60 + 10 = 125.
  struct Want {
    const char* name;
    float left, top;
  };
  for (Want w : {Want{"H1", 10, 5}, Want{"T0", 10, 55}, Want{"T1", 110, 55}, Want{"T2", 210, 55}, Want{"T3", 10, 125},
                 Want{"H2", 10, 195}, Want{"T4", 10, 245}}) {
    Rect r = get<RectTransform>(std::string("Canvas/List/") + w.name)->screenRect();
    EXPECT_NEAR(r.x, lr.x + w.left, 1e-3f) << w.name;
    EXPECT_NEAR(r.yMax(), lr.yMax() - w.top, 1e-3f) << w.name;
  }
}

TEST_F(UiFixture, ImageLoadsItsSpriteByResourcePathAndSwapsStatePictures) {
  // The process id keeps test processes running at the same time out of each other's directory.
  auto root = std::filesystem::temp_directory_path() / ("ui-sprites-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "Textures");
  // The two pictures differ in width, 4 against 2, so the width alone tells which one is loaded.
  ASSERT_TRUE(engine::savePngFile(root / "Textures/On.png", engine::Image::filled(4, 2, 255, 0, 0)));
  ASSERT_TRUE(engine::savePngFile(root / "Textures/Off.png", engine::Image::filled(2, 2, 0, 0, 255)));
  // The root is set before the scene loads, so that its sprite paths, written without an
  // extension, resolve inside the temporary directory.
  engine.resources().setRoot(root);
  load(uitest::canvasScene(uitest::box("Toggle", 100, 100, 50, 50,
                                       R"({"type":"Image","fields":{"sprite":"Textures/On","sprites":["Textures/On","Textures/Off"]}})")));
  auto* img = get<Image>("Canvas/Toggle");
  ASSERT_NE(img->texture(), nullptr);
  EXPECT_EQ(img->texture()->width(), 4);
  img->setSpriteIndex(1);
  ASSERT_NE(img->texture(), nullptr);
  EXPECT_EQ(img->texture()->width(), 2);
  engine::log::Capture capture;
  // Only indices 0 and 1 exist; a bad index is reported in the log and does not stop the program.
  img->setSpriteIndex(5);
  EXPECT_TRUE(capture.contains("no picture 5"));
  img->setSprite("Textures/Missing");
  EXPECT_EQ(img->texture(), nullptr);  // logged by the loader; drawn as a plain shape
  std::filesystem::remove_all(root);
}
