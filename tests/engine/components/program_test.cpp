// The program run headless on the demo scene: screenshots, a touch script driving the grid, the
// audio recording, and the exit code of bad options and scripts.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>

#include "engine/audio/audio_clip.h"
#include "engine/gfx/image.h"
#include "tests/engine/services/temp_folder.h"

namespace {

// Runs the built program as a separate process and judges it from outside, by its exit code, its
// error text and the pictures and recordings it writes. The fixture keeps scripts, outputs and the
// program's data folder in one temporary folder, so the files of two runs can be compared within a
// test. A touch script holds one JSON object per line, one line for each frame. Good runs must
// exit with 0, while bad options and scripts must exit with 2 and explain themselves on the error
// stream.
struct Outcome {
  int code;
  std::string err;
};

class ProgramTest : public ::testing::Test {
 protected:
  // The offscreen video driver and null sound driver let the program run without a display or
  // sound device. The shell splits args into words, so one string can hold several options. Each
  // call overwrites err.txt, which is why its text is read back into the result here.
  Outcome slime(const std::string& args) {
    const std::string cmd = "SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null " + std::string(SLIME_BINARY_DIR) +
                            "/app/slime --data-dir " + (tmp_ / "data").string() + " " + args + " >/dev/null 2>" +
                            (tmp_ / "err.txt").string();
    const int status = std::system(cmd.c_str());
    std::ifstream in(tmp_ / "err.txt");
    std::stringstream s;
    s << in.rdbuf();
    // system() returns a wait status that has to be unpacked. A run that did not exit normally
    // gives -1, a code that matches neither 0 nor 2.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, s.str()};
  }
  std::string file(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is handed to the program.
    std::ofstream(tmp_ / name) << text;
    return (tmp_ / name).string();
  }
  std::string path(const std::string& name) const { return (tmp_ / name).string(); }

  engine::testing::TempFolder tmp_;
  const std::string demo_ = std::string(SLIME_SOURCE_DIR) + "/content/scenes/demo.json";
};

/// Mean absolute difference of the red, green and blue channels inside a box (pixels from the top left).
double boxDifference(const engine::Image& a, const engine::Image& b, int x0, int y0, int x1, int y1) {
  double sum = 0;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++n)
      for (int c = 0; c < 3; ++c) sum += std::abs(int(a.at(x, y)[c]) - int(b.at(x, y)[c]));
  // The end coordinates are excluded and n counts pixels with three channels each. The box from
  // (115, 200) to (155, 280) holds 3200 pixels, so the sum is divided by 9600. An empty box would
  // divide 0 by 0.
  return sum / (3.0 * n);
}

TEST_F(ProgramTest, ScriptedPressDentsTheDemoGrid) {
  // 270 x 480: a finger held at the centre from frame 2 to frame 12.
  std::string script = "{}\n{\"touches\":[{\"index\":0,\"phase\":\"down\",\"x\":135,\"y\":240}]}\n";
  for (int i = 0; i < 10; ++i) script += "{\"touches\":[{\"index\":0,\"phase\":\"stationary\"}]}\n";
  script += "{\"touches\":[{\"index\":0,\"phase\":\"up\"}]}\n";
  const std::string common = "--headless --size 270x480 --frames 12 --scene " + demo_;
  Outcome pressed = slime(common + " --script " + file("press.jsonl", script) + " --screenshot 12:" + path("p.png") +
                          " --audio-out " + path("out.wav"));
  ASSERT_EQ(pressed.code, 0) << pressed.err;
  // The control run: same scene, size and frame count but no script, so differences from the first
  // run come from the touch.
  Outcome still = slime(common + " --screenshot 12:" + path("s.png") + " --screenshot 1:" + path("first.png") +
                        " --audio-out " + path("quiet.wav"));
  ASSERT_EQ(still.code, 0) << still.err;

  auto p = engine::loadImageFile(path("p.png"));
  auto s = engine::loadImageFile(path("s.png"));
  ASSERT_TRUE(p && s);
  ASSERT_EQ(p->width, 270);
  ASSERT_EQ(p->height, 480);
  // This box is centred on the finger at (135, 240).
  EXPECT_GT(boxDifference(*p, *s, 115, 200, 155, 280), 8) << "the grid is dented under the finger";
  EXPECT_LT(boxDifference(*p, *s, 20, 20, 60, 60), 1) << "and unchanged far from it";
  EXPECT_TRUE(std::filesystem::exists(path("first.png")));
  // The press played the grid's sound into the recording; the untouched run stayed silent.
  auto peak = [](const std::string& wav) {
    auto clip = engine::AudioClip::load(wav);
    // -1 marks a recording that could not be loaded, so it also fails the check for silence
    // instead of passing as 0.
    int p = -1;
    if (clip)
      for (int16_t v : clip->samples()) p = std::max(p, std::abs(int(v)));
    return p;
  };
  EXPECT_GT(peak(path("out.wav")), 1000);
  EXPECT_EQ(peak(path("quiet.wav")), 0);
}

