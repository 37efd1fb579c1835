#pragma once
// The game context: where the game's parts meet. A host that runs the play scene (the program,
// the headless host of the tools, a test) owns one for as long as its engine lives and hands it
// to the game's component types when it registers them; each component created from those types
// gets it before its creation call. The parts are small interfaces; a part nobody installed is
// null, and its callers log and carry on. A test builds exactly the context it needs.
#include <memory>
#include <string>
#include <utility>

#include "engine/core/registry.h"
#include "game/data/slime_data.h"

namespace game {

class Slimer;

/// Rendering quality; `High` from program start and never changed.
enum class RenderQuality : int { Low = 10, High = 100 };

/// The catalogue behind the selection grid.
class Catalogue {
 public:
  virtual ~Catalogue() = default;
  /// Rebuilds the selection grid from the player's slimes and the catalogue list.
  virtual void CreateSlimeList() = 0;
};

/// The credit balance.
class Wallet {
 public:
  virtual ~Wallet() = default;
  /// Adds (negative: takes) credits, stores and shows the balance.
  virtual void AddCredits(int count) = 0;
  /// Pays the movement credits of one frame from the body's summed speed.
  virtual void CalculateCredits(float totalSlimeVelocity) = 0;
};

/// Applies slime definitions to the live slime.
class DefinitionApplier {
 public:
  virtual ~DefinitionApplier() = default;
  /// Applies the definition and rebuilds the body; false for a serialization failure.
  virtual bool ApplyDefinition(Slimer& slimer, const SlimeData& data) = 0;
};

/// The shell's rating dialog.
class RatingDialog {
 public:
  virtual ~RatingDialog() = default;
  virtual void OpenRatingDialog() = 0;
};

struct GameContext {
  // ---- parts (null: not installed) ----
  Slimer* slimer = nullptr;                      // the slime controller, while it lives
  Catalogue* catalogue = nullptr;                // the collection, while it lives
  Wallet* wallet = nullptr;                      // the collection, while it lives
  RatingDialog* rating = nullptr;                // the shell's rating dialog
  std::unique_ptr<DefinitionApplier> applier;    // installed with the definition apply
  // (The advertising, photo and share services join here as their parts arrive.)

  // ---- flags ----
  GameConstants constants;                       // the onboarding demo's flags
  RenderQuality renderQuality = RenderQuality::High;
  RenderQuality defaultRenderQuality = RenderQuality::High;  // until the player chooses one
};

/// Registers component type T (which has `SetContext(GameContext&)`) so that every instance
/// made from the table, scene files and template copies alike, is handed `context` first.
template <typename T>
engine::ComponentInfo& AddGameComponent(engine::Registry& registry, std::string name, GameContext& context) {
  engine::ComponentInfo& info = registry.add<T>(std::move(name));
  info.create = [&context] {
    auto c = std::make_unique<T>();
    c->SetContext(context);
    return std::unique_ptr<engine::Component>(std::move(c));
  };
  return info;
}

}  // namespace game
