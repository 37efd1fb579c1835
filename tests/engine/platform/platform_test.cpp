/*
 * Checks the platform layer from opening a screen to writing captures. Most tests create a
 * headless platform, push SDL events or present frames, and read back its clock, event count or
 * pixels. The demo scene ties the parts together: the platform supplies the GL context, the
 * renderer draws into it, and the capture code saves the frames as PNG files and a GIF. The
 * run-option tests cover the way there from command-line text, including the fallback when no
 * display is found. SDL's event queue is shared by the whole process, so events must be polled
 * before their effect can be checked.
 */
#include <filesystem>

#include <SDL.h>
#include <gif_lib.h>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/gfx/renderer.h"
#include "engine/platform/capture.h"
#include "engine/platform/demo_scene.h"
#include "engine/platform/platform.h"
#include "engine/platform/run_options.h"

namespace {

using namespace engine;

TEST(Headless, DefaultSizeFixedFrameTimeAndEvents) {
  auto p = createPlatform({.headless = true, .targetFrameRate = 40});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->screenSize(), (PixelSize{1080, 1920}));
  EXPECT_DOUBLE_EQ(p->frameTime(), 1.0 / 40);
  int seen = 0;
  // The handle is needed to remove the listener again. The lambda refers to a local counter, so it
  // must not be called after the test ends.
  const int h = p->addSdlEventListener([&](const SDL_Event& e) { seen += e.type == SDL_USEREVENT; });
  SDL_Event e{};
  e.type = SDL_USEREVENT;
  SDL_PushEvent(&e);
  EXPECT_TRUE(p->pollEvents());
  // Headless time moves with presented frames: 40 frames of 1/40 s make exactly 1 second, however
  // fast the loop runs.
  for (int i = 0; i < 40; ++i) p->present();
  EXPECT_EQ(p->frameCount(), 40u);
  EXPECT_DOUBLE_EQ(p->time(), 1.0);
  p->setTargetFrameRate(30);
  EXPECT_DOUBLE_EQ(p->frameTime(), 1.0 / 30);
  EXPECT_EQ(seen, 1);
  p->removeSdlEventListener(h);
  // Pushed again after removal: the event is still polled, but the count stays at 1.
  SDL_PushEvent(&e);
  p->pollEvents();
  EXPECT_EQ(seen, 1);
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  // A false result tells the caller to leave its loop, and the request can still be read
  // afterwards.
  EXPECT_FALSE(p->pollEvents());
  EXPECT_TRUE(p->quitRequested());
}

// A window at rest redraws after an event that may change the picture, not after a bare pointer
// move, a sensor reading or the window being moved.
TEST(Headless, CountsOnlyEventsThatMayChangeThePicture) {
  auto p = createPlatform({.headless = true});
  ASSERT_TRUE(p);
  // Events left over from start-up are drained first, so that the baseline below holds only what
  // came before the test's own events.
  p->pollEvents();
  const uint64_t before = p->eventCount();
  auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  push(e);  // no button held
  e.type = SDL_SENSORUPDATE;
  push(e);
  // SDL_Event is a union, so fields written for one event type would be read as other fields of
  // the next. Clearing it between types avoids that.
  e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_MOVED;
  push(e);
  p->pollEvents();
  EXPECT_EQ(p->eventCount(), before);
  // The type is still a window event from above; only its kind changes, from moved to exposed.
  e.window.event = SDL_WINDOWEVENT_EXPOSED;
  push(e);
  e = {};
  e.type = SDL_MOUSEMOTION;
  e.motion.state = SDL_BUTTON_LMASK;  // a drag
  push(e);
  e = {};
  e.type = SDL_KEYDOWN;
  push(e);
  p->pollEvents();
  // The exposed window, the drag and the key each count once, which gives 3.
  EXPECT_EQ(p->eventCount(), before + 3);
}

