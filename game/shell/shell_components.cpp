/*
 * Registers the shell's component types with the engine under fixed names and passes the game
 * context along for those that use it.
 */
#include "game/shell/shell_components.h"

#include "game/shell/load_scene.h"
#include "game/shell/menu.h"
#include "game/shell/rating.h"
#include "game/shell/settings.h"
#include "game/shell/slime_shell.h"
#include "game/shell/timed_panels.h"

namespace game {

// SettingManager and SlimeShell are ShellComponents and read the context through Ctx(), so they go
// through AddGameComponent; without a context they would silently work on an empty one.
// ShellComponent keeps only a pointer, so the context must outlive the components.
void RegisterShellComponents(engine::Registry& registry, GameContext& context) {
  registry.add<LoadScene>("LoadScene");
  AddGameComponent<MenuManager>(registry, "MenuManager", context);
  AddGameComponent<DemoManager>(registry, "DemoManager", context);
  AddGameComponent<SlimeSelectionScript>(registry, "SlimeSelectionScript", context);
  AddGameComponent<SettingManager>(registry, "SettingManager", context);
  registry.add<HandleVibration>("HandleVibration");
  registry.add<ManageVideoAudio>("ManageVideoAudio");
  registry.add<MultiRez>("MultiRez");
  registry.add<RateAnimationHandler>("RateAnimationHandler");
  registry.add<ShowObjectAfterDelay>("ShowObjectAfterDelay");
  registry.add<AnimationScript>("AnimationScript");
  registry.add<PanelTransition>("PanelTransition");
  AddGameComponent<SlimeShell>(registry, "SlimeShell", context);
}

}  // namespace game
