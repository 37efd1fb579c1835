#pragma once
// The ingredient display of the base-slime stir: the recipe of the chosen base (four or five
// ingredient pictures) and a row of tick marks; as the stir bar passes each mark's window the
// mark is ticked and the next ingredient comes up; at the last one the colour choice is offered.
// It also shows the coins earned from rewarded videos ("TotalCoinsEarned").
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object_id.h"
#include "engine/core/registry.h"
#include "engine/core/sequence.h"

namespace game {

/// One recipe: the base-slime name it belongs to and its ingredient pictures in order.
struct SlimeIngredients {
  std::string slimeName;
  std::vector<engine::ObjectId> ingredients;  // each with an animator bool "Show"
};

class ManageStirIngredients : public engine::Component {
 public:
  /// Kind of recipe on show.
  enum class SlimeType : int { None = 0, FourIngredients = 1, FiveIngredients = 2 };

  static inline ManageStirIngredients* instance = nullptr;  // set on creation

  // ---- scene fields ----
  engine::ObjectId coinsText;         // text showing the coin total
  engine::ObjectId colorSelectPanel;  // shown when the recipe is complete
  std::string None, Four, Five;       // background pictures ("Textures/..."; "" keeps the colour)
  engine::ObjectId BackgroundImage;   // image showing the background of the type
  engine::ObjectId FourChild, FiveChild;  // rows of tick marks
  engine::ObjectId Ingredients;           // container of the ingredient pictures
  std::vector<float> FourValues, FiveValues;  // bar marks (0..1) of each row's marks
  std::vector<std::string> recipeNames;       // slimeName of each recipe, in order
  std::vector<engine::ObjectId> recipeRows;   // per recipe: the node whose children are its pictures
  float DeltaValue = 0.1f;                    // half-width of the window around each mark

  // ---- runtime ----
  std::vector<SlimeIngredients> slimeIngredients;  // built from recipeNames / recipeRows
  SlimeType CurrentType = SlimeType::None;
  int ChildIndex = 0;
  SlimeIngredients slime;
  bool IsDone = false;

  /// Puts the recipe of `SlimeName` on show with the row of `slimeType` (None clears it).
  void ChangeBackground(SlimeType slimeType, const std::string& SlimeName);
  /// The stir bar's value-changed handler: ticks the current mark when v is inside its window.
  void OnValuechange(float v);
  /// Hides obj 0.1 s of real time later.
  engine::Sequence DisbaleObject(engine::ObjectId obj);
  /// Writes "TotalCoinsEarned" into coinsText.
  void RefreshCoins();

  void onCreate() override;
  void start() override;
  void onDestroy() override;
  static void describe(engine::ComponentInfo& info);

 private:
  engine::GameObject* Obj(engine::ObjectId id) const;
  void ShowPicture(engine::ObjectId id, bool on);
};

}  // namespace game
