#pragma once
// The play scene headless, for tests and benchmarks: an engine with every component of the play
// scene registered, scripted input, a loopback audio device, and (when asked) a fresh data folder
// with file-backed preferences and analytics and the real app files.
//
//   support::PlayScene p({.seed = 7});
//   ASSERT_TRUE(p.Load());
//   p.Frame(support::PlayScene::Touch(engine::TouchPhase::Down, 540, 960));
//   p.S().newPos();
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "game/context/game_context.h"

namespace game {
class Slimer;
class SlimeCollection;
}  // namespace game

namespace support {

/// How the fixture is set up; every field has its default.
struct PlaySceneOptions {
  std::uint64_t seed = 3;                 // the engine's random seed
  engine::PixelSize screen{1080, 1920};   // the screen the cameras and the interface see
  bool definitions = true;                // apply definitions to the slime (off: its own fields)
  bool dataFolder = false;                // a fresh data folder, file services and the real app files
  bool interfaceInput = true;             // touches pass the interface's input step each frame
  bool audio = true;                      // a loopback audio device, advanced each frame
  bool quiet = false;                     // only errors reach stderr (benchmarks)
  bool load = false;                      // load the play scene and run its first frame at once
  bool menuStart = false;                 // the menu decides between menu and demo (off: straight into play)
};

class PlayScene {
 public:
  explicit PlayScene(PlaySceneOptions options = {});
  ~PlayScene();
  PlayScene(const PlayScene&) = delete;
  PlayScene& operator=(const PlayScene&) = delete;

  /// Loads content/scenes/play.json; false (see loadError) when it does not load.
  bool Load();
  /// One frame of 1/40 s: the input, the interface's input step, the engine frame, the audio.
  void Frame(const engine::InputFrame& input = {});
  void FrameWith(std::vector<engine::TouchEvent> touches);
  /// A frame's input with one touch of index 0.
  static engine::InputFrame Touch(engine::TouchPhase phase, float x, float y);

  /// The object of that name anywhere in the scene, or null.
  engine::GameObject* Find(std::string_view name);
  /// The scene's slime controller and collection (the scene must be loaded).
  game::Slimer& S();
  game::SlimeCollection& C();

  /// The context the game's components were registered with; a test may install or replace
  /// parts (a rating dialog, a fake wallet) before it loads the scene.
  game::GameContext context;
  const PlaySceneOptions options;
  std::filesystem::path data;                         // the data folder (dataFolder only)
  std::unique_ptr<engine::AudioDevice> audio;
  engine::Engine eng;
  engine::Input input;
  std::string loadError;                              // why the last Load failed
};

}  // namespace support
