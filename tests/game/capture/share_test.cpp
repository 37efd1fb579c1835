// The share animation and screenshots from the real play scene drawn headless: "share.gif" reads
// back with giflib as 20 looping frames of 400 x 400 at 200 ms with a finger mark where the finger
// was; saving lands in the pictures folder; write failures leave the ring for another try; a share
// pressed during the encoding waits for it; a screenshot PNG is the frame it was taken in.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "engine/components/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/gfx/image.h"
#include "engine/services/files.h"
#include "engine/services/folders.h"
#include "engine/services/services.h"
#include "game/capture/general_script.h"
#include "game/collection/headless_play.h"
#include "game/sim/slimer.h"
#include "tests/engine/services/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using engine::TouchEvent;
using engine::TouchPhase;
using game::Slimer;

constexpr engine::PixelSize kScreen{270, 480};
constexpr Vec2 kFinger{100, 280};  // screen pixels over the body

struct ShareScene {
  engine::testing::TempFolder tmp;
  std::unique_ptr<game::HeadlessPlay> host;
  explicit ShareScene(const fs::path& pictures = {}) {
    fs::create_directories(tmp / "data");
    engine::setFolders({.data = tmp / "data", .appFiles = fs::path(SLIME_SOURCE_DIR) / "content/app-files",
                        .resources = fs::path(SLIME_SOURCE_DIR) / "content/resources", .temp = tmp / "data/tmp",
                        .pictures = pictures.empty() ? tmp / "Pictures" / "new" : pictures});
    host = std::make_unique<game::HeadlessPlay>(SLIME_SOURCE_DIR, kScreen);
    EXPECT_TRUE(host->loadPlayScene()) << host->error();
  }
  void frame(std::vector<TouchEvent> touches = {}) {
    engine::InputFrame f;
    f.touches = std::move(touches);
    host->frame(f);
  }
  // A one-second press and the rest of the burst: 20 frames in the ring.
  void record() {
    frame({{.index = 0, .phase = TouchPhase::Down, .position = kFinger}});
    for (int i = 0; i < 40; ++i) frame();
    frame({{.index = 0, .phase = TouchPhase::Up}});
    for (int i = 0; i < 160; ++i) frame();
  }
  Slimer& slimer() { return *Slimer::instance; }
  // Shows the share panel and lets the animation finish.
  void share() {
    slimer().OnShowShare();
    slimer().shareEncoder().wait();
    frame();
  }
};

float Luma(const uint8_t* p) { return 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2]; }

TEST(ShareAnimation, DecodesAsTwentyLoopingFramesWithTheFingerMarked) {
  ShareScene sc;
  sc.record();
  Slimer& s = sc.slimer();
  ASSERT_EQ(s.captureFrames.size(), 20u);
  ASSERT_TRUE(s.captureFrames[0].tx);
  ASSERT_EQ(s.captureFrames[0].fingers.size(), 1u) << "the oldest kept frame was taken while the finger was down";
  const engine::Image raw = s.captureFrames[0].tx->image();
  auto* rec = sc.host->engine().scene().find("RecCamera")->getComponent<engine::components::Camera>();
  const Vec3 v = rec->worldToViewportPoint(s.captureFrames[0].fingers[0]);
  const int mx = static_cast<int>(v.x * 400), my = static_cast<int>((1 - v.y) * 400);
  ASSERT_TRUE(mx > 10 && mx < 390 && my > 10 && my < 390) << mx << "," << my;

  sc.share();
  const fs::path gifPath = Slimer::GetShareImagePath();
  int err = 0;
  GifFileType* gif = DGifOpenFileName(gifPath.c_str(), &err);
  ASSERT_NE(gif, nullptr) << GifErrorString(err);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK);
  EXPECT_EQ(gif->SWidth, 400);
  EXPECT_EQ(gif->SHeight, 400);
  ASSERT_EQ(gif->ImageCount, 20);
  for (int i = 0; i < gif->ImageCount; ++i) {
    GraphicsControlBlock gcb;
    ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &gcb), GIF_OK);
    EXPECT_EQ(gcb.DelayTime, 20) << i;
  }
  bool loops = false;
  for (int e = 0; e < gif->SavedImages[0].ExtensionBlockCount; ++e) {
    const ExtensionBlock& b = gif->SavedImages[0].ExtensionBlocks[e];
    loops |= b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 && std::string(reinterpret_cast<char*>(b.Bytes), 11) == "NETSCAPE2.0";
  }
  EXPECT_TRUE(loops);
  // The first frame is whole: the mark's pad lightens the middle, the picture elsewhere is kept.
  auto shown = [&](int x, int y) {
    const GifColorType c = gif->SColorMap->Colors[gif->SavedImages[0].RasterBits[y * 400 + x]];
    return 0.3f * c.Red + 0.59f * c.Green + 0.11f * c.Blue;
  };
  float marked = 0, before = 0;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      marked += shown(mx + dx, my + dy) / 25;
      before += Luma(raw.at(mx + dx, my + dy)) / 25;
    }
  EXPECT_GT(marked, std::min(before + 25.f, 235.f)) << "no finger mark at " << mx << "," << my;
  const int fx = mx < 200 ? mx + 120 : mx - 120;
  EXPECT_NEAR(shown(fx, my), Luma(raw.at(fx, my)), 40);
  DGifCloseFile(gif, &err);

  // Save to device: a copy in the pictures folder, made on demand, and one completed share.
  s.OnShareRecording("SaveToDevice");
  const auto saved = engine::listFiles(sc.tmp / "Pictures" / "new", "gif");
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(engine::readFile(saved[0]).bytes, engine::readFile(gifPath).bytes);
  EXPECT_EQ(engine::services().preferences().getInt("ShareCount", 0), 1);
  EXPECT_EQ(engine::services().preferences().getInt("ShareExCount", 0), 0);
}

