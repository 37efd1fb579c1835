#include "game/collection/slime_collection.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <limits>
#include <thread>

#include "engine/components/audio_source.h"
#include "engine/components/camera.h"
#include "engine/components/context.h"
#include "engine/components/light.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math3d.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/gfx/image.h"
#include "engine/input/input.h"
#include "engine/services/files.h"
#include "engine/services/folders.h"
#include "engine/services/services.h"
#include "engine/ui/animator.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "game/ads/placements.h"
#include "game/collection/catalogue.h"
#include "game/collection/elapsed_timer.h"
#include "game/data/apply/slime_apply.h"
#include "game/data/slime_storage.h"
#include "game/sim/slimer.h"
#include "game/util/game_utils.h"
#include "game/util/scene_utils.h"

namespace game {

using engine::GameObject;
using engine::ObjectId;

namespace {

constexpr int ICON_SIZE = 256;
constexpr int ICON_QUALITY = 75;
constexpr int POP_DIFFERENCE = 1100;
constexpr std::string_view TRAIN_SLIME = "sticky-blue";

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::shared_ptr<engine::Texture> Placeholder(std::string name) {
  return engine::Texture::fromImage(engine::Image::filled(2, 2, 205, 205, 205, 255), std::move(name));
}

void SetText(GameObject* o, const std::string& s) {
  if (!o) return;
  if (auto* t = o->getComponent<engine::ui::Text>()) t->setText(s);
}

void Show(GameObject* o, bool on) {
  if (o) o->setActive(on);
}

/// A name given by a control or a field, refused when it would leave its folders.
std::optional<std::string> SafeName(std::string_view name, std::string_view what) {
  const std::string_view trimmed = TrimSpaces(name);
  std::string safe = SanitizeSlimeName(trimmed, false);
  if (safe.empty() || safe != trimmed) {
    engine::log::errorf("{}: refused slime name \"{}\"", what, name);
    return std::nullopt;
  }
  return safe;
}

/// One planned grid entry: its line's name and price, and where its icon comes from.
struct PlannedEntry {
  std::string name;
  int32_t cost = 0;
  bool deletable = false;
  std::filesystem::path iconPath;
  std::optional<engine::Image> icon;  // decoded
  std::string readError;              // why the icon file could not be read
};

/// Reads and decodes the icons, on worker threads when there are several.
void DecodeIcons(std::vector<PlannedEntry*>& entries, int threads) {
  auto work = [&](size_t i) {
    PlannedEntry& e = *entries[i];
    engine::FileBytes f = engine::readFile(e.iconPath);
    if (!f) {
      e.readError = f.error;
      return;
    }
    e.icon = engine::decodeImage(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(f.bytes.data()), f.bytes.size()));
  };
  const size_t n = entries.size();
  size_t workers = threads > 0 ? static_cast<size_t>(threads)
                               : std::min<size_t>(8, std::max(1u, std::thread::hardware_concurrency()));
  workers = std::min(workers, (n + 3) / 4);
  if (workers <= 1) {
    for (size_t i = 0; i < n; ++i) work(i);
    return;
  }
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  pool.reserve(workers);
  for (size_t w = 0; w < workers; ++w)
    pool.emplace_back([&] {
      for (size_t i = next++; i < n; i = next++) work(i);
    });
  for (auto& t : pool) t.join();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation and the controller's seams

void SlimeCollection::onCreate() { instance = this; }

void SlimeCollection::onDestroy() {
  if (instance == this) instance = nullptr;
}

SlimeCollection& SlimeCollection::For(Slimer& slimer) {
  if (instance && &instance->scene() == &slimer.scene() && !instance->gameObject().destroyRequested())
    return *instance;
  if (auto* c = slimer.gameObject().getComponent<SlimeCollection>()) return *c;
  auto* c = slimer.gameObject().addComponent<SlimeCollection>();
  instance = c;
  return *c;
}

Slimer* SlimeCollection::S() const {
  Slimer* s = Slimer::instance;
  if (!s) engine::log::error("SlimeCollection: no slime controller in the scene");
  return s;
}

GameObject* SlimeCollection::Obj(ObjectId id) const { return id ? scene().resolve(id) : nullptr; }

void SlimeCollection::update() {
  // The grid's display states follow the balance each time the selection screen comes up.
  Slimer* s = Slimer::instance;
  // The balance is on screen from the first frame (start-up reads it after the grid is built).
  if (s && !creditShown_) {
    creditShown_ = true;
    SetText(Obj(s->CreditText), FormatCredit(s->credits));
  }
  GameObject* panel = s ? Obj(s->SlimeSelectPanel) : nullptr;
  const bool shown = panel && panel->activeInHierarchy();
  if (shown && !selectShown_) RefreshDisplayStates();
  selectShown_ = shown;
}

void SlimeCollection::RefreshDisplayStates() {
  Slimer* s = Slimer::instance;
  if (!s) return;
  for (const SlimeUIElement& e : slimeListElems) e.SetDisplay(s->credits);
}

void SlimeCollection::ShowSlimeSelection() {
  Slimer* s = S();
  if (!s) return;
  RefreshDisplayStates();
  Show(Obj(s->SlimeSelectPanel), true);
  selectShown_ = Obj(s->SlimeSelectPanel) && Obj(s->SlimeSelectPanel)->activeInHierarchy();
}

void SlimeCollection::HideSlimeSelection() {
  Slimer* s = S();
  if (!s) return;
  Show(Obj(s->SlimeSelectPanel), false);
  time().setTargetFrameRate(30);
}

// ---------------------------------------------------------------------------------------------
// Selection grid

void SlimeCollection::CreateSlimeList() { BuildGrid(false); }

void SlimeCollection::CreatePhotoList() { BuildGrid(true); }

void SlimeCollection::BuildGrid(bool photo) {
  Slimer* s = S();
  if (!s) return;
  engine::Scene& sc = scene();
  const engine::Folders& folders = engine::folders();
  lastBuild = {};

  // 1. A new grid.
  slimeListElems.clear();
  categories.clear();
  trainSlime.reset();
  GameObject* grid = Obj(photo ? s->PhotoGrid : s->SlimeGrid);
  if (!grid) {
    engine::log::errorf("CreateSlimeList: no \"{}\"", photo ? "PhotoGrid" : "SlimeGrid");
    return;
  }
  for (GameObject* child : std::vector<GameObject*>(grid->children())) {
    child->setActive(false);
    GameUtils::SafeDestroy(child);
  }

  // 2, 3. The item list.
  const std::string ext = photo ? ".Photo" : ".slm";
  std::vector<std::string> playerNames;
  for (const auto& file : engine::listFiles(
           photo ? SlimeStorage::GetPersistentFilePathPhoto() : SlimeStorage::GetPersistentFilePath(), ext)) {
    std::string name = SanitizeSlimeName(file.filename().string());
    if (!name.empty()) playerNames.push_back(std::move(name));
  }
  const UrlLoadResult list = GameUtils::ReadFromFile((folders.appFiles / SLIME_LIST_FILE).string());
  const CatalogueLines lines = SplitCatalogueList(list.error.empty() ? list.text() : std::string_view{});
  const std::vector<std::string> items = BuildItemList(playerNames, lines, folders.authoring);

  // 4. Parse the items up to a bad price, so that the icons can be decoded together.
  std::vector<CatalogueItem> parsed;
  std::vector<PlannedEntry> planned;
  parsed.reserve(items.size());
  for (const std::string& line : items) {
    CatalogueItem item = ParseCatalogueItem(line);
    if (item.kind == CatalogueItemKind::Entry && !item.error.empty()) {
      engine::log::error("CreateSlimeList: " + item.error);
      lastBuild.stopped = true;
      break;
    }
    if (item.kind == CatalogueItemKind::Entry) {
      if (item.name.empty()) {
        engine::log::warningf("CreateSlimeList: skipped an entry without a usable name: {}", line);
        continue;
      }
      PlannedEntry p{.name = item.name, .cost = item.price};
      const auto icon = SlimeStorage::GetPersistentIconFname(p.name);
      const auto file =
          photo ? SlimeStorage::GetPersistentPhotoFname(p.name) : SlimeStorage::GetPersistentFname(p.name);
      std::error_code ec;
      p.deletable = std::filesystem::exists(icon, ec) && std::filesystem::exists(file, ec);
      p.iconPath = p.deletable ? icon : SlimeStorage::GetAssetIconFname(p.name);
      planned.push_back(std::move(p));
    }
    parsed.push_back(std::move(item));
  }
  std::vector<PlannedEntry*> toDecode;
  toDecode.reserve(planned.size());
  for (PlannedEntry& p : planned) toDecode.push_back(&p);
  DecodeIcons(toDecode, iconDecodeThreads);

  // The walk: headers, the create button and entries, in item order.
  auto& res = engine().resources();
  GameObject* headerTemplate = Obj(s->SelectionHeader);
  GameObject* entryTemplate = Obj(photo ? s->ListPhoto : s->ListButton);
  GameObject* createTemplate = Obj(s->CreateButton);
  size_t next = 0;
  for (const CatalogueItem& item : parsed) {
    if (item.kind == CatalogueItemKind::Comment) continue;
    if (item.kind == CatalogueItemKind::Header) {
      if (photo) continue;
      if (!headerTemplate) {
        engine::log::error("CreateSlimeList: no \"SelectionHeader\" template");
        continue;
      }
      GameObject* h = sc.instantiate(*headerTemplate, grid);
      if (!h) continue;
      h->setName("Header " + item.title);
      h->setActive(true);
      if (auto* t = h->getComponentInChildren<engine::ui::Text>(true)) t->setText(item.title);
      if (!item.icon.empty()) res.load<engine::Texture>("UI/" + item.icon);  // loaded, not shown
      categories[Lower(item.title)] = h->id();
      ++lastBuild.headers;
      if (item.title == MY_SLIMES_TITLE && createTemplate)
        if (GameObject* c = sc.instantiate(*createTemplate, grid)) c->setActive(true);
      continue;
    }
    PlannedEntry& p = planned[next++];
    std::shared_ptr<engine::Texture> icon;
    if (!p.readError.empty()) {
      engine::log::warningf("Error loading icon file - {}: {}", p.iconPath.string(), p.readError);
    }
    if (p.icon) {
      icon = engine::Texture::fromImage(std::move(*p.icon), p.name);
      ++lastBuild.iconsDecoded;
    } else {
      if (p.readError.empty()) engine::log::warningf("Icon file {} does not decode", p.iconPath.string());
      icon = Placeholder(p.name);
      ++lastBuild.iconsMissing;
    }
    if (!entryTemplate) {
      engine::log::errorf("CreateSlimeList: no \"{}\" template", photo ? "ListPhoto" : "ListButton");
      continue;
    }
    GameObject* button = sc.instantiate(*entryTemplate, grid);
    if (!button) continue;
    button->setActive(true);
    SlimeUIElement entry(p.name, *button, std::move(icon), p.cost);
    entry.AddSelectAction([entry] {
      if (instance) instance->OnChangeSlime(entry);
    });
    entry.AddLockedAction([entry] {
      if (instance) instance->OnLockedSlimeClick(entry);
    });
    entry.AddAvailableAction([entry] {
      if (instance) instance->OnAvailableSlimeClick(entry);
    });
    if (photo) {
      entry.AddDeleteAction([entry] {
        if (instance) instance->OnDeleteSlimeClickPhoto(entry);
      });
    } else {
      entry.AddDeleteAction([entry] {
        if (instance) instance->OnDeleteSlimeClick(entry);
      });
    }
    entry.SetDeletionAllowed(p.deletable);
    entry.SetDisplay(s->credits);
    if (entry.name == TRAIN_SLIME) trainSlime = entry;
    slimeListElems.push_back(std::move(entry));
    ++lastBuild.entries;
  }

  // 5. The icons of the destroyed entries go with the next reclaim.
  res.releaseUnused();
}

engine::Sequence SlimeCollection::MoveRectTransformToAnchoredPos(ObjectId panel, engine::Scene& sc,
                                                                 Vec2 target, float duration) {
  auto rect = [&]() -> engine::ui::RectTransform* {
    GameObject* o = sc.resolve(panel);
    return o ? o->getComponent<engine::ui::RectTransform>() : nullptr;
  };
  engine::ui::RectTransform* r = rect();
  if (!r) co_return;
  const Vec2 start = r->anchoredPosition;
  const double t0 = sc.engine().time().gameTime();
  for (;;) {
    r = rect();
    if (!r) co_return;
    const double now = sc.engine().time().gameTime();
    if (now < t0 + duration) {
      const float f = std::clamp(static_cast<float>((now - t0) / duration), 0.f, 1.f);
      r->anchoredPosition = {start.x + (target.x - start.x) * f, start.y + (target.y - start.y) * f};
      co_await engine::nextFrame();
    } else {
      r->anchoredPosition = target;
      co_return;
    }
  }
}

void SlimeCollection::OnChangeCategory(const std::string& category) {
  Slimer* s = S();
  if (!s) return;
  const auto it = categories.find(Lower(category));
  GameObject* h = it == categories.end() ? nullptr : Obj(it->second);
  if (!h) {
    engine::log::warning("Unable to locate category: " + category);
    return;
  }
  GameObject* g = Obj(s->SlimeGrid);
  auto* gr = g ? g->getComponent<engine::ui::RectTransform>() : nullptr;
  if (!gr) {
    engine::log::error("OnChangeCategory: \"SlimeGrid\" has no rectangle");
    return;
  }
  float pad = 0;
  if (auto* v = g->getComponent<engine::ui::VerticalLayoutGroup>())
    pad = std::trunc(v->padding.bottom);
  else if (auto* gl = g->getComponent<engine::ui::GridLayoutGroup>())
    pad = std::trunc(gl->padding.bottom);
  const float y = h->transform().localPosition().y;
  const Vec2 target{gr->anchoredPosition.x, -pad - y};
  const float height = gr->height();
  const float duration = height > 0 ? std::fabs(gr->anchoredPosition.y - target.y) / height * 0.5f : 0.f;
  if (auto* view = g->parent() ? g->parent()->getComponentInParent<engine::ui::ScrollView>() : nullptr)
    view->stopMovement();
  s->startSequence(MoveRectTransformToAnchoredPos(g->id(), scene(), target, duration));
}

// ---------------------------------------------------------------------------------------------
// Credits

void SlimeCollection::AddCredits(int count) {
  Slimer* s = S();
  if (!s) return;
  // 1. The balance saturates instead of wrapping.
  const int64_t sum = static_cast<int64_t>(s->credits) + count;
  s->credits = static_cast<int>(
      std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  engine::services().preferences().setInt("credits", s->credits);
  // 2.
  SetText(Obj(s->CreditText), FormatCredit(s->credits));
  // 3.
  if (count < 0 || static_cast<int64_t>(s->credits) - s->lastPopCredits > POP_DIFFERENCE) {
    GameObject* info = Obj(s->InfoPanel);
    if (s->isCurrencyActive && info && info->activeSelf())
      if (GameObject* a = Obj(s->InfoPanelAnim))
        if (auto* anim = a->getComponent<engine::ui::Animator>()) anim->SetTrigger("Pop");
    s->lastPopCredits = s->credits;
  }
}

void SlimeCollection::CalculateCredits(float totalSlimeVelocity) {
  Slimer* s = S();
  if (!s) return;
  GameObject* onboard = Obj(s->OnboardPanel);
  const bool onboardShown = onboard && onboard->activeSelf();
  const bool active = s->isFingerActive || (totalSlimeVelocity > 2.5f && !onboardShown);
  if (active) {
    const float dt = time().deltaTime();
    s->slimeMoveTime += dt;
    s->subCredit += dt;
    while (s->subCredit > Slimer::MOVEMENT_CREDIT_SECONDS) {
      AddCredits(Slimer::MOVEMENT_CREDIT);
      s->subCredit -= Slimer::MOVEMENT_CREDIT_SECONDS;
    }
  }
  GameObject* info = Obj(s->InfoPanel);
  if (s->isCurrencyActive && info && info->activeSelf())
    if (GameObject* a = Obj(s->InfoPanelAnim))
      if (auto* anim = a->getComponent<engine::ui::Animator>()) anim->SetBool("IsActive", active);
}

void SlimeCollection::OnLockedSlimeClick(const SlimeUIElement& entry) {
  Slimer* s = S();
  if (!s) return;
  if (engine::folders().authoring && engine::components::input().keyboard().held("LeftControl")) {
    OnChangeSlime(entry);
    return;
  }
  GameObject* panel = Obj(s->SlimeLockedPanel);
  SetText(GameUtils::FindDeepChild(panel, "PriceText"), FormatCredit(entry.cost));
  if (GameObject* o = GameUtils::FindDeepChild(panel, "CreditSlider"))
    if (auto* slider = o->getComponent<engine::ui::Slider>())
      slider->setValue(
          entry.cost != 0
              ? std::clamp(static_cast<float>(static_cast<double>(s->credits) / entry.cost), 0.f, 1.f)
              : 1.f);
  Show(panel, true);
}

void SlimeCollection::OnAvailableSlimeClick(const SlimeUIElement& entry) {
  Slimer* s = S();
  if (!s) return;
  if (engine::folders().authoring && engine::components::input().keyboard().held("LeftControl")) {
    OnChangeSlime(entry);
    return;
  }
  GameObject* panel = Obj(s->SlimeAvailablePanel);
  if (GameObject* o = GameUtils::FindDeepChild(panel, "AvailableImage"))
    if (auto* img = o->getComponent<engine::ui::Image>()) img->setTexture(entry.texture);
  SetText(GameUtils::FindDeepChild(panel, "PriceText"), FormatCredit(entry.cost));
  Show(panel, true);
  if (GameObject* o = GameUtils::FindDeepChild(panel, "BuyButton"))
    if (auto* buy = o->getComponent<engine::ui::Button>()) {
      buy->onClick.clear();
      buy->removeAllListeners();
      buy->addListener([entry] {
        if (instance) instance->OnBuySlime(entry);
      });
    }
}

void SlimeCollection::OnTrainSlimeAvailableClick() {
  if (!trainSlime) {
    engine::log::warningf("OnTrainSlimeAvailableClick: the grid has no entry \"{}\"", TRAIN_SLIME);
    return;
  }
  OnAvailableSlimeClick(*trainSlime);
}

void SlimeCollection::OnBuySlime(const SlimeUIElement& entry) {
  Slimer* s = S();
  if (!s) return;
  // 1. Free, bought or too expensive: nothing.
  if (!entry.IsAvailable(s->credits)) return;
  // 2, 3.
  entry.Purchase();
  AddCredits(-entry.cost);
  // The grid shows the purchase at once (the entry leaves its "available" overlay).
  RefreshDisplayStates();
  // 4, 5.
  OnShowSlimeSelection();
  Show(Obj(s->SlimeAvailablePanel), false);
}

void SlimeCollection::SetProgressBar(float t) {
  Slimer* s = S();
  GameObject* bar = s ? Obj(s->ProgressBar) : nullptr;
  if (!bar) return;
  const size_t n = bar->childCount();
  const double k = std::nearbyint(static_cast<double>(n) * static_cast<double>(t));  // halves to even
  for (size_t i = 0; i < n; ++i) Show(bar->child(i), static_cast<double>(i) < k);
}

void SlimeCollection::OnLockedPanelClose() {
  if (Slimer* s = S()) Show(Obj(s->SlimeLockedPanel), false);
}

void SlimeCollection::OnAvailablePanelClose() {
  if (Slimer* s = S()) Show(Obj(s->SlimeAvailablePanel), false);
}

// ---------------------------------------------------------------------------------------------
// Switching and playing

bool SlimeCollection::Load(const std::string& name) {
  Slimer* s = S();
  if (!s) return false;
  std::optional<SlimeData> d = SlimeStorage::GetCurrentSlime(name);
  if (!d) return false;
  Apply(*d, *s);
  // The body is dressed as for every other switch: the definition's base material, sound, colour.
  DressBody(*s, s->defaultSlimeIndex, *d, d->SoundIndex);
  return true;
}

bool SlimeCollection::ChangeSlime(const std::string& name) {
  Slimer* s = S();
  if (!s) return false;
  s->slimeName = name;
  const bool loaded = Load(name);
  if (!loaded) engine::log::warningf("Unable to load slime {}; the current slime stays", name);
  s->displayLabel = GetSlimeLabel(name);
  if (s->audioSlimeStart) s->audioSlimeStart->play();
  return loaded;
}

void SlimeCollection::OnChangeSlime(const SlimeUIElement& entry) {
  Slimer* s = S();
  if (!s) return;
  auto& prefs = engine::services().preferences();
  // 1 to 4.
  Show(Obj(s->PlayPanel), true);
  ChangeSlime(entry.name);
  prefs.setString("slimeName", entry.name);
  entry.Use();
  // 5.
  const std::string_view user = SlimeStorage::USER_SLIME_PREFIX;
  int32_t purchased = 0, users = 0;
  for (const SlimeUIElement& e : slimeListElems) {
    const bool isUser = e.name.starts_with(user);
    if (isUser)
      ++users;
    else if (e.cost > 0 && e.IsPurchased())
      ++purchased;
  }
  AnalyticsEvent("ChangeSlime",
                 {{"slime", s->slimeName.starts_with(user) ? std::string("user") : s->slimeName},
                  {"FPS", int32_t{s->GetRoundedFPS()}},
                  {"purchased", purchased},
                  {"user", users}});
  // 6, 7.
  Show(Obj(s->SlimeSelectPanel), false);
  Show(Obj(s->InfoPanel), true);
  s->transform().setPosition({0, 0, 0});
  s->transform().setLocalScale({1, 1, 1});
  if (auto* cam = s->mainCamera()) cam->orthographicSize = s->initialCameraSize;
  time().setTargetFrameRate(30);
}

void SlimeCollection::OnChangeSlimeByName(const std::string& name) {
  for (const SlimeUIElement& e : slimeListElems) {
    if (e.name == name) {
      const SlimeUIElement entry = e;  // the rebuild a switch may cause must not pull it away
      OnChangeSlime(entry);
      return;
    }
  }
  engine::log::warning("Unable to change slime: " + name);
}

namespace {

void PlayHandAnimation(Slimer& s, engine::Scene& sc) {
  if (!GameConstants::IsDemo) return;
  const char* state = GameConstants::PlayDemoAnimtion      ? "DemoFinger1"
                      : GameConstants::PlayDefaultAnimtion ? "FingerSwipe"
                                                           : nullptr;
  if (!state) return;
  GameObject* onboard = s.OnboardPanel ? sc.resolve(s.OnboardPanel) : nullptr;
  if (!onboard) return;
  onboard->setActive(true);
  if (auto* anim = onboard->getComponent<engine::ui::Animator>()) anim->Play(state, 0, 0);
}

void LightFromDefinition(Slimer& s, engine::Scene& sc, const SlimeData& d) {
  GameObject* light = s.DirectionalLight ? sc.resolve(s.DirectionalLight) : nullptr;
  if (!light) return;
  const SerializableQuaternion& r = d.lightLocalRotation;
  light->transform().setRotation(engine::fromEuler({r.x, r.y, r.z}));
}

}  // namespace

void SlimeCollection::PlaySlimeWithIndex(int index) {
  Slimer* s = S();
  if (!s) return;
  if (index < 0 || index >= static_cast<int>(s->slimeData.size())) {
    engine::log::errorf("PlaySlimeWithIndex: no built-in slime {}", index);
    return;
  }
  engine::Scene& sc = scene();
  PlayHandAnimation(*s, sc);
  Show(Obj(s->PlayPanel), true);
  s->SlimeIsInMove = true;
  Show(Obj(s->OnboardPanel), true);
  Show(Obj(s->Menu), false);
  SlimeData& d = s->slimeData[index];
  Apply(d, *s);
  DressBody(*s, index, d, d.SoundIndex);
  LightFromDefinition(*s, sc, d);
  s->currentSlime = index;
}

void SlimeCollection::PlaySlimeWithIndexPhoto(int index, std::shared_ptr<engine::Texture> texture) {
  Slimer* s = S();
  if (!s) return;
  if (index < 0 || index >= static_cast<int>(s->slimeData.size())) {
    engine::log::errorf("PlaySlimeWithIndexPhoto: no built-in slime {}", index);
    return;
  }
  engine::Scene& sc = scene();
  if (GameConstants::IsDemo) {
    PlayHandAnimation(*s, sc);
    Show(Obj(s->PlayPanel), false);
  } else {
    Show(Obj(s->OnboardPanel), true);
    Show(Obj(s->PlayPanel), true);
  }
  Show(Obj(s->Menu), false);
  SlimeData& d = s->slimeData[index];
  Apply(d, *s);
  std::shared_ptr<engine::Material> m =
      index < static_cast<int>(s->SlimeMaterials.size()) ? s->SlimeMaterials[index] : nullptr;
  if (m && texture) m->setTexture("_MainTex", texture);
  s->slimeName = SlimeStorage::CreateUserFname("");
  if (texture) {
    std::shared_ptr<engine::Texture> readable = GameUtils::TextureToReadable(*texture);
    std::optional<std::vector<uint8_t>> jpeg =
        readable ? engine::encodeJpeg(readable->image(), ICON_QUALITY) : std::nullopt;
    const auto path = SlimeStorage::GetPersistentTexuresFname(s->slimeName);
    const engine::FileStatus st =
        jpeg ? engine::writeFileAtomic(
                   path, std::string_view(reinterpret_cast<const char*>(jpeg->data()), jpeg->size()))
             : engine::FileStatus::failure("the photo does not encode as JPEG");
    if (!st) engine::log::errorf("Unable to write the photo texture {}: {}", path.string(), st.error);
  }
  DressBody(*s, index, d, d.SoundIndex);
  LightFromDefinition(*s, sc, d);
  s->currentSlime = index;
  s->defaultSlimeIndex = index;
}

void SlimeCollection::PlaySelectedSlime(GameObject* target) {
  Slimer* s = S();
  if (!s || !target) return;
  Show(Obj(s->Loading), true);
  engine::log::info("Name of current slime is " + target->name());
  const std::optional<std::string> name = SafeName(target->name(), "PlaySelectedSlime");
  std::optional<SlimeData> d = name ? SlimeStorage::GetCurrentSlime(*name) : std::nullopt;
  if (!d) {
    // Nothing to play: the current slime stays on screen.
    engine::log::warningf("PlaySelectedSlime: no definition for \"{}\"; the current slime stays",
                          target->name());
    Show(Obj(s->Loading), false);
    return;
  }
  engine::log::info("child name is " + d->childObject.value_or(""));
  d->childCount = s->MyChildCount;
  Apply(*d, *s);
  if (d->childObject) ApplyChildren(*d, *s);
  DressBody(*s, s->defaultSlimeIndex, *d, d->SoundIndex);
  Show(Obj(s->Menu), false);
  Show(Obj(s->Loading), false);
  s->SlimeIsInMove = true;
}

void SlimeCollection::PlaySelectedPhotoSlime(GameObject* target) {
  Slimer* s = S();
  if (!s || !target) return;
  engine::log::info("Name of current slime is " + target->name());
  const std::optional<std::string> name = SafeName(target->name(), "PlaySelectedPhotoSlime");
  std::optional<SlimeData> d = name ? SlimeStorage::GetCurrentSlime(*name) : std::nullopt;
  if (!d) {
    engine::log::warningf("PlaySelectedPhotoSlime: no definition for \"{}\"; the current slime stays",
                          target->name());
    Show(Obj(s->Loading), false);
    return;
  }
  Apply(*d, *s);
  const int i = s->defaultSlimeIndex;
  std::shared_ptr<engine::Material> m =
      i >= 0 && i < static_cast<int>(s->SlimeMaterials.size()) ? s->SlimeMaterials[i] : nullptr;
  if (m) m->setTexture("_MainTex", GetCurrentTexture(*name));
  DressBody(*s, i, *d, d->SoundIndex);
  Show(Obj(s->Menu), false);
  s->SlimeIsInMove = true;
}

std::shared_ptr<engine::Texture> SlimeCollection::GetCurrentTexture(const std::string& name) {
  const auto path = SlimeStorage::GetPersistentTexuresFname(SanitizeSlimeName(name, false));
  const UrlLoadResult r = GameUtils::ReadFromFile(path.string());
  if (!r.error.empty()) engine::log::warningf("Error loading icon file - {}: {}", path.string(), r.error);
  std::optional<engine::Image> img =
      r.bytes.empty() ? std::nullopt
                      : engine::decodeImage(std::span<const uint8_t>(
                            reinterpret_cast<const uint8_t*>(r.bytes.data()), r.bytes.size()));
  return img ? engine::Texture::fromImage(std::move(*img), name) : Placeholder(name);
}

void SlimeCollection::ChangeTexture() {
  if (Slimer* s = S()) game::ChangeTexture(*s);
}

void SlimeCollection::LoadDefaultSlime() {
  Slimer* s = S();
  if (!s) return;
  const int i = s->defaultSlimeIndex;
  if (i < 0 || i >= static_cast<int>(s->slimeData.size())) {
    engine::log::errorf("LoadDefaultSlime: no built-in slime {}", i);
    return;
  }
  SlimeData& d = s->slimeData[i];
  Apply(d, *s, false);
  DressBody(*s, i, d, d.SoundIndex);
}

void SlimeCollection::OnShowSlimeSelection() {
  Slimer* s = S();
  if (!s) return;
  auto& prefs = engine::services().preferences();
  prefs.save();
  if (GameObject* a = Obj(s->InfoPanelAnim))
    if (auto* anim = a->getComponent<engine::ui::Animator>()) anim->SetBool("IsActive", false);
  time().setTargetFrameRate(60);
  const bool shift = engine::folders().authoring && engine::components::input().keyboard().held("LeftShift");
  if ((s->slimeMoveTime > 180.f && prefs.getInt("Rating", 0) == 0) || shift) {
    s->slimeMoveTime = 0;
    if (openRatingDialog)
      openRatingDialog();
    else
      engine::log::info("SlimeCollection: rating dialog not wired yet");
  }
  Show(Obj(s->SlimeSelectPanel), false);
  if (auto* cam = s->mainCamera()) cam->orthographicSize = s->initialCameraSize;
}

// ---------------------------------------------------------------------------------------------
// Deleting

namespace {

void OpenDeletePanel(SlimeCollection& c, Slimer& s, const SlimeUIElement& entry, bool photo) {
  GameObject* panel = s.SlimeDeletePanel ? c.scene().resolve(s.SlimeDeletePanel) : nullptr;
  if (!panel) {
    engine::log::error("OnDeleteSlimeClick: no \"SlimeDeletePanel\"");
    return;
  }
  if (GameObject* o = GameUtils::FindDeepChild(panel, "DeleteImage"))
    if (auto* img = o->getComponent<engine::ui::Image>()) img->setTexture(entry.texture);
  panel->setActive(true);
  if (GameObject* o = GameUtils::FindDeepChild(panel, "YesButton"))
    if (auto* yes = o->getComponent<engine::ui::Button>()) {
      yes->onClick.clear();
      yes->removeAllListeners();
      yes->addListener([entry, photo] {
        if (!SlimeCollection::instance) return;
        if (photo)
          SlimeCollection::instance->OnDeletePhotoOk(entry);
        else
          SlimeCollection::instance->OnDeleteOk(entry);
      });
    }
}

void DeleteQuietly(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::remove(p, ec);
  if (ec) engine::log::warningf("Unable to delete {}: {}", p.string(), ec.message());
}

}  // namespace

void SlimeCollection::OnDeleteSlimeClick(const SlimeUIElement& entry) {
  if (Slimer* s = S()) OpenDeletePanel(*this, *s, entry, false);
}

void SlimeCollection::OnDeleteSlimeClickPhoto(const SlimeUIElement& entry) {
  if (Slimer* s = S()) OpenDeletePanel(*this, *s, entry, true);
}

void SlimeCollection::OnDeleteOk(const SlimeUIElement& entry) {
  Slimer* s = S();
  if (!s) return;
  const std::string name = SanitizeSlimeName(entry.name, false);
  if (!name.empty()) {
    DeleteQuietly(SlimeStorage::GetPersistentIconFname(name));
    DeleteQuietly(SlimeStorage::GetPersistentFname(name));
  }
  Show(Obj(s->SlimeDeletePanel), false);
  engine::services().preferences().setString("slimeName", "_default");
  CreateSlimeList();
}

void SlimeCollection::OnDeletePhotoOk(const SlimeUIElement& entry) {
  Slimer* s = S();
  if (!s) return;
  const std::string name = SanitizeSlimeName(entry.name, false);
  if (!name.empty()) {
    DeleteQuietly(SlimeStorage::GetPersistentIconFname(name));
    DeleteQuietly(SlimeStorage::GetPersistentPhotoFname(name));
  }
  Show(Obj(s->SlimeDeletePanel), false);
  engine::services().preferences().setString("slimeName", "_default");
  CreateSlimeList();
}

void SlimeCollection::OnDeleteDecline() {
  if (Slimer* s = S()) Show(Obj(s->SlimeDeletePanel), false);
}

// ---------------------------------------------------------------------------------------------
// Icons and the authoring save

std::shared_ptr<engine::Texture> SlimeCollection::RenderSlimeIcon() {
  Slimer* s = S();
  GameObject* tx = s ? Obj(s->TxCamera) : nullptr;
  auto* cam = tx ? tx->getComponent<engine::components::Camera>() : nullptr;
  if (!cam) {
    engine::log::error("RenderSlimeIcon: no camera \"TxCamera\"");
    return nullptr;
  }
  tx->setActive(true);
  const std::vector<std::string> layers{"Default"};
  std::shared_ptr<engine::Texture> t = GameUtils::RenderToTexture(*cam, ICON_SIZE, ICON_SIZE, &layers);
  tx->setActive(false);
  return t;
}

bool SlimeCollection::SaveIcon(const std::filesystem::path& path) {
  std::shared_ptr<engine::Texture> t = RenderSlimeIcon();
  std::shared_ptr<engine::Texture> readable = t ? GameUtils::TextureToReadable(*t) : nullptr;
  if (!readable || readable->image().empty()) {
    engine::log::errorf("SaveIcon: nothing rendered for {}", path.string());
    return false;
  }
  std::optional<std::vector<uint8_t>> jpeg = engine::encodeJpeg(readable->image(), ICON_QUALITY);
  if (!jpeg) {
    engine::log::errorf("SaveIcon: the icon for {} does not encode", path.string());
    return false;
  }
  const engine::FileStatus st = engine::writeFileAtomic(
      path, std::string_view(reinterpret_cast<const char*>(jpeg->data()), jpeg->size()));
  if (!st) engine::log::errorf("SaveIcon: unable to write {}: {}", path.string(), st.error);
  return st.ok;
}

void SlimeCollection::OnSave() {
  Slimer* s = S();
  if (!s || TrimSpaces(s->slimeName).empty()) return;
  if (Slimer::renderQuality != RenderQuality::High) {
    engine::log::error("Saving only allowed when RENDER_QUALITY == RenderQuality.High");
    return;
  }
  const std::optional<std::string> name = SafeName(s->slimeName, "OnSave");
  if (!name) return;
  if (!SlimeStorage::Save(SlimeStorage::GetAssetFname(*name), CaptureSlimeData(*s))) return;
  SaveIcon(SlimeStorage::GetAssetIconFname(*name));
  const auto listPath = engine::folders().appFiles / SLIME_LIST_FILE;
  const UrlLoadResult list = GameUtils::ReadFromFile(listPath.string());
  std::string text = list.error.empty() ? list.bytes : std::string();
  const CatalogueLines lines = SplitCatalogueList(text);
  for (const auto* group : {&lines.lines, &lines.development}) {
    for (const std::string& line : *group) {
      if (std::string_view(line).substr(0, line.find(';')) == *name) {
        CreateSlimeList();
        return;
      }
    }
  }
  if (!text.empty() && text.back() != '\n') text += '\n';
  text += *name + "\n";
  if (const engine::FileStatus st = engine::writeFileAtomic(listPath, text); !st)
    engine::log::errorf("OnSave: unable to write {}: {}", listPath.string(), st.error);
  CreateSlimeList();
}

void SlimeCollection::OnLoad() {
  Slimer* s = S();
  if (!s || TrimSpaces(s->slimeName).empty()) return;
  if (const std::optional<std::string> name = SafeName(s->slimeName, "OnLoad")) Load(*name);
}

// ---------------------------------------------------------------------------------------------
// Scene table and registration

void SlimeCollection::describe(engine::ComponentInfo& info) {
  info.field("iconDecodeThreads", &SlimeCollection::iconDecodeThreads)
      .operation("CreateSlimeList", &SlimeCollection::CreateSlimeList)
      .operation("CreatePhotoList", &SlimeCollection::CreatePhotoList)
      .operation("OnChangeCategory", &SlimeCollection::OnChangeCategory)
      .operation("ShowSlimeSelection", &SlimeCollection::ShowSlimeSelection)
      .operation("HideSlimeSelection", &SlimeCollection::HideSlimeSelection)
      .operation("OnTrainSlimeAvailableClick", &SlimeCollection::OnTrainSlimeAvailableClick)
      .operation("SetProgressBar", &SlimeCollection::SetProgressBar)
      .operation("OnLockedPanelClose", &SlimeCollection::OnLockedPanelClose)
      .operation("OnAvailablePanelClose", &SlimeCollection::OnAvailablePanelClose)
      .operation("OnChangeSlime", &SlimeCollection::OnChangeSlimeByName)
      .operation("PlaySlimeWithIndex", &SlimeCollection::PlaySlimeWithIndex)
      .operation("PlaySelectedSlime", &SlimeCollection::PlaySelectedSlime)
      .operation("PlaySelectedPhotoSlime", &SlimeCollection::PlaySelectedPhotoSlime)
      .operation("ChangeTexture", &SlimeCollection::ChangeTexture)
      .operation("LoadDefaultSlime", &SlimeCollection::LoadDefaultSlime)
      .operation("OnShowSlimeSelection", &SlimeCollection::OnShowSlimeSelection)
      .operation("OnDeleteDecline", &SlimeCollection::OnDeleteDecline)
      .operation("OnSave", &SlimeCollection::OnSave)
      .operation("OnLoad", &SlimeCollection::OnLoad);
}

void RegisterCollectionComponents(engine::Registry& registry) {
  registry.add<SlimeCollection>("SlimeCollection");
  RegisterAdComponents(registry);  // the play scene's advertising placements
  Slimer::createSlimeListHook = [](Slimer& s) { SlimeCollection::For(s).CreateSlimeList(); };
  Slimer::addCreditsHook = [](Slimer& s, int count) { SlimeCollection::For(s).AddCredits(count); };
  Slimer::calculateCreditsHook = [](Slimer& s, float v) { SlimeCollection::For(s).CalculateCredits(v); };
}

}  // namespace game
