#pragma once
// The launch scene's component: offers the privacy policy and hands over to the play scene at once,
// with or without consent (the player may answer while the play scene loads).
#include <string>

#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace game {

class LoadScene : public engine::Component {
 public:
  static constexpr int kPlayScene = 1;        // build index of the play scene
  static constexpr double kSecondLoadDelay = 3;  // seconds of game time

  engine::ObjectId Loading;        // cover shown when the hand-over starts after consent
  engine::ObjectId PrivacyPanel;   // the consent panel (accept; read the policy)
  std::string privacyPolicyUrl;    // the policy page this panel opens (an app setting)

  /// Requests the play scene in the background; the engine replaces this scene when it is loaded.
  void LoadNow();
  /// Stores "Policy" = 1, hides the panel, shows the cover and requests the play scene.
  void AcceptPolicy();
  /// Opens the policy page, then accepts.
  void VisitWebsite();

  void start() override;
  static void describe(engine::ComponentInfo& info);
};

}  // namespace game
