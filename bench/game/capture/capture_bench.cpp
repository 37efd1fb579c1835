// Capture and sharing, on frames of the real play scene drawn headless:
// - share.gif from the 20-frame ring (finger marks, palette, remap on N threads, LZW), with its
//   size, beside the plain libimagequant + giflib routes (a palette per frame; one palette with
//   libimagequant's own remap) for comparison;
// - the recording step in a capture frame and in a frame without a capture (main-thread CPU);
// - what a full-resolution screenshot adds to the frame that asks for it (screen read, copy,
//   hand-over to the PNG worker).
#include <benchmark/benchmark.h>
#include <time.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <libimagequant.h>

#include "engine/components/camera.h"
#include "engine/components/render_system.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/gfx/gif.h"
#include "engine/services/folders.h"
#include "game/capture/general_script.h"
#include "game/capture/share_recording.h"
#include "game/collection/headless_play.h"
#include "game/sim/slimer.h"

namespace {

namespace fs = std::filesystem;
using game::Slimer;

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

/// The play scene headless at full resolution with a recording made by a held, circling finger.
struct Scene {
  fs::path data = fs::temp_directory_path() / ("slime-capture-bench-" + std::to_string(::getpid()));
  std::unique_ptr<game::HeadlessPlay> host;
  std::vector<game::RecordedFrame> frames;
  Scene() {
    fs::create_directories(data);
    engine::setFolders({.data = data, .appFiles = fs::path(SLIME_SOURCE_DIR) / "content/app-files",
                        .resources = fs::path(SLIME_SOURCE_DIR) / "content/resources", .temp = data / "tmp",
                        .pictures = data / "Pictures"});
    host = std::make_unique<game::HeadlessPlay>(SLIME_SOURCE_DIR, engine::PixelSize{1080, 1920});
    if (!host->loadPlayScene()) return;
    press(engine::TouchPhase::Down, 0);
    for (int i = 1; i < 180; ++i) press(engine::TouchPhase::Moved, i);
    Slimer& s = *Slimer::instance;
    auto* rec = host->engine().scene().find("RecCamera")->getComponent<engine::components::Camera>();
    for (const auto& f : s.captureFrames) {
      game::RecordedFrame r;
      r.image = f.tx->image();
      for (Vec3 w : f.fingers) {
        const Vec3 v = rec->worldToViewportPoint(w);
        r.fingers.push_back({v.x * 400, (1 - v.y) * 400});
      }
      frames.push_back(std::move(r));
    }
  }
  void press(engine::TouchPhase phase, int i) {
    engine::InputFrame f;
    const float a = i * 0.1f;
    f.touches.push_back({.index = 0, .phase = phase, .position = {540 + 200 * std::cos(a), 1000 + 200 * std::sin(a)}});
    host->frame(f);
  }
  ~Scene() {
    host.reset();
    std::error_code ec;
    fs::remove_all(data, ec);
  }
};

Scene& scene() {
  static Scene s;
  return s;
}

std::vector<engine::Image> MarkedFrames() {
  std::vector<engine::Image> out;
  for (game::RecordedFrame f : scene().frames) {
    for (Vec2 p : f.fingers) game::DrawFingerMark(f.image, p, game::kFingerMarkRadius);
    out.push_back(std::move(f.image));
  }
  return out;
}

// The whole share encoding as the worker runs it: marks, palette, remap on N threads, LZW.
void BM_ShareGif(benchmark::State& state) {
  if (scene().frames.size() != 20) return state.SkipWithError("no 20-frame recording");
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<engine::Image> frames = MarkedFrames();
    engine::GifBytes gif = engine::encodeGif(frames, {.delayCentiseconds = 20, .threads = static_cast<int>(state.range(0))});
    bytes = gif.bytes ? gif.bytes->size() : 0;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["threads"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ShareGif)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

int AppendToString(GifFileType* gif, const GifByteType* data, int n) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<size_t>(n));
  return n;
}

