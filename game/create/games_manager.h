#pragma once
// The games panel: a photo becomes a slime. The camera entry asks the photo source for a
// picture, loads it, puts it on the photo slime (catalogue definition 63) and saves the result as
// a player's slime; the gallery entry does the same after a rewarded video watched to the end.
// Being shown also fits the slime's size to the screen from a fixed table.
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object_id.h"
#include "engine/core/registry.h"
#include "game/context/game_context.h"

namespace game {

class Slimer;

/// Slime width and height for a screen of W x H pixels (`newX`, `newY` for unlisted screens).
struct SlimeScale {
  float xSize = 0, ySize = 0;  // body units
};
SlimeScale SlimeScaleFor(int W, int H, float newX, float newY);

class GamesManager : public engine::Component {
 public:
  /// Handed over at registration: the slime controller is reached through it.
  GameContext* context = nullptr;
  void SetContext(GameContext& c) { context = &c; }

  static constexpr int PHOTO_SLIME_INDEX = 63;     // catalogue definition of the photo slime
  static constexpr float REFERENCE_X_SIZE = 5.2f;  // the table's size for 1080 x 1920
  static constexpr float REFERENCE_Y_SIZE = 9.f;

  engine::ObjectId GamesPanel;  // the games panel
  float NewX = 5.2f;            // xSize for screens the table does not list
  float NewY = 9;               // ySize for heights the list does not hold
  int maxSize = 1024;           // longest edge of a loaded picture, pixels (screen height once shown)

  /// Sets the slime's xSize and ySize from the screen resolution (used at the next rebuild).
  void SetSlimeScale();
  /// Shows the games panel.
  void ShowGamesPanel();
  /// Hides the games panel (its close control).
  void HideGamesPanel();
  /// Asks for a picture and turns it into a slime.
  void TakePicture();
  /// The picture's arrival: loads it, plays it on the photo slime and saves it.
  void OnPicture(const std::optional<std::string>& path);
  /// Shows a rewarded video and takes a picture when it was watched to the end; the
  /// video-not-available notice when there is none.
  void RewardedAddOpenGallery();
  /// Completion of the rewarded video.
  void onComleteReward(bool value);

  void onEnable() override;
  void start() override;
  static void describe(engine::ComponentInfo& info);

 private:
  engine::GameObject* Obj(engine::ObjectId id) const;
  Slimer* S() const { return context ? context->slimer : nullptr; }
  void ShowMenu();
  std::optional<SlimeScale> sceneSize_;  // the controller's size before the first fit
};

/// Registers "GamesManager", "PhotoSlimes" and "PhotoPicker", each handed the context.
void RegisterPhotoComponents(engine::Registry& registry, GameContext& context);

}  // namespace game
