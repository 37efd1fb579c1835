#pragma once
// A source that replays a touch script: JSON Lines, one line per frame (format in README.md).
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/touch_source.h"

namespace engine {

class ScriptedTouchSource;

/// The outcome of reading a touch script: a source, or an error naming the line.
struct [[nodiscard]] TouchScriptResult {
  std::unique_ptr<ScriptedTouchSource> source;  ///< null on error
  std::string error;                            ///< "touch script 'NAME' line N: ..." on error
  int line = 0;                                 ///< 1-based line of the error, 0 when none (or the file)
  explicit operator bool() const { return source != nullptr; }
};

class ScriptedTouchSource final : public TouchSource {
 public:
  /// Reads and checks a whole script file.
  static TouchScriptResult load(const std::filesystem::path& path);
  /// Reads and checks script text; `name` is used in error messages.
  static TouchScriptResult parse(std::string_view text, std::string_view name = "<memory>");

  /// The next line's frame; an empty frame after the end.
  InputFrame poll() override;
  bool finished() const override { return next_ >= frames_.size(); }

  /// Number of frames (lines) in the script.
  std::size_t frameCount() const { return frames_.size(); }

 private:
  explicit ScriptedTouchSource(std::vector<InputFrame> frames) : frames_(std::move(frames)) {}
  std::vector<InputFrame> frames_;
  std::size_t next_ = 0;
};

}  // namespace engine
