/*
 * Maps slime names to paths under the player data folder or the application files, and moves slime
 * definitions between memory and disk. Reading runs from a name through the path search and an
 * existence test to the file parser; writing serialises the definition first and then replaces the
 * target file. New player files get names built from a countdown number and an encoded label. No
 * state is kept between calls, but the target folders should be created before the first save.
 */
#include "game/data/slime_storage.h"

#include <fmt/format.h>

#include <system_error>

#include "engine/core/log.h"
#include "engine/services/files.h"
#include "engine/services/folders.h"

namespace game {
namespace {

// The folder constants end in "/" and are relative, so the formatted text is appended below
// `root`: "Slimes/" + "a" + ".slm" gives root/Slimes/a.slm.
std::filesystem::path join(const std::filesystem::path& root, std::string_view folder, std::string_view name,
                           std::string_view ext) {
  return root / fmt::format("{}{}{}", folder, name, ext);
}

// The error_code overload keeps a failed lookup from throwing; a failure or a directory simply
// counts as no file.
bool isFile(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

}  // namespace

// Three bytes become four characters of six bits, and a shorter tail is padded to four, so "M"
// gives "TQ==" and "Ma" gives "TWE=". The alphabet has no "/", which would otherwise split a file
// name into folders.
std::string Base64UrlEncode(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The cast to uint8_t stops a signed char of 0x80 or above from sign-extending into the higher
    // bits. It also keeps n below 2^24, which is why the shift by 18 needs no mask.
    uint32_t n = static_cast<uint8_t>(bytes[i]) << 16 | static_cast<uint8_t>(bytes[i + 1]) << 8 |
                 static_cast<uint8_t>(bytes[i + 2]);
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  if (std::size_t rest = bytes.size() - i; rest > 0) {
    uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
    if (rest == 2) n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::filesystem::path SlimeStorage::GetPersistentFname(std::string_view name) {
  return join(engine::folders().data, SLIME_PATH, name, ".slm");
}
std::filesystem::path SlimeStorage::GetPersistentPhotoFname(std::string_view name) {
  return join(engine::folders().data, SLIME_PATH, name, ".Photo");
}
std::filesystem::path SlimeStorage::GetPersistentTexuresFname(std::string_view name) {
  return join(engine::folders().data, TEXTURE_PATH, name, ".jpg");
}
std::filesystem::path SlimeStorage::GetPersistentIconFname(std::string_view name) {
  return join(engine::folders().data, ICON_PATH, name, ".jpg");
}
std::filesystem::path SlimeStorage::GetAssetFname(std::string_view name) {
  return join(engine::folders().appFiles, SLIME_PATH, name, ".slm");
}
std::filesystem::path SlimeStorage::GetAssetIconFname(std::string_view name) {
  return join(engine::folders().appFiles, ICON_PATH, name, ".jpg");
}
std::filesystem::path SlimeStorage::GetPersistentFilePath() { return engine::folders().data / SLIME_PATH; }
std::filesystem::path SlimeStorage::GetPersistentFilePathPhoto() {
  return engine::folders().data / SLIME_PATH;
}

bool SlimeStorage::CreatePersistentFolders() {
  bool ok = true;
  // "dummy" only completes a path whose parent is then taken, so the folders come from the same
  // builders as the real files. A failure does not end the loop; the remaining folders are still
  // tried.
  for (const auto& p :
       {GetPersistentFname("dummy"), GetPersistentIconFname("dummy"), GetPersistentTexuresFname("dummy")}) {
    auto status = engine::ensureFolder(p.parent_path());
    if (!status) {
      engine::log::errorf("Unable to create folder '{}': {}", p.parent_path().string(), status.error);
      ok = false;
    }
  }
  return ok;
}

bool SlimeStorage::Save(const std::filesystem::path& path, const SlimeData& captured) {
  if (path.empty()) {
    engine::log::error("Missing file name");
    return false;
  }
  const std::string file = WriteSlimeFile(captured);
  auto status = engine::writeFileAtomic(path, file);
  if (!status) {
    engine::log::errorf("Unable to save slime file '{}': {}", path.string(), status.error);
    return false;
  }
  engine::log::infof("Cutout '{}' saved (size={} KB)", path.string(), file.size() / 1024);
  return true;
}

std::optional<SlimeData> SlimeStorage::GetCurrentSlime(std::string_view name) { return check(name); }

std::optional<SlimeData> SlimeStorage::check(std::string_view name) {
  if (name.empty()) {
    engine::log::error("Missing file name");
    return std::nullopt;
  }
  // The search may return a catalogue path it has not tested, so the check below is what turns an
  // unknown name into a quiet none.
  const auto path = SolveSlimeFilename(name);
  if (!isFile(path)) return std::nullopt;
  auto file = engine::readFile(path);
  if (!file) {
    engine::log::errorf("Unable to read slime file '{}': {}", path.string(), file.error);
    return std::nullopt;
  }
  return ReadSlimeFile({reinterpret_cast<const uint8_t*>(file.bytes.data()), file.bytes.size()},
                       path.string());
}

// `apply` receives a reference to a local value, valid only during the call; a callback that needs
// the data later must copy or move it out.
bool SlimeStorage::Load(std::string_view name, const std::function<void(SlimeData&)>& apply) {
  auto data = check(name);
  if (!data) return false;
  apply(*data);
  return true;
}

// The order sets precedence: a player's file hides a catalogue slime of the same name.
std::filesystem::path SlimeStorage::SolveSlimeFilename(std::string_view name) {
  for (const auto& p :
       {GetPersistentFname(name), GetPersistentPhotoFname(name), GetPersistentTexuresFname(name)})
    if (isFile(p)) return p;
  return GetAssetFname(name);
}

std::string SlimeStorage::GetSortableFilename(std::string_view prefix, std::string_view suffix) {
  return GetSortableFilename(prefix, suffix, std::chrono::system_clock::now());
}

std::string SlimeStorage::GetSortableFilename(std::string_view prefix, std::string_view suffix,
                                              std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  constexpr sys_seconds kEnd = sys_days{year{2100} / January / 1};
  // duration_cast truncates toward zero.
  const auto n = duration_cast<seconds>(kEnd - now).count();
  return fmt::format("{}{}{}", prefix, n, suffix);
}

std::string SlimeStorage::CreateUserFname(std::string_view label) {
  return CreateUserFname(label, std::chrono::system_clock::now());
}

// "@" occurs in neither the prefix, the number nor the Base64 alphabet, so the first one marks
// where the label starts. Label "M" at Unix time 1700000000 gives "__user_2402444800@TQ==". The
// same label twice within one second gives the same name.
std::string SlimeStorage::CreateUserFname(std::string_view label, std::chrono::system_clock::time_point now) {
  return GetSortableFilename(USER_SLIME_PREFIX, "@" + Base64UrlEncode(label), now);
}

}  // namespace game
