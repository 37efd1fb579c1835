#include "engine/core/threads.h"

#include <memory>
#include <set>
#include <string>
#include <system_error>

#include "engine/core/log.h"

namespace engine {

std::thread startThreadOrRun(std::function<void()> work, std::string_view what) {
  // Shared, so the work is still here when starting the thread fails.
  auto job = std::make_shared<std::function<void()>>(std::move(work));
  try {
    return std::thread([job] { (*job)(); });
  } catch (const std::system_error& e) {
    static std::set<std::string, std::less<>> told;
    if (told.insert(std::string(what)).second)
      log::infof("{}: no worker thread ({}); the work runs on the calling thread", what, e.what());
    (*job)();
    return {};
  }
}

}  // namespace engine
