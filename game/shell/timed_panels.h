#pragma once
// Small behaviours the scenes attach to their objects: an object shown a while after its page,
// an idle animation (rotate, float, pulse), and the slide-and-fade entrance of a panel.
#include <utility>
#include <vector>

#include "common/math.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace game {

/// Each time its object is shown: hides ObjectToShow, and shows it again after delayInterval.
class ShowObjectAfterDelay : public engine::Component {
 public:
  engine::ObjectId ObjectToShow;
  float delayInterval = 2;  // seconds of real time

  void onEnable() override;
  static void describe(engine::ComponentInfo& info);
};

/// Keeps a decorative object rotating, floating back and forth and pulsing in size.
class AnimationScript : public engine::Component {
 public:
  bool isAnimated = false, isRotating = false, isFloating = false, isScaling = false;
  Vec3 rotationAngle;          // Euler axis weights, degrees
  float rotationSpeed = 0;     // multiplier of rotationAngle, per second
  float floatSpeed = 0;        // distance per frame along the own z axis; flips sign
  bool goingUp = true;
  float floatRate = 0;         // seconds of one floating phase
  float floatTimer = 0;
  Vec3 startScale, endScale;   // sizes aimed at while shrinking and growing
  bool scalingUp = true;
  float scaleSpeed = 0;        // approach rate, per second
  float scaleRate = 0;         // seconds of one scaling phase
  float scaleTimer = 0;

  /// One frame of dt seconds of game time.
  void Step(float dt);
  void update() override;
  static void describe(engine::ComponentInfo& info);
};

/// Ours: each time a panel is shown it fades in and slides up a little over `duration` (real
/// time); it takes touches from its first frame.
class PanelTransition : public engine::Component {
 public:
  float duration = 0.2f;   // seconds of real time
  float slide = 60;        // reference units the content rises by
  engine::ObjectId content;  // what slides (default: the object itself)

  /// Shows the panel at a stage of its entrance, 0 (invisible, lowered) to 1 (in place).
  void Apply(float shown);
  void onEnable() override;
  void onDisable() override;
  static void describe(engine::ComponentInfo& info);

 private:
  bool captured_ = false;
  engine::ObjectId moving_;
  Vec2 home_;
  std::vector<std::pair<engine::ObjectId, float>> alphas_;  // each graphic's own alpha
};

}  // namespace game
