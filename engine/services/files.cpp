#include "engine/services/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

namespace engine {
namespace fs = std::filesystem;

namespace {

std::atomic<WriteFault> gFault{WriteFault::None};
std::atomic<unsigned> gTempCounter{0};

std::string errnoText(int err) { return std::strerror(err); }

// Writes all bytes, retrying short writes and interruptions.
bool writeAll(int fd, const char* data, std::size_t size, int& err) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Makes a rename inside the folder durable.
void syncFolder(const fs::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

void setWriteFaultForTests(WriteFault fault) { gFault.store(fault); }

FileStatus writeFileAtomic(const fs::path& path, std::string_view bytes) {
  if (path.empty() || !path.has_filename()) return FileStatus::failure("no file name given");
  const fs::path folder = path.parent_path();
  const fs::path temp = (folder.empty() ? fs::path(".") : folder) /
                        fmt::format(".{}.tmp.{}.{}", path.filename().string(), ::getpid(),
                                    gTempCounter.fetch_add(1));
  auto fail = [&](std::string what, int err) {
    ::unlink(temp.c_str());
    return FileStatus::failure(
        err ? fmt::format("{} {}: {}", what, path.string(), errnoText(err))
            : fmt::format("{} {}", what, path.string()));
  };

  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return FileStatus::failure(fmt::format("cannot create a temporary file for {}: {}",
                                                     path.string(), errnoText(errno)));
  const WriteFault fault = gFault.load();
  int err = 0;
  const std::size_t firstPart = fault == WriteFault::MidWrite ? bytes.size() / 2 : bytes.size();
  if (!writeAll(fd, bytes.data(), firstPart, err)) {
    ::close(fd);
    return fail("cannot write", err);
  }
  if (fault == WriteFault::MidWrite) {
    ::close(fd);
    return fail("injected fault while writing", 0);
  }
  if (::fsync(fd) != 0) {
    err = errno;
    ::close(fd);
    return fail("cannot flush", err);
  }
  if (::close(fd) != 0) return fail("cannot close", errno);
  if (fault == WriteFault::BeforeRename) return fail("injected fault before renaming over", 0);
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot rename over", errno);
  syncFolder(folder);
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
  if (!suffix.empty() && suffix.front() != '.') suffix.insert(suffix.begin(), '.');
  std::vector<fs::path> out;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    if (!suffix.empty() &&
        (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0))
      continue;
    out.push_back(it->path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

FileStatus ensureFolder(const fs::path& folder) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return FileStatus::success();
  fs::create_directories(folder, ec);
  if (ec) return FileStatus::failure(fmt::format("cannot create folder {}: {}", folder.string(), ec.message()));
  if (!fs::is_directory(folder, ec))
    return FileStatus::failure(fmt::format("{} exists and is not a folder", folder.string()));
  return FileStatus::success();
}

FileStatus appendLine(const fs::path& path, std::string_view text) {
  std::string line;
  line.reserve(text.size() + 1);
  line.append(text);
  line.push_back('\n');
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return FileStatus::failure(fmt::format("cannot open {}: {}", path.string(), errnoText(errno)));
  int err = 0;
  bool ok = writeAll(fd, line.data(), line.size(), err);
  if (ok && ::fsync(fd) != 0) {
    err = errno;
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    err = errno;
    ok = false;
  }
  if (!ok) return FileStatus::failure(fmt::format("cannot append to {}: {}", path.string(), errnoText(err)));
  return FileStatus::success();
}

}  // namespace engine
