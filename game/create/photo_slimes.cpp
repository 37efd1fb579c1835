/*
 * Puts a picked photo onto the slime and saves the result. The photo choice shows an explanation
 * the first time, then asks the photo source for a file; update polls that source, and the answer
 * passes through OnGreenscreenPicture to SetGreenscreen. There the photo is cropped to the size of
 * the body texture, averaged with the slime's colours and set on the material. Denied access, no
 * file, or a picture that cannot be loaded or fitted calls SetGreenscreen with null, which cancels
 * the create workflow. SavePhoto is a separate step that writes slime, icon and list.
 */
#include "game/create/photo_slimes.h"

#include <algorithm>

#include "engine/components/camera.h"
#include "engine/components/mesh_renderer.h"
#include "engine/core/binding.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/gfx/material.h"
#include "engine/gfx/texture_scaler.h"
#include "engine/services/files.h"
#include "engine/services/folders.h"
#include "engine/services/services.h"
#include "engine/ui/graphics.h"
#include "game/collection/slime_collection.h"
#include "game/data/slime_storage.h"
#include "game/play/slime_apply.h"
#include "game/sim/slimer.h"
#include "game/util/scene_utils.h"

namespace game {

using engine::GameObject;

namespace {

void Show(GameObject* o, bool on) {
  if (o) o->setActive(on);
}

GameObject* Obj(Slimer& s, engine::ObjectId id) { return id ? s.scene().resolve(id) : nullptr; }

// Maximum edge of a picked picture: the screen height, as the games panel uses.
int PickedPictureLimit() { return std::max(256, engine::components::Camera::screenSize().height); }

}  // namespace

void ShowPhotoError(engine::Scene& scene, const std::string& message) {
  // Logged before the panel is looked for, so the message is kept even in a scene without one.
  engine::log::warning("Photo: " + message);
  GameObject* panel = nullptr;
  for (GameObject* root : scene.roots())
    if ((panel = GameUtils::FindDeepChild(root, "PhotoErrorPanel"))) break;
  if (!panel) return;
  if (GameObject* t = GameUtils::FindDeepChild(panel, "PhotoErrorText"))
    if (auto* text = t->getComponent<engine::ui::Text>()) text->setText(message);
  panel->setActive(true);
}

// Goes through all roots without stopping, whereas ShowPhotoError opens the first panel it finds.
void PhotoSlimes::OnPhotoErrorClose() {
  for (GameObject* root : scene().roots())
    if (GameObject* p = GameUtils::FindDeepChild(root, "PhotoErrorPanel")) p->setActive(false);
}

PhotoSlimes& PhotoSlimes::For(Slimer& slimer) {
  // Reuses the component already on the object, so repeated calls share one set of callbacks. A
  // new one gets the controller's context, without which S() gives null and the photo operations
  // return early.
  if (auto* c = slimer.gameObject().getComponent<PhotoSlimes>()) return *c;
  auto* c = slimer.gameObject().addComponent<PhotoSlimes>();
  if (slimer.context) c->SetContext(*slimer.context);
  return *c;
}

// The photo source's answers arrive between frames.
void PhotoSlimes::update() { engine::services().photos().poll(); }

void PhotoSlimes::OnCreateGreenscreen() {
  Slimer* s = S();
  if (!s) return;
  // The preference is set to 1 by OnGreenscreenLoad, so from then on the explanation is skipped
  // and the picker opens straight away.
  if (engine::services().preferences().getInt("GreenScreen", 0) != 0) {
    OnGreenscreenLoad();
    return;
  }
  Show(Obj(*s, s->GreenScreenOnboardPanel), true);
}

void PhotoSlimes::OnGreenscreenLoad() {
  Slimer* s = S();
  if (!s) return;
  engine::services().preferences().setInt("GreenScreen", 1);
  s->createState = "GreenSelect";
  Show(Obj(*s, s->GreenScreenOnboardPanel), false);
  // The desktop's picker stands in for the phone's gallery (LoadMobileImage does nothing).
  LoadDebugImage(false);
}

namespace {
// The create workflow's own operation, when its component sits beside this one.
bool CallCreateWorkflow(engine::Component& self, std::string_view operation) {
  // Found by its registered name, so this file needs no include of the workflow's class. The name
  // and the operation strings must match those registered in slime_create.cpp. False tells the
  // caller to use its own fallback.
  engine::Component* create = self.gameObject().getComponent("SlimeCreate");
  return create && engine::callOperation(*create, operation);
}
}  // namespace

void PhotoSlimes::OnGreenscreenCancel() {
  Slimer* s = S();
  if (!s) return;
  Show(Obj(*s, s->GreenScreenOnboardPanel), false);
  // Tried in order: the callback, then the operation of the component beside this one, then just a
  // log line.
  if (onCreateStart)
    onCreateStart();
  else if (!CallCreateWorkflow(*this, "OnCreateStart"))
    engine::log::info("PhotoSlimes: the create workflow's start is not wired yet");
}

void PhotoSlimes::LoadMobileImage(bool) {}

void PhotoSlimes::LoadDebugImage(bool) {
  auto& photos = engine::services().photos();
  const engine::CameraPermission p = photos.takePicture(
      [sc = &scene(), id = gameObject().id()](std::optional<std::filesystem::path> file) {
        if (auto* ps = sc->resolveComponent<PhotoSlimes>(id)) ps->OnGreenscreenPicture(file);
      },
      PickedPictureLimit());
  if (p == engine::CameraPermission::Denied) {
    ShowPhotoError(scene(), "No pictures can be opened here");
    // A refusal is treated like a cancelled pick, so the workflow does not stay waiting for a
    // picture.
    SetGreenscreen(nullptr);
  }
}

void PhotoSlimes::OnGreenscreenPicture(const std::optional<std::filesystem::path>& file) {
  if (!file) {
    SetGreenscreen(nullptr);
    return;
  }
  auto& photos = engine::services().photos();
  std::optional<engine::PhotoImage> img = photos.loadImage(*file, PickedPictureLimit());
  if (!img) {
    engine::log::warning("Couldn't load texture from " + file->string());
    // The reason is read right after the failed load, before another request can change it.
    const std::string why = photos.lastError();
    ShowPhotoError(scene(), why.empty() ? "This picture cannot be opened" : why);
    SetGreenscreen(nullptr);
    return;
  }
  engine::Image image{img->width, img->height, std::move(img->rgba)};
  SetGreenscreen(engine::Texture::fromImage(std::move(image), "picked"));
}

void PhotoSlimes::SetGreenscreen(std::shared_ptr<engine::Texture> texture) {
  Slimer* s = S();
  if (!s) return;
  if (!texture) {
    // The callback wins, then the SlimeCreate operation; the steps below run only when neither
    // took the cancel.
    if (onCreateCancel) {
      onCreateCancel();
      return;
    }
    if (CallCreateWorkflow(*this, "OnCreateCancel")) return;
    // The workflow's cancel: its panels closed, the selection screen and the menu shown.
    s->InCreateSlime = false;
    s->gameObject().transform().setLocalScale({1, 1, 1});
    for (engine::ObjectId id : {s->SlimeQuitPanel, s->GreenScreenOnboardPanel, s->CreatePanel, s->Bowl})
      Show(Obj(*s, id), false);
    SlimeCollection::For(*s).OnShowSlimeSelection();
    s->isCreateActive = false;
    Show(Obj(*s, s->Menu), true);
    return;
  }
  auto* renderer = s->bodyRenderer();
  engine::Material* material = renderer ? renderer->material() : nullptr;
  if (!material) {
    engine::log::error("SetGreenscreen: the slime has no material");
    return;
  }
  const std::shared_ptr<engine::Texture> current = material->mainTexture();
  // The photo takes the size of the texture it replaces; a missing texture or a zero size falls
  // back to 1024.
  const int w = current && current->width() > 0 ? current->width() : 1024;
  const int h = current && current->height() > 0 ? current->height() : 1024;
  std::shared_ptr<engine::Texture> fitted = engine::TextureScaler::CropAndScale(*texture, w, h);
  if (!fitted) {
    ShowPhotoError(scene(), "The picture could not be fitted to the slime");
    // Re-enters with null, which takes the cancel branch above and goes no deeper.
    SetGreenscreen(nullptr);
    return;
  }
  // Clamping keeps the opposite edge of the photo from bleeding in at the border.
  fitted->setWrapMode(engine::WrapMode::Clamp);
  fitted->setFilterMode(engine::FilterMode::Bilinear);  // shown at about its own size: no mip levels
  fitted->setName(std::string(SlimeStorage::USER_TEXTURE));
  // Half the photo, half the slime's own colours as last recoloured.
  engine::Image& px = fitted->mutableImage();
  // The blend runs byte by byte, so both buffers need the same length: 1024x1024 with four bytes
  // per pixel is 4194304. On a mismatch the photo is used unblended.
  if (s->reusablePixels.size() == px.pixels.size()) {
    for (size_t i = 0; i < px.pixels.size(); ++i)
      px.pixels[i] = static_cast<uint8_t>((px.pixels[i] + s->reusablePixels[i]) / 2);
  } else {
    engine::log::warningf("SetGreenscreen: the slime's colours ({} bytes) do not match the picture ({}x{}); not blended",
                          s->reusablePixels.size(), w, h);
  }
  // Comes after the last pixel write, so the texture shown includes the blend.
  fitted->apply();
  material->setMainTexture(fitted);
  // The photo takes the place of the base and colour steps, so the workflow goes on with the
  // choice of objects.
  if (GameObject* create = Obj(*s, s->CreatePanel))
    Show(GameUtils::FindDeepChild(create, "CreateChildrenPanel"), true);
}

std::string PhotoSlimes::SavePhoto(const std::string& label) {
  Slimer* s = S();
  if (!s) return {};
  // A photo just played was stored under a fresh user name: the slime takes that name too, so
  // its file, icon and photo belong together.
  std::error_code ec;
  // True for a name with the user prefix that has a stored texture but no slime file yet. If the
  // slime file exists as well, the slime was saved before and a new name is made from label, so
  // the earlier one is not overwritten.
  const bool photoJustStored = s->slimeName.rfind("__user_", 0) == 0 &&
                               std::filesystem::exists(SlimeStorage::GetPersistentTexuresFname(s->slimeName), ec) &&
                               !std::filesystem::exists(SlimeStorage::GetPersistentFname(s->slimeName), ec);
  s->slimeName = photoJustStored ? s->slimeName : SlimeStorage::CreateUserFname(label);
  if (!SlimeStorage::Save(SlimeStorage::GetPersistentFname(s->slimeName), CaptureSlimeData(*s))) {
    ShowPhotoError(scene(), "The photo slime could not be saved");
    return {};
  }
  SlimeCollection& c = SlimeCollection::For(*s);
  c.SaveIcon(SlimeStorage::GetPersistentIconFname(s->slimeName));
  // Rebuilt after the slime and icon writes, so the new slime can be in the list.
  c.CreateSlimeList();
  return s->slimeName;
}

void PhotoSlimes::describe(engine::ComponentInfo& info) {
  // The strings are the names by which scene data and callOperation reach these methods, so
  // renaming a method must leave its string alone.
  info.operation("OnCreateGreenscreen", &PhotoSlimes::OnCreateGreenscreen)
      .operation("OnGreenscreenLoad", &PhotoSlimes::OnGreenscreenLoad)
      .operation("OnGreenscreenCancel", &PhotoSlimes::OnGreenscreenCancel)
      .operation("LoadMobileImage", &PhotoSlimes::LoadMobileImage)
      .operation("LoadDebugImage", &PhotoSlimes::LoadDebugImage)
      .operation("OnPhotoErrorClose", &PhotoSlimes::OnPhotoErrorClose);
}

}  // namespace game
