/*
 * Takes screenshots in stages spread over several frames and two threads. The button or F12 starts
 * a sequence that switches the scene's two objects, waits for the frame to be drawn, reads the
 * screen and switches them back; a worker thread then encodes and writes the picture. The worker
 * reports through a Save record, and update collects finished records on the main thread, joins
 * their threads and shows the confirmation. Workers and the log listener hold a pointer to the
 * component, so onDestroy waits for the former and removes the latter.
 */
#include "game/capture/general_script.h"

#include <fmt/format.h>

#include "engine/components/render_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/threads.h"
#include "engine/core/time.h"
#include "engine/components/context.h"
#include "engine/input/input.h"
#include "engine/services/files.h"
#include "engine/services/folders.h"
#include "engine/services/services.h"
#include "engine/ui/graphics.h"
#include "game/util/scene_utils.h"

namespace game {

using engine::GameObject;

// tm_year counts from 1900 and tm_mon from 0, hence the additions. 5 March 2024 at 14:07:09 gives
// "202435_1479".
std::string GeneralScript::FileNameByDate(const std::tm& t) {
  return fmt::format("{}{}{}_{}{}{}", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

void GeneralScript::onCreate() {
  if (!_instance) _instance = this;
}

void GeneralScript::onDestroy() {
  WaitForSaves();
  if (listener_ >= 0) engine::log::removeListener(listener_);
  listener_ = -1;
  // Only the registered instance clears the pointer, so destroying a later one leaves the first in
  // place.
  if (_instance == this) _instance = nullptr;
}

void GeneralScript::start() {
  isExceptionHandlingSetup = false;
  SetupExceptionHandling();
  if (GameObject* t = ScreenShotToast ? scene().resolve(ScreenShotToast) : nullptr) t->setActive(false);
}

void GeneralScript::SetupExceptionHandling() {
  if (isExceptionHandlingSetup) return;
  isExceptionHandlingSetup = true;
  listener_ = engine::log::addListener([this](engine::log::Level level, std::string_view text) { HandleException(level, text); });
}

void GeneralScript::HandleException(engine::log::Level, std::string_view) const {}

void GeneralScript::TakeScreenShot(GameObject* objectToTempHide, GameObject* objectToShowOnScreenShot) {
  const std::time_t now = std::time(nullptr);
  localtime_r(&now, &currentDateTime);
  fileNameByDate = FileNameByDate(currentDateTime);
  const engine::ObjectId hide = objectToTempHide ? objectToTempHide->id() : engine::ObjectId{};
  const engine::ObjectId show = objectToShowOnScreenShot ? objectToShowOnScreenShot->id() : engine::ObjectId{};
  // The lambda captures nothing and takes its state as parameters: those are copied into the
  // coroutine's frame, while captures would die with the temporary lambda at the first wait. Ids
  // are resolved anew at each use because an object may go between frames.
  startSequence([](GeneralScript* self, engine::ObjectId hide, engine::ObjectId show, std::string name) -> engine::Sequence {
    auto obj = [self](engine::ObjectId id) { return id ? self->scene().resolve(id) : nullptr; };
    if (GameObject* o = obj(hide)) o->setActive(false);
    if (GameObject* o = obj(show)) o->setActive(true);
    co_await engine::endOfFrame();
    // The whole screen as drawn this frame, opaque.
    auto* rs = engine::components::RenderSystem::current();
    std::optional<engine::Image> screen = rs ? rs->readScreen() : std::nullopt;
    if (screen) {
      self->textureToSave = engine::Texture::fromImage(std::move(*screen), "ScreenShot");
    } else {
      engine::log::warning("Screenshot: the screen could not be read");
    }
    co_await engine::endOfFrame();
    if (GameObject* o = obj(hide)) o->setActive(true);
    if (GameObject* o = obj(show)) o->setActive(false);
    // Moving the pixels out leaves the optional engaged, so screen still tells whether the read
    // succeeded. After a failed read the objects are switched back all the same, but nothing is
    // saved.
    if (screen) self->SaveImageForSharing(self->textureToSave, "Quarnelworks", "TempImages" + name);
  }(this, hide, show, fileNameByDate));
}

void GeneralScript::SaveImageForSharing(std::shared_ptr<engine::Texture> texture, const std::string& directoryName,
                                        const std::string& pictureName) {
  if (!texture || texture->image().empty()) {
    engine::log::warning("Screenshot: no picture to save");
    return;
  }
  const std::filesystem::path folder = engine::folders().data / directoryName;
  if (engine::FileStatus s = engine::ensureFolder(folder); !s) {
    engine::log::errorf("Screenshot: cannot make {} ({})", folder.string(), s.error);
    return;
  }
  auto save = std::make_unique<Save>();
  // The pointer stays valid when saves_ grows, because the vector moves the unique_ptr and not the
  // Save. update erases a record only after it is done and its thread joined.
  Save* raw = save.get();
  // The worker copies the pixels itself: the frame that asks pays only for the screen read.
  raw->worker = engine::startThreadOrRun([this, raw, texture = std::shared_ptr<const engine::Texture>(texture), folder, pictureName]() {
    engine::Image image = texture->image();
    // Alpha is every fourth byte from index 3, so 3 and 7 for the first two pixels. Only the
    // worker's copy changes, not the shared texture.
    for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;  // an opaque picture
    std::string written;
    if (auto png = engine::encodePng(image, 3)) {
      const std::string_view bytes(reinterpret_cast<const char*>(png->data()), png->size());
      std::lock_guard lock(savesMutex_);  // one name choice and write at a time
      std::filesystem::path path = folder / (pictureName + ".png");
      std::error_code ec;
      // With the plain name and "-2" both taken, the loop stops at "-3". The error_code overload
      // returns false on an error, so a failed check ends the loop instead of throwing.
      for (int n = 2; std::filesystem::exists(path, ec); ++n) path = folder / fmt::format("{}-{}.png", pictureName, n);
      if (engine::writeFileAtomic(path, bytes)) written = path.string();
    }
    // The earlier lock ended with the if block; savesMutex_ is not recursive, so the two scopes
    // must not overlap. An empty path with done set tells update that encoding or writing failed.
    std::lock_guard lock(savesMutex_);
    raw->path = std::move(written);
    raw->done = true;
  }, "Screenshot");
  saves_.push_back(std::move(save));
}

void GeneralScript::WaitForSaves() {
  for (auto& s : saves_)
    if (s->worker.joinable()) s->worker.join();
  // With the threads joined every record is done, so this one pass reports and removes them all.
  update();
}

void GeneralScript::update() {
  // Finished saves: the file path, and the confirmation.
  for (auto it = saves_.begin(); it != saves_.end();) {
    bool done;
    {
      std::lock_guard lock(savesMutex_);
      done = (*it)->done;
    }
    if (!done) {
      ++it;
      continue;
    }
    if ((*it)->worker.joinable()) (*it)->worker.join();
    if ((*it)->path.empty()) {
      engine::log::error("Screenshot: the picture could not be written");
    } else {
      imageFinalPath = (*it)->path;
      engine::log::infof("Screenshot saved: {}", imageFinalPath);
      ShowToast();
    }
    it = saves_.erase(it);
  }
  // A negative toastUntil_ means no confirmation is pending. A file reported at real time 10 with
  // toastSeconds 4 hides it at the first update from 14 on; another reported at 12 moves that to
  // 16.
  if (toastUntil_ >= 0 && time().realTime() >= toastUntil_) {
    toastUntil_ = -1;
    if (GameObject* t = ScreenShotToast ? scene().resolve(ScreenShotToast) : nullptr) t->setActive(false);
  }
  if (engine::components::input().keyboard().wentDown("F12")) OnScreenShotButton();
}

void GeneralScript::ShowToast() {
  GameObject* t = ScreenShotToast ? scene().resolve(ScreenShotToast) : nullptr;
  if (!t) return;
  t->setActive(true);
  if (GameObject* label = GameUtils::FindDeepChild(t, "ScreenShotToastText"))
    if (auto* text = label->getComponent<engine::ui::Text>())
      text->setText("Screenshot saved");
  toastUntil_ = time().realTime() + toastSeconds;
}

void GeneralScript::OnScreenShotButton() {
  auto obj = [this](engine::ObjectId id) { return id ? scene().resolve(id) : nullptr; };
  TakeScreenShot(obj(hideOnScreenShot), obj(showOnScreenShot));
}

void GeneralScript::OnShowScreenShot() {
  // update sets the path once it collects a finished save, so while a later shot is still being
  // written the previous file opens.
  if (imageFinalPath.empty()) {
    engine::log::info("Screenshot: nothing saved yet");
    return;
  }
  engine::services().launcher().open(imageFinalPath);
}

void GeneralScript::describe(engine::ComponentInfo& info) {
  info.field("hideOnScreenShot", &GeneralScript::hideOnScreenShot)
      .field("showOnScreenShot", &GeneralScript::showOnScreenShot)
      .field("ScreenShotToast", &GeneralScript::ScreenShotToast)
      .field("toastSeconds", &GeneralScript::toastSeconds)
      .operation("OnScreenShotButton", &GeneralScript::OnScreenShotButton)
      .operation("OnShowScreenShot", &GeneralScript::OnShowScreenShot)
      .operation("ShareImage", &GeneralScript::ShareImage);
}

}  // namespace game