TEST(Window, PacesToTheTargetRateAndDefaultsToPortrait) {
  // Under the test environment's offscreen driver the window backend still runs its own clock.
  auto p = createPlatform({.targetFrameRate = 50});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->screenSize(), (PixelSize{540, 960}));
  const double start = p->time();
  for (int i = 0; i < 5; ++i) p->present();
  // Five frames at 50 per second cannot end before 100 ms minus the first frame's slack.
  EXPECT_GE(p->time() - start, 0.079);
  EXPECT_GT(p->frameTime(), 0.0);
}

TEST(Headless, GlesContextDrawsTheSameDemoPicture) {
  auto p = createPlatform({.headless = true, .size = {90, 160}, .preferGles = true});
  ASSERT_TRUE(p);
  EXPECT_NE(p->describe().find("OpenGL ES"), std::string::npos) << p->describe();
  // The renderer needs a current GL context, so the platform has to exist before it is
  // initialised.
  Renderer r;
  ASSERT_TRUE(r.init());
  DemoScene scene;
  // A fixed scene time makes the picture repeatable, so it can be compared with a stored one.
  scene.update(0.5);
  scene.draw(r, p->screenSize());
  auto img = p->readScreen();
  auto want = loadImageFile(std::filesystem::path(SLIME_SOURCE_DIR) / "tests/engine/gfx/data/demo_scene_90x160.png");
  ASSERT_TRUE(img && want);
  double diff = 0;
  for (size_t i = 0; i < img->pixels.size(); ++i) diff += std::abs(int(img->pixels[i]) - int(want->pixels[i]));
  // The mean difference per colour byte must stay below 3 of 255. An exact match would fail on the
  // small rounding differences between GL drivers.
  EXPECT_LT(diff / static_cast<double>(img->pixels.size()), 3.0);
  // The GL resources are released while the platform still holds the context they belong to.
  r.shutdown();
}

TEST(RunOptions, ParsesSizesAndScreenshotSpecs) {
  struct SizeCase { const char* text; bool ok; PixelSize size; };
  for (auto c : {SizeCase{"1080x1920", true, {1080, 1920}}, SizeCase{"64X32", true, {64, 32}}, SizeCase{"0x10", false, {}},
                 SizeCase{"10x", false, {}}, SizeCase{"x10", false, {}}, SizeCase{"10x10x", false, {}},
                 SizeCase{"99999x10", false, {}}}) {
    PixelSize s{};
    EXPECT_EQ(parseSizeSpec(c.text, s), c.ok) << c.text;
    // A refused text is checked by the return value alone; what it leaves in the size is not
    // tested.
    if (c.ok) {
      EXPECT_EQ(s, c.size) << c.text;
    }
  }
  auto r = parseScreenshotSpec("30:out/shot.png");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->frame, 30u);
  EXPECT_EQ(r->file, "out/shot.png");
  EXPECT_TRUE(parseScreenshotSpec("1:C:/x.png"));  // the first colon splits
  // Frames are counted from 1, so 0 is refused like a negative number, a missing number or a
  // missing file name.
  for (const char* bad : {"shot.png", "0:a.png", "x:a.png", ":a.png", "3:", "-1:a.png"})
    EXPECT_FALSE(parseScreenshotSpec(bad)) << bad;

  RunOptions o;
  CLI::App app;
  addRunOptions(app, o);
  // The first entry is the program name, which the parser skips. Repeating --screenshot adds to
  // the list instead of replacing the earlier one.
  const char* argv[] = {"x", "--headless", "--frames", "5", "--size", "90x160", "--screenshot", "2:a.png",
                        "--screenshot", "5:b.png", "--record", "r.gif"};
  app.parse(static_cast<int>(std::size(argv)), const_cast<char**>(argv));
  // Runs after parsing, and the size and the screenshots are checked only once it has succeeded.
  ASSERT_TRUE(finishRunOptions(o));
  EXPECT_TRUE(o.platform.headless);
  EXPECT_EQ(o.platform.size, (PixelSize{90, 160}));
  EXPECT_EQ(o.capture.screenshots.size(), 2u);
  EXPECT_EQ(o.capture.recordGif, "r.gif");
}

