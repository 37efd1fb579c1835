#pragma once
// Handing files to the desktop: the launcher (opens a file or folder with the desktop's own
// handler), the clipboard (text only) and the share service with its desktop targets.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

/// Opens files and folders with the desktop's handler.
class Launcher {
 public:
  virtual ~Launcher() = default;
  /// Asks the desktop to open the path; false when the request could not be made.
  virtual bool open(const std::filesystem::path& path) = 0;
};

/// Default launcher (headless runs, tests): logs "Launcher: open <path>" and launches nothing.
class LoggingLauncher final : public Launcher {
 public:
  bool open(const std::filesystem::path& path) override;
};

/// Runs `xdg-open PATH` as a detached child process (no shell; the path is one argument).
class XdgOpenLauncher final : public Launcher {
 public:
  bool open(const std::filesystem::path& path) override;
};

/// The system clipboard (text).
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual bool setText(std::string_view text) = 0;
};

/// Default clipboard: keeps the text in memory (tests read it back) and logs it.
class MemoryClipboard final : public Clipboard {
 public:
  bool setText(std::string_view text) override;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

/// Hands a file to a share target and answers with a result message: "Cancel: ..." when nothing
/// was shared, a message ending in "savetodevice" for a copy kept on the device.
class ShareService {
 public:
  virtual ~ShareService() = default;
  /// Shares the file with the named target; `done` is called once, on the calling thread.
  virtual void share(const std::filesystem::path& file, std::string_view target,
                     std::function<void(std::string message)> done) = 0;
};

/// The desktop's targets: "SaveToDevice" copies the file into the pictures folder under a
/// time-stamped name, "Copy" puts the file's path on the clipboard, "Open" shows the file with
/// the launcher. Any other target is cancelled.
class DesktopShareService final : public ShareService {
 public:
  void share(const std::filesystem::path& file, std::string_view target,
             std::function<void(std::string message)> done) override;
};

/// The file name a saved share gets: "<stem> YYYY-MM-DD HH-MM-SS<ext>" in local time, with
/// " (2)", " (3)" ... added while a file of that name exists in the folder.
std::filesystem::path freeTimeStampedName(const std::filesystem::path& folder, std::string_view stem,
                                          std::string_view extension);

}  // namespace engine
