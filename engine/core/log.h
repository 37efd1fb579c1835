#pragma once
// The log: debug, information, warning and error lines to stderr, an optional log file (kept to a
// few megabytes: it rotates to one previous file) and listeners.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace engine::log {

enum class Level { Debug, Info, Warning, Error };

using Listener = std::function<void(Level, std::string_view)>;

void write(Level level, std::string_view line);
inline void debug(std::string_view line) { write(Level::Debug, line); }
inline void info(std::string_view line) { write(Level::Info, line); }
inline void warning(std::string_view line) { write(Level::Warning, line); }
inline void error(std::string_view line) { write(Level::Error, line); }

template <typename... Args>
void debugf(fmt::format_string<Args...> f, Args&&... args) { debug(fmt::format(f, std::forward<Args>(args)...)); }
template <typename... Args>
void infof(fmt::format_string<Args...> f, Args&&... args) { info(fmt::format(f, std::forward<Args>(args)...)); }
template <typename... Args>
void warningf(fmt::format_string<Args...> f, Args&&... args) { warning(fmt::format(f, std::forward<Args>(args)...)); }
template <typename... Args>
void errorf(fmt::format_string<Args...> f, Args&&... args) { error(fmt::format(f, std::forward<Args>(args)...)); }

/// Registers a listener; returns a handle for removeListener. Listeners are called one at a time,
/// under the log's lock, on the thread that writes the line; one may log or remove listeners, but
/// must not wait for another thread that logs.
int addListener(Listener listener);
/// Removes a listener; once this returns it is never called again (unless from inside itself).
void removeListener(int handle);

/// Appends every later line to this file as well (empty path: stop).
bool setFile(const std::filesystem::path& path);
/// Lines below this level are not written to stderr (listeners still get them).
void setStderrLevel(Level level);
/// Debug lines reach stderr and the file only when enabled: by default in debug builds, or when
/// SLIME_DEBUG_LOG=1 (listeners always get them).
void setDebugEnabled(bool enabled);
/// The log file rotates (to "<name>.1", replacing the previous one) once it reaches this size.
inline constexpr std::uintmax_t kLogFileLimit = std::uintmax_t{4} << 20;

/// Collects every line written while it lives, from any thread; for tests.
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  struct Line { Level level; std::string text; };
  /// The lines so far; read it once the threads that log have finished (contains() may be
  /// called at any time).
  const std::vector<Line>& lines() const { return lines_; }
  /// True when some line of this level (or any level when omitted) contains the text.
  bool contains(std::string_view text) const;
  bool contains(Level level, std::string_view text) const;
 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
  int handle_;
};

}  // namespace engine::log
