/*
 * Ties a grid button to a slime and derives what the button shows from price, stored usage value
 * and balance. The usage value carries the purchase state: negative means not bought, 0 bought but
 * not played, and higher values count plays. It is read from the preferences on each query, so
 * copies of an entry agree. Purchase and Use change only that value; SetDisplay must run
 * afterwards for the overlays to follow.
 */
#include "game/collection/slime_ui_element.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/services/services.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/collection/catalogue.h"
#include "game/util/scene_utils.h"

namespace game {

using engine::GameObject;

namespace {

engine::ObjectId IdOf(GameObject* o) { return o ? o->id() : engine::ObjectId{}; }

std::string UsageKey(std::string_view name) { return std::string(PURCHASE_KEY_PREFIX) + std::string(name); }

void SetText(GameObject* o, const std::string& s) {
  if (!o) return;
  if (auto* t = o->getComponent<engine::ui::Text>()) t->setText(s);
}

}  // namespace

// For a price of 500 and usage -1, a balance of 300 gives Locked and 500 gives Available; usage 0
// gives New and 1 gives Owned. A price of 0 gives Owned whatever the usage.
SlimeDisplayState DisplayStateOf(int32_t cost, int32_t usage, int64_t credits) {
  if (cost > 0 && usage == 0) return SlimeDisplayState::New;
  if (cost != 0 && usage < 0)
    return credits < cost ? SlimeDisplayState::Locked : SlimeDisplayState::Available;
  return SlimeDisplayState::Owned;
}

// `scene` must be set before the body runs, because Obj needs it to find the panels again. An
// overlay the button lacks leaves an empty id, which later calls skip.
SlimeUIElement::SlimeUIElement(std::string name_, GameObject& button,
                               std::shared_ptr<engine::Texture> texture_, int32_t cost_)
    : name(std::move(name_)),
      cost(cost_),
      ListButton(button.id()),
      texture(std::move(texture_)),
      scene(&button.scene()) {
  // 1, 2. The button carries the slime's name and shows the icon.
  button.setName(name);
  if (auto* img = button.getComponent<engine::ui::Image>()) img->setTexture(texture);

  // 3. Overlays.
  LockedPanel = IdOf(GameUtils::FindDeepChild(&button, "LockedPanel"));
  AvailablePanel = IdOf(GameUtils::FindDeepChild(&button, "AvailablePanel"));
  DeleteButton = IdOf(GameUtils::FindDeepChild(&button, "DeleteButton"));
  NewPanel = IdOf(GameUtils::FindDeepChild(&button, "NewPanel"));

  // 4. Label, shown in visual order.
  label = GetSlimeLabel(name);
  if (GameObject* bg = GameUtils::FindDeepChild(&button, "LabelBackground")) bg->setActive(!label.empty());
  SetText(GameUtils::FindDeepChild(&button, "SlimeLabel"),
          label.empty() ? std::string() : engine::services().reorderer().toVisual(label));

  // 5, 6. Slider and prices.
  CreditSlider = IdOf(GameUtils::FindDeepChild(Obj(LockedPanel), "CreditSlider"));
  const std::string price = FormatCredit(cost);
  SetText(GameUtils::FindDeepChild(Obj(LockedPanel), "PriceText"), price);
  SetText(GameUtils::FindDeepChild(Obj(AvailablePanel), "PriceText"), price);
}

GameObject* SlimeUIElement::Obj(engine::ObjectId id) const {
  return scene && id ? scene->resolve(id) : nullptr;
}

// The default of -1 keeps "never bought" apart from 0, "bought but not played".
int32_t SlimeUIElement::UsageValue() const {
  return engine::services().preferences().getInt(UsageKey(name), -1);
}

bool SlimeUIElement::IsPurchased() const { return cost == 0 || UsageValue() >= 0; }

bool SlimeUIElement::IsNew() const { return cost > 0 && UsageValue() == 0; }

bool SlimeUIElement::IsAvailable(int64_t credits) const {
  return cost != 0 && UsageValue() < 0 && credits >= cost;
}

void SlimeUIElement::Purchase() const {
  // The usage test keeps a repeated purchase from resetting the play count. The balance is not
  // touched here.
  if (cost != 0 && UsageValue() < 0) engine::services().preferences().setInt(UsageKey(name), 0);
}

void SlimeUIElement::Use() const {
  const int32_t usage = UsageValue();
  // An unbought, priced slime must not be counted, since -1 + 1 = 0 would mark it as bought. The
  // upper limit prevents integer overflow.
  if ((cost == 0 || usage >= 0) && usage < INT32_MAX)
    engine::services().preferences().setInt(UsageKey(name), usage + 1);
}

void SlimeUIElement::SetDisplay(int64_t credits) const {
  const SlimeDisplayState s = DisplayState(credits);
  if (GameObject* o = Obj(NewPanel)) o->setActive(s == SlimeDisplayState::New);
  if (GameObject* o = Obj(LockedPanel)) o->setActive(s == SlimeDisplayState::Locked);
  if (GameObject* o = Obj(AvailablePanel)) o->setActive(s == SlimeDisplayState::Available);
  // Locked implies a nonzero price, so the division is defined. A balance of 300 against 500 sets
  // the slider to 0.6; whole-number division would give 0.
  if (s == SlimeDisplayState::Locked)
    if (GameObject* o = Obj(CreditSlider))
      if (auto* slider = o->getComponent<engine::ui::Slider>())
        slider->setValue(static_cast<float>(static_cast<double>(credits) / static_cast<double>(cost)));
}

void SlimeUIElement::SetDeletionAllowed(bool allowed) const {
  if (GameObject* o = Obj(DeleteButton)) o->setActive(allowed);
}

// The handler is dropped silently when the target is gone or has no Button.
void SlimeUIElement::AddAction(engine::ObjectId target, std::function<void()> handler) const {
  if (GameObject* o = Obj(target))
    if (auto* b = o->getComponent<engine::ui::Button>()) b->addListener(std::move(handler));
}

}  // namespace game
