/*
 * Turns the player's slime files and the catalogue text into a grid of headers and entries, and
 * slides that grid between its categories. Build works in two passes: it parses the items into a
 * plan with one icon job per entry, decodes the icons together, then walks the items again to
 * create the objects. The header ids it records are what ChangeCategory and CategoryInView later
 * resolve. Those two derive a header's scroll position by the same formula, so a change to one
 * must be made in the other.
 */
#include "game/collection/catalogue_grid.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/services/files.h"
#include "engine/services/folders.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "game/collection/catalogue.h"
#include "game/collection/catalogue_list.h"
#include "game/collection/collection_util.h"
#include "game/collection/icon_decode.h"
#include "game/data/slime_storage.h"
#include "game/util/game_utils.h"
#include "game/util/scene_utils.h"

namespace game {

using collection::Lower;
using collection::Obj;
using engine::GameObject;
using engine::ObjectId;

namespace {

constexpr std::string_view TRAIN_SLIME = "sticky-blue";

/// One planned grid entry: its line's name and price, and where its icon comes from.
struct PlannedEntry {
  std::string name;
  int32_t cost = 0;
  bool deletable = false;
};

/// The names of the player's own slimes (".slm", or ".Photo" for the photo grid).
std::vector<std::string> PlayerNames(bool photo) {
  std::vector<std::string> names;
  for (const auto& file :
       engine::listFiles(photo ? SlimeStorage::GetPersistentFilePathPhoto() : SlimeStorage::GetPersistentFilePath(),
                         photo ? ".Photo" : ".slm")) {
    std::string name = SanitizeSlimeName(file.filename().string());
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

}  // namespace

void CatalogueGrid::Build(engine::Scene& sc, const GridSlimeView& view, bool photo, int decodeThreads,
                          const WireEntry& wire) {
  const engine::Folders& folders = engine::folders();
  lastBuild = {};

  // 1. A new grid.
  slimeListElems.clear();
  categories.clear();
  trainSlime.reset();
  GameObject* grid = Obj(sc, photo ? view.PhotoGrid : view.SlimeGrid);
  if (!grid) {
    engine::log::errorf("CreateSlimeList: no \"{}\"", photo ? "PhotoGrid" : "SlimeGrid");
    return;
  }
  // The loop runs over a copy of the child list, since destroying a child may change the list
  // itself. Hiding each child first keeps it off the screen even if its destruction is deferred.
  for (GameObject* child : std::vector<GameObject*>(grid->children())) {
    child->setActive(false);
    GameUtils::SafeDestroy(child);
  }

  // 2, 3. The item list.
  const CatalogueListText list = ReadCatalogueList(folders.appFiles / SLIME_LIST_FILE);
  if (!list)
    engine::log::errorf("CreateSlimeList: cannot read the catalogue list ({}); the grid shows the player's slimes only",
                        list.error);
  const CatalogueLines lines = SplitCatalogueList(list.ok ? std::string_view(list.text) : std::string_view{});
  const std::vector<std::string> items = BuildItemList(PlayerNames(photo), lines, folders.authoring);

  // 4. Parse the items up to a bad price, so that the icons can be decoded together.
  std::vector<CatalogueItem> parsed;
  std::vector<PlannedEntry> planned;
  std::vector<IconJob> icons;
  parsed.reserve(items.size());
  for (const std::string& line : items) {
    CatalogueItem item = ParseCatalogueItem(line);
    // Leaving the loop drops this line and all after it, while the items before it are still
    // built.
    if (item.kind == CatalogueItemKind::Entry && !item.error.empty()) {
      engine::log::error("CreateSlimeList: " + item.error);
      lastBuild.stopped = true;
      break;
    }
    if (item.kind == CatalogueItemKind::Entry) {
      // Skipped before anything is stored, so parsed, planned and icons stay in step.
      if (item.name.empty()) {
        engine::log::warningf("CreateSlimeList: skipped an entry without a usable name: {}", line);
        continue;
      }
      PlannedEntry p{.name = item.name, .cost = item.price};
      const auto icon = SlimeStorage::GetPersistentIconFname(p.name);
      const auto file =
          photo ? SlimeStorage::GetPersistentPhotoFname(p.name) : SlimeStorage::GetPersistentFname(p.name);
      std::error_code ec;
      // Both files must be present: an entry with only one of them takes the asset icon and cannot
      // be deleted. The error_code overload turns a file system error into false instead of an
      // exception.
      p.deletable = std::filesystem::exists(icon, ec) && std::filesystem::exists(file, ec);
      icons.push_back({.path = p.deletable ? icon : SlimeStorage::GetAssetIconFname(p.name)});
      planned.push_back(std::move(p));
    }
    parsed.push_back(std::move(item));
  }
  DecodeIcons(icons, decodeThreads);

  // The walk: headers, the create button and entries, in item order.
  auto& res = sc.engine().resources();
  GameObject* headerTemplate = Obj(sc, view.SelectionHeader);
  GameObject* entryTemplate = Obj(sc, photo ? view.ListPhoto : view.ListButton);
  GameObject* createTemplate = Obj(sc, view.CreateButton);
  // Index of the next entry in planned and icons. These hold entries only, while parsed also holds
  // headers and comments: for header, entry, entry the two entries use 0 and 1.
  size_t next = 0;
  for (const CatalogueItem& item : parsed) {
    if (item.kind == CatalogueItemKind::Comment) continue;
    if (item.kind == CatalogueItemKind::Header) {
      // The photo grid gets no headers and no create button, so categories stays empty after a
      // photo build.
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
      // Titles that differ only in letter case share a key, and the later header replaces the
      // earlier one in the map.
      categories[Lower(item.title)] = h->id();
      ++lastBuild.headers;
      if (item.title == MY_SLIMES_TITLE && createTemplate)
        if (GameObject* c = sc.instantiate(*createTemplate, grid)) c->setActive(true);
      continue;
    }
    PlannedEntry& p = planned[next];
    IconJob& job = icons[next];
    // Advanced before any continue below, or a failed instantiate would pair the next entry with
    // the wrong icon.
    ++next;
    std::shared_ptr<engine::Texture> icon;
    if (!job.readError.empty())
      engine::log::warningf("Error loading icon file - {}: {}", job.path.string(), job.readError);
    if (job.image) {
      icon = engine::Texture::fromImage(std::move(*job.image), p.name);
      ++lastBuild.iconsDecoded;
    } else {
      if (job.readError.empty()) engine::log::warningf("Icon file {} does not decode", job.path.string());
      icon = collection::Placeholder(p.name);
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
    if (wire) wire(entry, photo);
    entry.SetDeletionAllowed(p.deletable);
    entry.SetDisplay(view.credits);
    // Copied first, because the push below moves entry's contents away.
    if (entry.name == TRAIN_SLIME) trainSlime = entry;
    slimeListElems.push_back(std::move(entry));
    ++lastBuild.entries;
  }

  // 5. The icons of the destroyed entries go with the next reclaim.
  res.releaseUnused();
}

void CatalogueGrid::RefreshDisplayStates(int credits) const {
  for (const SlimeUIElement& e : slimeListElems) e.SetDisplay(credits);
}

// Linear slide by elapsed game time, so the frame rate does not change its length: from y 100 to
// 300 over 0.5 s, the frame at 0.1 s has f = 0.2 and y = 140. A duration of zero takes the else
// branch at once, so the division never sees zero.
engine::Sequence CatalogueGrid::MoveRectTransformToAnchoredPos(ObjectId panel, engine::Scene& sc, Vec2 target,
                                                               float duration) {
  auto rect = [&]() -> engine::ui::RectTransform* {
    GameObject* o = sc.resolve(panel);
    return o ? o->getComponent<engine::ui::RectTransform>() : nullptr;
  };
  engine::ui::RectTransform* r = rect();
  if (!r) co_return;
  const Vec2 start = r->anchoredPosition;
  const double t0 = sc.engine().time().gameTime();
  for (;;) {
    // Looked up again after each wait, because the object may have been destroyed meanwhile; the
    // slide then just ends.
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

namespace {

// The bottom padding ChangeCategory subtracts when it slides a header up.
float SlidePadding(const GameObject& grid) {
  // The vertical layout is asked first; a grid with neither layout counts as having no padding.
  // trunc drops a fraction, so 12.7 becomes 12.
  if (auto* v = grid.getComponent<engine::ui::VerticalLayoutGroup>()) return std::trunc(v->padding.bottom);
  if (auto* g = grid.getComponent<engine::ui::GridLayoutGroup>()) return std::trunc(g->padding.bottom);
  return 0;
}

}  // namespace

// Compares the current scroll with each header's slide position. With padding 10 and headers at y
// -20 and -500 the slides are 10 and 490: a scroll of 300 reports the first header, 490 the
// second. The map is ordered by title and not by position, so the loop itself keeps the smallest
// slide and the largest one reached.
std::string CatalogueGrid::CategoryInView(const engine::Scene& sc, ObjectId gridId) const {
  GameObject* g = Obj(sc, gridId);
  auto* gr = g ? g->getComponent<engine::ui::RectTransform>() : nullptr;
  if (!gr) return {};
  const float pad = SlidePadding(*g);
  std::string first, reached;
  float firstSlide = 0, reachedSlide = 0;
  for (const auto& [title, id] : categories) {
    GameObject* h = Obj(sc, id);
    if (!h) continue;
    const float slide = -pad - h->transform().localPosition().y;  // where ChangeCategory puts the grid
    if (first.empty() || slide < firstSlide) first = title, firstSlide = slide;
    // The allowance of 1 unit lets a slide that ended a fraction short still count as arrived.
    if (gr->anchoredPosition.y >= slide - 1 && (reached.empty() || slide > reachedSlide)) reached = title, reachedSlide = slide;
  }
  return reached.empty() ? first : reached;
}

void CatalogueGrid::ChangeCategory(engine::Component& owner, ObjectId gridId, const std::string& category) const {
  engine::Scene& sc = owner.scene();
  const auto it = categories.find(Lower(category));
  GameObject* h = it == categories.end() ? nullptr : Obj(sc, it->second);
  if (!h) {
    engine::log::warning("Unable to locate category: " + category);
    return;
  }
  GameObject* g = Obj(sc, gridId);
  auto* gr = g ? g->getComponent<engine::ui::RectTransform>() : nullptr;
  if (!gr) {
    engine::log::error("OnChangeCategory: \"SlimeGrid\" has no rectangle");
    return;
  }
  const float pad = SlidePadding(*g);
  const float y = h->transform().localPosition().y;
  const Vec2 target{gr->anchoredPosition.x, -pad - y};
  const float height = gr->height();
  // Half a second per grid height travelled: 400 units in a grid 800 high take 0.25 s. A height of
  // zero gives duration 0, which jumps straight to the target.
  const float duration = height > 0 ? std::fabs(gr->anchoredPosition.y - target.y) / height * 0.5f : 0.f;
  // Movement left in the scroll view could otherwise pull against the slide.
  if (auto* view = g->parent() ? g->parent()->getComponentInParent<engine::ui::ScrollView>() : nullptr)
    view->stopMovement();
  owner.startSequence(MoveRectTransformToAnchoredPos(g->id(), sc, target, duration));
}

}  // namespace game
