#include "game/shell/shell_components.h"

#include "game/shell/load_scene.h"
#include "game/shell/menu.h"
#include "game/shell/rating.h"
#include "game/shell/settings.h"
#include "game/shell/slime_shell.h"
#include "game/shell/timed_panels.h"

namespace game {

void RegisterShellComponents(engine::Registry& registry) {
  registry.add<LoadScene>("LoadScene");
  registry.add<MenuManager>("MenuManager");
  registry.add<DemoManager>("DemoManager");
  registry.add<SlimeSelectionScript>("SlimeSelectionScript");
  registry.add<SettingManager>("SettingManager");
  registry.add<HandleVibration>("HandleVibration");
  registry.add<ManageVideoAudio>("ManageVideoAudio");
  registry.add<MultiRez>("MultiRez");
  registry.add<RateAnimationHandler>("RateAnimationHandler");
  registry.add<ShowObjectAfterDelay>("ShowObjectAfterDelay");
  registry.add<AnimationScript>("AnimationScript");
  registry.add<PanelTransition>("PanelTransition");
  registry.add<SlimeShell>("SlimeShell");
}

}  // namespace game
