#pragma once
// The folders the program reads and writes, resolved once at start.
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

/// What the command line says about folders; empty paths take the defaults.
struct FolderOptions {
  std::filesystem::path dataDir;       // --data-dir; default $XDG_DATA_HOME/<appId>/ or ~/.local/share/<appId>/
  std::filesystem::path appFilesDir;   // --app-files; default <content>/app-files
  std::filesystem::path resourcesDir;  // default <content>/resources
  bool authoring = false;              // --authoring: behave as the authoring environment
  std::filesystem::path picturesDir;   // --pictures-dir; default picturesFolder()
  std::string appId = "slime";         // names the data folder
};

/// The resolved folders.
struct Folders {
  std::filesystem::path data;       // persistent data folder, created (writable unless said below)
  std::filesystem::path appFiles;   // read-only app files (list, built-in slimes, icons)
  std::filesystem::path resources;  // resources loaded by path
  std::filesystem::path temp;       // scratch folder inside the data folder ("tmp")
  bool authoring = false;           // running as the authoring environment
  std::string notWritable;          // why the data folder cannot be written now (read-only, full); empty when it can
  std::filesystem::path pictures;   // where pictures saved for the player go (made when first used)
};

/// Folders, or the reason the data folder is unusable.
struct [[nodiscard]] FoldersResult {
  std::optional<Folders> folders;
  std::string error;  // empty on success
  explicit operator bool() const { return folders.has_value(); }
};

/// The content folder: $SLIME_CONTENT_DIR, else <executable dir>/content when it exists, else
/// the installed <prefix>/share/slime/content beside <prefix>/bin, else the source tree's content
/// folder this library was built from.
std::filesystem::path contentFolder();

/// The default persistent data folder for the app id ($XDG_DATA_HOME or ~/.local/share).
std::filesystem::path defaultDataFolder(const std::string& appId = "slime");

/// The player's pictures folder: `override` when given (--pictures-dir), else XDG_PICTURES_DIR of
/// $XDG_CONFIG_HOME/user-dirs.dirs (or ~/.config/user-dirs.dirs; the home folder itself means
/// none), else ~/Pictures.
std::filesystem::path picturesFolder(const std::filesystem::path& override = {});

/// Resolves the folders, creating the data and temporary folders and checking that the data
/// folder can be written; a folder that cannot be made gives an error naming it and the reason,
/// one that exists but cannot be written (read-only, full) is noted in notWritable: play goes on.
FoldersResult resolveFolders(const FolderOptions& options);

/// Installs the folders for the whole program; the app calls this once at start.
void setFolders(Folders folders);

/// The installed folders. Before setFolders they are a fresh folder under the system's
/// temporary directory (logged once), so nothing unset ever writes the user's data folder.
const Folders& folders();

}  // namespace engine
