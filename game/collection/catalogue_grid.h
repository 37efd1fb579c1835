#pragma once
// The selection grid: built from the player's slime files and the catalogue list, one header per
// category and one entry per slime with its icon (decoded together, on worker threads). What an
// entry's controls do is the caller's: the grid hands each new entry to `wire`.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/math.h"
#include "engine/core/component.h"
#include "engine/core/object_id.h"
#include "engine/core/sequence.h"
#include "game/collection/slime_ui_element.h"
#include "game/collection/slime_views.h"

namespace game {

/// Figures of the last grid build.
struct GridBuildStats {
  int entries = 0;       // grid entries made
  int headers = 0;       // category headers made
  int iconsDecoded = 0;  // icons decoded from their files
  int iconsMissing = 0;  // icons missing or undecodable (placeholder shown)
  bool stopped = false;  // a bad line stopped the build
};

class CatalogueGrid {
 public:
  std::vector<SlimeUIElement> slimeListElems;          // entries of the grid built last, in order
  std::map<std::string, engine::ObjectId> categories;  // lower-case title -> header
  std::optional<SlimeUIElement> trainSlime;            // copy of the entry "sticky-blue"
  GridBuildStats lastBuild;                            // figures of the last build

  /// Gives a new entry its actions (photo: an entry of the photo grid).
  using WireEntry = std::function<void(const SlimeUIElement& entry, bool photo)>;

  /// Rebuilds the main grid ("SlimeGrid"), or the photo grid ("PhotoGrid") from ".Photo" files.
  void Build(engine::Scene& scene, const GridSlimeView& view, bool photo, int decodeThreads, const WireEntry& wire);
  /// Sets every entry's display state from the balance.
  void RefreshDisplayStates(int credits) const;
  /// Slides the main grid to the header of the category (any letter case); the slide runs on owner.
  void ChangeCategory(engine::Component& owner, engine::ObjectId grid, const std::string& category) const;
  /// The category (lower-case title) whose section is in view: the last one the grid has been
  /// scrolled to (as far as ChangeCategory slides it), else the first; empty without headers.
  std::string CategoryInView(const engine::Scene& scene, engine::ObjectId grid) const;
  /// Slides a rectangle to an anchored position over `duration` seconds of game time.
  static engine::Sequence MoveRectTransformToAnchoredPos(engine::ObjectId panel, engine::Scene& scene, Vec2 target,
                                                         float duration);
};

}  // namespace game
