#pragma once
// "SlimePager": the N key steps the controller to the next built-in slime (`ChangeTexture`), so
// a person can page through the whole catalogue. Put it on any object of the play scene.
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "game/context/game_context.h"

namespace game {

class SlimePager final : public engine::Component {
 public:
  /// Steps the context's controller to the next built-in slime.
  void ChangeTexture();

  GameContext* context = nullptr;  // handed over at registration
  void SetContext(GameContext& c) { context = &c; }

  void update() override;

  static void describe(engine::ComponentInfo& info);
};

}  // namespace game
