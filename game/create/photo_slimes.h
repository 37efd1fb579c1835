#pragma once
// The controller's photo operations: the greenscreen step of the create workflow (the
// explanation shown once, the picker, the picked image fitted to the slime's texture and blended
// half and half with the slime's own colours) and saving a photo slime. It sits beside `Slimer`
// on the slime's object, as the collection does.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/gfx/texture.h"
#include "game/context/game_context.h"

namespace game {

class Slimer;

class PhotoSlimes : public engine::Component {
 public:
  /// Handed over at registration: the slime controller is reached through it.
  GameContext* context = nullptr;
  void SetContext(GameContext& c) { context = &c; }

  /// The photo slimes on the controller's object (made, with the controller's context, when missing).
  static PhotoSlimes& For(Slimer& slimer);

  /// Restarts the create workflow (its start operation); unset: logged.
  std::function<void()> onCreateStart;
  /// Cancels the create workflow; unset: the panels are closed and the selection shown.
  std::function<void()> onCreateCancel;

  /// The photo choice: the explanation first ("GreenScreen" 0), else the picker at once.
  void OnCreateGreenscreen();
  /// Passes the explanation ("GreenScreen" = 1, "GreenSelect") and opens the picker.
  void OnGreenscreenLoad();
  /// Closes the explanation and restarts the workflow.
  void OnGreenscreenCancel();
  /// Phone gallery picker; nothing on this platform (the photo source covers it).
  void LoadMobileImage(bool isVideo);
  /// The desktop picker: a picked file goes to SetGreenscreen, a cancelled one cancels the workflow.
  void LoadDebugImage(bool isVideo);
  /// Fits the image to the slime's texture and blends it in; none cancels the workflow.
  void SetGreenscreen(std::shared_ptr<engine::Texture> texture);
  /// Saves the current slime, its icon and (for a photo just played) under the photo's own name.
  /// Returns the slime name written, empty when nothing was saved.
  std::string SavePhoto(const std::string& label);
  /// The picked file of the greenscreen step: loaded, or a message and the workflow cancelled.
  void OnGreenscreenPicture(const std::optional<std::filesystem::path>& file);

  /// Hides "PhotoErrorPanel" (its OK control).
  void OnPhotoErrorClose();

  void update() override;
  static void describe(engine::ComponentInfo& info);

 private:
  Slimer* S() const { return context ? context->slimer : nullptr; }
};

/// Shows "PhotoErrorPanel" with the message (logged as well).
void ShowPhotoError(engine::Scene& scene, const std::string& message);

}  // namespace game
