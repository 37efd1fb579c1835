/*
 * Offers a folder's pictures in a panel and hands one chosen file, or none, to the handler of the
 * request. Open lists the files, makes one grid entry per file and starts workers that decode
 * thumbnails into a shared vector; update moves finished ones into textures a few per frame. Pick,
 * OnPickerCancel and a dropped file all end in Finish, which stops the workers, closes the panel
 * and answers the handler. files_, entries_, delivered_ and thumbs_ are matched by index and
 * belong to the latest Open.
 */
#include "game/create/photo_picker.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/threads.h"
#include "engine/gfx/photo_decode.h"
#include "engine/gfx/texture.h"
#include "engine/services/services.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/util/scene_utils.h"

namespace game {

namespace fs = std::filesystem;
using engine::GameObject;

std::vector<fs::path> ListPictures(const fs::path& folder) {
  struct Entry {
    fs::path path;
    fs::file_time_type time;
  };
  std::vector<Entry> found;
  std::error_code ec;
  // A folder that cannot be opened sets ec and the loop is not entered, giving an empty list. An
  // error while advancing ends the loop and keeps what was found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e2;
    // A separate error code, so trouble with one file skips that file and does not end the
    // listing.
    if (!it->is_regular_file(e2)) continue;
    std::string ext = it->path().extension().string();
    // tolower needs a value in the unsigned char range; a negative char would be undefined
    // behaviour. "A.JPG" passes the test below as ".jpg".
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext != ".png" && ext != ".jpg" && ext != ".jpeg") continue;
    // The time is read once here, so the sort compares fixed values even if a file changes
    // meanwhile. When it cannot be read, the standard call returns the smallest time and the file
    // sorts last.
    found.push_back({it->path(), it->last_write_time(e2)});
  }
  std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
    // Equal times fall back to the path, so the order does not vary between listings.
    return a.time != b.time ? a.time > b.time : a.path < b.path;
  });
  std::vector<fs::path> out;
  for (auto& e : found) out.push_back(std::move(e.path));
  return out;
}

engine::Image SquareThumbnail(const engine::Image& image, int edge) {
  const int side = std::min(image.width, image.height);
  engine::Image square;
  square.width = square.height = side;
  square.pixels.resize(static_cast<size_t>(side) * side * 4);
  // A 400x300 picture gives side 300, x0 = 50 and y0 = 0, so 50 columns go on the left and 50 on
  // the right. Each row is then copied as side * 4 bytes, four per pixel.
  const int x0 = (image.width - side) / 2, y0 = (image.height - side) / 2;
  for (int y = 0; y < side; ++y) std::copy_n(image.at(x0, y0 + y), static_cast<size_t>(side) * 4, square.at(0, y));
  return engine::shrinkToFit(std::move(square), edge);
}

GameObject* PhotoPicker::Find(const char* name) const {
  for (GameObject* root : scene().roots())
    if (GameObject* o = GameUtils::FindDeepChild(root, name)) return o;
  return nullptr;
}

void PhotoPicker::start() {
  // The hook captures this, which is why onDestroy has to clear it.
  if (auto* desktop = dynamic_cast<engine::DesktopPhotoSource*>(&engine::services().photos()))
    desktop->openPicker = [this](engine::PhotoHandler h) { Open(std::move(h)); };
  if (GameObject* c = Find("PickerCloseButton"))
    if (auto* b = c->getComponent<engine::ui::Button>()) b->addListener([this] { OnPickerCancel(); });
}

void PhotoPicker::onDestroy() {
  StopWorkers();
  if (auto* desktop = dynamic_cast<engine::DesktopPhotoSource*>(&engine::services().photos())) {
    desktop->openPicker = nullptr;
    desktop->onDrop = nullptr;
  }
}

void PhotoPicker::StopWorkers() {
  // Workers look at the flag between files, so join can wait for the decode in progress. Clearing
  // the list makes a repeated call do nothing, and before the first Open there is no flag to set.
  if (stop_) stop_->store(true);
  for (auto& t : workers_) t.join();
  workers_.clear();
}

