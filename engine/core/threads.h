#pragma once
// Background work where threads may be missing: a browser build without threads cannot start
// one, and the work then runs on the calling thread instead.
#include <functional>
#include <string_view>
#include <thread>

namespace engine {

/// Starts `work` on a new thread. Where no thread can be started, runs it here, before returning,
/// and returns a thread that is not joinable (logged once per `what`).
std::thread startThreadOrRun(std::function<void()> work, std::string_view what);

}  // namespace engine