// The plain route for comparison: libimagequant (dithering 1.0) and giflib, with a palette per
// frame (arg 0) or one palette from every frame remapped by libimagequant (arg 1).
void BM_PlainLibimagequantGif(benchmark::State& state) {
  if (scene().frames.size() != 20) return state.SkipWithError("no 20-frame recording");
  const bool global = state.range(0) == 1;
  size_t size = 0;
  for (auto _ : state) {
    std::vector<engine::Image> frames = MarkedFrames();
    std::string out;
    int err = 0;
    GifFileType* gif = EGifOpen(&out, AppendToString, &err);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, 400, 400, 8, 0, nullptr);
    liq_attr* attr = liq_attr_create();
    liq_set_speed(attr, 8);
    liq_result* shared = nullptr;
    std::vector<liq_image*> images;
    for (auto& f : frames) images.push_back(liq_image_create_rgba(attr, f.pixels.data(), 400, 400, 0));
    if (global) {
      liq_histogram* h = liq_histogram_create(attr);
      for (liq_image* im : images) liq_histogram_add_image(h, attr, im);
      if (liq_histogram_quantize(h, attr, &shared) != LIQ_OK) return state.SkipWithError("quantize");
      liq_histogram_destroy(h);
    }
    std::vector<uint8_t> indices(400 * 400);
    for (liq_image* im : images) {
      liq_result* res = shared;
      if (!global && liq_image_quantize(im, attr, &res) != LIQ_OK) return state.SkipWithError("quantize");
      liq_set_dithering_level(res, 1.0f);
      liq_write_remapped_image(res, im, indices.data(), indices.size());
      const liq_palette* pal = liq_get_palette(res);
      ColorMapObject* map = GifMakeMapObject(256, nullptr);
      for (unsigned i = 0; i < 256; ++i)
        map->Colors[i] = i < pal->count ? GifColorType{pal->entries[i].r, pal->entries[i].g, pal->entries[i].b} : GifColorType{0, 0, 0};
      GraphicsControlBlock gcb{.DisposalMode = DISPOSE_DO_NOT, .UserInputFlag = false, .DelayTime = 20,
                               .TransparentColor = NO_TRANSPARENT_COLOR};
      GifByteType ext[4];
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(EGifGCBToExtension(&gcb, ext)), ext);
      EGifPutImageDesc(gif, 0, 0, 400, 400, false, map);
      EGifPutLine(gif, indices.data(), 400 * 400);
      GifFreeMapObject(map);
      if (!global) liq_result_destroy(res);
    }
    if (shared) liq_result_destroy(shared);
    for (liq_image* im : images) liq_image_destroy(im);
    liq_attr_destroy(attr);
    EGifCloseFile(gif, &err);
    size = out.size();
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_PlainLibimagequantGif)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The recording step's main-thread CPU in a frame that captures (arg 1) and in one that does not.
void BM_RecordingStep(benchmark::State& state) {
  scene();
  if (!Slimer::instance) return state.SkipWithError("no play scene");
  Slimer& s = *Slimer::instance;
  const bool capture = state.range(0) == 1;
  scene().press(engine::TouchPhase::Moved, 3);
  for (auto _ : state) {
    if (capture) s.lastframeCaptureTime = -1;  // a capture is due
    else s.lastframeCaptureTime = static_cast<float>(s.time().gameTime());
    const double t0 = ThreadCpuSeconds();
    s.RecordFrame();
    state.SetIterationTime(ThreadCpuSeconds() - t0);
  }
}
BENCHMARK(BM_RecordingStep)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond);

// What a 1080 x 1920 screenshot adds to its frame: the screen read and its hand-over.
void BM_ScreenShotFrameCost(benchmark::State& state) {
  scene();
  auto* rs = engine::components::RenderSystem::current();
  game::GeneralScript* gs = game::GeneralScript::_instance;
  if (!rs || !gs) return state.SkipWithError("no renderer or screenshot service");
  scene().host->frame();
  for (auto _ : state) {
    const double t0 = ThreadCpuSeconds();
    std::optional<engine::Image> screen = rs->readScreen();
    auto tx = engine::Texture::fromImage(std::move(*screen), "ScreenShot");
    gs->SaveImageForSharing(tx, "Quarnelworks", "Bench");
    state.SetIterationTime(ThreadCpuSeconds() - t0);
    state.PauseTiming();
    gs->WaitForSaves();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ScreenShotFrameCost)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The screen read alone (glReadPixels and the row flip): the floor of the cost above.
void BM_ScreenRead(benchmark::State& state) {
  scene();
  auto* rs = engine::components::RenderSystem::current();
  if (!rs) return state.SkipWithError("no renderer");
  for (auto _ : state) {
    const double t0 = ThreadCpuSeconds();
    benchmark::DoNotOptimize(rs->readScreen());
    state.SetIterationTime(ThreadCpuSeconds() - t0);
  }
}
BENCHMARK(BM_ScreenRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
