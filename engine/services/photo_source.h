#pragma once
// The desktop's photo source. A picture request is answered by the file given with --photo
// (once, at the next poll), else by the picker the interface installs (a panel of the pictures
// folder, or a file dropped on the window), else it is refused. Handlers run from poll(), on the
// main thread between frames, never inside the request.
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/services/services.h"

namespace engine {

/// Called with the chosen file, or none when the player cancelled.
using PhotoHandler = std::function<void(std::optional<std::filesystem::path>)>;

/// Decodes a chosen photo file upright, its longer edge at most maxSize; none (the reason logged
/// and kept in `error`) when it cannot. `error` is cleared on success.
std::optional<PhotoImage> loadPhotoImage(const std::filesystem::path& file, int maxSize, std::string& error);

class DesktopPhotoSource final : public PhotoSource {
 public:
  /// picturesDir: the folder the picker lists; answer: the --photo file (empty: none).
  explicit DesktopPhotoSource(std::filesystem::path picturesDir, std::filesystem::path answer = {});

  CameraPermission takePicture(PhotoHandler onDone, int maxSize) override;
  /// Decodes PNG or JPEG upright, longer edge at most maxSize; none (and lastError) when it cannot.
  std::optional<PhotoImage> loadImage(const std::filesystem::path& file, int maxSize) override;
  std::string lastError() const override { return lastError_; }
  void poll() override;

  /// The picker: shows itself and later calls the handler once (picked file or none).
  std::function<void(PhotoHandler)> openPicker;
  /// A file dropped on the window: it answers the open picker (onDrop), else the next request.
  void dropFile(std::filesystem::path file);
  /// Set by the picker while it is open; takes a dropped file.
  std::function<void(std::filesystem::path)> onDrop;
  /// Answers the next request with this file (--photo).
  void setAnswer(std::filesystem::path file) { answer_ = std::move(file); }
  const std::filesystem::path& picturesDir() const { return picturesDir_; }

 private:
  std::filesystem::path picturesDir_;
  std::filesystem::path answer_;
  std::deque<std::function<void()>> due_;
  std::string lastError_;
};

}  // namespace engine
