// Photo figures: a 12-megapixel phone JPEG to the slime's texture (scaled decode, crop, scale on
// the GPU, half-and-half blend, upload) for a 1920- and a 960-pixel-high screen, and the picture picker's first screen of thumbnails for
// a folder of 200 such photos, with the longest main-thread stretch (opening, or one frame's
// thumbnail uploads).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>

#include <time.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/gfx/photo_decode.h"
#include "engine/gfx/texture_scaler.h"
#include "engine/platform/platform.h"
#include "engine/services/files.h"
#include "engine/services/photo_source.h"
#include "engine/services/services.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui.h"
#include "game/create/games_manager.h"
#include "game/create/photo_picker.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The platform is created on the first call and kept until the process ends. Both benchmarks call
// this before their loops, so its creation stays out of the measured iterations.
engine::Platform& Gl() {
  static std::unique_ptr<engine::Platform> p = engine::createPlatform({.headless = true, .size = {540, 960}});
  return *p;
}

// A 4000 x 3000 picture with detail everywhere (gradients and noise), as a phone photo has.
const std::vector<uint8_t>& PhoneJpeg() {
  // The lambda runs once, on the first call; later calls return the same encoded bytes, so drawing
  // and encoding 12 million pixels is paid for only once.
  static std::vector<uint8_t> jpeg = [] {
    engine::Image img = engine::Image::filled(4000, 3000, 0, 0, 0);
    // The fixed seed gives the same noise in every run, which keeps the decoding work comparable
    // between runs.
    std::mt19937 rng(7);
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        uint8_t* p = img.at(x, y);
        // One noise value from 0 to 23 is shared by the three channels of a pixel. The masks below
        // wrap instead of clamping: at x = 3999 the red gradient is 254, and with noise 23 the sum
        // 277 becomes 21.
        const int n = int(rng() % 24);
        p[0] = uint8_t((x * 255 / 4000 + n) & 255);
        p[1] = uint8_t((y * 255 / 3000 + n) & 255);
        p[2] = uint8_t(((x + y) / 30 + n) & 255);
      }
    return *engine::encodeJpeg(img, 90);
  }();
  return jpeg;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// This thread's processor time, ms: what it did itself, without the time it waited for a core.
double ThreadCpuMs() {
  timespec t{};
  // This clock counts only the calling thread, so work done on other threads does not show up in
  // the result.
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Times three consecutive stages of each iteration with its own clock readings, sums them
// separately and reports their means as counters. The benchmark's overall time covers all three
// together.
void BM_PhotoToSlimeTexture(benchmark::State& state) {
  engine::log::setStderrLevel(engine::log::Level::Warning);
  Gl();
  const std::vector<uint8_t>& jpeg = PhoneJpeg();
  const int maxSize = int(state.range(0)), side = 1024;  // the screen height, the slime texture
  // Stands in for the slime's current pixels: RGBA with every byte at 128, made once outside the
  // loop because the blend only reads it.
  std::vector<uint8_t> slimePixels(size_t(side) * side * 4, 128);
  double decode = 0, fit = 0, blend = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    engine::DecodedPhoto photo = engine::decodePhoto(jpeg, maxSize);
    const auto t1 = Clock::now();
    // The decoded image is moved into a temporary source texture that lives until this statement
    // ends. Making that texture is therefore counted in the crop and scale stage, and the photo
    // has to be decoded anew in each iteration.
    auto fitted = engine::TextureScaler::CropAndScale(*engine::Texture::fromImage(std::move(*photo.image)), side, side);
    const auto t2 = Clock::now();
    auto& px = fitted->mutableImage().pixels;
    // The sum is computed as int, so it cannot overflow a byte before it is halved: 255 and 128
    // give 383, then 191. The index is valid for both buffers as long as the fitted picture is
    // side x side RGBA.
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t((px[i] + slimePixels[i]) / 2);
    fitted->setFilterMode(engine::FilterMode::Bilinear);  // as the slime shows it
    fitted->apply();
    fitted->glTexture();
    // GL may return before its work is done; waiting here puts the upload's real cost inside the
    // third stage.
    glFinish();
    const auto t3 = Clock::now();
    decode += Ms(t1 - t0);
    fit += Ms(t2 - t1);
    blend += Ms(t3 - t2);
  }
  const double n = double(state.iterations());
  state.counters["decode_ms"] = decode / n;
  state.counters["crop_scale_ms"] = fit / n;
  state.counters["blend_upload_ms"] = blend / n;
}
BENCHMARK(BM_PhotoToSlimeTexture)->Arg(1920)->Arg(960)->Unit(benchmark::kMillisecond)->Iterations(5);

