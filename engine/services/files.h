#pragma once
// Whole-file reads and writes that a crash cannot leave half done, and a few folder helpers.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

/// Outcome of a file operation: ok, or the reason it failed.
struct [[nodiscard]] FileStatus {
  bool ok = true;
  std::string error;  // empty when ok
  explicit operator bool() const { return ok; }
  static FileStatus success() { return {}; }
  static FileStatus failure(std::string why) { return {false, std::move(why)}; }
};

/// The bytes of a whole file, or the reason they could not be read.
struct [[nodiscard]] FileBytes {
  bool ok = false;
  std::string bytes;  // the file's contents when ok
  std::string error;  // empty when ok
  explicit operator bool() const { return ok; }
};

/// Largest file readFile accepts unless told otherwise (64 MiB).
inline constexpr std::size_t kDefaultMaxReadBytes = std::size_t{64} << 20;

/// Writes the file through a temporary file in the same folder (write, fsync, rename, fsync of
/// the folder): afterwards the path holds either its old contents or the new ones, never a mix.
/// A character device or FIFO (/dev/null, a pipe) is written directly, never replaced; a folder
/// or other special file is refused.
FileStatus writeFileAtomic(const std::filesystem::path& path, std::string_view bytes);

/// Where a streaming writer puts its temporary file for the target: beside it (so the rename
/// stays in one file system), or in the system's temporary folder when the target is a device or
/// FIFO.
std::filesystem::path tempFileFor(const std::filesystem::path& path);

/// Puts a finished temporary file (written by a streaming writer beside the target) in place of
/// the target as writeFileAtomic would: renamed over a regular or missing file, copied into a
/// character device or FIFO, refused for anything else. The temporary file is gone afterwards.
FileStatus commitTempFile(const std::filesystem::path& temp, const std::filesystem::path& path);

/// Reads a whole regular file; refuses one larger than maxBytes.
FileBytes readFile(const std::filesystem::path& path, std::size_t maxBytes = kDefaultMaxReadBytes);

/// Regular files directly in the folder whose name ends with the extension ("png" or ".png";
/// empty: every file), sorted by name. A missing folder gives an empty list.
std::vector<std::filesystem::path> listFiles(const std::filesystem::path& folder,
                                             std::string_view extension = {});

/// Creates the folder and its parents when missing; fails when the path is not a folder.
FileStatus ensureFolder(const std::filesystem::path& folder);

/// Removes the temporary files that writers killed mid-write left directly in the folder (those of
/// writeFileAtomic and tempFileFor whose process is gone); returns how many.
int removeStaleTempFiles(const std::filesystem::path& folder);

/// Makes a missing output folder, but only below a folder that exists and is writable, and never
/// directly at the root: a mistyped output path fails with its reason instead of spreading folders.
FileStatus ensureOutputFolder(const std::filesystem::path& folder);

/// Appends the text and a newline with one O_APPEND write followed by fsync, creating the file
/// when missing: a crash leaves earlier lines whole.
FileStatus appendLine(const std::filesystem::path& path, std::string_view text);

/// Where writeFileAtomic fails on purpose, for tests of interrupted writes.
enum class WriteFault {
  None,          // normal operation
  MidWrite,      // after half the bytes reached the temporary file
  BeforeRename,  // after the temporary file is complete and synced, before the rename
};
/// Makes every later writeFileAtomic fail at the given point (WriteFault::None: stop); tests only.
void setWriteFaultForTests(WriteFault fault);

}  // namespace engine
