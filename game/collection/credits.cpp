/*
 * Keeps the player's credits and the panels that show them. Earning and spending both pass through
 * Add, which updates the balance, the stored preference, the label and the panel animation
 * together; PayMovement and Buy call it instead of writing the balance themselves. The state lives
 * in fields of the view, which are written although the view is passed as const.
 */
#include "game/collection/credits.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/services/services.h"
#include "engine/ui/animator.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/collection/catalogue.h"
#include "game/collection/collection_util.h"
#include "game/sim/slimer.h"
#include "game/util/scene_utils.h"

namespace game::credits {

using collection::Obj;
using collection::SetText;
using collection::Show;
using engine::GameObject;

namespace {

constexpr int POP_DIFFERENCE = 1100;  // credits earned between two pops of the info panel

// Null while the currency is off or the info panel is hidden, so callers skip the animation then.
engine::ui::Animator* InfoAnimator(engine::Scene& sc, const CreditsSlimeView& s) {
  GameObject* info = Obj(sc, s.InfoPanel);
  if (!s.isCurrencyActive || !info || !info->activeSelf()) return nullptr;
  GameObject* a = Obj(sc, s.InfoPanelAnim);
  return a ? a->getComponent<engine::ui::Animator>() : nullptr;
}

}  // namespace

void Add(engine::Scene& sc, const CreditsSlimeView& s, int count) {
  // 1. The balance saturates instead of wrapping.
  const int64_t sum = static_cast<int64_t>(s.credits) + count;
  s.credits = static_cast<int>(
      std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  engine::services().preferences().setInt("credits", s.credits);
  // 2.
  SetText(Obj(sc, s.CreditText), FormatCredit(s.credits));
  // 3.
  if (count < 0 || static_cast<int64_t>(s.credits) - s.lastPopCredits > POP_DIFFERENCE) {
    if (auto* anim = InfoAnimator(sc, s)) anim->SetTrigger("Pop");
    // Moved on even when there is no animator, so a pop missed while the panel is hidden is not
    // made up later. After a pop at 1000, earning up to 2100 pops nothing and 2101 does; spending
    // asks for a pop every time.
    s.lastPopCredits = s.credits;
  }
}

void PayMovement(engine::Scene& sc, const CreditsSlimeView& s, float dt, float totalSlimeVelocity) {
  GameObject* onboard = Obj(sc, s.OnboardPanel);
  const bool onboardShown = onboard && onboard->activeSelf();
  // A finger counts even while the onboarding panel shows; movement alone does not. Idle frames
  // leave subCredit as it is, so part of a period carries over.
  const bool active = s.isFingerActive || (totalSlimeVelocity > 2.5f && !onboardShown);
  if (active) {
    s.slimeMoveTime += dt;
    s.subCredit += dt;
    // Every whole second past the first pays, at once: a huge frame time costs one payment,
    // not one loop pass (and store write) per second.
    if (s.subCredit > Slimer::MOVEMENT_CREDIT_SECONDS) {
      // With a period of 1 s, subCredit 3.5 gives ceil(2.5) = 3 payments and leaves 0.5. Exactly 3
      // gives 2 and leaves 1, since a period pays only once it has been exceeded.
      const double seconds = std::ceil((double(s.subCredit) - Slimer::MOVEMENT_CREDIT_SECONDS) /
                                       Slimer::MOVEMENT_CREDIT_SECONDS);
      const double maxPayments = double(std::numeric_limits<int32_t>::max()) / Slimer::MOVEMENT_CREDIT;
      const int payments = static_cast<int>(std::min(seconds, maxPayments));
      Add(sc, s, payments * Slimer::MOVEMENT_CREDIT);
      double left = double(s.subCredit) - payments * double(Slimer::MOVEMENT_CREDIT_SECONDS);
      if (left > Slimer::MOVEMENT_CREDIT_SECONDS) left = std::fmod(left, double(Slimer::MOVEMENT_CREDIT_SECONDS));
      s.subCredit = payments == 1 ? s.subCredit - Slimer::MOVEMENT_CREDIT_SECONDS : static_cast<float>(left);
    }
  }
  if (auto* anim = InfoAnimator(sc, s)) anim->SetBool("IsActive", active);
}

void OpenLockedPanel(engine::Scene& sc, const CreditsSlimeView& s, const SlimeUIElement& entry) {
  GameObject* panel = Obj(sc, s.SlimeLockedPanel);
  SetText(GameUtils::FindDeepChild(panel, "PriceText"), FormatCredit(entry.cost));
  // A balance of 250 against a price of 1000 sets 0.25; a negative balance gives 0, and a free
  // entry shows a full bar instead of dividing by zero.
  if (GameObject* o = GameUtils::FindDeepChild(panel, "CreditSlider"))
    if (auto* slider = o->getComponent<engine::ui::Slider>())
      slider->setValue(
          entry.cost != 0
              ? std::clamp(static_cast<float>(static_cast<double>(s.credits) / entry.cost), 0.f, 1.f)
              : 1.f);
  Show(panel, true);
}

void OpenAvailablePanel(engine::Scene& sc, const CreditsSlimeView& s, const SlimeUIElement& entry,
                        std::function<void()> onBuy) {
  GameObject* panel = Obj(sc, s.SlimeAvailablePanel);
  if (GameObject* o = GameUtils::FindDeepChild(panel, "AvailableImage"))
    if (auto* img = o->getComponent<engine::ui::Image>()) img->setTexture(entry.texture);
  SetText(GameUtils::FindDeepChild(panel, "PriceText"), FormatCredit(entry.cost));
  Show(panel, true);
  if (GameObject* o = GameUtils::FindDeepChild(panel, "BuyButton"))
    if (auto* buy = o->getComponent<engine::ui::Button>()) {
      // The panel is reused, so an earlier entry's callback must go first, or one press could run
      // both.
      buy->onClick.clear();
      buy->removeAllListeners();
      buy->addListener(std::move(onBuy));
    }
}

bool Buy(engine::Scene& sc, const CreditsSlimeView& s, const SlimeUIElement& entry) {
  // 1. Free, bought or too expensive: nothing.
  if (!entry.IsAvailable(s.credits)) return false;
  // 2, 3.
  entry.Purchase();
  Add(sc, s, -entry.cost);
  return true;
}

void SetProgressBar(engine::Scene& sc, const CreditsSlimeView& s, float t) {
  GameObject* bar = Obj(sc, s.ProgressBar);
  if (!bar) return;
  const size_t n = bar->childCount();
  // With 10 images, t = 0.25 gives 2.5 and shows 2, while t = 0.75 gives 7.5 and shows 8. Values
  // outside 0 to 1 need no clamp: the comparison then shows none or all.
  const double k = std::nearbyint(static_cast<double>(n) * static_cast<double>(t));  // halves to even
  for (size_t i = 0; i < n; ++i) Show(bar->child(i), static_cast<double>(i) < k);
}

}  // namespace game::credits