// The picker's panel, grid and entry template, as the play canvas has them.
void PickerScene(engine::Scene& sc) {
  // Makes a child that already has its RectTransform and returns it, so the calls below can add
  // the next component directly.
  auto ui = [&](engine::GameObject* parent, const char* name) {
    engine::GameObject* o = sc.createObject(name, parent);
    o->addComponent<engine::ui::RectTransform>();
    return o;
  };
  engine::GameObject* canvas = sc.createObject("Canvas");
  canvas->addComponent<engine::ui::Canvas>();
  canvas->addComponent<engine::ui::RectTransform>()->stretch();
  engine::GameObject* panel = ui(canvas, "PhotoPickerPanel");
  ui(panel, "PickerGrid");
  ui(panel, "PickerNoteText")->addComponent<engine::ui::Text>();
  ui(panel, "PickerCloseButton")->addComponent<engine::ui::Button>();
  engine::GameObject* entry = ui(panel, "PickerEntry");
  entry->addComponent<engine::ui::Button>();
  ui(entry, "Thumbnail")->addComponent<engine::ui::Image>();
  entry->setActive(false);
  panel->setActive(false);
}

// Opens the picker on a prepared folder and drives its update by hand until the first screen is
// filled. The counters give the mean opening and filling times, and the longest single stretch in
// wall time and in this thread's processor time.
void BM_PickerFirstScreenOf200Photos(benchmark::State& state) {
  engine::log::setStderrLevel(engine::log::Level::Warning);
  Gl();
  const fs::path folder = fs::temp_directory_path() / "slime-bench-pictures";
  fs::create_directories(folder);
  const auto& jpeg = PhoneJpeg();
  for (int i = 0; i < 200; ++i) {
    const fs::path f = folder / ("IMG_" + std::to_string(1000 + i) + ".jpg");
    // Files from an earlier run are kept without comparing their contents, which saves writing 200
    // photos again. After a change to PhoneJpeg the folder must be emptied for the new picture to
    // be used.
    if (fs::exists(f)) continue;
    const auto written =
        engine::writeFileAtomic(f, std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()));
    if (!written) {
      state.SkipWithError(("cannot write the test photos: " + written.error).c_str());
      return;
    }
  }
  constexpr int kFirstScreen = 12;  // three columns, four rows
  double open = 0, first = 0, longest = 0, longestCpu = 0;
  for (auto _ : state) {
    // Each iteration gets a new engine and scene, so the picker starts without entries. The
    // context is declared before the engine and so is destroyed after it. This setup counts in the
    // benchmark's own time, but not in the counters, which start at t0.
    game::GameContext context;
    engine::Engine eng;
    engine::ui::registerComponents(eng.registry());
    game::RegisterPhotoComponents(eng.registry(), context);
    engine::services().setPhotos(std::make_unique<engine::DesktopPhotoSource>(folder));
    PickerScene(eng.scene());
    auto* picker = eng.scene().createObject("Slime")->addComponent<game::PhotoPicker>();
    const auto t0 = Clock::now();
    const double c0 = ThreadCpuMs();
    picker->Open([](auto) {});
    const auto t1 = Clock::now();
    // The opening is the first candidate for the longest stretch; each update below can only raise
    // it.
    double worst = Ms(t1 - t0), worstCpu = ThreadCpuMs() - c0;
    // The updates run back to back with no frame pause, so the measured time depends on how fast
    // thumbnails arrive and not on a frame rate. The loop ends only when twelve are shown.
    while (picker->thumbnailsShown() < kFirstScreen) {
      const auto u0 = Clock::now();
      const double uc = ThreadCpuMs();
      picker->update();
      // Wall and processor time keep separate maxima, which may come from different updates: one
      // that waited long for a core raises only the first noticeably.
      worst = std::max(worst, Ms(Clock::now() - u0));
      worstCpu = std::max(worstCpu, ThreadCpuMs() - uc);
    }
    const auto t2 = Clock::now();
    picker->OnPickerCancel();
    open += Ms(t1 - t0);
    first += Ms(t2 - t0);
    // This is a maximum over the iterations, not a mean: worst stretches of 8, 12 and 9 ms are
    // reported as 12.
    longest = std::max(longest, worst);
    longestCpu = std::max(longestCpu, worstCpu);
    // The scene is emptied and the services are reset while the engine and the context still
    // exist; both go out of scope at the end of the iteration.
    eng.scene().clearAll();
    engine::services().resetToDefaults();
  }
  const double n = double(state.iterations());
  state.counters["open_ms"] = open / n;
  state.counters["first_screen_ms"] = first / n;
  state.counters["longest_main_thread_ms"] = longest;
  state.counters["longest_main_thread_cpu_ms"] = longestCpu;
}
BENCHMARK(BM_PickerFirstScreenOf200Photos)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
