#pragma once
// The engine: scene, clock, random generator, resources and component registry, and the frame loop.
//
// One frame (Engine::frame), in this order:
//   0. a requested scene change happens here, at the frame boundary
//   1. the clock advances; the input hook runs (touches, keys)
//   2. start for components that have not started, then update for every active component
//   3. timed sequences whose waits are over resume (next frame, game and real seconds)
//   4. lateUpdate for every active component
//   5. the render hook runs
//   6. sequences waiting for the end of the frame resume
//   7. queued destroys are done (onDisable, onDestroy, freed)
// Creation calls (onCreate, onEnable) happen as objects appear or are shown, at any point.
// Structural changes during a walk: the walks go over a flat component list, so objects created
// or moved take effect at once (a component added mid-frame starts at the next frame's step 2);
// destruction is always queued to step 7; a scene change waits for step 0 of the next frame.
// The core knows nothing of windows or GL: the platform supplies the input and render hooks and
// the real duration of each frame.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/scene_file.h"
#include "engine/core/time.h"

namespace engine {

/// What the platform does inside a frame.
struct FrameHooks {
  std::function<void()> input;   // gather this frame's input
  std::function<void()> render;  // draw and present
};

/// How an engine starts.
struct EngineDesc {
  std::filesystem::path resourceRoot = "content/resources";  // where resources load from
  std::vector<std::filesystem::path> sceneFiles;             // build index -> scene file
  std::uint64_t seed = 0;                                    // the random generator's seed
};

class Engine {
 public:
  explicit Engine(EngineDesc desc = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Scene& scene() { return *scene_; }
  Time& time() { return time_; }
  Random& random() { return random_; }
  Resources& resources() { return resources_; }
  Registry& registry() { return registry_; }
  void setHooks(FrameHooks hooks) { hooks_ = std::move(hooks); }

  /// Runs one frame that lasted realDt seconds of real time (headless: the fixed step).
  void frame(double realDt);

  /// Replaces the scene now with the file's objects (persistent objects stay). Not from inside a frame.
  LoadResult loadScene(const std::filesystem::path& file);
  /// Replaces the scene with build index i's file now; false with a log error for a bad index or file.
  LoadResult loadScene(int buildIndex);
  /// Asks for a scene change at the next frame boundary (what components call).
  void requestScene(int buildIndex);
  void requestScene(std::filesystem::path file);
  /// True while a requested scene change waits for a frame boundary (or for the hold below).
  bool sceneRequested() const { return request_.has_value(); }
  /// While this answers true, a requested scene change keeps waiting (a test holding a background
  /// load open); none: changes happen at the next frame boundary.
  void setSceneLoadHold(std::function<bool()> hold) { loadHold_ = std::move(hold); }
  /// Build index of the current scene, or -1 when it came from a file outside the table.
  int sceneIndex() const { return sceneIndex_; }
  /// The current scene's file.
  const std::filesystem::path& sceneFile() const { return sceneFile_; }
  const std::vector<std::filesystem::path>& sceneFiles() const { return sceneFiles_; }

  /// Asks the program to end after this frame with an exit code.
  void quit(int exitCode = 0) { quitCode_ = exitCode; }
  /// Set once quit was asked for (or a requested scene failed to load: code 2).
  std::optional<int> quitRequested() const { return quitCode_; }

 private:
  struct SceneRequest {
    int index = -1;
    std::filesystem::path file;
  };
  void applySceneRequest();

  Time time_;
  Random random_;
  Resources resources_;
  Registry registry_;
  std::unique_ptr<Scene> scene_;
  FrameHooks hooks_;
  std::vector<std::filesystem::path> sceneFiles_;
  std::optional<SceneRequest> request_;
  std::function<bool()> loadHold_;
  std::filesystem::path sceneFile_;
  int sceneIndex_ = -1;
  std::optional<int> quitCode_;
};

}  // namespace engine
