/*
 * Runs the menu, play, quit and rating panels around the slime controller and answers Escape.
 * Panels are reached by the ids that the controller holds, and the rating dialog's parts by name
 * below its RatePanel. The component enters itself in the context as the rating dialog, so that
 * others can open the dialog through that interface. A chosen star count goes from OnRate through
 * SetRateResult into the controller, where OnRateFeedback picks it up for its event. On Escape,
 * OnBack clicks the close control of the panel in front, so that a back press does what a tap on
 * that control does.
 */
#include "game/shell/slime_shell.h"

#include <algorithm>
#include <cctype>

#include "engine/components/camera.h"
#include "engine/core/binding.h"
#include "engine/components/context.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/services/services.h"
#include "engine/ui/controls.h"
#include "game/collection/elapsed_timer.h"
#include "game/collection/slime_collection.h"
#include "game/data/slime_data.h"
#include "game/shell/shell_util.h"
#include "game/sim/slimer.h"
#include "game/util/scene_utils.h"

namespace game {

using engine::GameObject;

// The results are labels of bands, not lower bounds: 0.02 s is 50 frames per second and gives 30,
// 0.045 s is about 22 and gives 20, and 0.08 s is 12.5 and gives 15. A zero or negative average,
// as before anything is measured, counts as 0 frames and gives 5.
int FeedbackFpsBand(float avgFrameDuration) {
  const float f = avgFrameDuration > 0 ? 1.f / avgFrameDuration : 0.f;
  if (f > 25) return 30;
  if (f > 20) return 20;
  if (f >= 10) return 15;
  return 5;
}

void SlimeShell::onCreate() { Ctx().rating = this; }

void SlimeShell::onDestroy() {
  // If another instance has entered itself since, its entry must stay.
  if (Ctx().rating == this) Ctx().rating = nullptr;
}

// ---- menu ------------------------------------------------------------------------------------

void SlimeShell::StopAnimation() {
  Slimer* s = S();
  if (!s) return;
  shell::Show(scene(), s->OnboardPanel, false);
  s->SlimeIsInMove = false;
  Ctx().constants.IsDemo = false;
}

namespace {
// Ends an open create workflow through its own cancel (its "CreateCancel" event included); without
// the workflow's component, the flag and the event alone.
void EndCreateWorkflow(Slimer& s) {
  // With no workflow open nothing happens, so going home from plain play sends no "CreateCancel"
  // event.
  if (!s.isCreateActive) return;
  // Found and called by name, so this code needs no header of that component. The return keeps the
  // fallback below from sending the event a second time.
  if (engine::Component* create = s.gameObject().getComponent("SlimeCreate")) {
    engine::callOperation(*create, "OnCreateCancel");
    return;
  }
  s.isCreateActive = false;
  s.InCreateSlime = false;
  AnalyticsEvent("CreateCancel", {{"state", s.createState},
                                  {"proto", s.createProto},
                                  {"color", s.createColor},
                                  {"child", s.createChild},
                                  {"label", s.displayLabel}});
}
}  // namespace

void SlimeShell::Home() {
  Slimer* s = S();
  if (!s) return;
  // Runs first, while the create panel is still in place, so the cancel sees the workflow as the
  // player left it.
  EndCreateWorkflow(*s);
  s->SlimeIsInMove = false;
  for (engine::ObjectId id : {s->SlimeQuitPanel, s->GreenScreenOnboardPanel, s->CreatePanel, s->Bowl})
    shell::Show(scene(), id, false);
  if (SlimeCollection* c = Collection()) c->OnShowSlimeSelection();
  // Comes after the selection entry, so the hint ends up hidden whatever that call did with it.
  shell::Show(scene(), s->OnboardPanel, false);
  shell::Show(scene(), s->Menu, true);
  // Undoes any change of camera size made during play, so the menu is framed as at the start.
  if (auto* cam = s->mainCamera()) cam->orthographicSize = s->initialCameraSize;
}

void SlimeShell::SlimeQuit() {
  if (Slimer* s = S()) shell::Show(scene(), s->SlimeQuitPanel, true);
}

void SlimeShell::SlimeQuitStay() {
  if (Slimer* s = S()) shell::Show(scene(), s->SlimeQuitPanel, false);
}

void SlimeShell::ShowMenu() {
  if (Slimer* s = S()) shell::Show(scene(), s->Menu, true);
}

void SlimeShell::ShowOnboardPanel() {
  if (Slimer* s = S()) shell::Show(scene(), s->OnboardPanel, true);
}

void SlimeShell::PlayCurrentSlime() {
  Slimer* s = S();
  if (!s) return;
  shell::Show(scene(), s->Menu, false);
  shell::Show(scene(), s->PlayPanel, true);
  shell::Show(scene(), s->InfoPanel, true);
}

// ---- rating dialog ---------------------------------------------------------------------------

GameObject* SlimeShell::RatePart(const char* name) const {
  // Looks the part up anew at each call. A missing controller, panel or part is logged and gives
  // null; callers then skip that one step and the rest of the dialog goes on.
  Slimer* s = S();
  GameObject* panel = s && s->RatePanel ? scene().resolve(s->RatePanel) : nullptr;
  GameObject* o = panel ? GameUtils::FindDeepChild(panel, name) : nullptr;
  if (!o) engine::log::errorf("Rating dialog: no \"{}\"", name);
  return o;
}

void SlimeShell::OpenRatingDialog() {
  Slimer* s = S();
  if (!s) return;
  if (GameObject* o = RatePart("RateThanksPanel")) o->setActive(false);
  if (GameObject* o = RatePart("RateFeedbackPanel")) o->setActive(false);
  if (GameObject* o = RatePart("RateStarPanel")) o->setActive(true);
  // With 0 stars every star gets the disabled colour, and the done button stays off until OnRate
  // gets a choice. The panel is shown last, so the dialog appears already reset and not with the
  // former rating.
  SetRateResult(0);
  SetRateDoneActivation(false);
  shell::Show(scene(), s->RatePanel, true);
}

void SlimeShell::OnRate(int stars) {
  SetRateResult(stars);
  SetRateDoneActivation(true);
}

void SlimeShell::OnRateDone() {
  Slimer* s = S();
  if (!s) return;
  // A flag that the player has rated, not the number of stars.
  engine::services().preferences().setInt("Rating", 1);  // stored before the page is tried
  shell::OpenPage(storePageUrl, "store page");
  shell::Show(scene(), s->RatePanel, false);
}

void SlimeShell::OnRateLater() {
  if (Slimer* s = S()) shell::Show(scene(), s->RatePanel, false);
}

void SlimeShell::OnRateFeedbackPage() {
  if (GameObject* o = RatePart("RateStarPanel")) o->setActive(false);
  if (GameObject* o = RatePart("RateFeedbackPanel")) o->setActive(true);
}

void SlimeShell::OnRateFeedback() {
  Slimer* s = S();
  if (!s) return;
  std::string text;
  if (GameObject* o = RatePart("FeedbackInput"))
    if (auto* field = o->getComponent<engine::ui::InputField>()) text = field->text;
  // An empty text also counts as blank, because all_of is true for an empty range; this covers a
  // missing input field too. The unsigned char matters: isspace is undefined for negative values,
  // which bytes of non-ASCII text can be where char is signed.
  const bool blank = std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
  if (!blank)
    AnalyticsEvent("Feedback", {{"slime", s->slimeName},
                                {"rate", s->rateResult},
                                {"feedback", text},
                                {"FPS", FeedbackFpsBand(s->avgFrameDuration)}});
  // The thanks page follows in either case; a blank text only leaves out the event.
  if (GameObject* o = RatePart("RateFeedbackPanel")) o->setActive(false);
  if (GameObject* o = RatePart("RateThanksPanel")) o->setActive(true);
}

void SlimeShell::SetRateResult(int stars) {
  Slimer* s = S();
  if (!s) return;
  // Without the star row the method ends here, and rateResult keeps its old value.
  GameObject* row = RatePart("RateStars");
  if (!row) return;
  const auto& kids = row->children();
  engine::ui::Button* first = kids.empty() ? nullptr : kids[0]->getComponent<engine::ui::Button>();
  if (first) {
    // The first star's two colours serve the whole row. The loop changes only normalColor, so they
    // can be read again at the next call.
    const ColorRGBA highlighted = first->highlightedColor, disabled = first->disabledColor;
    for (std::size_t i = 0; i < kids.size(); ++i)
      if (auto* b = kids[i]->getComponent<engine::ui::Button>()) {
        // With 3 stars, children 0, 1 and 2 get the highlighted colour and the later ones the
        // disabled colour. The index counts every child, so one without a button would still use
        // up a place.
        b->normalColor = int(i) < stars ? highlighted : disabled;
        b->applyTint();
      }
  }
  s->rateResult = stars;
}

void SlimeShell::SetRateDoneActivation(bool on) {
  if (GameObject* o = RatePart("RateDoneButton"))
    if (auto* b = o->getComponent<engine::ui::Button>()) {
      b->setInteractable(on);
      b->applyTint();
    }
}

// ---- the back button -------------------------------------------------------------------------

namespace {
// Panels the back button closes, topmost first, and the control that closes each.
struct BackRule {
  const char* panel;
  const char* control;
};
// The order decides when several panels are shown: with settings open over the modes, the first
// Escape closes the settings and the next one the modes. A new panel belongs above those it can
// cover. Both strings must match the object names below the canvas, or the rule is passed over.
constexpr BackRule kBackRules[] = {
    {"SlimeQuitPanel", "QuitStayButton"},
    {"VideoNotAvailable", "NoticeOkButton"},
    {"SettingsPanel", "SettingsCloseButton"},
    {"RatePanel", "RateLaterButton"},
    {"SlimeDeletePanel", "NoButton"},
    {"SlimeAvailablePanel", "AvailableCloseButton"},
    {"SlimeLockedPanel", "LockedCloseButton"},
    {"TrainSelectSlimePanel", "TrainOkButton"},
    {"SlimeSelectPanel", "SelectCloseButton"},
    {"VideoPanel", "VideoCloseButton"},
    {"SlimeModes", "ModeBackButton"},
    {"ModesScreen", "ModesCloseButton"},
};

// The first shown, interactable control of that name below a panel.
engine::ui::Button* ShownButton(GameObject* panel, const char* name) {
  engine::ui::Button* found = nullptr;
  panel->visit([&](GameObject& o) {
    // Once a match is found, later calls leave it alone, so the first one stands even if the visit
    // goes on.
    if (found || !o.activeInHierarchy()) return !found;
    // A control that is not interactable does not end the search; another of the same name may
    // still be found.
    if (o.name() == name)
      if (auto* b = o.getComponent<engine::ui::Button>(); b && b->interactable) found = b;
    return !found;
  });
  return found;
}
}  // namespace

void SlimeShell::HidePanel(engine::ObjectId panel) { shell::Show(scene(), panel, false); }
void SlimeShell::ShowPanel(engine::ObjectId panel) { shell::Show(scene(), panel, true); }

// Handles one panel per press. If no rule applies, the quit question opens only in play mode, with
// the menu hidden and no create workflow open. That question is itself the first rule, so a second
// Escape presses its stay button and returns to play.
void SlimeShell::OnBack() {
  Slimer* s = S();
  if (!s) return;
  GameObject* canvas = s->canvas ? scene().resolve(s->canvas) : nullptr;
  if (!canvas) return;
  for (const BackRule& r : kBackRules) {
    GameObject* panel = GameUtils::FindDeepChild(canvas, r.panel);
    if (!panel || !panel->activeInHierarchy()) continue;
    // A shown panel without a usable close control does not swallow the press; the search goes on
    // with the rules below it.
    if (engine::ui::Button* b = ShownButton(panel, r.control)) {
      // Clicking the button, instead of hiding the panel, also runs whatever else is bound to that
      // control.
      b->click();
      return;
    }
  }
  // The play screen: nothing over the slime but its own controls.
  if (!shell::IsShown(scene(), s->Menu) && s->isPlayMode() && !s->isCreateActive) SlimeQuit();
}

void SlimeShell::update() {
  if (engine::components::input().keyboard().wentDown("Escape")) OnBack();
}

void SlimeShell::describe(engine::ComponentInfo& info) {
  info.field("storePageUrl", &SlimeShell::storePageUrl)
      .operation("StopAnimation", &SlimeShell::StopAnimation)
      .operation("Home", &SlimeShell::Home)
      .operation("SlimeQuit", &SlimeShell::SlimeQuit)
      .operation("SlimeQuitStay", &SlimeShell::SlimeQuitStay)
      .operation("ShowMenu", &SlimeShell::ShowMenu)
      .operation("ShowOnboardPanel", &SlimeShell::ShowOnboardPanel)
      .operation("PlayCurrentSlime", &SlimeShell::PlayCurrentSlime)
      .operation("OpenRatingDialog", &SlimeShell::OpenRatingDialog)
      .operation("OnRate", &SlimeShell::OnRate)
      .operation("OnRateDone", &SlimeShell::OnRateDone)
      .operation("OnRateLater", &SlimeShell::OnRateLater)
      .operation("OnRateFeedbackPage", &SlimeShell::OnRateFeedbackPage)
      .operation("OnRateFeedback", &SlimeShell::OnRateFeedback)
      .operation("SetRateResult", &SlimeShell::SetRateResult)
      .operation("SetRateDoneActivation", &SlimeShell::SetRateDoneActivation)
      .operation("HidePanel", &SlimeShell::HidePanel)
      .operation("ShowPanel", &SlimeShell::ShowPanel)
      .operation("OnBack", &SlimeShell::OnBack);
}

}  // namespace game
