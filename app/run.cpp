#include "app/run.h"

#include <cstdio>

#include "app/components.h"
#include "engine/core/log.h"
#include "engine/services/folders.h"

namespace app {
namespace {

// Build index -> scene file.
std::vector<std::filesystem::path> sceneTable(const std::filesystem::path& content) {
  return {content / "scenes" / "launch.json", content / "scenes" / "play.json"};
}

}  // namespace

int run(const AppOptions& options) {
  engine::FolderOptions fo;
  fo.dataDir = options.dataDir;
  fo.appFilesDir = options.appFiles;
  fo.authoring = options.authoring;
  engine::FoldersResult folders = engine::resolveFolders(fo);
  if (!folders) {
    std::fprintf(stderr, "slime: %s\n", folders.error.c_str());
    return 1;
  }
  engine::setFolders(*folders.folders);
  if (!engine::log::setFile(folders.folders->data / "slime.log"))
    engine::log::warningf("Cannot write the log file in {}", folders.folders->data.string());

  engine::Engine eng({
      .resourceRoot = folders.folders->resources,
      .sceneFiles = sceneTable(engine::contentFolder()),
      .seed = options.seed,
  });
  registerComponents(eng.registry());

  engine::LoadResult loaded = options.scene.empty() ? eng.loadScene(0) : eng.loadScene(options.scene);
  if (!loaded) {
    std::fprintf(stderr, "slime: %s\n", loaded.error.c_str());
    return 2;
  }
  int code = options.headless ? runHeadless(eng, options) : runWindowed(eng, options);
  engine::log::setFile({});
  return code;
}

int runHeadless(engine::Engine& eng, const AppOptions& options) {
  for (std::int64_t frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
    eng.frame(options.fixedDt);
    if (auto code = eng.quitRequested()) return *code;
  }
  return 0;
}

// The window backend plugs in here; until then the program asks for --headless.
int runWindowed(engine::Engine&, const AppOptions&) {
  std::fprintf(stderr, "slime: no window backend in this build yet; run with --headless\n");
  return 1;
}

}  // namespace app
