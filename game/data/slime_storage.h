#pragma once
// Where slime files, icons and photo textures live, their names, and writing and reading slime
// files. All operations are static and run on the main thread.
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "game/data/slime_data.h"
#include "game/data/slime_file.h"

namespace game {

class SlimeStorage {
 public:
  static constexpr std::array<uint8_t, 8> FILE_CODE = game::FILE_CODE;     // first 8 bytes of a file
  static constexpr FormatVersion CURRENT_VERSION = game::CURRENT_VERSION;  // the version written
  static constexpr std::string_view AUDIO_PATH = "Audio/";
  static constexpr std::string_view MATERIAL_HIGH_PATH = "Materials/";
  static constexpr std::string_view MATERIAL_LOW_PATH = "Materials-Low/";
  static constexpr std::string_view MATERIAL_PATH = "Materials/";  // resource materials of MaterialData
  static constexpr std::string_view MESH_PATH = "Meshes/";
  static constexpr std::string_view TEXTURE_PATH = "Textures/";
  static constexpr std::string_view TEXTURE_LOW_PATH = "Textures-Low/";
  static constexpr std::string_view SLIME_PATH = "Slimes/";
  static constexpr std::string_view ICON_PATH = "Icons/";
  static constexpr std::string_view USER_TEXTURE = "__user";
  static constexpr std::string_view USER_SLIME_PREFIX = "__user_";

  /// P/Slimes/<name>.slm: a player's slime.
  static std::filesystem::path GetPersistentFname(std::string_view name);
  /// P/Slimes/<name>.Photo: a photo slime of earlier versions.
  static std::filesystem::path GetPersistentPhotoFname(std::string_view name);
  /// P/Textures/<name>.jpg: a photo texture.
  static std::filesystem::path GetPersistentTexuresFname(std::string_view name);
  /// P/Icons/<name>.jpg: the icon of a player's slime.
  static std::filesystem::path GetPersistentIconFname(std::string_view name);
  /// B/Slimes/<name>.slm: a catalogue slime.
  static std::filesystem::path GetAssetFname(std::string_view name);
  /// B/Icons/<name>.jpg: the icon of a catalogue slime.
  static std::filesystem::path GetAssetIconFname(std::string_view name);
  /// P/Slimes/: the folder listed for ".slm" files.
  static std::filesystem::path GetPersistentFilePath();
  /// P/Slimes/: the folder listed for ".Photo" files.
  static std::filesystem::path GetPersistentFilePathPhoto();

  /// Creates the folders of player slimes, icons and photo textures when missing (scene start).
  static bool CreatePersistentFolders();

  /// Writes a captured definition to `path` through a temporary file and a rename, so a failed
  /// save leaves the previous file whole; logs "Cutout '<path>' saved (size=<KB> KB)". An empty
  /// path logs "Missing file name" and writes nothing. False when nothing was written.
  static bool Save(const std::filesystem::path& path, const SlimeData& captured);

  /// The definition read from the file that SolveSlimeFilename gives, or none.
  static std::optional<SlimeData> GetCurrentSlime(std::string_view name);
  /// As GetCurrentSlime: "Missing file name" for an empty name, none when no file exists, and a
  /// logged error naming the file when it cannot be read.
  static std::optional<SlimeData> check(std::string_view name);
  /// Reads the definition as check() does and hands it to `apply` (the controller's Apply);
  /// false, with nothing applied, when none was read.
  static bool Load(std::string_view name, const std::function<void(SlimeData&)>& apply);
  /// The first existing of P/Slimes/<name>.slm, P/Slimes/<name>.Photo, P/Textures/<name>.jpg;
  /// else B/Slimes/<name>.slm unchecked.
  static std::filesystem::path SolveSlimeFilename(std::string_view name);

  /// prefix + whole seconds from now to 2100-01-01 00:00:00 UTC + suffix.
  static std::string GetSortableFilename(std::string_view prefix, std::string_view suffix);
  /// As above at the given time.
  static std::string GetSortableFilename(std::string_view prefix, std::string_view suffix,
                                         std::chrono::system_clock::time_point now);
  /// "__user_" + sortable number + "@" + the label's UTF-8 in file-name-safe Base64 (padded).
  static std::string CreateUserFname(std::string_view label);
  /// As above at the given time.
  static std::string CreateUserFname(std::string_view label, std::chrono::system_clock::time_point now);

  /// major × 65536 + minor × 256 + patch.
  static int64_t VerToNum(FormatVersion v) { return game::VerToNum(v); }
  /// "major.minor.patch".
  static std::string VerToStr(FormatVersion v) { return game::VerToStr(v); }
};

/// Base64 of the bytes with "=" padding in the file-name-safe alphabet ("-" and "_").
std::string Base64UrlEncode(std::string_view bytes);

}  // namespace game
