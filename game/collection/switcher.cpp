/*
 * Switches the live slime from one definition to another and moves the screens around it. The
 * paths share one core: find a definition (a stored one by name or a built-in one by index), Apply
 * it to the body, then DressBody with material, sound and colour. Bad names and indices are turned
 * away before Apply, so the body on screen stays as it was. State lives in the controller and is
 * written through the view's references, while the player's last choice is kept in the preferences
 * under "slimeName". The photo paths also read or write a texture file named after the slime.
 */
#include "game/collection/switcher.h"

#include "engine/components/audio_source.h"
#include "engine/components/camera.h"
#include "engine/components/context.h"
#include "engine/components/mesh_renderer.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/math3d.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/gfx/image.h"
#include "engine/input/input.h"
#include "engine/services/files.h"
#include "engine/services/folders.h"
#include "engine/services/services.h"
#include "engine/ui/animator.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/collection/catalogue.h"
#include "game/collection/collection_util.h"
#include "game/collection/elapsed_timer.h"
#include "game/data/slime_storage.h"
#include "game/play/slime_apply.h"
#include "game/util/game_utils.h"
#include "game/util/scene_utils.h"

namespace game::switcher {

using collection::Obj;
using collection::SafeName;
using collection::Show;
using engine::GameObject;

namespace {

// Does nothing outside the demo. With both animation flags set, PlayDemoAnimtion wins; with
// neither, the panel is left as it was.
void PlayHandAnimation(engine::Scene& sc, const SwitchSlimeView& s, const GameConstants& flags) {
  if (!flags.IsDemo) return;
  const char* state = flags.PlayDemoAnimtion      ? "DemoFinger1"
                      : flags.PlayDefaultAnimtion ? "FingerSwipe"
                                                  : nullptr;
  if (!state) return;
  GameObject* onboard = Obj(sc, s.OnboardPanel);
  if (!onboard) return;
  onboard->setActive(true);
  if (auto* anim = onboard->getComponent<engine::ui::Animator>()) anim->Play(state, 0, 0);
}

// Only x, y and z of the stored rotation are read, and they are taken as Euler angles whatever the
// type's name says.
void LightFromDefinition(engine::Scene& sc, const SwitchSlimeView& s, const SlimeData& d) {
  GameObject* light = Obj(sc, s.DirectionalLight);
  if (!light) return;
  const SerializableQuaternion& r = d.lightLocalRotation;
  light->transform().setRotation(engine::fromEuler({r.x, r.y, r.z}));
}

// The gate for the built-in list: callers return on false before they index slimeData, so nothing
// has changed by then.
bool IsBuiltin(const SwitchSlimeView& s, int index, const char* what) {
  if (index >= 0 && index < static_cast<int>(s.slimeData.size())) return true;
  engine::log::errorf("{}: no built-in slime {}", what, index);
  return false;
}

// The materials are a separate list that may be shorter than slimeData, so an index that passed
// IsBuiltin can still give null here; callers must test the result.
std::shared_ptr<engine::Material> BuiltinMaterial(const SwitchSlimeView& s, int index) {
  return index >= 0 && index < static_cast<int>(s.SlimeMaterials.size()) ? s.SlimeMaterials[index] : nullptr;
}

void SetTargetFrameRate(engine::Scene& sc, int fps) { sc.engine().time().setTargetFrameRate(fps); }

// Turns the texture into a readable copy, encodes that as JPEG and writes it in one atomic step. A
// failure is only logged, so the slime still plays with the photo in memory.
void StorePhotoTexture(const std::string& name, engine::Texture& texture) {
  std::shared_ptr<engine::Texture> readable = GameUtils::TextureToReadable(texture);
  std::optional<std::vector<uint8_t>> jpeg =
      readable ? engine::encodeJpeg(readable->image(), collection::ICON_QUALITY) : std::nullopt;
  const auto path = SlimeStorage::GetPersistentTexuresFname(name);
  // A failed copy and a failed encoding both arrive here as an empty jpeg and share one error
  // message.
  const engine::FileStatus st =
      jpeg ? engine::writeFileAtomic(path, std::string_view(reinterpret_cast<const char*>(jpeg->data()), jpeg->size()))
           : engine::FileStatus::failure("the photo does not encode as JPEG");
  if (!st) engine::log::errorf("Unable to write the photo texture {}: {}", path.string(), st.error);
}

// A file that does not exist is no error for remove, so slimes without a photo or icon pass
// silently; the error_code form keeps other failures from throwing.
void DeleteQuietly(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::remove(p, ec);
  if (ec) engine::log::warningf("Unable to delete {}: {}", p.string(), ec.message());
}

}  // namespace

// Returns false before the body is touched when no definition is found.
bool Load(engine::Scene&, const SwitchSlimeView& s, const std::string& name) {
  std::optional<SlimeData> d = SlimeStorage::GetCurrentSlime(name);
  if (!d) return false;
  Apply(*d, s.body);
  // The body is dressed as for every other switch: the definition's base material, sound, colour.
  DressBody(s.body, s.defaultSlimeIndex, *d, d->SoundIndex);
  // A photo slime finds its photo under its own name.
  std::error_code ec;
  // The photo goes on last, because DressBody sets the base material that carries it. A name that
  // sanitizes to nothing skips the photo, and the error_code form of the file check does not
  // throw.
  const std::string safe = SanitizeSlimeName(name, false);
  if (!safe.empty() && std::filesystem::is_regular_file(SlimeStorage::GetPersistentTexuresFname(safe), ec))
    if (auto* r = s.body.bodyRenderer(); r && r->material()) r->material()->setMainTexture(GetCurrentTexture(safe));
  return true;
}

// Name, label and start sound follow the request even when no definition loads; only the return
// value tells the two cases apart.
bool ChangeSlime(engine::Scene& sc, const SwitchSlimeView& s, const std::string& name) {
  s.slimeName = name;
  const bool loaded = Load(sc, s, name);
  if (!loaded) engine::log::warningf("Unable to load slime {}; the current slime stays", name);
  s.displayLabel = GetSlimeLabel(name);
  if (s.audioSlimeStart) s.audioSlimeStart->play();
  return loaded;
}

// The order matters: ChangeSlime sets slimeName, which the analytics event below reads.
void OnChangeSlime(engine::Scene& sc, const SwitchSlimeView& s, const SlimeUIElement& entry,
                   const std::vector<SlimeUIElement>& entries) {
  auto& prefs = engine::services().preferences();
  // 1 to 4.
  Show(Obj(sc, s.PlayPanel), true);
  ChangeSlime(sc, s, entry.name);
  prefs.setString("slimeName", entry.name);
  entry.Use();
  // 5.
  const std::string_view user = SlimeStorage::USER_SLIME_PREFIX;
  int32_t purchased = 0, users = 0;
  // Free catalogue entries count in neither total. A grid of two user slimes, three free ones and
  // one bought one gives users 2 and purchased 1.
  for (const SlimeUIElement& e : entries) {
    const bool isUser = e.name.starts_with(user);
    if (isUser)
      ++users;
    else if (e.cost > 0 && e.IsPurchased())
      ++purchased;
  }
  // A player's own slime is reported just as "user", so the name of its file stays out of the
  // event.
  AnalyticsEvent("ChangeSlime", {{"slime", s.slimeName.starts_with(user) ? std::string("user") : s.slimeName},
                                 {"FPS", int32_t{s.roundedFps}},
                                 {"purchased", purchased},
                                 {"user", users}});
  // 6, 7.
  Show(Obj(sc, s.SlimeSelectPanel), false);
  Show(Obj(sc, s.InfoPanel), true);
  // Position, scale and camera size go back to their starting values, so a zoom or shift from
  // earlier does not carry over to the new slime.
  s.transform.setPosition({0, 0, 0});
  s.transform.setLocalScale({1, 1, 1});
  if (s.mainCamera) s.mainCamera->orthographicSize = s.initialCameraSize;
  // Play runs at 30 frames a second; OnShowSlimeSelection raises it to 60.
  SetTargetFrameRate(sc, 30);
}

// Sets currentSlime but leaves slimeName and defaultSlimeIndex alone, unlike the photo variant.
void PlaySlimeWithIndex(engine::Scene& sc, const SwitchSlimeView& s, const GameConstants& flags, int index) {
  if (!IsBuiltin(s, index, "PlaySlimeWithIndex")) return;
  PlayHandAnimation(sc, s, flags);
  Show(Obj(sc, s.PlayPanel), true);
  s.SlimeIsInMove = true;
  Show(Obj(sc, s.OnboardPanel), true);
  Show(Obj(sc, s.Menu), false);
  SlimeData& d = s.slimeData[index];
  Apply(d, s.body);
  DressBody(s.body, index, d, d.SoundIndex);
  LightFromDefinition(sc, s, d);
  s.currentSlime = index;
}

// In the demo the hand animation replaces the play controls; otherwise the onboarding and play
// panels are both shown.
void PlaySlimeWithIndexPhoto(engine::Scene& sc, const SwitchSlimeView& s, const GameConstants& flags, int index,
                             std::shared_ptr<engine::Texture> texture) {
  if (!IsBuiltin(s, index, "PlaySlimeWithIndexPhoto")) return;
  if (flags.IsDemo) {
    PlayHandAnimation(sc, s, flags);
    Show(Obj(sc, s.PlayPanel), false);
  } else {
    Show(Obj(sc, s.OnboardPanel), true);
    Show(Obj(sc, s.PlayPanel), true);
  }
  Show(Obj(sc, s.Menu), false);
  SlimeData& d = s.slimeData[index];
  Apply(d, s.body);
  // This is the shared built-in material, not a copy, so the photo stays on it after this call
  // until another texture is set.
  if (auto m = BuiltinMaterial(s, index); m && texture) m->setTexture("_MainTex", texture);
  // The new name must be in place before the photo is stored, since the texture file is named
  // after it.
  s.slimeName = SlimeStorage::CreateUserFname("");
  if (texture) StorePhotoTexture(s.slimeName, *texture);
  DressBody(s.body, index, d, d.SoundIndex);
  LightFromDefinition(sc, s, d);
  s.currentSlime = index;
  // The base index moves too, so LoadDefaultSlime and PlaySelectedPhotoSlime work from this slime
  // afterwards.
  s.defaultSlimeIndex = index;
}

void PlaySelectedSlime(engine::Scene& sc, const SwitchSlimeView& s, const std::string& objectName) {
  Show(Obj(sc, s.Loading), true);
  engine::log::info("Name of current slime is " + objectName);
  const std::optional<std::string> name = SafeName(objectName, "PlaySelectedSlime");
  // A name that SafeName refuses and a name without a definition both end as an empty d and take
  // the same way out.
  std::optional<SlimeData> d = name ? SlimeStorage::GetCurrentSlime(*name) : std::nullopt;
  if (!d) {
    // Nothing to play: the current slime stays on screen.
    engine::log::warningf("PlaySelectedSlime: no definition for \"{}\"; the current slime stays", objectName);
    Show(Obj(sc, s.Loading), false);
    return;
  }
  engine::log::info("child name is " + d->childObject.value_or(""));
  // The stored child count is replaced by the controller's own before Apply reads the definition;
  // d is a local copy, so the change is not saved.
  d->childCount = s.MyChildCount;
  Apply(*d, s.body);
  if (d->childObject) ApplyChildren(*d, s.body);
  DressBody(s.body, s.defaultSlimeIndex, *d, d->SoundIndex);
  Show(Obj(sc, s.Menu), false);
  Show(Obj(sc, s.Loading), false);
  s.SlimeIsInMove = true;
}

void PlaySelectedPhotoSlime(engine::Scene& sc, const SwitchSlimeView& s, const std::string& objectName) {
  engine::log::info("Name of current slime is " + objectName);
  const std::optional<std::string> name = SafeName(objectName, "PlaySelectedPhotoSlime");
  std::optional<SlimeData> d = name ? SlimeStorage::GetCurrentSlime(*name) : std::nullopt;
  if (!d) {
    engine::log::warningf("PlaySelectedPhotoSlime: no definition for \"{}\"; the current slime stays", objectName);
    Show(Obj(sc, s.Loading), false);
    return;
  }
  // Unlike PlaySelectedSlime, this applies no child objects and does not raise the loading panel
  // itself.
  Apply(*d, s.body);
  const int i = s.defaultSlimeIndex;
  // The photo goes onto the built-in material of the base index. If the index has no material the
  // photo is skipped and the slime still plays.
  if (auto m = BuiltinMaterial(s, i)) m->setTexture("_MainTex", GetCurrentTexture(*name));
  DressBody(s.body, i, *d, d->SoundIndex);
  Show(Obj(sc, s.Menu), false);
  s.SlimeIsInMove = true;
}

// A read error is logged but does not end the call: with no bytes the decoder is skipped and the
// placeholder is returned, as it is for bytes that do not decode.
std::shared_ptr<engine::Texture> GetCurrentTexture(const std::string& name) {
  const auto path = SlimeStorage::GetPersistentTexuresFname(SanitizeSlimeName(name, false));
  const UrlLoadResult r = GameUtils::ReadFromFile(path.string());
  if (!r.error.empty()) engine::log::warningf("Error loading icon file - {}: {}", path.string(), r.error);
  std::optional<engine::Image> img =
      r.bytes.empty() ? std::nullopt
                      : engine::decodeImage(std::span<const uint8_t>(
                            reinterpret_cast<const uint8_t*>(r.bytes.data()), r.bytes.size()));
  return img ? engine::Texture::fromImage(std::move(*img), name) : collection::Placeholder(name);
}

// A base index outside the built-in list is logged and leaves the body as it is.
void LoadDefaultSlime(const SwitchSlimeView& s) {
  const int i = s.defaultSlimeIndex;
  if (!IsBuiltin(s, i, "LoadDefaultSlime")) return;
  SlimeData& d = s.slimeData[i];
  Apply(d, s.body, false);
  DressBody(s.body, i, d, d.SoundIndex);
}

void OnShowSlimeSelection(engine::Scene& sc, const SwitchSlimeView& s, const std::function<void()>& openRatingDialog) {
  auto& prefs = engine::services().preferences();
  prefs.save();
  if (GameObject* a = Obj(sc, s.InfoPanelAnim))
    if (auto* anim = a->getComponent<engine::ui::Animator>()) anim->SetBool("IsActive", false);
  SetTargetFrameRate(sc, 60);
  const bool shift = engine::folders().authoring && engine::components::input().keyboard().held("LeftShift");
  // The limit is strict: exactly 180 seconds does not open the dialog, 180.5 does, provided no
  // rating is stored. Holding left shift in an authoring setup opens it regardless.
  if ((s.slimeMoveTime > 180.f && prefs.getInt("Rating", 0) == 0) || shift) {
    // Reset before the dialog opens, so an unrated player is asked again only after more than
    // another 180 seconds of play.
    s.slimeMoveTime = 0;
    openRatingDialog();
  }
  Show(Obj(sc, s.SlimeSelectPanel), false);
  if (s.mainCamera) s.mainCamera->orthographicSize = s.initialCameraSize;
}

void OpenDeletePanel(engine::Scene& sc, const SwitchSlimeView& s, const SlimeUIElement& entry,
                     std::function<void()> onYes) {
  GameObject* panel = Obj(sc, s.SlimeDeletePanel);
  if (!panel) {
    engine::log::error("OnDeleteSlimeClick: no \"SlimeDeletePanel\"");
    return;
  }
  if (GameObject* o = GameUtils::FindDeepChild(panel, "DeleteImage"))
    if (auto* img = o->getComponent<engine::ui::Image>()) img->setTexture(entry.texture);
  panel->setActive(true);
  if (GameObject* o = GameUtils::FindDeepChild(panel, "YesButton"))
    if (auto* yes = o->getComponent<engine::ui::Button>()) {
      // The panel is reused for each entry, so old handlers must go first. Otherwise opening it
      // for one slime, then for another, would make a single yes run both deletions.
      yes->onClick.clear();
      yes->removeAllListeners();
      yes->addListener(std::move(onYes));
    }
}

void DeleteSlime(engine::Scene& sc, const SwitchSlimeView& s, const SlimeUIElement& entry, bool photo) {
  const std::string name = SanitizeSlimeName(entry.name, false);
  // If nothing is left of the name after sanitizing, no path is built and no file is removed, but
  // the panel still closes.
  if (!name.empty()) {
    DeleteQuietly(SlimeStorage::GetPersistentIconFname(name));
    DeleteQuietly(photo ? SlimeStorage::GetPersistentPhotoFname(name) : SlimeStorage::GetPersistentFname(name));
    DeleteQuietly(SlimeStorage::GetPersistentTexuresFname(name));  // a photo slime's photo goes with it
  }
  Show(Obj(sc, s.SlimeDeletePanel), false);
  // The stored choice is reset whichever slime was deleted, so it cannot keep naming a removed
  // file.
  engine::services().preferences().setString("slimeName", "_default");
}

}  // namespace game::switcher
