/*
 * Runs the play scene's menu, its onboarding demo and the mode choice by showing and hiding scene
 * objects. `MenuManager` resets the menu when enabled and, after a short wait, goes either to the
 * video page or to `DemoManager`, which walks a list of catalogue slimes. The stored "DemoDone"
 * value ties the two together: reaching the end of the demo sets it, and later starts then skip
 * the demo. `SlimeSelectionScript` works apart from both and returns to the menu through the
 * shell.
 */
#include "game/shell/menu.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/services/services.h"
#include "engine/ui/animator.h"
#include "engine/ui/graphics.h"
#include "game/collection/slime_collection.h"
#include "game/data/slime_data.h"
#include "game/shell/shell_util.h"
#include "game/shell/slime_shell.h"
#include "game/sim/slimer.h"

namespace game {

namespace {
int StoredInt(const char* key, int def) { return engine::services().preferences().getInt(key, def); }

// `m` is held by reference across the wait, so the component must outlive the sequence; `loading`
// is copied into it. The cover is lifted only after `ShowVideoPanel` has switched the panels,
// which hides the change.
engine::Sequence MenuStart(MenuManager& m, engine::ObjectId loading) {
  shell::Show(m.scene(), loading, true);
  co_await engine::waitRealSeconds(MenuManager::kLoadingSeconds);
  m.ShowVideoPanel();
  shell::Show(m.scene(), loading, false);
}
}  // namespace

void SkipMenuStart(engine::Scene& scene, GameContext& context) {
  // The same value a finished demo stores; with it `LoadFirstSlime` hides the overlay and starts
  // nothing.
  engine::services().preferences().setInt("DemoDone", 1);
  context.constants.IsDemo = true;  // the controller's start-up hides the menu
  if (engine::GameObject* o = scene.findPath("Canvas/Loading")) o->setActive(false);
}

// ---- MenuManager -----------------------------------------------------------------------------

DemoManager* MenuManager::Demo() const {
  // Gives null when the id is unset, the object is gone or it carries no `DemoManager`, so callers
  // test the result.
  engine::GameObject* o = demoManager ? scene().resolve(demoManager) : nullptr;
  return o ? o->getComponent<DemoManager>() : nullptr;
}

void MenuManager::PlayFooter(const char* state) {
  if (engine::GameObject* o = FooterAnim ? scene().resolve(FooterAnim) : nullptr)
    if (auto* a = o->getComponent<engine::ui::Animator>()) a->Play(state);
}

// The glyph is also the state that `ManageFullScreen` reads, so setting it here moves the toggle
// as well.
void MenuManager::SetButtonPicture(const std::string& glyph) {
  if (engine::GameObject* o = ButtonFS ? scene().resolve(ButtonFS) : nullptr)
    if (auto* t = o->getComponent<engine::ui::Text>()) t->setText(glyph);
}

void MenuManager::onEnable() {
  PlayFooter("Idle");
  SetButtonPicture(FullScreen);
  // A missing value counts as 1 here but as 0 in `LoadFirstSlime`. With nothing stored, the menu
  // is therefore shown first and the demo can still start after the wait.
  if (StoredInt("DemoDone", 1) == 1) {
    shell::Show(scene(), DemoSlime, false);
    shell::Show(scene(), VideoPanel, false);
    shell::Show(scene(), Menu, true);
    Ctx().constants.IsDemo = false;
    Ctx().constants.PlayDemoAnimtion = false;
  }
  // Runs in both cases. With the demo done and "SecondDay" not 1, the delayed decision ends in
  // `LoadFirstSlime`, which only hides the overlay, so the menu stays; with "SecondDay" at 1 the
  // video page replaces it.
  startSequence(MenuStart(*this, loading));
}

void MenuManager::ShowVideoPanel() {
  shell::Show(scene(), DemoSlime, false);
  // Only a stored 1 leads to the video page; a missing value reads as 0 and takes the demo path.
  if (StoredInt("SecondDay", 0) != 1) {
    LoadDemo();
    return;
  }
  shell::Show(scene(), VideoPanel, true);
  shell::Show(scene(), Menu, false);
  engine::log::info("welcome to second day");
}

void MenuManager::LoadDemo() {
  // `LoadFirstSlime` checks "DemoDone" itself, so this call does not force a demo that has been
  // finished.
  if (DemoManager* d = Demo()) d->LoadFirstSlime();
  shell::Show(scene(), VideoPanel, false);
}

// Leaves the demo's closing page for the menu and clears the same two flags that `onEnable` clears
// once the demo is done.
void MenuManager::GetStarted() {
  if (SlimeShell* sh = Shell()) sh->StopAnimation();
  shell::Show(scene(), DemoSlime, false);
  shell::Show(scene(), Menu, true);
  Ctx().constants.IsDemo = false;
  Ctx().constants.PlayDemoAnimtion = false;
}

void MenuManager::ManageFullScreen() {
  engine::GameObject* o = ButtonFS ? scene().resolve(ButtonFS) : nullptr;
  auto* t = o ? o->getComponent<engine::ui::Text>() : nullptr;
  // The button's text decides the direction: the `FullScreen` glyph leads to `ExitFullScreen` and
  // "Exit", and the next press goes back with "In". Without a Text to read, each press takes the
  // second branch.
  if (t && t->text == FullScreen) {
    engine::log::info("in full screen");
    SetButtonPicture(ExitFullScreen);
    PlayFooter("Exit");
  } else {
    engine::log::info("in exit full screen");
    SetButtonPicture(FullScreen);
    PlayFooter("In");
  }
}

// Closes the overlay by way of `LoadSlimeData` and does not store "DemoDone", so a demo left this
// way can start again.
void MenuManager::OnCrossAYS() {
  if (DemoManager* d = Demo()) d->LoadSlimeData();
  shell::Show(scene(), Menu, true);
  shell::Show(scene(), VideoPanel, false);
}

// Unlike `ShowVideoPanel`, opens the page without looking at "SecondDay".
void MenuManager::ShowVideoPage() {
  shell::Show(scene(), VideoPanel, true);
  shell::Show(scene(), Menu, false);
}

void MenuManager::describe(engine::ComponentInfo& info) {
  info.field("loading", &MenuManager::loading)
      .field("DemoSlime", &MenuManager::DemoSlime)
      .field("VideoPanel", &MenuManager::VideoPanel)
      .field("Menu", &MenuManager::Menu)
      .field("demoManager", &MenuManager::demoManager)
      .field("FullScreen", &MenuManager::FullScreen)
      .field("ExitFullScreen", &MenuManager::ExitFullScreen)
      .field("ButtonFS", &MenuManager::ButtonFS)
      .field("FooterAnim", &MenuManager::FooterAnim)
      .operation("ShowVideoPanel", &MenuManager::ShowVideoPanel)
      .operation("LoadDemo", &MenuManager::LoadDemo)
      .operation("GetStarted", &MenuManager::GetStarted)
      .operation("ManageFullScreen", &MenuManager::ManageFullScreen)
      .operation("OnCrossAYS", &MenuManager::OnCrossAYS)
      .operation("ShowVideoPage", &MenuManager::ShowVideoPage);
}

// ---- DemoManager -----------------------------------------------------------------------------

void DemoManager::start() { shell::Show(scene(), GetStarted, false); }

// Clears the mark on each dot before setting at most one, so two are not lit together. An index
// outside the list, such as the -1 from `LoadFirstSlime`, leaves them all dark.
void DemoManager::MarkDot(int i) {
  for (engine::ObjectId d : Dots)
    if (engine::GameObject* o = d ? scene().resolve(d) : nullptr)
      if (!o->children().empty()) o->children()[0]->setActive(false);
  if (i < 0 || i >= int(Dots.size())) return;
  if (engine::GameObject* o = Dots[i] ? scene().resolve(Dots[i]) : nullptr)
    if (!o->children().empty()) o->children()[0]->setActive(true);
}

// Needs `slimeID` to be a valid position in `SlimeIndexes`, which the callers check. With indexes
// {4, 9, 2} and `slimeID` 1, it plays catalogue slime 9 and marks dot 1.
void DemoManager::PlayDemoSlime() {
  if (SlimeCollection* c = Collection()) c->PlaySlimeWithIndex(SlimeIndexes[slimeID]);
  MarkDot(slimeID);
}

void DemoManager::LoadFirstSlime() {
  if (StoredInt("DemoDone", 0) == 1) {
    shell::Show(scene(), SlimePlayPanel, false);
    return;
  }
  Ctx().constants.PlayDefaultAnimtion = true;
  slimeID = 0;
  shell::Show(scene(), SlimePlayPanel, true);
  if (SlimeShell* sh = Shell()) sh->ShowOnboardPanel();
  // Clears marks left by an earlier run; with an empty slime list nothing is played and no dot is
  // lit.
  MarkDot(-1);
  shell::Show(scene(), BackButton, false);
  if (!SlimeIndexes.empty()) PlayDemoSlime();
}

void DemoManager::LoadNextSlime() {
  ++slimeID;
  if (slimeID < int(SlimeIndexes.size())) {
    PlayDemoSlime();
    shell::Show(scene(), BackButton, true);
    engine::log::info("........ Not First time");
    return;
  }
  // Pins the position one past the last slime. With three slimes it rests at 3 however often next
  // is called, so a single step back lands on 2, the last one.
  slimeID = int(SlimeIndexes.size());
  Ctx().constants.PlayDefaultAnimtion = false;
  if (SlimeShell* sh = Shell()) sh->StopAnimation();
  shell::Show(scene(), SlimePlayPanel, false);
  shell::Show(scene(), SlimeDemo, true);
  // Stored only on reaching the end, so a demo broken off earlier is offered again.
  engine::services().preferences().setInt("DemoDone", 1);
  engine::log::info(".......First time");
}

void DemoManager::LoadPreviousSlime() {
  if (slimeID <= 0) return;
  --slimeID;
  // Guards the lookup in case the position still lies beyond the list after the step back.
  if (slimeID < int(SlimeIndexes.size())) PlayDemoSlime();
  if (slimeID == 0) shell::Show(scene(), BackButton, false);
}

// Loads nothing: it only hides the demo overlay.
void DemoManager::LoadSlimeData() { shell::Show(scene(), SlimePlayPanel, false); }

// Works one way: y 0.95 does nothing and 0.85 shows the button, but scrolling back up does not
// hide it again.
void DemoManager::OnChangeValue(Vec2 position) {
  if (position.y < 0.9f) shell::Show(scene(), GetStarted, true);
}

void DemoManager::describe(engine::ComponentInfo& info) {
  info.field("GetStarted", &DemoManager::GetStarted)
      .field("SlimeDemo", &DemoManager::SlimeDemo)
      .field("BackButton", &DemoManager::BackButton)
      .field("SlimePlayPanel", &DemoManager::SlimePlayPanel)
      .field("SlimeIndexes", &DemoManager::SlimeIndexes)
      .field("Dots", &DemoManager::Dots)
      .field("SlimeManager", &DemoManager::SlimeManager)
      .operation("LoadFirstSlime", &DemoManager::LoadFirstSlime)
      .operation("LoadNextSlime", &DemoManager::LoadNextSlime)
      .operation("LoadPreviousSlime", &DemoManager::LoadPreviousSlime)
      .operation("LoadSlimeData", &DemoManager::LoadSlimeData)
      .operation("OnChangeValue", &DemoManager::OnChangeValue);
}

// ---- SlimeSelectionScript --------------------------------------------------------------------

void SlimeSelectionScript::HideModes() {
  // Stops at the shorter of the mode count and the list, so a scene with fewer set-ups is fine and
  // entries past the twelfth are not touched.
  for (int i = 0; i < kModeCount && i < int(slimesModes.size()); ++i) shell::Show(scene(), slimesModes[i], false);
}

void SlimeSelectionScript::ShowMode(int entry) {
  // Tested before anything is hidden, so a missing set-up leaves the current screen as it was.
  // With ten entries, `FurSlimeMode` (entry 10) ends here.
  if (entry >= int(slimesModes.size())) {
    engine::log::errorf("SlimeSelectionScript: no mode entry {} ({} set in the scene)", entry, slimesModes.size());
    return;
  }
  HideModes();
  shell::Show(scene(), slimesModes[entry], true);
  shell::Show(scene(), modesSlectionScreen, false);
}

void SlimeSelectionScript::ShowModes() {
  HideModes();
  shell::Show(scene(), modesSlectionScreen, true);
}

void SlimeSelectionScript::CloseModes() {
  HideModes();
  shell::Show(scene(), modesSlectionScreen, false);
  // The shell brings the menu back; without one, only the modes and their choice are closed.
  if (SlimeShell* sh = Shell()) sh->ShowMenu();
}

void SlimeSelectionScript::describe(engine::ComponentInfo& info) {
  info.field("slimesModes", &SlimeSelectionScript::slimesModes)
      .field("modesSlectionScreen", &SlimeSelectionScript::modesSlectionScreen)
      .operation("ClassicMode", &SlimeSelectionScript::ClassicMode)
      .operation("SatysfyingMode", &SlimeSelectionScript::SatysfyingMode)
      .operation("YakhiSlimeMode", &SlimeSelectionScript::YakhiSlimeMode)
      .operation("TextileSlimeMode", &SlimeSelectionScript::TextileSlimeMode)
      .operation("BlueMode", &SlimeSelectionScript::BlueMode)
      .operation("GreenSlimeMode", &SlimeSelectionScript::GreenSlimeMode)
      .operation("YellowSlimeMode", &SlimeSelectionScript::YellowSlimeMode)
      .operation("SilverSlimeMode", &SlimeSelectionScript::SilverSlimeMode)
      .operation("IceCreamSlimeMode", &SlimeSelectionScript::IceCreamSlimeMode)
      .operation("ColorSlimeMode", &SlimeSelectionScript::ColorSlimeMode)
      .operation("FurSlimeMode", &SlimeSelectionScript::FurSlimeMode)
      .operation("FaceSlimeMode", &SlimeSelectionScript::FaceSlimeMode)
      .operation("ShowModes", &SlimeSelectionScript::ShowModes)
      .operation("CloseModes", &SlimeSelectionScript::CloseModes);
}

}  // namespace game
