/*
 * Drives the frame loop and carries out scene changes. The scene's phase links the two: frame()
 * steps it from Input to Destroy and back to Idle, and loadScene() loads directly only in Idle,
 * otherwise leaving a request that a later frame() picks up before its first phase.
 */
#include "engine/core/engine.h"

#include "engine/core/log.h"

namespace engine {

Engine::Engine(EngineDesc desc)
    : random_(desc.seed),
      resources_(std::move(desc.resourceRoot)),
      scene_(std::make_unique<Scene>(*this)),
      sceneFiles_(std::move(desc.sceneFiles)) {
  registerTemplateLoader(*this);
}

Engine::~Engine() {
  scene_->clearAll();  // components' onDestroy may still reach the engine's services
  resources_.clear();
}

void Engine::frame(double realDt) {
  // Has to come before the first setPhase(): in any phase but Idle, loadScene() would just queue
  // the request again.
  applySceneRequest();
  Scene& s = *scene_;
  time_.advance(realDt);
  s.setPhase(FramePhase::Input);
  if (hooks_.input) hooks_.input();
  s.setPhase(FramePhase::Update);
  s.runUpdates();
  s.setPhase(FramePhase::Sequences);
  s.resumeSequences(FramePhase::Sequences);
  s.setPhase(FramePhase::LateUpdate);
  s.runLateUpdates();
  s.setPhase(FramePhase::Render);
  if (hooks_.render) hooks_.render();
  s.setPhase(FramePhase::EndOfFrame);
  s.resumeSequences(FramePhase::EndOfFrame);
  s.setPhase(FramePhase::Destroy);
  s.flushDestroyed();
  s.setPhase(FramePhase::Idle);
}

LoadResult Engine::loadScene(const std::filesystem::path& file) {
  if (scene_->phase() != FramePhase::Idle) {  // never tear the scene down under a running walk
    log::warning("A scene load inside a frame happens at the next frame boundary");
    requestScene(file);
    // Success here means only that the request was stored; if the load later fails, it shows as
    // quit code 2.
    return {true, {}};
  }
  LoadResult r = loadSceneFile(*this, file, /*replace=*/true);
  if (!r) return r;
  sceneFile_ = file;
  sceneIndex_ = -1;
  for (std::size_t i = 0; i < sceneFiles_.size(); ++i)
    if (sceneFiles_[i] == file) sceneIndex_ = int(i);
  log::infof("Scene loaded: {}", file.string());
  return r;
}

LoadResult Engine::loadScene(int buildIndex) {
  if (scene_->phase() != FramePhase::Idle) {
    log::warning("A scene load inside a frame happens at the next frame boundary");
    requestScene(buildIndex);
    return {true, {}};
  }
  if (buildIndex < 0 || std::size_t(buildIndex) >= sceneFiles_.size())
    return {false, "no scene with build index " + std::to_string(buildIndex)};
  LoadResult r = loadScene(sceneFiles_[std::size_t(buildIndex)]);
  // The path overload takes the last matching entry. With the same file at 1 and 3 it leaves 3,
  // and loadScene(1) puts back 1 here.
  if (r) sceneIndex_ = buildIndex;
  return r;
}

// There is one request slot, so a later request replaces an earlier one that is still waiting.
void Engine::requestScene(int buildIndex) { request_ = SceneRequest{buildIndex, {}}; }

void Engine::requestScene(std::filesystem::path file) { request_ = SceneRequest{-1, std::move(file)}; }

void Engine::applySceneRequest() {
  if (!request_ || (loadHold_ && loadHold_())) return;
  SceneRequest req = std::move(*request_);
  // Cleared before loading, so a request made while the new scene's objects are being created
  // survives for the next frame.
  request_.reset();
  LoadResult r = req.file.empty() ? loadScene(req.index) : loadScene(req.file);
  if (!r) {
    log::errorf("Scene change failed: {}", r.error);
    quit(2);
  }
}

}  // namespace engine