TEST(ShareAnimation, FailuresLeaveTheRingAndASecondPressWaitsForTheEncoding) {
  engine::testing::TempFolder other;
  ASSERT_TRUE(engine::writeFileAtomic(other / "blocker", "x"));
  ShareScene sc(other / "blocker" / "Pictures");
  sc.record();
  Slimer& s = sc.slimer();
  ASSERT_EQ(s.captureFrames.size(), 20u);
  engine::Preferences& prefs = engine::services().preferences();

  // share.gif cannot be written (a folder stands in its place): nothing counted, ring intact.
  fs::create_directories(Slimer::GetShareImagePath());
  sc.share();
  s.OnShareRecording("Copy");
  s.shareEncoder().wait();
  sc.frame();
  EXPECT_EQ(prefs.getInt("ShareCount", 0), 0);
  EXPECT_EQ(s.captureFrames.size(), 20u);
  fs::remove(Slimer::GetShareImagePath());

  // The pictures folder cannot be made: a "Cancel:" result, no file.
  s.OnShareClose();
  sc.share();
  ASSERT_TRUE(fs::is_regular_file(Slimer::GetShareImagePath()));
  s.OnShareRecording("SaveToDevice");
  EXPECT_EQ(prefs.getInt("ShareCount", 0), 0);

  // Copy pressed while the animation is being made is handed over once it is written.
  s.OnShareClose();
  s.OnShowShare();
  s.OnShareRecording("Copy");
  s.shareEncoder().wait();
  sc.frame();
  sc.frame();
  EXPECT_EQ(static_cast<engine::MemoryClipboard&>(engine::services().clipboard()).text(), Slimer::GetShareImagePath().string());
  EXPECT_EQ(prefs.getInt("ShareCount", 0), 1);
  EXPECT_EQ(prefs.getInt("ShareExCount", 0), 1);
}

TEST(ScreenShot, APngOfTheFrameItWasTakenInAndNoShotReplacesAnother) {
  ShareScene sc;
  game::GeneralScript* gs = game::GeneralScript::_instance;
  ASSERT_NE(gs, nullptr);
  gs->TakeScreenShot(nullptr, nullptr);
  sc.frame();
  const std::optional<engine::Image> expected = sc.host->platform().readScreen();
  ASSERT_TRUE(expected);
  sc.frame();
  gs->WaitForSaves();
  ASSERT_FALSE(gs->imageFinalPath.empty());
  const fs::path shot = gs->imageFinalPath;
  EXPECT_EQ(shot.parent_path(), sc.tmp / "data" / "Quarnelworks");
  EXPECT_EQ(shot.filename().string(), "TempImages" + gs->fileNameByDate + ".png");
  const auto png = engine::loadImageFile(shot);
  ASSERT_TRUE(png);
  ASSERT_EQ(png->width, kScreen.width);
  ASSERT_EQ(png->height, kScreen.height);
  for (auto [x, y] : {std::pair{5, 5}, {135, 240}, {250, 450}, {50, 350}})
    for (int c = 0; c < 3; ++c) EXPECT_EQ(png->at(x, y)[c], expected->at(x, y)[c]) << x << "," << y;

  // Two saves under one name keep both files.
  gs->SaveImageForSharing(gs->textureToSave, "Quarnelworks", "TempImagesSame");
  gs->SaveImageForSharing(gs->textureToSave, "Quarnelworks", "TempImagesSame");
  gs->WaitForSaves();
  EXPECT_TRUE(fs::exists(sc.tmp / "data/Quarnelworks/TempImagesSame.png"));
  EXPECT_TRUE(fs::exists(sc.tmp / "data/Quarnelworks/TempImagesSame-2.png"));

  // Names are the unpadded date and time.
  std::tm nov{}, jan{};
  nov.tm_year = 124, nov.tm_mon = 10, nov.tm_mday = 1, nov.tm_hour = 12, nov.tm_min = 3, nov.tm_sec = 45;
  jan.tm_year = 124, jan.tm_mon = 0, jan.tm_mday = 11, jan.tm_hour = 12, jan.tm_min = 3, jan.tm_sec = 45;
  EXPECT_EQ(game::GeneralScript::FileNameByDate(nov), "2024111_12345");
  EXPECT_EQ(game::GeneralScript::FileNameByDate(jan), "2024111_12345");
}

}  // namespace
