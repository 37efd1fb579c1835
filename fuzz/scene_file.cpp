// Scene files: any JSON either fails with nothing of it left in the scene, or loads objects whose
// bindings can be invoked and that live through frames and a reload that replaces them.
// A small registry covers every kind of field a scene file can set; a resource folder holds a few
// object templates so resource references and instances can resolve.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/binding.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "tests/support/scene_components.h"

namespace {

using coretest::Everything;
std::vector<Everything*> live;  // components of the current input, for their bindings

struct Marker : engine::Component {};

// Writes a file by renaming a finished temporary one, so processes sharing the folder never see
// it half written.
void writeFile(const std::filesystem::path& file, std::string_view text) {
  const std::filesystem::path tmp = file.string() + "." + std::to_string(::getpid());
  std::ofstream(tmp) << text;
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
}

// One fixed folder shared by every run (and by the jobs of a fork-mode run), so none is left behind
// when a run stops at a crash.
const std::filesystem::path& resourceRoot() {
  static const std::filesystem::path root = [] {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "slime-fuzz-scene-resources";
    std::filesystem::create_directories(dir / "Meshes");
    std::filesystem::create_directories(dir / "UI");
    writeFile(dir / "Meshes" / "Beads.json", R"({"name": "Beads", "children": [{"name": "Glint"}],
        "components": [{"type": "Everything", "fields": {"target": {"ref": "./Glint"}}}]})");
    writeFile(dir / "UI" / "Card.json", R"({"name": "Card", "layer": "UI", "children": [{"name": "Face",
        "components": [{"type": "Everything", "fields": {"target": {"ref": "."}, "label": "face"}}]}]})");
    writeFile(dir / "UI" / "Deck.json",
              R"({"name": "Deck", "children": [{"instance": "UI/Card", "name": "Top"}, {"name": "Rest"}]})");
    return dir;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (engine::log::setStderrLevel(engine::log::Level::Error), true);
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    engine::Engine engine(engine::EngineDesc{.resourceRoot = resourceRoot()});
    Everything::live = &live;
    engine.registry().add<Everything>("Everything");
    engine.registry().add<Marker>("Marker");
    engine::registerTemplateLoader(engine);

    engine::LoadResult loaded = engine::loadSceneText(engine, text, "fuzz.json");
    if (!loaded) {
      if (loaded.error.empty() || !engine.scene().roots().empty()) std::abort();
    } else {
      const std::vector<Everything*> components = live;
      const engine::Arg value = std::string("value");
      for (Everything* c : components)
        for (const engine::Binding& b : c->onClick) engine::invoke(engine.scene(), b, value);
      engine.frame(1.0 / 60.0);
      // The same text again, replacing what is not persistent; it may clash with the persistent
      // objects, and then the scene must stay as it was.
      const size_t before = engine.scene().objectCount();
      if (!engine::loadSceneText(engine, text, "fuzz.json", true) && engine.scene().objectCount() != before)
        std::abort();
      engine.frame(1.0 / 60.0);
    }
  }
  if (!live.empty()) std::abort();
  return 0;
}
