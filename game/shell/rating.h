#pragma once
// The rating dialog's star reveal: stars shown one by one with their sound, a sparkle and a short
// vibration, each time the thanks page is shown.
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace game {

class RateAnimationHandler : public engine::Component {
 public:
  static constexpr double kStarSeconds = 0.5;    // real time between stars
  static constexpr int kStarVibrationMs = 30;

  engine::ObjectId RealStars;      // its children are the star pictures
  engine::ObjectId StarParticles;  // one sparkle per star, in the same order

  void onEnable() override;
  void onDisable() override;
  static void describe(engine::ComponentInfo& info);
};

}  // namespace game
