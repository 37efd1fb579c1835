/*
 * Hands files to the desktop and turns every outcome into a message for the caller. A share
 * request first checks that the file is a regular one, then picks a branch by target name: a copy
 * into the pictures folder, or a call to whichever clipboard or launcher is installed in
 * services() at that moment. All of it runs synchronously, so the callback fires before share
 * returns. Failures travel as bool or status values and end up as text starting with "Cancel:".
 */
#include "engine/services/share.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <system_error>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/services/files.h"
#include "engine/services/folders.h"
#include "engine/services/services.h"


namespace engine {
namespace fs = std::filesystem;

bool LoggingLauncher::open(const fs::path& path) {
  log::infof("Launcher: open {}", path.string());
  return true;
}

namespace {

// True when the program is an executable file in one of the PATH folders.
bool onPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  // Takes one folder per pass: "/usr/bin:/bin" is cut at index 8, tries /usr/bin, then leaves
  // "/bin", which has no colon and ends the loop. A PATH set to empty text finds nothing.
  while (!dirs.empty()) {
    const size_t colon = dirs.find(':');
    const fs::path candidate = fs::path(dirs.substr(0, colon)) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
  }
  return false;
}

}  // namespace

bool XdgOpenLauncher::open(const fs::path& path) {
  const std::string arg = path.string();
  // Checked up front because a failed exec happens in the detached grandchild, whose exit code 127
  // never reaches this process.
  if (!onPath("xdg-open")) {
    log::warningf("Launcher: xdg-open is not installed; cannot open {}", arg);
    return false;
  }
  // A double fork, so the handler outlives nothing of ours and leaves no zombie behind.
  const pid_t child = ::fork();
  if (child < 0) {
    log::warningf("Launcher: cannot start xdg-open for {}", arg);
    return false;
  }
  if (child == 0) {
    // The middle process exits at once, so the grandchild is adopted by the system and reaped
    // there. _exit skips the exit handlers and stdio buffers copied from the parent.
    if (::fork() != 0) ::_exit(0);
    const int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      ::dup2(devnull, STDIN_FILENO);
      ::dup2(devnull, STDOUT_FILENO);
    }
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(arg.c_str()), nullptr};
    ::execvp("xdg-open", argv);
    ::_exit(127);
  }
  // Waits only for the short-lived middle process. True therefore means the launch was handed off,
  // not that the handler opened the path.
  int status = 0;
  ::waitpid(child, &status, 0);
  log::infof("Launcher: open {}", arg);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool MemoryClipboard::setText(std::string_view text) {
  text_ = std::string(text);
  log::infof("Clipboard: {}", text_);
  return true;
}

fs::path freeTimeStampedName(const fs::path& folder, std::string_view stem, std::string_view extension) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  const std::string base = fmt::format("{} {:04}-{:02}-{:02} {:02}-{:02}-{:02}", stem, tm.tm_year + 1900, tm.tm_mon + 1,
                                       tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::error_code ec;
  fs::path candidate = folder / (base + std::string(extension));
  // Numbering starts at 2 because the plain name counts as the first: "Slime 2024-03-05
  // 09-07-02.png" is followed by "Slime 2024-03-05 09-07-02 (2).png".
  for (int n = 2; fs::exists(candidate, ec) && n < 10000; ++n)
    candidate = folder / fmt::format("{} ({}){}", base, n, extension);
  return candidate;
}

namespace {

// Copies the file into the pictures folder; the message ends with "savetodevice" on success.
std::string saveToDevice(const fs::path& file) {
  const fs::path pictures = folders().pictures;
  if (pictures.empty()) return "Cancel: no pictures folder is set";
  if (FileStatus s = ensureFolder(pictures); !s)
    return fmt::format("Cancel: cannot make the pictures folder {} ({})", pictures.string(), s.error);
  FileBytes bytes = readFile(file);
  if (!bytes) return fmt::format("Cancel: cannot read {} ({})", file.string(), bytes.error);
  // extension() keeps its leading dot, so it can be appended as it is.
  const fs::path target = freeTimeStampedName(pictures, "Slime", file.extension().string());
  if (FileStatus s = writeFileAtomic(target, bytes.bytes); !s)
    return fmt::format("Cancel: cannot save into {} ({})", pictures.string(), s.error);
  return fmt::format("Saved {} savetodevice", target.string());
}

}  // namespace

void DesktopShareService::share(const fs::path& file, std::string_view target,
                                std::function<void(std::string message)> done) {
  std::error_code ec;
  std::string message;
  // With the error code overload, a folder or an unreadable path gives false instead of throwing,
  // so the callback still gets an answer.
  if (!fs::is_regular_file(file, ec)) {
    message = fmt::format("Cancel: {} does not exist", file.string());
  } else if (target == "SaveToDevice") {
    message = saveToDevice(file);
  } else if (target == "Copy") {
    message = services().clipboard().setText(file.string()) ? fmt::format("Copied the path {}", file.string())
                                                             : std::string("Cancel: the clipboard refused the path");
  } else if (target == "Open") {
    message = services().launcher().open(file) ? fmt::format("Opened {}", file.string())
                                               : std::string("Cancel: the file manager could not be started");
  } else {
    message = fmt::format("Cancel: no share target \"{}\" on this device", target);
  }
  if (done) done(std::move(message));
}

}  // namespace engine
