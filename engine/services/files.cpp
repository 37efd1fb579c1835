/*
 * Reads, writes and lists files with POSIX calls and std::filesystem, reporting failures as a
 * status with a text. A file is replaced either in one call by writeFileAtomic, or by a streaming
 * writer that asks tempFileFor for a name, fills that file and hands it to commitTempFile. Both
 * routes let classify() choose between renaming, writing directly and refusing. They also build
 * temporary names in the same pattern from one shared counter, and removeStaleTempFiles parses
 * that pattern, so all three must change together.
 */
#include "engine/services/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include "engine/core/log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

std::atomic<WriteFault> gFault{WriteFault::None};
// Shared by writeFileAtomic and tempFileFor; together with the process id it keeps names distinct
// between threads and between running processes.
std::atomic<unsigned> gTempCounter{0};

// strerror_r is safe on worker threads, unlike strerror: the GNU one returns the text, the
// POSIX one (musl, the browser build's C library) fills the buffer.
[[maybe_unused]] std::string strerrorText(const char* text, const char*) { return text; }
[[maybe_unused]] std::string strerrorText(int failed, const char* buffer) {
  return failed ? "error " + std::to_string(failed) : buffer;
}
// The return type of strerror_r picks the strerrorText overload at compile time: char* takes the
// first, int the second. The overload not picked stays unused, hence the attributes.
std::string errnoText(int err) {
  char buffer[256] = "";
  return strerrorText(::strerror_r(err, buffer, sizeof buffer), buffer);
}

// Writes all bytes, retrying short writes and interruptions.
bool writeAll(int fd, const char* data, std::size_t size, int& err) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      // An interrupted write has written nothing, so the same range is tried again.
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    // A short write moves on by what was accepted: 4 of 10 bytes written leaves 6 for the next
    // round.
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Makes a rename inside the folder durable.
void syncFolder(const fs::path& folder) {
  // An empty folder means the current directory, as for a bare file name. Errors are not reported,
  // since the rename has already taken place.
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

/// How a path that is about to be written must be treated.
enum class Target { Replace, Stream, Refuse };

// A missing path or a regular file is replaced through a temporary file; a character device or a
// FIFO (/dev/null, /dev/stdout, a pipe) is written as it is, since renaming over it would put a
// regular file in its place; anything else (a folder, a socket, a block device) is refused.
Target classify(const fs::path& path, std::string& why) {
  struct stat st {};
  // Any stat failure counts as replaceable, not just a missing path; the later open or rename then
  // reports what is wrong.
  if (::stat(path.c_str(), &st) != 0) return Target::Replace;
  if (S_ISREG(st.st_mode)) return Target::Replace;
  if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return Target::Stream;
  why = fmt::format("{} is {}, not a file", path.string(), S_ISDIR(st.st_mode) ? "a folder" : "a special file");
  return Target::Refuse;
}

FileStatus writeToStream(const fs::path& path, std::string_view bytes) {
  // There is no O_CREAT, because classify() has already seen the target. Opening a FIFO this way
  // waits until a reader has it open.
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return FileStatus::failure(fmt::format("cannot open {}: {}", path.string(), errnoText(errno)));
  int err = 0;
  const bool ok = writeAll(fd, bytes.data(), bytes.size(), err);
  ::close(fd);
  if (!ok) return FileStatus::failure(fmt::format("cannot write {}: {}", path.string(), errnoText(err)));
  return FileStatus::success();
}

}  // namespace

void setWriteFaultForTests(WriteFault fault) { gFault.store(fault); }

FileStatus writeFileAtomic(const fs::path& path, std::string_view bytes) {
  // A path ending in a slash, such as "out/", has no file name and is turned away here.
  if (path.empty() || !path.has_filename()) return FileStatus::failure("no file name given");
  std::string refused;
  switch (classify(path, refused)) {
    case Target::Refuse: return FileStatus::failure(refused);
    case Target::Stream: return writeToStream(path, bytes);
    case Target::Replace: break;
  }
  const fs::path folder = path.parent_path();
  const fs::path temp = (folder.empty() ? fs::path(".") : folder) /
                        fmt::format(".{}.tmp.{}.{}", path.filename().string(), ::getpid(),
                                    gTempCounter.fetch_add(1));
  // The error number is passed by value, so it is read from errno before unlink can change it.
  // Zero leaves the system's text out of the message.
  auto fail = [&](std::string what, int err) {
    ::unlink(temp.c_str());
    return FileStatus::failure(
        err ? fmt::format("{} {}: {}", what, path.string(), errnoText(err))
            : fmt::format("{} {}", what, path.string()));
  };

  // O_EXCL fails when the name is already taken instead of writing into someone else's file. The
  // failure below therefore skips fail(), whose unlink would delete a file this call did not
  // create.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return FileStatus::failure(fmt::format("cannot create a temporary file for {}: {}",
                                                     path.string(), errnoText(errno)));
  const WriteFault fault = gFault.load();
  int err = 0;
  // With MidWrite, 9 bytes give a first part of 4; otherwise the first part is the whole content.
  const std::size_t firstPart = fault == WriteFault::MidWrite ? bytes.size() / 2 : bytes.size();
  if (!writeAll(fd, bytes.data(), firstPart, err)) {
    ::close(fd);
    return fail("cannot write", err);
  }
  if (fault == WriteFault::MidWrite) {
    ::close(fd);
    return fail("injected fault while writing", 0);
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the final name
  // pointing at incomplete contents.
  if (::fsync(fd) != 0) {
    err = errno;
    ::close(fd);
    return fail("cannot flush", err);
  }
  // Some file systems report a write error only at close, so the result is checked while the old
  // file is still in place.
  if (::close(fd) != 0) return fail("cannot close", errno);
  if (fault == WriteFault::BeforeRename) return fail("injected fault before renaming over", 0);
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot rename over", errno);
  syncFolder(folder);
  return FileStatus::success();
}

