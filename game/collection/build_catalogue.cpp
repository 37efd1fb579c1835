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

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/services/files.h"
#include "engine/services/folders.h"
#include "game/collection/catalogue.h"
#include "game/collection/headless_play.h"
#include "game/collection/slime_collection.h"
#include "game/data/slime_storage.h"
#include "game/sim/slimer.h"

namespace {

namespace fs = std::filesystem;

std::string Slug(std::string_view label) {
  std::string out;
  // The cast matters because std::tolower is undefined for negative char values, which bytes above
  // 127 can be.
  for (char c : label) out += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Keys are names as the list spells them; values are slugs in the form Slug produces, so they can
// be looked up in byName.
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
  // Resolved after parsing, because the default depends on the --root that was given.
  if (out.empty()) out = root / "content/app-files";

  // The list is read before the output folders are cleared, so a wrong --out without a list ends
  // here with nothing deleted.
  const engine::FileBytes list = engine::readFile(out / game::SLIME_LIST_FILE);
  if (!list) {
    std::fprintf(stderr, "slime-build-catalogue: %s\n", list.error.c_str());
    return 1;
  }
  // The process id keeps the scratch folders of simultaneous runs apart.
  const fs::path data = fs::temp_directory_path() / ("slime-catalogue-" + std::to_string(::getpid()));
  std::error_code ec;
  fs::create_directories(data, ec);
  // Clears the output of earlier runs, so slimes no longer in the list do not linger.
  for (const char* sub : {"Slimes", "Icons"}) {
    fs::remove_all(out / sub, ec);
    fs::create_directories(out / sub, ec);
  }
  // Set before the play scene is created, so that it loads with these folders and as the authoring
  // environment.
  engine::setFolders({.data = data,
                      .appFiles = out,
                      .resources = root / "content/resources",
                      .temp = data / "tmp",
                      .authoring = true});

  game::HeadlessPlay play(root, {540, 960});
  // Exit code: 1 when an entry failed, 2 when the scene did not load. It is carried to the end
  // rather than returned at once, so the scratch folder is still removed.
  int code = 0;
  if (!play.loadPlayScene()) {
    std::fprintf(stderr, "slime-build-catalogue: %s\n", play.error().c_str());
    code = 2;
  }
  game::Slimer* s = play.context().slimer;

  if (code == 0) {
    std::map<std::string, int, std::less<>> byName;
    {
      std::ifstream in(root / "content/definitions/builtin.json");
      // Exceptions are off, so a missing or malformed file gives a value that is not an object.
      // byName then stays empty and each entry is reported as having no built-in slime.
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
      // Headers and comments share the list with the entries and have nothing to save.
      if (item.kind != game::CatalogueItemKind::Entry) continue;
      const auto alias = kAliases.find(item.name);
      const auto found = byName.find(alias != kAliases.end() ? alias->second : item.name);
      // A label can exist without slime data behind it, so the index is checked against slimeData
      // before it is played. A failed entry sets the exit code but does not stop the others.
      if (found == byName.end() || found->second >= static_cast<int>(s->slimeData.size())) {
        std::fprintf(stderr, "slime-build-catalogue: no built-in slime for \"%s\"\n", item.name.c_str());
        code = 1;
        continue;
      }
      coll.PlaySlimeWithIndex(found->second);
      if (engine::GameObject* o = s->OnboardPanel ? play.engine().scene().resolve(s->OnboardPanel) : nullptr)
        o->setActive(false);
      s->SlimeIsInMove = false;
      // Zero frames is allowed and saves the slime just as it was loaded.
      for (int k = 0; k < settleFrames; ++k) play.frame();
      // The list's name is set, not the built-in label: "sticky-blue" plays the slime labelled
      // "Blue Marble" but is saved and checked as "sticky-blue".
      s->slimeName = item.name;
      coll.OnSave();
      std::error_code e;
      // Success is judged by the files on disk, and both must exist. This also catches an icon
      // failure, which the authoring save itself only logs.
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

  fs::remove_all(data, ec);
  return code;
}
