#include "engine/core/log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

namespace engine::log {
namespace {

bool defaultDebugEnabled();

struct State {
  std::mutex mutex;  // stderr, the file and the level
  // Listeners are called one at a time under this lock, on the thread that logs; a listener may
  // log (the lock is recursive) but must not wait for another thread that logs.
  std::recursive_mutex listenerMutex;
  std::map<int, Listener> listeners;
  int nextHandle = 1;
  std::ofstream file;
  std::filesystem::path filePath;
  std::uintmax_t fileBytes = 0;
  Level stderrLevel = Level::Info;
  std::atomic<bool> debugEnabled{defaultDebugEnabled()};
};

bool defaultDebugEnabled() {
  if (const char* v = std::getenv("SLIME_DEBUG_LOG")) return std::string_view(v) == "1";
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

State& state() {
  static State s;
  return s;
}

const char* prefix(Level level) {
  switch (level) {
    case Level::Debug: return "debug";
    case Level::Info: return "info";
    case Level::Warning: return "warning";
    case Level::Error: return "error";
  }
  return "";
}

// (Re)opens the log file for appending, first moving a full one aside; called under the lock.
bool openFile(State& s, bool rotate) {
  if (s.file.is_open()) s.file.close();
  if (rotate) {
    std::error_code ec;
    std::filesystem::path previous = s.filePath;
    previous += ".1";
    std::filesystem::rename(s.filePath, previous, ec);
    s.fileBytes = 0;
  }
  s.file.open(s.filePath, std::ios::app);
  return s.file.is_open();
}

}  // namespace

void write(Level level, std::string_view line) {
  State& s = state();
  if (level != Level::Debug || s.debugEnabled) {
    std::lock_guard lock(s.mutex);
    if (level >= s.stderrLevel) std::fprintf(stderr, "[%s] %.*s\n", prefix(level), int(line.size()), line.data());
    if (s.file.is_open()) {
      s.file << '[' << prefix(level) << "] " << line << '\n';
      s.file.flush();
      s.fileBytes += line.size() + 10;
      if (s.fileBytes >= kLogFileLimit) openFile(s, true);
    }
  }
  std::lock_guard lock(s.listenerMutex);
  // Walked by handle, so a listener that adds or removes listeners (itself too) is safe.
  for (auto it = s.listeners.begin(); it != s.listeners.end();) {
    const int handle = it->first;
    Listener listener = it->second;  // a copy: the listener may remove itself while it runs
    listener(level, line);
    it = s.listeners.upper_bound(handle);
  }
}

int addListener(Listener listener) {
  State& s = state();
  std::lock_guard lock(s.listenerMutex);
  int handle = s.nextHandle++;
  s.listeners.emplace(handle, std::move(listener));
  return handle;
}

void removeListener(int handle) {
  State& s = state();
  std::lock_guard lock(s.listenerMutex);
  s.listeners.erase(handle);
}

bool setFile(const std::filesystem::path& path) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (s.file.is_open()) s.file.close();
  s.filePath = path;
  if (path.empty()) return true;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  s.fileBytes = ec ? 0 : size;
  return openFile(s, s.fileBytes >= kLogFileLimit);
}

void setDebugEnabled(bool enabled) { state().debugEnabled = enabled; }

void setStderrLevel(Level level) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.stderrLevel = level;
}

Capture::Capture()
    : handle_(addListener([this](Level level, std::string_view text) {
        std::lock_guard lock(mutex_);
        lines_.push_back({level, std::string(text)});
      })) {}

Capture::~Capture() { removeListener(handle_); }

bool Capture::contains(std::string_view text) const {
  std::lock_guard lock(mutex_);
  for (const Line& line : lines_)
    if (line.text.find(text) != std::string::npos) return true;
  return false;
}

bool Capture::contains(Level level, std::string_view text) const {
  std::lock_guard lock(mutex_);
  for (const Line& line : lines_)
    if (line.level == level && line.text.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace engine::log
