/*
 * Works out where data, content, temporary files and pictures live, from options, environment
 * variables and fallbacks, and holds one chosen set for the process. resolveFolders() computes and
 * prepares a set without installing it; setFolders() installs it and folders() hands it out. When
 * folders() is called before any set is installed, it resolves a fallback under the system's
 * temporary folder and warns.
 */
#include "engine/services/folders.h"

#include <fstream>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <system_error>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/services/files.h"

#ifndef SLIME_REPO_DIR
#define SLIME_REPO_DIR "."
#endif
#ifndef SLIME_INSTALLED_CONTENT
#define SLIME_INSTALLED_CONTENT "../share/slime/content"
#endif

namespace engine {
namespace fs = std::filesystem;

namespace {

std::mutex gMutex;
std::optional<Folders> gFolders;

// Relies on Linux's /proc; where the link cannot be read the result is empty, and contentFolder()
// skips the places relative to the executable.
fs::path executableFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

// A variable that is set but empty counts as unset.
const char* nonEmptyEnv(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

}  // namespace

fs::path contentFolder() {
  if (const char* dir = nonEmptyEnv("SLIME_CONTENT_DIR")) return dir;
  // Beside the executable (a copied build), then where an installation puts it, then the
  // source tree the build came from.
  if (const fs::path exe = executableFolder(); !exe.empty()) {
    std::error_code ec;
    // Requires a "resources" folder inside, so an unrelated "content" folder is passed over. An
    // executable in /usr/bin gives /usr/share/slime/content for the default installed path.
    for (const fs::path& candidate : {exe / "content", exe / SLIME_INSTALLED_CONTENT})
      if (fs::is_directory(candidate / "resources", ec)) return candidate.lexically_normal();
  }
  return fs::path(SLIME_REPO_DIR) / "content";
}

fs::path defaultDataFolder(const std::string& appId) {
  // A relative XDG_DATA_HOME is ignored, as it would make the data folder depend on the current
  // directory.
  if (const char* xdg = nonEmptyEnv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
    return fs::path(xdg) / appId;
  if (const char* home = nonEmptyEnv("HOME")) return fs::path(home) / ".local" / "share" / appId;
  return fs::temp_directory_path() / appId;
}

fs::path picturesFolder(const fs::path& override) {
  if (!override.empty()) return override;
  const char* home = nonEmptyEnv("HOME");
  const fs::path homeDir = home ? fs::path(home) : fs::temp_directory_path();
  const char* config = nonEmptyEnv("XDG_CONFIG_HOME");
  const fs::path dirsFile = (config && fs::path(config).is_absolute() ? fs::path(config) : homeDir / ".config") / "user-dirs.dirs";
  std::ifstream in(dirsFile);
  // Lines read XDG_PICTURES_DIR="$HOME/Pictures" or hold an absolute path.
  for (std::string line; std::getline(in, line);) {
    constexpr std::string_view key = "XDG_PICTURES_DIR=\"";
    // rfind at position 0 is a starts-with test. The length check makes sure the closing quote is
    // not the key's own opening one.
    if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    // Five is the length of "$HOME": with home /home/u, "$HOME/Pics" becomes /home/u/Pics.
    if (value.rfind("$HOME", 0) == 0) value = homeDir.string() + value.substr(5);
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    // The home folder itself means the user turned the folder off.
    if (fs::path(value).is_absolute() && fs::path(value) != homeDir) return value;
  }
  return homeDir / "Pictures";
}

FoldersResult resolveFolders(const FolderOptions& options) {
  FoldersResult result;
  Folders f;
  std::error_code ec;
  f.data = options.dataDir.empty() ? defaultDataFolder(options.appId) : options.dataDir;
  f.data = fs::absolute(f.data, ec);
  const fs::path content = contentFolder();
  f.appFiles = options.appFilesDir.empty() ? content / "app-files" : options.appFilesDir;
  f.resources = options.resourcesDir.empty() ? content / "resources" : options.resourcesDir;
  f.temp = f.data / "tmp";
  f.authoring = options.authoring;
  f.pictures = fs::absolute(picturesFolder(options.picturesDir), ec);

  if (FileStatus s = ensureFolder(f.data); !s) {
    result.error = fmt::format("the data folder {} cannot be created: {}", f.data.string(), s.error);
    return result;
  }
  // Probe with a real write: permissions alone do not tell (root, read-only mounts, full disk).
  const fs::path probe = f.data / ".write-probe";
  // Unlike a data folder that cannot be created, a failed probe is no error: the reason goes into
  // notWritable and the folders are still returned.
  if (FileStatus s = writeFileAtomic(probe, "ok"); !s)
    f.notWritable = fmt::format("the data folder {} cannot be written: {}", f.data.string(), s.error);
  fs::remove(probe, ec);
  // A run killed mid-write leaves its temporary file beside the target; the next start tidies up.
  for (const fs::path& folder : {f.data, f.data / "Slimes", f.data / "Icons", f.data / "Textures", f.temp})
    if (int n = removeStaleTempFiles(folder); n > 0)
      log::infof("Removed {} temporary file(s) left in {} by an interrupted run", n, folder.string());
  // Fatal when the data folder is writable or something already occupies the path. If the data
  // folder is read-only and has no tmp, the result still succeeds with notWritable set.
  if (FileStatus s = ensureFolder(f.temp); !s && (f.notWritable.empty() || fs::exists(f.temp, ec))) {
    result.error = fmt::format("the temporary folder {} cannot be created: {}", f.temp.string(), s.error);
    return result;
  }
  result.folders = std::move(f);
  return result;
}

void setFolders(Folders folders) {
  std::lock_guard lock(gMutex);
  gFolders = std::move(folders);
}

const Folders& folders() {
  std::unique_lock lock(gMutex);
  if (!gFolders) {
    FolderOptions options;
    // The process id keeps programs running at the same time out of each other's fallback folder.
    options.dataDir = fs::temp_directory_path() / fmt::format("slime-unset-{}", ::getpid());
    FoldersResult r = resolveFolders(options);
    if (r) {
      gFolders = std::move(*r.folders);
    } else {
      // Last resort when resolving failed: the paths are filled in without creating or checking
      // anything.
      gFolders = Folders{.data = options.dataDir, .appFiles = contentFolder() / "app-files",
                         .resources = contentFolder() / "resources", .temp = options.dataDir / "tmp"};
    }
    // Copied while the mutex is held, so the warning can be logged after it is released.
    const std::string where = gFolders->data.string();
    lock.unlock();
    log::warningf("folders used before they were set; using {}", where);
  }
  return *gFolders;
}

}  // namespace engine
