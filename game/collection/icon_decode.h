#pragma once
// Reading and decoding the grid's icons, spread over worker threads when there are several.
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "engine/gfx/image.h"

namespace game {

/// One icon to read and decode.
struct IconJob {
  std::filesystem::path path;
  std::optional<engine::Image> image;  // decoded; none when unreadable or undecodable
  std::string readError;               // why the file could not be read
};

/// Starts a thread running the work (std::thread's constructor; tests make it fail).
using ThreadStarter = std::function<std::thread(std::function<void()> work)>;

/// Reads and decodes every job. `threads` 0: as many workers as useful (up to 8, one per four
/// icons); 1: this thread only.
void DecodeIcons(std::span<IconJob> jobs, int threads, const ThreadStarter& start = {});

}  // namespace game
