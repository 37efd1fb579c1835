/*
 * Declares the command line on a CLI11 parser and turns the arguments into AppOptions or an exit
 * code. The parser is bound to the fields of one AppOptions object and writes into them while
 * parsing, so that object must stay in place until parsing ends. Validators reject bad values
 * during the parse; finishOptions() then converts the specs that were stored as typed. The manual
 * page uses only the declaring half, describeCommandLine().
 */
#include "app/options.h"

#include <cmath>
#include <cstdio>

#include "engine/platform/run_options.h"

namespace app {
namespace {

// A frame count no run reaches (a year at 1,000 frames a second), so counting never overflows.
constexpr std::int64_t kMaxFrames = std::int64_t{1} << 45;
// The run divides 1 by this step to get its frame rate, so zero must stay excluded. The limits
// give 1000 down to 1 frames a second; the default 0.025 gives 40.
constexpr double kMinFixedDt = 0.001, kMaxFixedDt = 1.0;

// An empty value (a script's unset variable) is an error, never the default.
CLI::Validator notEmpty(const std::string& option) {
  return CLI::Validator(
      [option](std::string& value) {
        // CLI11 takes an empty result as a pass and anything else as the error message. The option
        // name is captured by copy because the validator outlives this call.
        return value.empty() ? option + " needs a folder; an empty value is not the default folder" : std::string();
      },
      "", "not empty");
}

// Unsigned conversion would wrap "-1" round to 2^64-1.
CLI::Validator wholeNumber(const std::string& option) {
  return CLI::Validator(
      [option](std::string& value) {
        // Only tests the conversion; v is dropped, and the parser converts the text into the bound
        // field itself.
        std::uint64_t v = 0;
        if (value.empty() || value[0] == '-' || !CLI::detail::lexical_cast(value, v))
          return option + " needs a whole number from 0 to 18446744073709551615, got " + value;
        return std::string();
      },
      "", "whole number");
}

// NaN passes every range check (each comparison is false), so it is refused first.
CLI::Validator finite(const std::string& option) {
  return CLI::Validator(
      [option](std::string& value) {
        double v = 0;
        if (!CLI::detail::lexical_cast(value, v) || !std::isfinite(v)) return option + " needs a finite number, got " + value;
        return std::string();
      },
      "", "finite");
}

}  // namespace

void addCoreOptions(CLI::App& cli, AppOptions& o) {
  cli.add_flag("--headless", o.headless, "Run without a window: offscreen, fixed frame time, no sleeping");
  // The default of -1 lies outside the range, so "until quit" is chosen only by leaving the option
  // out. With 0 the loop ends before its first frame.
  cli.add_option("--frames", o.frames, "Stop after this many frames")
      ->check(CLI::Range(std::int64_t{0}, kMaxFrames));
  cli.add_option("--seed", o.seed, "Seed of the random generator (0 to 2^64-1)")->check(wholeNumber("--seed"));
  // Both checks must accept the value; the range alone would let "nan" through.
  cli.add_option("--fixed-dt", o.fixedDt, "Frame time of headless runs, seconds (0.001 to 1)")
      ->check(finite("--fixed-dt") & CLI::Range(kMinFixedDt, kMaxFixedDt));
  cli.add_option("--scene", o.scene, "Start in this scene file instead of the first scene");
  // With 5, scene changes wait through frame 5 and may happen from frame 6. The default 0 installs
  // no hold.
  cli.add_option("--hold-scene-load", o.holdSceneLoad,
                 "Keep scene changes waiting until this frame (to look at or answer the launch scene)")
      ->check(CLI::NonNegativeNumber);
  // An empty path in dataDir stands for "not given", so a typed empty value could not be told
  // apart from it later.
  cli.add_option("--data-dir", o.dataDir, "Persistent data folder")->check(notEmpty("--data-dir"));
  cli.add_option("--app-files", o.appFiles, "Read-only app files folder");
  cli.add_flag("--authoring", o.authoring, "Behave as the authoring environment");
}

void addRenderOptions(CLI::App& cli, AppOptions& o) {
  cli.add_option("--size", o.sizeSpec, "Screen size WxH in pixels (window 540x960, headless 1080x1920)");
  cli.add_option("--screenshot", o.screenshotSpecs, "FRAME:FILE: a PNG of that frame (repeatable)");
  cli.add_option("--record", o.recordGif, "Record an animated GIF to FILE.gif");
  cli.add_option("--record-frames", o.recordFrames, "Write every frame as a PNG into DIR");
}

void addInputOptions(CLI::App& cli, AppOptions& o) {
  cli.add_option("--script", o.script, "Touch script (JSON Lines, one line per frame) to play instead of live input");
  cli.add_option("--audio-out", o.audioOut, "Write everything heard to this WAV file (headless runs)");
  // Kept as text so that leaving it out differs from "off": simWorker then stays unset and the
  // stored preference is not touched.
  cli.add_option("--sim-worker", o.simWorkerSpec,
                 "on|off: part of the slime simulation on a second thread (kept as the setting)");
}

void addPhotoOptions(CLI::App& cli, AppOptions& o) {
  cli.add_option("--pictures-dir", o.picturesDir, "Pictures folder: what the picture picker lists and where shares are saved (default: XDG pictures folder, else ~/Pictures)");
  cli.add_option("--photo", o.photo, "Answer the next picture request with this image file")->check(CLI::ExistingFile);
}

void addAdOptions(CLI::App& cli, AppOptions& o) {
  // The check covers typed values only. Without the option ads stays empty, and the run falls back
  // to the stored setting.
  cli.add_option("--ads", o.ads, "Advertising: house (the toy's own offline ads), none, or unavailable (no network)")
      ->check(CLI::IsMember({"house", "none", "unavailable"}));
}

namespace {

// Turns the typed size and screenshot specs into values; the reason on stderr when one is malformed.
bool finishOptions(AppOptions& o) {
  // Without --size the size stays 0 x 0, which selects the default for a window or a headless run.
  if (!o.sizeSpec.empty() && !engine::parseSizeSpec(o.sizeSpec, o.size)) {
    std::fprintf(stderr, "--size expects WxH (1..16384 each), got \"%s\"\n", o.sizeSpec.c_str());
    return false;
  }
  // Requests keep the order typed, and the first malformed one ends the run. "120:shot.png" asks
  // for frame 120 in shot.png.
  for (const auto& spec : o.screenshotSpecs) {
    auto r = engine::parseScreenshotSpec(spec);
    if (!r) {
      std::fprintf(stderr, "--screenshot expects FRAME:FILE with FRAME from 1, got \"%s\"\n", spec.c_str());
      return false;
    }
    o.screenshots.push_back(*r);
  }
  if (!o.simWorkerSpec.empty()) {
    if (o.simWorkerSpec != "on" && o.simWorkerSpec != "off") {
      std::fprintf(stderr, "--sim-worker expects on or off, got \"%s\"\n", o.simWorkerSpec.c_str());
      return false;
    }
    o.simWorker = o.simWorkerSpec == "on";
  }
  return true;
}

}  // namespace

// The order of these calls is also the order of the entries in the manual page.
void describeCommandLine(CLI::App& cli, AppOptions& options) {
  cli.description("slime: a slime toy");
  cli.set_version_flag("--version", std::string("slime ") + SLIME_VERSION);
  addCoreOptions(cli, options);
  addRenderOptions(cli, options);
  addInputOptions(cli, options);
  addPhotoOptions(cli, options);
  addAdOptions(cli, options);
}

ParsedOptions parseCommandLine(int argc, char** argv) {
  CLI::App cli;
  AppOptions options;
  describeCommandLine(cli, options);
  try {
    // CLI11 reports --help and --version by throwing too, with an exit code of 0, so they end in
    // the same handler as real errors.
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = cli.exit(e);  // help and version to stdout, errors to stderr
    // CLI11 has a different nonzero code for each kind of error; they are all folded into 2, the
    // documented status for a bad command line.
    return {std::nullopt, code == 0 ? 0 : 2};
  }
  if (!finishOptions(options)) return {std::nullopt, 2};
  return {std::move(options), 0};
}

}  // namespace app
