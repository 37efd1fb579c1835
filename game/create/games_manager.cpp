/*
 * Turns a picture into a playable, saved slime and fits the slime's size to the screen.
 * TakePicture, called directly or after a rewarded video, asks the photo service; the answer
 * arrives later in OnPicture, which loads the image, plays it on the photo slime and then saves
 * it. Both callbacks hold the scene and an object id instead of this component, so the scene must
 * still exist when they run, while the component may be gone. The slime controller comes from the
 * context and may be null, so each use checks it.
 */
#include "game/create/games_manager.h"

#include <exception>

#include "engine/components/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/gfx/texture.h"
#include "engine/services/services.h"
#include "game/collection/slime_collection.h"
#include "game/create/photo_picker.h"
#include "game/create/photo_slimes.h"
#include "game/data/slime_storage.h"
#include "game/sim/slimer.h"
#include "game/util/scene_utils.h"

namespace game {

using engine::GameObject;

// Width and height factors are found separately. The first matching width rule wins, so exact
// pairs must stay above the rules for a width alone: 720 x 1520 gives 4.4, while 720 x 1280 falls
// through to 4.6. A screen of 1000 x 1000 matches nothing and gets newX and newY.
SlimeScale SlimeScaleFor(int W, int H, float newX, float newY) {
  auto h = [H](std::initializer_list<int> l) {
    for (int v : l)
      if (H == v) return true;
    return false;
  };
  float x = newX;
  if (W == 1440 && h({2960, 2880})) x = 4.8f;
  else if (W == 800) x = 5.8f;
  else if (W == 768 && H == 1280) x = 5.4f;
  else if ((W == 720 && H == 1520) || (W == 1080 && H == 2340)) x = 4.4f;
  else if ((W == 1080 && H == 1920) || W == 540) x = 5.2f;
  else if ((W == 1080 && h({2160, 2280, 2116, 2246})) || (W == 1440 && H == 3120)) x = 4.6f;
  else if (W == 600) x = 5.2f;
  else if ((W == 768 && H == 1024) || W == 1536 || W == 2048) x = 7;
  else if (W == 1312) x = 4.8f;
  else if (W == 320 || W == 640) x = 6;
  else if (W == 1440 && H == 1560) x = 8.3f;
  else if (W == 768 && H == 1366) x = 5.1f;
  else if (W == 1200 || W == 1600) x = 5.7f;
  else if (W == 480) x = 5.2f;
  else if (W == 720) x = 4.6f;
  else if (W == 455) x = 4.8f;
  // Only the height counts here, whatever the width; each listed height gives 9.
  const float y = h({2960, 1280, 1024, 2048, 2732, 480, 1560, 1366, 1920, 854, 2560, 960, 2246, 3120, 2340, 2280, 2880,
                     1520, 2160, 2116, 910})
                      ? 9.f
                      : newY;
  return {x, y};
}

// Null for an unset id, so callers need just one test.
GameObject* GamesManager::Obj(engine::ObjectId id) const { return id ? scene().resolve(id) : nullptr; }

void GamesManager::start() {
  // A panel already assigned is kept; the search by name is only the fallback and stops at the
  // first root that has one.
  if (GamesPanel) return;
  for (GameObject* root : scene().roots())
    if (GameObject* p = GameUtils::FindDeepChild(root, "GamesPanel")) {
      GamesPanel = p->id();
      return;
    }
  engine::log::warning("GamesManager: no \"GamesPanel\"");
}

// Replaces any configured maxSize with the current screen height before fitting the slime.
void GamesManager::onEnable() {
  const engine::PixelSize screen = engine::components::Camera::screenSize();
  engine::log::info("Width " + std::to_string(screen.width) + " Hieght " + std::to_string(screen.height));
  maxSize = screen.height;
  SetSlimeScale();
}

void GamesManager::SetSlimeScale() {
  Slimer* s = S();
  if (!s) return;
  const engine::PixelSize screen = engine::components::Camera::screenSize();
  const SlimeScale sc = SlimeScaleFor(screen.width, screen.height, NewX, NewY);
  // The table's sizes suit a camera that frames a 5.2 x 9 body on a 1080 x 1920 screen; this
  // scene frames the controller's own size there, so the table scales it in proportion.
  if (!sceneSize_) sceneSize_ = SlimeScale{s->xSize, s->ySize};
  // Scaling starts from the size saved at the first fit, not from the current one, so repeated
  // fits do not compound. With a scene size of 2.6 x 4.5 on a 1440 x 2960 screen, the table gives
  // 4.8 x 9 and the result is 2.4 x 4.5 each time; starting from 2.4 would shrink the width
  // further.
  s->xSize = sc.xSize * sceneSize_->xSize / REFERENCE_X_SIZE;
  s->ySize = sc.ySize * sceneSize_->ySize / REFERENCE_Y_SIZE;
}

void GamesManager::ShowGamesPanel() {
  if (GameObject* p = Obj(GamesPanel)) p->setActive(true);
}

void GamesManager::HideGamesPanel() {
  if (GameObject* p = Obj(GamesPanel)) p->setActive(false);
}

void GamesManager::ShowMenu() {
  if (Slimer* s = S())
    if (GameObject* m = s->Menu ? scene().resolve(s->Menu) : nullptr) m->setActive(true);
}

void GamesManager::TakePicture() {
  // A throwing photo service is logged and brings the menu back, so the player is not left without
  // controls.
  try {
    // The answer comes in a later frame: this component is looked up again then (it may be gone).
    const engine::CameraPermission p = engine::services().photos().takePicture(
        [sc = &scene(), id = gameObject().id()](std::optional<std::filesystem::path> file) {
          if (auto* g = sc->resolveComponent<GamesManager>(id))
            g->OnPicture(file ? std::optional<std::string>(file->string()) : std::nullopt);
        },
        maxSize);
    engine::log::info("Permission result: " + std::string(engine::cameraPermissionName(p)));
    // Only a denial is handled here; otherwise the outcome comes through the callback.
    if (p == engine::CameraPermission::Denied) {
      ShowPhotoError(scene(), "No pictures can be opened here");
      ShowMenu();
    }
  } catch (const std::exception& e) {
    engine::log::error(e.what());
    ShowMenu();
  }
}

void GamesManager::OnPicture(const std::optional<std::string>& path) {
  engine::log::info("Image path: " + path.value_or(""));
  if (!path) return;  // cancelled: the panel stays open
  auto& photos = engine::services().photos();
  std::optional<engine::PhotoImage> img = photos.loadImage(*path, maxSize);
  Slimer* s = S();
  // A picture that does not load and a missing controller share this branch; the general text is
  // used when the service gives no reason.
  if (!img || !s) {
    engine::log::info("Couldn't load texture from " + *path);
    const std::string why = photos.lastError();
    ShowPhotoError(scene(), why.empty() ? "This picture cannot be opened" : why);
  } else {
    engine::log::info("Load Image into slime True");
    engine::log::info("Texure Width " + std::to_string(img->width) + " Texure Hieght " + std::to_string(img->height));
    // Named as a player's texture, so the slime file carries the photo's pixels.
    auto texture = engine::Texture::fromImage(engine::Image{img->width, img->height, std::move(img->rgba)},
                                              std::string(SlimeStorage::USER_TEXTURE));
    // Clamping keeps the opposite edge of the photo from showing where coordinates leave the 0 to
    // 1 range.
    texture->setWrapMode(engine::WrapMode::Clamp);
    // Playing comes first because SavePhoto saves the slime that this call has just set up.
    SlimeCollection::For(*s).PlaySlimeWithIndexPhoto(PHOTO_SLIME_INDEX, texture);
    PhotoSlimes::For(*s).SavePhoto("");
  }
  // Reached after success and failure alike.
  HideGamesPanel();
}

void GamesManager::RewardedAddOpenGallery() {
  auto& ads = engine::services().ads();
  if (ads.isRewardedVideoAvailable()) {
    // As in TakePicture, the component is looked up again when the video ends; if it is gone, the
    // result is dropped.
    ads.showRewardedVideo([sc = &scene(), id = gameObject().id()](bool rewarded) {
      if (auto* g = sc->resolveComponent<GamesManager>(id)) g->onComleteReward(rewarded);
    });
    return;
  }
  // The settings panel's notice: shown over the play controls, the hint hidden.
  GameObject* notice = nullptr;
  for (GameObject* root : scene().roots())
    if ((notice = GameUtils::FindDeepChild(root, "VideoNotAvailable"))) break;
  if (notice)
    notice->setActive(true);
  else
    engine::log::warning("GamesManager: no \"VideoNotAvailable\" notice");
  // Without a controller the notice is still shown, but the panels stay as they are.
  if (Slimer* s = S()) {
    if (GameObject* o = s->OnboardPanel ? scene().resolve(s->OnboardPanel) : nullptr) o->setActive(false);
    if (GameObject* o = s->PlayPanel ? scene().resolve(s->PlayPanel) : nullptr) o->setActive(true);
  }
}

// A video broken off early changes nothing: no picture is asked for and the panels stay as they
// are.
void GamesManager::onComleteReward(bool value) {
  if (value) TakePicture();
}

// The strings are the registered names, independent of the C++ ones, so renaming a member here
// does not require changing its string.
void GamesManager::describe(engine::ComponentInfo& info) {
  info.field("GamesPanel", &GamesManager::GamesPanel)
      .field("NewX", &GamesManager::NewX)
      .field("NewY", &GamesManager::NewY)
      .field("maxSize", &GamesManager::maxSize)
      .operation("SetSlimeScale", &GamesManager::SetSlimeScale)
      .operation("ShowGamesPanel", &GamesManager::ShowGamesPanel)
      .operation("HideGamesPanel", &GamesManager::HideGamesPanel)
      .operation("TakePicture", &GamesManager::TakePicture)
      .operation("RewardedAddOpenGallery", &GamesManager::RewardedAddOpenGallery)
      .operation("onComleteReward", &GamesManager::onComleteReward);
}

// The creation functions keep a reference to the context, so it must live as long as components
// can be made from this registry.
void RegisterPhotoComponents(engine::Registry& registry, GameContext& context) {
  AddGameComponent<GamesManager>(registry, "GamesManager", context);
  AddGameComponent<PhotoSlimes>(registry, "PhotoSlimes", context);
  AddGameComponent<PhotoPicker>(registry, "PhotoPicker", context);
}

}  // namespace game
