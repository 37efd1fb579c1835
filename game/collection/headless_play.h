#pragma once
// The real play scene run headless with every component, the renderer and a loopback audio
// device: the host that the developer tools (catalogue build, built-in contact sheet) share.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/audio_device.h"
#include "engine/components/render_system.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "game/context/game_context.h"

namespace game {

class HeadlessPlay {
 public:
  /// Builds the engine, registers every component and opens the headless platform of this size.
  HeadlessPlay(const std::filesystem::path& root, engine::PixelSize screen);
  /// Tears the scene down before the renderer, the audio device and the context go.
  ~HeadlessPlay();
  HeadlessPlay(const HeadlessPlay&) = delete;
  HeadlessPlay& operator=(const HeadlessPlay&) = delete;
  /// Empty when the host is ready, else why not ("no graphics context", a scene load error).
  const std::string& error() const { return error_; }
  /// Loads content/scenes/play.json and runs its first frame; false (see error()) on failure.
  bool loadPlayScene();
  /// One frame of 1/40 s with this frame's input.
  void frame(const engine::InputFrame& input = {});

  engine::Engine& engine() { return engine_; }
  GameContext& context() { return context_; }
  engine::Platform& platform() { return *platform_; }
  engine::PixelSize screen() const { return screen_; }

 private:
  std::filesystem::path root_;
  engine::PixelSize screen_;
  GameContext context_;  // outlives the engine's scene objects
  engine::Engine engine_;
  std::unique_ptr<engine::Platform> platform_;
  std::unique_ptr<engine::components::RenderSystem> render_;
  std::unique_ptr<engine::AudioDevice> audio_;
  engine::Input input_;
  std::string error_;
};

}  // namespace game