fs::path tempFileFor(const fs::path& path) {
  std::string ignored;
  // A refused target is not reported here; it still gets a name beside it, and commitTempFile
  // refuses it later.
  const bool stream = classify(path, ignored) == Target::Stream;
  const fs::path folder = stream ? fs::temp_directory_path() : path.parent_path();
  return (folder.empty() ? fs::path(".") : folder) /
         fmt::format(".{}.tmp.{}.{}", path.filename().string(), ::getpid(), gTempCounter.fetch_add(1));
}

FileStatus commitTempFile(const fs::path& temp, const fs::path& path) {
  auto failAndRemove = [&](std::string why) {
    ::unlink(temp.c_str());
    return FileStatus::failure(std::move(why));
  };
  std::string refused;
  // The target is classified afresh, as it may have changed while the temporary file was being
  // written.
  switch (classify(path, refused)) {
    case Target::Refuse: return failAndRemove(refused);
    case Target::Stream: {
      // The whole temporary file is held in memory for the copy, with the size limit effectively
      // lifted.
      FileBytes written = readFile(temp, std::numeric_limits<std::size_t>::max());
      if (!written) return failAndRemove(written.error);
      ::unlink(temp.c_str());
      return writeToStream(path, written.bytes);
    }
    case Target::Replace: break;
  }
  // The writer's own descriptor is not known here, so the file is reopened just to flush it; fsync
  // applies to the file's data, whichever descriptor wrote it.
  int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) {
    // Saved first, because close may overwrite errno.
    const int err = errno;
    if (fd >= 0) ::close(fd);
    return failAndRemove(fmt::format("cannot flush {}: {}", temp.string(), errnoText(err)));
  }
  ::close(fd);
  if (::rename(temp.c_str(), path.c_str()) != 0)
    return failAndRemove(fmt::format("cannot rename over {}: {}", path.string(), errnoText(errno)));
  syncFolder(path.parent_path());
  return FileStatus::success();
}

FileBytes readFile(const fs::path& path, std::size_t maxBytes) {
  FileBytes out;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    out.error = fmt::format("cannot open {}: {}", path.string(), errnoText(errno));
    return out;
  }
  struct stat st {};
  // Checks the open descriptor rather than the path, so the file tested is the one that gets read
  // even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    out.error = fmt::format("{} is not a regular file", path.string());
    return out;
  }
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    ::close(fd);
    out.error = fmt::format("{} is {} bytes, above the limit of {}", path.string(),
                            static_cast<long long>(st.st_size), maxBytes);
    return out;
  }
  // Read until end of file rather than trusting the size, but never past the limit.
  std::string data;
  data.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      out.error = fmt::format("cannot read {}: {}", path.string(), errnoText(errno));
      ::close(fd);
      return out;
    }
    if (n == 0) break;
    // An exact fit passes: with a limit of 100 and 60 bytes held, 40 more are accepted and 41 are
    // refused.
    if (data.size() + static_cast<std::size_t>(n) > maxBytes) {
      ::close(fd);
      out.error = fmt::format("{} grew above the limit of {} bytes", path.string(), maxBytes);
      return out;
    }
    data.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  out.ok = true;
  out.bytes = std::move(data);
  return out;
}