TEST_F(ProgramTest, InterfaceDrawsOverTheCamerasAndTakesTouchesFirst) {
  // A red button in the middle of a 270 x 480 screen (a 1080 x 1920 canvas scaled by 1/4) plays a
  // sound when tapped; the camera clears to blue.
  const std::string scene = file("ui.json", R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10],
     "components": [{"type": "Camera", "fields": {"backgroundColor": [0, 0, 1, 1]}}]},
    {"name": "Speaker", "components": [{"type": "AudioSource", "fields": {"clip": "Sounds/Drip", "playOnAwake": false}}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
      {"name": "Button", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [400, 400]}},
        {"type": "Image", "fields": {"color": [1, 0, 0, 1]}},
        {"type": "Button", "fields": {"onClick": [{"target": {"ref": "Speaker"}, "component": "AudioSource", "operation": "Play"}]}}]}]},
    {"name": "EventSystem", "components": [{"type": "EventSystem"}]}]})");
  // Six lines for six frames: the press on frame 2, the release on frame 3, then three empty
  // frames in which the sound can reach the recording.
  const std::string tap =
      "{}\n{\"touches\":[{\"index\":0,\"phase\":\"down\",\"x\":135,\"y\":240}]}\n"
      "{\"touches\":[{\"index\":0,\"phase\":\"up\"}]}\n{}\n{}\n{}\n";
  Outcome r = slime("--headless --size 270x480 --frames 6 --scene " + scene + " --script " + file("tap.jsonl", tap) +
                    " --screenshot 6:" + path("ui.png") + " --audio-out " + path("ui.wav"));
  ASSERT_EQ(r.code, 0) << r.err;
  auto img = engine::loadImageFile(path("ui.png"));
  ASSERT_TRUE(img);
  // The button's 400 canvas units become 100 pixels, covering x 85 to 185 and y 190 to 290, so
  // (135, 240) is its middle and (10, 10) lies outside it.
  EXPECT_GT(img->at(135, 240)[0], 200) << "the button (tinted by its state) is drawn over the camera's picture";
  EXPECT_LT(img->at(135, 240)[2], 50);
  EXPECT_EQ(img->at(10, 10)[2], 255) << "the camera's background around it";
  auto clip = engine::AudioClip::load(path("ui.wav"));
  ASSERT_NE(clip, nullptr);
  int peak = 0;
  for (int16_t v : clip->samples()) peak = std::max(peak, std::abs(int(v)));
  EXPECT_GT(peak, 1000) << "the tap reached the button, which played the sound";
}

TEST_F(ProgramTest, BadScriptsExitWithTwoNamingTheLine) {
  struct Case {
    const char* text;
    const char* says;
  } cases[] = {
      {"{}\n{\"touches\": [\n", "line 2"},
      {"{}\n{}\n{\"touch\": []}\n", "line 3"},
      {"{\"touches\":[{\"index\":0,\"phase\":\"moved\",\"x\":1,\"y\":1}]}\n", "line 1"},
  };
  for (const Case& c : cases) {
    Outcome r = slime("--headless --frames 2 --scene " + demo_ + " --script " + file("bad.jsonl", c.text));
    EXPECT_EQ(r.code, 2) << c.text;
    EXPECT_THAT(r.err, ::testing::HasSubstr(c.says)) << c.text;
  }
  Outcome missing = slime("--headless --frames 2 --script " + path("absent.jsonl"));
  EXPECT_EQ(missing.code, 2);
  EXPECT_THAT(missing.err, ::testing::HasSubstr("absent.jsonl"));
}

TEST_F(ProgramTest, BadCaptureOptionsExitWithTwo) {
  // A zero width, a size without numbers, a screenshot of frame 0 and a screenshot with no frame
  // number. Frames count from 1, so 0 names none.
  for (const char* args : {"--size 0x100", "--size big", "--screenshot 0:x.png", "--screenshot shot.png"}) {
    Outcome r = slime(std::string("--headless --frames 1 ") + args);
    EXPECT_EQ(r.code, 2) << args;
    EXPECT_FALSE(r.err.empty()) << args;
  }
}

}  // namespace
