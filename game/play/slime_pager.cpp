#include "game/play/slime_pager.h"

#include "engine/components/context.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "game/play/slime_apply.h"
#include "game/sim/slimer.h"

namespace game {

void SlimePager::ChangeTexture() {
  if (Slimer* s = context ? context->slimer : nullptr) game::ChangeTexture(*s);
  else engine::log::warning("SlimePager: no slime controller");
}

void SlimePager::update() {
  // Not while a panel covers the slime, nor while a panel with a text field (the create flow's
  // label, the authoring file name) may be taking the keys.
  Slimer* s = context ? context->slimer : nullptr;
  if (!s || s->isCreateActive || !s->isPlayMode()) return;
  for (engine::ObjectId id : {s->CreatePanel, s->SavePanel})
    if (const engine::GameObject* o = id ? scene().resolve(id) : nullptr; o && o->activeInHierarchy()) return;
  if (engine::components::input().keyboard().wentDown("N")) ChangeTexture();
}

void SlimePager::describe(engine::ComponentInfo& info) { info.operation("ChangeTexture", &SlimePager::ChangeTexture); }

}  // namespace game
