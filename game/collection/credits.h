#pragma once
// Credits: the balance (stored under "credits", shown in "CreditText", popping the info panel),
// the movement payments of play, and the locked and available panels of priced entries.
#include <functional>

#include "engine/core/scene.h"
#include "game/collection/slime_ui_element.h"
#include "game/collection/slime_views.h"

namespace game::credits {

/// Adds (negative: takes) credits; the balance saturates instead of wrapping.
void Add(engine::Scene& scene, const CreditsSlimeView& slime, int count);
/// Movement credits of one frame of dt seconds from the body's summed speed.
void PayMovement(engine::Scene& scene, const CreditsSlimeView& slime, float dt, float totalSlimeVelocity);
/// Opens "SlimeLockedPanel" for the entry: its price and the progress towards it.
void OpenLockedPanel(engine::Scene& scene, const CreditsSlimeView& slime, const SlimeUIElement& entry);
/// Opens "SlimeAvailablePanel" for the entry; its buy button calls onBuy.
void OpenAvailablePanel(engine::Scene& scene, const CreditsSlimeView& slime, const SlimeUIElement& entry,
                        std::function<void()> onBuy);
/// Buys the entry when it is available (marks it used, takes its price); false when refused.
bool Buy(engine::Scene& scene, const CreditsSlimeView& slime, const SlimeUIElement& entry);
/// Enables the first round-half-even(n t) of the n images of "ProgressBar".
void SetProgressBar(engine::Scene& scene, const CreditsSlimeView& slime, float t);

}  // namespace game::credits
