// slime-build-catalogue: the catalogue's slime files and icons, made by the toy itself. The play
// scene runs headless as the authoring environment with the app-files folder as its output; for
// each entry of SlimeList.txt (development entries included) the built-in slime of that name is
// played, left to settle for a moment, and saved with the authoring save (slime file and icon).
// Entry names are the built-in labels in lower case with "-" for spaces; "sticky-blue" is
// "Blue Marble" and "__photo-base" is "Photo".
//
// The files are made in a staging folder beside the output and swapped in whole at the end, so a
// killed run leaves the old catalogue as it was; the next run removes the stale staging folders.
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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
  for (char c : label) out += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

const std::map<std::string, std::string, std::less<>> kAliases{{"sticky-blue", "blue-marble"},
                                                               {"__photo-base", "photo"}};

constexpr std::string_view kStagingPrefix = ".catalogue-build-";

// Removes the folders "<prefix><pid>" in this folder whose process is gone.
void removeStale(const fs::path& folder, std::string_view prefix) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const int pid = std::atoi(name.c_str() + prefix.size());
    if (pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM)) continue;  // still running
    std::error_code e;
    fs::remove_all(it->path(), e);
    if (e)
      std::fprintf(stderr, "slime-build-catalogue: cannot remove %s: %s\n", it->path().c_str(), e.message().c_str());
    else
      std::printf("Removed the stale %s\n", it->path().c_str());
  }
}

// Puts staging/sub in place of out/sub in one step (the old one lands in staging).
bool swapIn(const fs::path& staging, const fs::path& out, const char* sub) {
  std::error_code ec;
  const fs::path from = staging / sub, to = out / sub;
  const int rc = fs::exists(to, ec) ? ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE)
                                    : ::rename(from.c_str(), to.c_str());
  if (rc != 0) {
    std::fprintf(stderr, "slime-build-catalogue: cannot put %s in place: %s\n", to.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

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
  removeStale(out, kStagingPrefix);
  removeStale(fs::temp_directory_path(), "slime-catalogue-");
  const std::string pid = std::to_string(::getpid());
  const fs::path data = fs::temp_directory_path() / ("slime-catalogue-" + pid);
  const fs::path staging = out / (std::string(kStagingPrefix) + pid);
  std::error_code ec;
  fs::create_directories(data, ec);
  for (const char* sub : {"Slimes", "Icons"}) {
    if (engine::FileStatus made = engine::ensureFolder(staging / sub); !made) {
      std::fprintf(stderr, "slime-build-catalogue: %s\n", made.error.c_str());
      return 1;
    }
  }
  if (engine::FileStatus copied = engine::writeFileAtomic(staging / game::SLIME_LIST_FILE, list.bytes); !copied) {
    std::fprintf(stderr, "slime-build-catalogue: %s\n", copied.error.c_str());
    return 1;
  }
  engine::setFolders({.data = data,
                      .appFiles = staging,
                      .resources = root / "content/resources",
                      .temp = data / "tmp",
                      .authoring = true});

  game::HeadlessPlay play(root, {540, 960});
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
      if (engine::GameObject* o = s->OnboardPanel ? play.engine().scene().resolve(s->OnboardPanel) : nullptr)
        o->setActive(false);
      s->SlimeIsInMove = false;
      for (int k = 0; k < settleFrames; ++k) play.frame();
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
    if (code == 0) {
      // The list is written back only when the save changed it.
      const engine::FileBytes staged = engine::readFile(staging / game::SLIME_LIST_FILE);
      if (!staged || (staged.bytes != list.bytes && !engine::writeFileAtomic(out / game::SLIME_LIST_FILE, staged.bytes)))
        code = 1;
      for (const char* sub : {"Slimes", "Icons"})
        if (code == 0 && !swapIn(staging, out, sub)) code = 1;
    }
    if (code == 0)
      std::printf("%d slimes saved to %s\n", saved, out.string().c_str());
    else
      std::fprintf(stderr, "slime-build-catalogue: the catalogue in %s is left as it was\n", out.c_str());
  }

  fs::remove_all(staging, ec);
  fs::remove_all(data, ec);
  return code;
}
