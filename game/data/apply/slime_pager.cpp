#include "game/data/apply/slime_pager.h"

#include "engine/components/context.h"
#include "engine/core/log.h"
#include "game/data/apply/slime_apply.h"
#include "game/sim/slimer.h"

namespace game {

void SlimePager::ChangeTexture() {
  if (Slimer::instance) game::ChangeTexture(*Slimer::instance);
  else engine::log::warning("SlimePager: no slime controller");
}

void SlimePager::update() {
  // Not while a panel covers the slime or the create flow (and its label field) is open.
  Slimer* s = Slimer::instance;
  if (!s || s->isCreateActive || !s->isPlayMode()) return;
  if (engine::components::input().keyboard().wentDown("N")) ChangeTexture();
}

void SlimePager::describe(engine::ComponentInfo& info) { info.operation("ChangeTexture", &SlimePager::ChangeTexture); }

}  // namespace game
