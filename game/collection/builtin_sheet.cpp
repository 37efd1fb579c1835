// slime-builtin-sheet: pictures of every built-in slime drawn by the toy itself. The play scene
// runs headless with the real components and renderer; for each slime the N key steps to it
// (through the keyboard input path), a finger presses and swipes across the body, and the frame
// just after the finger lifts is written as "<index>.png" with "labels.txt" beside it.
// game/play/builtin-sheet.sh assembles them into one labelled sheet.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/gfx/image.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "game/collection/headless_play.h"
#include "game/collection/slime_collection.h"
#include "game/play/slime_pager.h"
#include "game/sim/slimer.h"

namespace {

namespace fs = std::filesystem;

// Averages each factor x factor block (a cheap antialias of the drawn frame).
engine::Image Downscale(const engine::Image& src, int factor) {
  if (factor <= 1) return src;
  engine::Image out;
  // Integer division drops leftover columns and rows at the right and bottom when the size is not
  // a multiple of the factor.
  out.width = src.width / factor;
  out.height = src.height / factor;
  out.pixels.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      for (int c = 0; c < 4; ++c) {
        // An int is ample: with the largest factor the options allow, 4, a block sums to at most
        // 16 x 255 = 4080.
        int sum = 0;
        for (int dy = 0; dy < factor; ++dy)
          for (int dx = 0; dx < factor; ++dx)
            sum += src.pixels[(static_cast<size_t>(y * factor + dy) * src.width + (x * factor + dx)) * 4 + c];
        // The average is rounded down: 10, 20, 30 and 41 sum to 101 and give 25.
        out.pixels[(static_cast<size_t>(y) * out.width + x) * 4 + c] = static_cast<uint8_t>(sum / (factor * factor));
      }
  return out;
}

engine::InputFrame TouchFrame(engine::TouchPhase phase, float x, float y) {
  engine::InputFrame f;
  // Index 0 is used for each touch, so successive frames describe one and the same finger.
  f.touches.push_back({.index = 0, .phase = phase, .position = {x, y}});
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path root = SLIME_SOURCE_ROOT;
  fs::path out = "builtin-sheet";
  int width = 360, height = 640, downscale = 2;
  bool restAndSqueeze = false;
  CLI::App cli{"Pictures of every built-in slime, drawn headless by the play scene"};
  cli.add_option("--root", root, "repository root (content/ below it)");
  cli.add_option("--out", out, "folder for <index>.png and labels.txt");
  cli.add_option("--width", width, "drawn width, pixels")->check(CLI::Range(64, 2160));
  cli.add_option("--height", height, "drawn height, pixels")->check(CLI::Range(64, 3840));
  cli.add_option("--downscale", downscale, "pictures are drawn this many times larger")->check(CLI::Range(1, 4));
  cli.add_flag("--rest-and-squeeze", restAndSqueeze,
               "also write <index>-rest.png before the press and <index>-squeeze.png halfway through the swipe");
  CLI11_PARSE(cli, argc, argv);

  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "slime-builtin-sheet: cannot make %s: %s\n", out.string().c_str(), ec.message().c_str());
    return 1;
  }

  // Drawn larger and shrunk again on saving: the defaults draw 720 x 1280 and save 360 x 640.
  const engine::PixelSize screen{width * downscale, height * downscale};
  game::HeadlessPlay play(root, screen);
  int code = 0;
  // Stays null when the scene does not load; the code below uses it only while code is 0.
  game::Slimer* s = nullptr;
  if (!play.loadPlayScene()) {
    std::fprintf(stderr, "slime-builtin-sheet: %s\n", play.error().c_str());
    code = 2;
  } else {
    s = play.context().slimer;
    // The picture loop moves between slimes with the N key, so a pager is added when the scene has
    // none.
    if (!s->gameObject().getComponent<game::SlimePager>())
      s->gameObject().addComponent<game::SlimePager>()->SetContext(play.context());
  }
  auto frame = [&](const engine::InputFrame& f) { play.frame(f); };
  // Draws one more frame and keeps it as `file`; false (with a message) when that fails.
  auto keepFrame = [&](const engine::InputFrame& f, const fs::path& file) {
    play.frame(f);
    std::optional<engine::Image> shot = play.platform().readScreen();
    play.platform().present();
    if (!shot || !engine::savePngFile(file, Downscale(*shot, downscale))) {
      std::fprintf(stderr, "slime-builtin-sheet: cannot write %s\n", file.string().c_str());
      return false;
    }
    return true;
  };

  if (code == 0) {
    std::vector<std::string> labels;
    {
      std::ifstream in(root / "content/definitions/builtin.json");
      nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
      // A label that is not a string becomes an empty one, so the labels after it keep their
      // index.
      if (j.is_object() && j.contains("SlimeLabels") && j["SlimeLabels"].is_array())
        for (const auto& l : j["SlimeLabels"]) labels.push_back(l.is_string() ? l.get<std::string>() : "");
    }
    std::ofstream labelFile(out / "labels.txt");
    const float cx = screen.width * 0.5f, cy = screen.height * 0.5f;
    const int count = static_cast<int>(s->slimeData.size());
    // Ends at the first failure, unlike a run that skips bad slimes; pictures already written
    // remain.
    for (int i = 0; i < count && code == 0; ++i) {
      s->index = i - 1;  // the key steps to i
      // Down and up go into the same frame, so one frame makes a complete key press and N is not
      // still held during the frames that follow.
      engine::InputFrame key;
      key.keys.push_back({.name = "N", .down = true});
      key.keys.push_back({.name = "N", .down = false});
      frame(key);
      // Confirms that the step landed on slime i; otherwise the picture would be stored under the
      // wrong index.
      if (s->currentSlime != i) {
        std::fprintf(stderr, "slime-builtin-sheet: the key did not step to slime %d\n", i);
        code = 1;
        break;
      }
      // Ten frames without input let the new slime run before the rest picture and the press.
      for (int k = 0; k < 10; ++k) frame({});
      const std::string name = std::to_string(i);
      if (restAndSqueeze && !keepFrame({}, out / (name + "-rest.png"))) {
        code = 1;
        break;
      }
      // A press held for a moment, then a swipe down and to the right.
      const float x0 = cx - screen.width * 0.18f, y0 = cy - screen.height * 0.12f;
      frame(TouchFrame(engine::TouchPhase::Down, x0, y0));
      for (int k = 0; k < 8; ++k) frame(TouchFrame(engine::TouchPhase::Stationary, x0, y0));
      // Counting from 1 to 16 makes t run from 1/16 to exactly 1, so the first move already leaves
      // the press point and the last reaches the end.
      for (int k = 1; k <= 16 && code == 0; ++k) {
        const float t = k / 16.f;
        const engine::InputFrame move =
            TouchFrame(engine::TouchPhase::Moved, x0 + t * screen.width * 0.36f, y0 + t * screen.height * 0.24f);
        // At k = 8, t is 0.5 and the finger is at the screen centre. The move goes through
        // keepFrame in place of frame, so the slime gets the same 16 moves with or without the
        // extra pictures.
        if (restAndSqueeze && k == 8) {
          if (!keepFrame(move, out / (name + "-squeeze.png"))) code = 1;
        } else {
          frame(move);
        }
      }
      if (code != 0) break;
      // Lifts exactly where the last move ended, so the release adds no jump of its own.
      frame(TouchFrame(engine::TouchPhase::Up, x0 + screen.width * 0.36f, y0 + screen.height * 0.24f));
      // One frame without touches follows the release, and this is the frame that gets read and
      // saved.
      frame({});
      std::optional<engine::Image> shot = play.platform().readScreen();
      play.platform().present();
      // Handled apart from the save below, so the message tells a failed read from a failed write.
      if (!shot) {
        std::fprintf(stderr, "slime-builtin-sheet: cannot read the frame of slime %d\n", i);
        code = 1;
        break;
      }
      const fs::path file = out / (std::to_string(i) + ".png");
      if (!engine::savePngFile(file, Downscale(*shot, downscale))) {
        std::fprintf(stderr, "slime-builtin-sheet: cannot write %s\n", file.string().c_str());
        code = 1;
        break;
      }
      // Written only after the picture was saved. A slime without a label gets an empty line,
      // which keeps the lines in step with the picture indices.
      labelFile << (i < static_cast<int>(labels.size()) ? labels[i] : std::string()) << '\n';
    }
    // The folder is printed only when the whole run succeeded.
    if (code == 0) std::printf("%s\n", out.string().c_str());
  }

  return code;
}
