#pragma once
// The screenshot service: a PNG of the screen, with one object hidden and another shown for the
// moment of the shot, saved in "Quarnelworks" of the data folder under the date and time. The
// screen is read on the main thread; the PNG is encoded and written on a worker thread, and a
// small confirmation offers to show the file.
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/object_id.h"
#include "engine/gfx/texture.h"

namespace engine {
class GameObject;
}

namespace game {

class GeneralScript : public engine::Component {
 public:
  /// The first instance created; later ones do not replace it.
  static inline GeneralScript* _instance = nullptr;

  std::shared_ptr<engine::Texture> textureToSave;  // the last screenshot taken
  std::tm currentDateTime{};                       // local date and time of the last request
  std::string fileNameByDate;                      // date-time part of the last file name
  std::string imageFinalPath;                      // full path of the last file written
  bool isExceptionHandlingSetup = false;           // the log listener is registered

  // Scene fields: what the button and the F12 key hide and show, and the confirmation.
  engine::ObjectId hideOnScreenShot;   // hidden for the shot (none: nothing)
  engine::ObjectId showOnScreenShot;   // shown for the shot (none: nothing)
  engine::ObjectId ScreenShotToast;    // shown a few seconds once a file is written
  float toastSeconds = 4;              // real seconds the confirmation stays

  /// Takes a screenshot over the next two frames; either object may be null.
  void TakeScreenShot(engine::GameObject* objectToTempHide, engine::GameObject* objectToShowOnScreenShot);
  /// Writes the texture as "<data>/<directoryName>/<pictureName>.png"; a name already taken gets
  /// "-2", "-3" ... so no shot replaces another. Encoded and written on a worker thread.
  void SaveImageForSharing(std::shared_ptr<engine::Texture> texture, const std::string& directoryName,
                           const std::string& pictureName);
  /// No action (handing a picture to a share service is the recording's job).
  void ShareImage() {}
  /// The screenshot button and F12: TakeScreenShot with the scene's two objects.
  void OnScreenShotButton();
  /// Shows the last file written with the desktop's launcher.
  void OnShowScreenShot();
  /// The log listener; takes no action.
  void HandleException(engine::log::Level type, std::string_view condition) const;
  /// Blocks until every started save is written (tests, shutdown).
  void WaitForSaves();

  /// Year, month, day, "_", hour, minute, second, each without leading zeros.
  static std::string FileNameByDate(const std::tm& t);

  void onCreate() override;
  void start() override;
  void update() override;
  void onDestroy() override;
  static void describe(engine::ComponentInfo& info);

 private:
  void SetupExceptionHandling();
  void ShowToast();
  struct Save {
    std::thread worker;
    std::string path;        // written file, empty on failure (set by the worker)
    bool done = false;       // guarded by savesMutex_
  };
  std::vector<std::unique_ptr<Save>> saves_;
  std::mutex savesMutex_;    // guards Save::done and Save::path, and serialises name choice
  int listener_ = -1;
  double toastUntil_ = -1;   // real time the confirmation hides
};

}  // namespace game