std::vector<fs::path> listFiles(const fs::path& folder, std::string_view extension) {
  std::string suffix(extension);
  // "png" becomes ".png", so a file called "mypng" does not match.
  if (!suffix.empty() && suffix.front() != '.') suffix.insert(suffix.begin(), '.');
  std::vector<fs::path> out;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  // An error from opening or advancing ends the scan, and what was found so far is returned. A
  // failed type check only skips its entry, because increment resets ec.
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!suffix.empty() &&
        (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0))
      continue;
    if (it->is_regular_file(ec)) {
      out.push_back(it->path());
    } else if (!suffix.empty() && it->is_directory(ec)) {
      log::warningf("{} is a folder named like a {} file; skipped", it->path().string(), suffix);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

FileStatus ensureFolder(const fs::path& folder) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return FileStatus::success();
  // symlink_status does not follow links, so a dangling link counts as something in the way; a
  // plain exists() would call it missing.
  if (fs::exists(fs::symlink_status(folder, ec)))
    return FileStatus::failure(fmt::format("{} is a file where a folder must be; move it away", folder.string()));
  fs::create_directories(folder, ec);
  if (ec) return FileStatus::failure(fmt::format("cannot create folder {}: {}", folder.string(), ec.message()));
  if (!fs::is_directory(folder, ec))
    return FileStatus::failure(fmt::format("{} exists and is not a folder", folder.string()));
  return FileStatus::success();
}

int removeStaleTempFiles(const fs::path& folder) {
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // ".<name>.tmp.<pid>.<n>", the writer's process id before the counter.
    const std::string name = it->path().filename().string();
    // Searches from the right because the target's own name may contain the mark:
    // ".a.tmp.b.tmp.123.4" leaves the tail "123.4" and process id 123.
    const size_t mark = name.rfind(".tmp.");
    if (name.empty() || name[0] != '.' || mark == std::string::npos) continue;
    const std::string tail = name.substr(mark + 5);
    const size_t dot = tail.find('.');
    if (dot == std::string::npos || dot == 0) continue;
    const std::string pidText = tail.substr(0, dot);
    // Nine digits at most keep the number within the range of both stol and a 32-bit pid_t.
    if (!std::all_of(pidText.begin(), pidText.end(), ::isdigit) || pidText.size() > 9) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(pidText));
    // Signal 0 delivers nothing and only tests whether the process exists. Only ESRCH proves it
    // gone; EPERM means it runs under another user, so the file stays.
    if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;  // its writer may still run
    std::error_code rm;
    if (it->is_regular_file(rm) && fs::remove(it->path(), rm)) ++removed;
  }
  return removed;
}

FileStatus ensureOutputFolder(const fs::path& folder) {
  std::error_code ec;
  const fs::path target = fs::absolute(folder.empty() ? fs::path(".") : folder, ec).lexically_normal();
  // Climbs to the nearest ancestor that exists: for /home/u/a/b with only /home/u present, it
  // stops at /home/u.
  fs::path existing = target;
  while (!fs::exists(existing, ec) && existing.has_relative_path()) existing = existing.parent_path();
  if (existing == target) {
    if (!fs::is_directory(target, ec)) return FileStatus::failure(fmt::format("{} is not a folder", target.string()));
    return FileStatus::success();
  }
  // Only the root itself exists on this path, as for a mistyped /hmoe/u/out, which climbs all the
  // way to "/".
  if (!existing.has_relative_path())
    return FileStatus::failure(fmt::format("{} does not exist, and folders are never made at the root", target.string()));
  if (!fs::is_directory(existing, ec) || ::access(existing.c_str(), W_OK) != 0)
    return FileStatus::failure(
        fmt::format("{} does not exist, and {} is not a writable folder to make it in", target.string(), existing.string()));
  return ensureFolder(target);
}

FileStatus appendLine(const fs::path& path, std::string_view text) {
  std::string line;
  line.reserve(text.size() + 1);
  line.append(text);
  line.push_back('\n');
  // Read access is needed for the pread below; O_APPEND puts the write at the end of the file
  // wherever the offset stands.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return FileStatus::failure(fmt::format("cannot open {}: {}", path.string(), errnoText(errno)));
  // A line torn by a crash is closed first, so the new line is not glued onto it.
  struct stat st {};
  char last = '\n';
  // A file ending in "abc" without a newline receives "\ntext\n". If the last byte cannot be read,
  // last keeps its newline and nothing is inserted.
  if (::fstat(fd, &st) == 0 && st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n')
    line.insert(line.begin(), '\n');
  int err = 0;
  bool ok = writeAll(fd, line.data(), line.size(), err);
  if (ok && ::fsync(fd) != 0) {
    err = errno;
    ok = false;
  }
  // close runs in either case, but its error counts only when nothing failed earlier, so the first
  // cause is the one reported.
  if (::close(fd) != 0 && ok) {
    err = errno;
    ok = false;
  }
  if (!ok) return FileStatus::failure(fmt::format("cannot append to {}: {}", path.string(), errnoText(err)));
  return FileStatus::success();
}

}  // namespace engine
