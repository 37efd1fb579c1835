#include "engine/services/photo_source.h"

#include <system_error>
#include <utility>

#include "engine/core/log.h"
#include "engine/gfx/photo_decode.h"

namespace engine {

DesktopPhotoSource::DesktopPhotoSource(std::filesystem::path picturesDir, std::filesystem::path answer)
    : picturesDir_(std::move(picturesDir)), answer_(std::move(answer)) {}

CameraPermission DesktopPhotoSource::takePicture(PhotoHandler onDone, int maxSize) {
  (void)maxSize;  // the file is scaled when it is loaded
  if (!answer_.empty()) {
    std::filesystem::path file = std::exchange(answer_, {});
    due_.push_back([onDone = std::move(onDone), file] { onDone(file); });
    return CameraPermission::Granted;
  }
  if (openPicker) {
    // Granted for a folder that can be listed. The picker still opens for one that cannot (it
    // says why it is empty and takes a dropped file), so that answer is ShouldAsk.
    std::error_code ec;
    std::filesystem::directory_iterator list(picturesDir_, ec);
    due_.push_back([this, onDone = std::move(onDone)]() mutable {
      if (openPicker)
        openPicker(std::move(onDone));
      else
        onDone(std::nullopt);  // the picker went away meanwhile
    });
    return ec ? CameraPermission::ShouldAsk : CameraPermission::Granted;
  }
  log::warning("Photo source: no picture picker on this platform");
  return CameraPermission::Denied;
}

std::optional<PhotoImage> loadPhotoImage(const std::filesystem::path& file, int maxSize, std::string& error) {
  DecodedPhoto d = loadPhotoFile(file, maxSize);
  if (!d) {
    error = d.error;
    log::warningf("Photo {}: {}", file.string(), d.error);
    return std::nullopt;
  }
  error.clear();
  return PhotoImage{d.image->width, d.image->height, std::move(d.image->pixels)};
}

std::optional<PhotoImage> DesktopPhotoSource::loadImage(const std::filesystem::path& file, int maxSize) {
  return loadPhotoImage(file, maxSize, lastError_);
}

void DesktopPhotoSource::dropFile(std::filesystem::path file) {
  log::info("Photo dropped: " + file.string());
  if (onDrop)
    due_.push_back([this, file = std::move(file)] {
      if (onDrop) onDrop(file);
    });
  else
    answer_ = std::move(file);
}

void DesktopPhotoSource::poll() {
  // Handlers may queue new ones; those wait for the next poll.
  std::deque<std::function<void()>> now = std::exchange(due_, {});
  for (auto& f : now) f();
}

}  // namespace engine