TEST(RunOptions, NoDisplayFallsBackToAShortHeadlessRunWithCaptures) {
  // The tests' offscreen driver stands in for a machine without a display.
  RunOptions o;
  o.platform.fallbackToHeadless = true;
  o.fallbackFolder = "out";
  o.fallbackFrames = 12;
  log::Capture cap;
  // The options are changed in place: the fallback length becomes the frame count, and a recording
  // and a screenshot are added so that a run nobody can watch still leaves something to look at.
  auto p = openPlatform(o);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->screenSize(), (PixelSize{1080, 1920}));
  EXPECT_EQ(o.frames, 12u);
  EXPECT_EQ(o.capture.recordGif, std::filesystem::path("out") / "slime-run.gif");
  ASSERT_EQ(o.capture.screenshots.size(), 1u);
  // The screenshot is taken on the last of the 12 frames.
  EXPECT_EQ(o.capture.screenshots[0].frame, 12u);
  EXPECT_TRUE(cap.contains(log::Level::Warning, "No display"));
}

TEST(Capture, DemoRunWritesScreenshotsGifAndFrames) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("slime_capture_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto p = createPlatform({.headless = true, .size = {72, 128}});
  ASSERT_TRUE(p);
  DemoRunOptions o;
  o.frames = 4;
  o.capture.screenshots = {{2, dir / "two.png"}, {6, dir / "six.png"}};  // the run lasts until frame 6
  o.capture.recordGif = dir / "run.gif";
  o.capture.recordEvery = 1;
  o.capture.recordFrames = dir / "frames";
  log::Capture cap;
  ASSERT_EQ(runDemoScene(*p, o), 0);
  // Four frames were asked for, but the screenshot at frame 6 extends the run. The GIF, which
  // takes every frame, therefore holds 6 images too.
  EXPECT_EQ(p->frameCount(), 6u);
  auto two = loadImageFile(dir / "two.png");
  ASSERT_TRUE(two);
  EXPECT_EQ(two->width, 72);
  EXPECT_TRUE(std::filesystem::exists(dir / "six.png"));
  EXPECT_TRUE(std::filesystem::exists(dir / "frames/frame_00006.png"));
  EXPECT_TRUE(cap.contains("run.gif"));

  int err = 0;
  GifFileType* gif = DGifOpenFileName((dir / "run.gif").c_str(), &err);
  ASSERT_TRUE(gif);
  // Opening reads only the header; the images are counted after this call has read the whole file.
  ASSERT_EQ(DGifSlurp(gif), GIF_OK);
  EXPECT_EQ(gif->ImageCount, 6);
  EXPECT_EQ(gif->SWidth, 72);
  DGifCloseFile(gif, &err);
  auto bytes = readFileBytes(dir / "run.gif");
  // The size is checked first, because the next line reads six bytes.
  ASSERT_TRUE(bytes && bytes->size() > 6);
  EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 6), "GIF89a");
  // No temporary file is left beside the results.
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
  std::filesystem::remove_all(dir);
}

TEST(Capture, GifWriterScalesAndRefusesBadInput) {
  const auto path = std::filesystem::temp_directory_path() / ("slime_gif_" + std::to_string(::getpid()) + ".gif");
  GifWriter w;
  log::Capture cap;
  // A zero width and a missing folder are both refused, and the same writer can still be opened
  // properly afterwards.
  EXPECT_FALSE(w.open(path, 0, 10));
  EXPECT_FALSE(w.open("/no/such/dir/x.gif", 10, 10));
  ASSERT_TRUE(w.open(path, 16, 8));
  EXPECT_FALSE(std::filesystem::exists(path));  // appears only once closed
  // The 64 x 32 picture does not match the 16 x 8 GIF and is scaled down to fit, here by 4 in both
  // directions.
  EXPECT_TRUE(w.addFrame(Image::filled(64, 32, 200, 10, 10)));
  EXPECT_TRUE(w.close());
  EXPECT_TRUE(std::filesystem::exists(path));
  GifWriter empty;
  ASSERT_TRUE(empty.open(path.string() + "2", 4, 4));
  EXPECT_FALSE(empty.close());  // no frames: no file
  EXPECT_FALSE(std::filesystem::exists(path.string() + "2"));
  std::filesystem::remove(path);
}

}  // namespace
