/*
 * Walks the player through a recipe's pictures as a progress bar moves. start builds the recipes
 * from two parallel scene lists, ChangeBackground picks one and resets the progress, and
 * OnValuechange then advances it by at most one mark per call until the last mark opens the colour
 * panel. ChildIndex, CurrentType, IsDone and slime hold that progress between calls, so
 * ChangeBackground has to run before a new pass of the bar. Scene objects are held as ids and
 * looked up on use, so one that does not resolve is skipped.
 */
#include "game/create/manage_stir_ingredients.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/services/services.h"
#include "engine/ui/animator.h"
#include "engine/ui/graphics.h"

namespace game {

using engine::GameObject;
using engine::ObjectId;

GameObject* ManageStirIngredients::Obj(ObjectId id) const { return id ? scene().resolve(id) : nullptr; }

void ManageStirIngredients::onCreate() {
  instance = this;
  RefreshCoins();
}

void ManageStirIngredients::start() {
  // Recipes from the scene's parallel lists: each row's children are its pictures, in order.
  slimeIngredients.clear();
  // The shorter list sets the number of recipes: 4 names with 3 rows give 3. A row that does not
  // resolve still yields a recipe, only without pictures.
  for (size_t i = 0; i < recipeNames.size() && i < recipeRows.size(); ++i) {
    SlimeIngredients r{.slimeName = recipeNames[i], .ingredients = {}};
    if (GameObject* row = Obj(recipeRows[i]))
      for (GameObject* c : row->children()) r.ingredients.push_back(c->id());
    slimeIngredients.push_back(std::move(r));
  }
  RefreshCoins();
}

void ManageStirIngredients::onDestroy() {
  // The newest component owns the shared pointer. The test keeps an older one from clearing it
  // when a later one has already taken over.
  if (instance == this) instance = nullptr;
}

void ManageStirIngredients::RefreshCoins() {
  if (GameObject* o = Obj(coinsText))
    if (auto* t = o->getComponent<engine::ui::Text>())
      t->setText(std::to_string(engine::services().preferences().getInt("TotalCoinsEarned", 0)));
}

void ManageStirIngredients::ShowPicture(ObjectId id, bool on) {
  GameObject* o = Obj(id);
  if (!o) return;
  // Activation comes first, so the object is live when its animator gets "Show". Hiding only
  // clears the bool; the object stays active until DisbaleObject switches it off.
  if (on) o->setActive(true);
  if (auto* a = o->getComponent<engine::ui::Animator>()) a->SetBool("Show", on);
}

void ManageStirIngredients::ChangeBackground(SlimeType slimeType, const std::string& SlimeName) {
  // The pass starts over here. An IsDone left true would make OnValuechange ignore the bar, and an
  // old ChildIndex would test the wrong mark.
  IsDone = false;
  CurrentType = slimeType;
  ChildIndex = 0;
  auto show = [&](ObjectId id, bool on) {
    if (GameObject* o = Obj(id)) o->setActive(on);
  };
  auto background = [&](const std::string& sprite) {
    if (GameObject* o = Obj(BackgroundImage))
      if (auto* img = o->getComponent<engine::ui::Image>(); img && !sprite.empty()) img->sprite = sprite;
  };
  switch (slimeType) {
    case SlimeType::FiveIngredients:
      background(Five), show(FourChild, false), show(FiveChild, true), show(Ingredients, true);
      break;
    case SlimeType::FourIngredients:
      background(Four), show(FourChild, true), show(FiveChild, false), show(Ingredients, true);
      break;
    case SlimeType::None:
      background(None), show(FourChild, false), show(FiveChild, false), show(Ingredients, false);
      break;
  }
  for (ObjectId row : {FourChild, FiveChild})
    if (GameObject* r = Obj(row))
      for (GameObject* mark : r->children()) mark->setActive(false);
  // Every picture starts hidden; the recipe's first one comes up.
  for (const SlimeIngredients& r : slimeIngredients)
    for (ObjectId pic : r.ingredients)
      if (GameObject* o = Obj(pic)) o->setActive(false);
  bool found = false;
  for (const SlimeIngredients& r : slimeIngredients) {
    if (r.slimeName != SlimeName) continue;
    // Taken as a copy, so later changes to the list do not reach the recipe on show. The loop goes
    // on after a match, so with a repeated name the last recipe is the one kept.
    slime = r;
    found = true;
    if (!r.ingredients.empty()) ShowPicture(r.ingredients.front(), true);
  }
  // No recipe for this base: the marks still tick, with no pictures.
  if (!found) slime = SlimeIngredients{.slimeName = SlimeName, .ingredients = {}};
}

void ManageStirIngredients::OnValuechange(float v) {
  if (CurrentType == SlimeType::None || IsDone) return;
  const bool four = CurrentType == SlimeType::FourIngredients;
  GameObject* row = Obj(four ? FourChild : FiveChild);
  const std::vector<float>& marks = four ? FourValues : FiveValues;
  const int count = row ? static_cast<int>(row->children().size()) : 0;
  // A row longer than its marks stops at the last mark that has a value.
  const int usable = std::min(count, static_cast<int>(marks.size()));
  if (ChildIndex >= usable) return;
  const float m = marks[ChildIndex];
  // A mark of 0.5 with a DeltaValue of 0.1 is ticked by v = 0.42 but not by 0.38. Since a call
  // handles one mark at most, the bar must move in steps narrower than the window, 0.2 here, for
  // no mark to be passed over.
  if (!(m - DeltaValue < v && v < m + DeltaValue)) return;
  row->children()[ChildIndex]->setActive(true);
  // A recipe may have fewer pictures than its row has marks. The empty id returned then makes
  // ShowPicture do nothing, and the mark still counts.
  auto picture = [&](int k) { return k < static_cast<int>(slime.ingredients.size()) ? slime.ingredients[k] : ObjectId{}; };
  // With 4 usable marks, indexes 0 to 2 swap to the next picture and index 3 ends the recipe,
  // leaving its last picture up.
  if (ChildIndex + 1 < usable) {
    const ObjectId current = picture(ChildIndex);
    ShowPicture(current, false);
    if (current) startSequence(DisbaleObject(current));
    ++ChildIndex;
    ShowPicture(picture(ChildIndex), true);
  } else {
    IsDone = true;
    if (GameObject* p = Obj(colorSelectPanel)) p->setActive(true);
  }
}

engine::Sequence ManageStirIngredients::DisbaleObject(ObjectId obj) {
  co_await engine::waitRealSeconds(0.1);
  // Looked up only after the wait, because the object may have been destroyed in the meantime.
  if (GameObject* o = Obj(obj)) o->setActive(false);
}

void ManageStirIngredients::describe(engine::ComponentInfo& info) {
  info.field("coinsText", &ManageStirIngredients::coinsText)
      .field("colorSelectPanel", &ManageStirIngredients::colorSelectPanel)
      .field("None", &ManageStirIngredients::None)
      .field("Four", &ManageStirIngredients::Four)
      .field("Five", &ManageStirIngredients::Five)
      .field("BackgroundImage", &ManageStirIngredients::BackgroundImage)
      .field("FourChild", &ManageStirIngredients::FourChild)
      .field("FiveChild", &ManageStirIngredients::FiveChild)
      .field("Ingredients", &ManageStirIngredients::Ingredients)
      .field("FourValues", &ManageStirIngredients::FourValues)
      .field("FiveValues", &ManageStirIngredients::FiveValues)
      .field("recipeNames", &ManageStirIngredients::recipeNames)
      .field("recipeRows", &ManageStirIngredients::recipeRows)
      .field("DeltaValue", &ManageStirIngredients::DeltaValue)
      .operation("OnValuechange", &ManageStirIngredients::OnValuechange);
}

}  // namespace game