void PhotoPicker::Open(engine::PhotoHandler onDone) {
  if (onDone_) onDone_(std::nullopt);  // an earlier request still open gets no picture
  onDone_ = std::move(onDone);
  // Must come before stop_ is replaced further down: the old workers watch the old flag and would
  // not see a new one.
  StopWorkers();
  GameObject* panel = Find("PhotoPickerPanel");
  GameObject* grid = Find("PickerGrid");
  GameObject* entryTemplate = Find("PickerEntry");
  if (!panel || !grid || !entryTemplate) {
    engine::log::error("PhotoPicker: no \"PhotoPickerPanel\", \"PickerGrid\" or \"PickerEntry\"");
    // Goes through Finish so that the request is still answered, here with no picture.
    Finish(std::nullopt);
    return;
  }
  auto* desktop = dynamic_cast<engine::DesktopPhotoSource*>(&engine::services().photos());
  const fs::path folder = desktop ? desktop->picturesDir() : fs::path();
  files_ = ListPictures(folder);
  for (engine::ObjectId id : entries_)
    if (GameObject* o = scene().resolve(id)) scene().destroy(o);
  entries_.clear();
  shown_ = 0;
  std::error_code ec;
  std::string note;
  if (!fs::is_directory(folder, ec))
    note = "The pictures folder " + folder.string() + " cannot be opened";
  else if (files_.empty())
    note = "No pictures in " + folder.string() + ". Drop one on the window";
  if (!note.empty()) engine::log::warning("PhotoPicker: " + note);
  if (GameObject* t = Find("PickerNoteText")) {
    t->setActive(!note.empty());
    if (auto* text = t->getComponent<engine::ui::Text>()) text->setText(note);
  }
  for (size_t i = 0; i < files_.size(); ++i) {
    GameObject* e = scene().instantiate(*entryTemplate, grid);
    if (!e) continue;
    e->setActive(true);
    // The entry keeps its index into files_, so files_ must not be reordered while the entries are
    // up.
    if (auto* b = e->getComponent<engine::ui::Button>()) b->addListener([this, i] { Pick(i); });
    entries_.push_back(e->id());
  }
  delivered_.assign(files_.size(), false);
  // Thumbnails on worker threads; each takes the next file not yet taken.
  thumbs_ = std::make_shared<std::vector<Thumb>>(files_.size());
  // Each Open makes new shared state, and the workers hold their own references and a copy of the
  // file list, so they do not touch this component.
  mutex_ = std::make_shared<std::mutex>();
  stop_ = std::make_shared<std::atomic<bool>>(false);
  auto next = std::make_shared<std::atomic<size_t>>(0);
  // A decodeThreads of 0 becomes 1 and 20 becomes 8. The loop also stops at the file count, so 3
  // files start at most 3 workers.
  const int n = std::clamp(decodeThreads, 1, 8);
  for (int w = 0; w < n && w < static_cast<int>(files_.size()); ++w)
    workers_.push_back(engine::startThreadOrRun([files = files_, thumbs = thumbs_, mutex = mutex_, stop = stop_, next] {
      // The atomic increment gives each worker a different index, so no file is decoded twice.
      for (size_t i = (*next)++; i < files.size() && !stop->load(); i = (*next)++) {
        // The limit passed is twice the thumbnail edge, 512, which leaves pixels to spare for the
        // square crop before the shrink to 256.
        engine::DecodedPhoto d = engine::loadPhotoFile(files[i], THUMBNAIL_EDGE * 2);
        if (d) d.image = SquareThumbnail(*d.image, THUMBNAIL_EDGE);
        // Only the hand-over is locked, not the decode. image and done are set together, so update
        // cannot see done without its result; a failed decode is done with no image.
        std::lock_guard lock(*mutex);
        (*thumbs)[i].image = std::move(d.image);
        (*thumbs)[i].done = true;
      }
    }, "Photo thumbnails"));
  if (desktop) desktop->onDrop = [this](fs::path file) { Finish(std::move(file)); };
  panel->setActive(true);
}

void PhotoPicker::update() {
  if (!thumbs_) return;
  // Taken under the lock, turned into textures outside it, so the workers never wait on a frame.
  std::vector<std::pair<size_t, std::optional<engine::Image>>> ready;
  {
    std::lock_guard lock(*mutex_);
    // Ten finished thumbnails are delivered over three frames as 4, 4 and 2.
    for (size_t i = 0; i < thumbs_->size() && i < entries_.size() && ready.size() < THUMBNAILS_PER_FRAME; ++i) {
      Thumb& t = (*thumbs_)[i];
      if (!t.done || delivered_[i]) continue;
      // Marked before the image is moved out, so the emptied slot is not read again next frame.
      delivered_[i] = true;
      ready.emplace_back(i, std::move(t.image));
    }
  }
  for (auto& [i, image] : ready) {
    // Counts delivered entries, including those whose file could not be decoded.
    ++shown_;
    GameObject* e = scene().resolve(entries_[i]);
    GameObject* pic = e ? GameUtils::FindDeepChild(e, "Thumbnail") : nullptr;
    auto* img = pic ? pic->getComponent<engine::ui::Image>() : nullptr;
    if (!img || !image) continue;  // an undecodable file keeps the placeholder icon
    img->setTexture(engine::Texture::fromImage(std::move(*image), files_[i].filename().string()));
    img->color = {1, 1, 1, 1};
  }
}

void PhotoPicker::Pick(size_t index) {
  if (index >= files_.size()) return;
  Finish(files_[index]);
}

void PhotoPicker::OnPickerCancel() { Finish(std::nullopt); }

void PhotoPicker::Finish(std::optional<fs::path> file) {
  StopWorkers();
  if (auto* desktop = dynamic_cast<engine::DesktopPhotoSource*>(&engine::services().photos())) desktop->onDrop = nullptr;
  if (GameObject* panel = Find("PhotoPickerPanel")) panel->setActive(false);
  // The handler is taken out of onDone_ before it runs, so a second Finish answers nobody and the
  // handler can itself call Open. It runs last, when the workers are stopped and the panel is
  // closed.
  if (engine::PhotoHandler h = std::exchange(onDone_, nullptr)) h(std::move(file));
}

void PhotoPicker::describe(engine::ComponentInfo& info) {
  info.field("decodeThreads", &PhotoPicker::decodeThreads).operation("OnPickerCancel", &PhotoPicker::OnPickerCancel);
}

}  // namespace game
