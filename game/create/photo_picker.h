#pragma once
// The desktop's picture picker: a panel listing the images of the pictures folder, newest first,
// in a scrolling grid whose thumbnails are decoded on worker threads (textures are made on the
// main thread as they arrive). It answers the photo source's requests: a tapped picture gives
// its file, the close control gives none.
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object_id.h"
#include "engine/core/registry.h"
#include "engine/gfx/image.h"
#include "engine/services/photo_source.h"
#include "game/context/game_context.h"

namespace game {

/// The picture files of a folder (PNG, JPEG), newest first; empty when it cannot be listed.
std::vector<std::filesystem::path> ListPictures(const std::filesystem::path& folder);

/// The centred square of the picture, its edge at most `edge`.
engine::Image SquareThumbnail(const engine::Image& image, int edge);

class PhotoPicker : public engine::Component {
 public:
  static constexpr int THUMBNAIL_EDGE = 256;          // pixels, square
  static constexpr size_t THUMBNAILS_PER_FRAME = 4;   // textures made per frame, so no frame stalls
  int decodeThreads = 4;                      // worker threads for thumbnails
  /// Handed over at registration (the picker needs nothing of it yet).
  GameContext* context = nullptr;
  void SetContext(GameContext& c) { context = &c; }

  /// Shows the panel for one request; the handler runs once with the choice.
  void Open(engine::PhotoHandler onDone);
  /// Closes the panel without a choice (its close control).
  void OnPickerCancel();
  /// Takes the file at the index of the listing.
  void Pick(size_t index);
  /// Files listed by the last Open.
  const std::vector<std::filesystem::path>& files() const { return files_; }
  /// Thumbnails shown so far.
  int thumbnailsShown() const { return shown_; }

  void start() override;
  void update() override;
  void onDestroy() override;
  static void describe(engine::ComponentInfo& info);

 private:
  struct Thumb {
    std::optional<engine::Image> image;
    bool done = false;
  };
  void StopWorkers();
  void Finish(std::optional<std::filesystem::path> file);
  engine::GameObject* Find(const char* name) const;

  engine::PhotoHandler onDone_;
  std::vector<std::filesystem::path> files_;
  std::vector<engine::ObjectId> entries_;
  std::vector<bool> delivered_;
  std::shared_ptr<std::vector<Thumb>> thumbs_;
  std::shared_ptr<std::mutex> mutex_;
  std::shared_ptr<std::atomic<bool>> stop_;
  std::vector<std::thread> workers_;
  int shown_ = 0;
};

}  // namespace game
