/*
 * Turns command-line text into platform and capture settings, then opens the platform. The calls
 * go in order: addRunOptions binds the fields, the caller parses, finishRunOptions converts the
 * text that needs checking, and openPlatform may still change the frame count and captures if it
 * falls back to headless.
 */
#include "engine/platform/run_options.h"

#include <charconv>

#include "engine/core/log.h"

namespace engine {

bool parseSizeSpec(const std::string& spec, PixelSize& out) {
  const auto x = spec.find_first_of("xX");
  if (x == std::string::npos) return false;
  int w = 0, h = 0;
  auto r1 = std::from_chars(spec.data(), spec.data() + x, w);
  auto r2 = std::from_chars(spec.data() + x + 1, spec.data() + spec.size(), h);
  // Both numbers must use up their whole part: "800x600px" fails because the second parse stops at
  // "p". out is written only on success.
  if (r1.ec != std::errc() || r1.ptr != spec.data() + x || r2.ec != std::errc() ||
      r2.ptr != spec.data() + spec.size() || w < 1 || h < 1 || w > 16384 || h > 16384)
    return false;
  out = {w, h};
  return true;
}

// CLI11 keeps references to these fields, so o must outlive the parse.
void addRunOptions(CLI::App& app, RunOptions& o) {
  app.add_flag("--headless", o.platform.headless, "Run without a window (offscreen context, fixed frame time)");
  app.add_option("--size", o.sizeSpec, "Screen size WxH in pixels (headless default 1080x1920, window 540x960)");
  app.add_option("--frames", o.frames, "Stop after this many frames (0: run until closed)");
  app.add_option("--fps", o.platform.targetFrameRate, "Target frame rate");
  app.add_option("--screenshot", o.screenshotSpecs, "FRAME:FILE, a PNG of that frame (repeatable)");
  app.add_option("--record", o.capture.recordGif, "Record an animated GIF to FILE.gif");
  app.add_option("--record-frames", o.capture.recordFrames, "Write every frame as a PNG into DIR");
}

bool finishRunOptions(RunOptions& o) {
  // An empty spec leaves the size as it was; at 0 x 0 the backend picks its default.
  if (!o.sizeSpec.empty() && !parseSizeSpec(o.sizeSpec, o.platform.size)) {
    log::errorf("--size expects WxH, got \"{}\"", o.sizeSpec);
    return false;
  }
  for (const auto& s : o.screenshotSpecs) {
    auto r = parseScreenshotSpec(s);
    if (!r) {
      log::errorf("--screenshot expects FRAME:FILE, got \"{}\"", s);
      return false;
    }
    // Appends, so a second call would request each screenshot twice.
    o.capture.screenshots.push_back(*r);
  }
  return true;
}

std::unique_ptr<Platform> openPlatform(RunOptions& o) {
  if (o.platform.headless || !o.platform.fallbackToHeadless) return createPlatform(o.platform);
  PlatformOptions windowOnly = o.platform;
  windowOnly.fallbackToHeadless = false;
  // SDL can start on a display-less driver; this makes the window attempt fail there so the
  // fallback below takes over.
  windowOnly.requireDisplay = true;
  if (auto p = createPlatform(windowOnly)) return p;
  PlatformOptions headless = o.platform;
  headless.headless = true;
  headless.size = {};
  auto p = createPlatform(headless);
  if (!p) return nullptr;
  // Must come before the default screenshot below, which uses o.frames as its frame number: 90
  // unless changed.
  if (o.frames == 0) o.frames = o.fallbackFrames;
  if (o.capture.screenshots.empty() && o.capture.recordGif.empty() && o.capture.recordFrames.empty()) {
    o.capture.recordGif = o.fallbackFolder / "slime-run.gif";
    o.capture.screenshots.push_back({o.frames, o.fallbackFolder / "slime-run.png"});
  }
  log::warningf("No display: running headless for {} frames; captures go to {}", o.frames,
                std::filesystem::absolute(o.fallbackFolder).string());
  return p;
}

}  // namespace engine
