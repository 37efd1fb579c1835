// slime-build-catalogue: the catalogue's slime files and icons, made by the toy itself. The play
// scene runs headless as the authoring environment with the app-files folder as its output; for
// each entry of SlimeList.txt (development entries included) the built-in slime of that name is
// played, left to settle for a moment, and saved with the authoring save (slime file and icon).
// Entry names are the built-in labels in lower case with "-" for spaces; "sticky-blue" is
// "Blue Marble" and "__photo-base" is "Photo".
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/audio/audio_device.h"
#include "engine/components/camera.h"
#include "engine/components/components.h"
#include "engine/components/context.h"
#include "engine/components/render_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/services/files.h"
#include "engine/services/folders.h"
#include "engine/services/services.h"
#include "engine/ui/ui.h"
#include "game/collection/catalogue.h"
#include "game/collection/slime_collection.h"
#include "game/data/apply/slime_apply.h"
#include "game/data/slime_storage.h"
#include "game/sim/sim_components.h"
#include "game/sim/slimer.h"

namespace {

namespace fs = std::filesystem;

std::string Slug(std::string_view label) {
  std::string out;
  for (char c : label) out += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

const std::map<std::string, std::string, std::less<>> kAliases{{"sticky-blue", "blue-marble"},
                                                               {"__photo-base", "photo"}};

}  // namespace

int main(int argc, char** argv) {
  fs::path root = SLIME_SOURCE_ROOT;
  fs::path out;
  int settleFrames = 12;
  CLI::App cli{"The catalogue's slime files and icons, saved by the play scene's authoring save"};
  cli.add_option("--root", root, "repository root (content/ below it)");
  cli.add_option("--out", out, "app-files folder holding SlimeList.txt (default: <root>/content/app-files)");
  cli.add_option("--settle", settleFrames, "frames each slime plays before it is saved")
      ->check(CLI::Range(0, 400));
  CLI11_PARSE(cli, argc, argv);
  if (out.empty()) out = root / "content/app-files";

  const engine::FileBytes list = engine::readFile(out / game::SLIME_LIST_FILE);
  if (!list) {
    std::fprintf(stderr, "slime-build-catalogue: %s\n", list.error.c_str());
    return 1;
  }
  const fs::path data = fs::temp_directory_path() / ("slime-catalogue-" + std::to_string(::getpid()));
  std::error_code ec;
  fs::create_directories(data, ec);
  for (const char* sub : {"Slimes", "Icons"}) {
    fs::remove_all(out / sub, ec);
    fs::create_directories(out / sub, ec);
  }
  engine::setFolders({.data = data,
                      .appFiles = out,
                      .resources = root / "content/resources",
                      .temp = data / "tmp",
                      .authoring = true});

  engine::services().resetToDefaults();
  engine::Engine eng({.resourceRoot = root / "content/resources", .seed = 1});
  engine::components::registerAll(eng);
  engine::ui::registerComponents(eng.registry());
  game::RegisterSimComponents(eng.registry());
  game::RegisterDataApply(eng.registry());
  game::RegisterCollectionComponents(eng.registry());

  const engine::PixelSize screen{540, 960};
  auto platform = engine::createPlatform({.headless = true, .size = screen});
  if (!platform) {
    std::fprintf(stderr, "slime-build-catalogue: no graphics context\n");
    return 1;
  }
  auto render = std::make_unique<engine::components::RenderSystem>();
  if (!render->init()) {
    std::fprintf(stderr, "slime-build-catalogue: the graphics context lacks a required feature\n");
    return 1;
  }
  auto audio = engine::AudioDevice::open({.mode = engine::AudioMode::Loopback});
  engine::Input input;
  engine::components::setInput(&input);
  engine::components::Camera::setScreenSize(screen);
  eng.setHooks({.input = {}, .render = [&] { render->render(eng.scene(), screen); }});

  int code = 0;
  game::GameConstants::IsDemo = true;  // no menu, no hint
  if (const engine::LoadResult loaded = eng.loadScene(root / "content/scenes/play.json"); !loaded) {
    std::fprintf(stderr, "slime-build-catalogue: %s\n", loaded.error.c_str());
    code = 2;
  }
  constexpr float dt = 1.f / 40.f;
  auto frame = [&] {
    input.apply({}, dt);
    eng.frame(dt);
    if (audio) audio->advance(dt);
  };
  if (code == 0) frame();
  game::Slimer* s = game::Slimer::instance;
  if (code == 0 && (!s || s->slimeData.empty())) {
    std::fprintf(stderr,
                 "slime-build-catalogue: the play scene has no slime controller or no built-in slimes\n");
    code = 2;
  }

  if (code == 0) {
    std::map<std::string, int, std::less<>> byName;
    {
      std::ifstream in(root / "content/definitions/builtin.json");
      const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
      if (j.is_object() && j.contains("SlimeLabels") && j["SlimeLabels"].is_array())
        for (size_t i = 0; i < j["SlimeLabels"].size(); ++i)
          if (j["SlimeLabels"][i].is_string())
            byName.emplace(Slug(j["SlimeLabels"][i].get<std::string>()), int(i));
    }
    game::SlimeCollection& coll = game::SlimeCollection::For(*s);
    const game::CatalogueLines lines = game::SplitCatalogueList(list.bytes);
    std::vector<std::string> all = lines.lines;
    all.insert(all.end(), lines.development.begin(), lines.development.end());
    int saved = 0;
    for (const std::string& line : all) {
      const game::CatalogueItem item = game::ParseCatalogueItem(line);
      if (item.kind != game::CatalogueItemKind::Entry) continue;
      const auto alias = kAliases.find(item.name);
      const auto found = byName.find(alias != kAliases.end() ? alias->second : item.name);
      if (found == byName.end() || found->second >= static_cast<int>(s->slimeData.size())) {
        std::fprintf(stderr, "slime-build-catalogue: no built-in slime for \"%s\"\n", item.name.c_str());
        code = 1;
        continue;
      }
      coll.PlaySlimeWithIndex(found->second);
      if (engine::GameObject* o = s->OnboardPanel ? eng.scene().resolve(s->OnboardPanel) : nullptr)
        o->setActive(false);
      s->SlimeIsInMove = false;
      for (int k = 0; k < settleFrames; ++k) frame();
      s->slimeName = item.name;
      coll.OnSave();
      std::error_code e;
      if (!fs::exists(game::SlimeStorage::GetAssetFname(item.name), e) ||
          !fs::exists(game::SlimeStorage::GetAssetIconFname(item.name), e)) {
        std::fprintf(stderr, "slime-build-catalogue: \"%s\" was not saved\n", item.name.c_str());
        code = 1;
        continue;
      }
      ++saved;
    }
    std::printf("%d slimes saved to %s\n", saved, out.string().c_str());
  }

  eng.scene().clearAll();
  eng.resources().clear();
  eng.setHooks({});
  engine::components::setInput(nullptr);
  render->shutdown();
  render.reset();
  audio.reset();
  platform.reset();
  fs::remove_all(data, ec);
  return code;
}
