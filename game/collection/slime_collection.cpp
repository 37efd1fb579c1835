/*
 * Connects scene controls and per-frame calls to the functions that do the collection's work. An
 * operation typically fetches the controller from the context, gives up when there is none, and
 * passes a view of it on to the grid, credits, switcher or authoring code. Clicks on grid entries
 * come back through callbacks that find this component again by id, then open a panel or switch
 * slimes. Buying, deleting and saving end by refreshing or rebuilding the grid, so that it matches
 * the stored state.
 */
#include "game/collection/slime_collection.h"

#include "engine/components/context.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/services/folders.h"
#include "engine/ui/graphics.h"
#include "game/ads/placements.h"
#include "game/collection/authoring_save.h"
#include "game/collection/catalogue.h"
#include "game/collection/collection_util.h"
#include "game/collection/credits.h"
#include "game/collection/switcher.h"
#include "game/play/slime_apply.h"
#include "game/sim/slimer.h"

namespace game {

using collection::SafeName;
using collection::SetText;
using collection::Show;
using engine::GameObject;

namespace {

/// Authoring: with left Control held, a locked or available entry is played at once.
bool AuthoringShortcut() {
  return engine::folders().authoring && engine::components::input().keyboard().held("LeftControl");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation and the context

void SlimeCollection::SetContext(GameContext& c) {
  // The context may arrive before or after creation. Before, it is just stored and onCreate does
  // the joining; after, the collection joins here.
  context = &c;
  if (created()) Join(c);
}

// The last collection to join wins, as both pointers are simply overwritten; onDestroy allows for
// that.
void SlimeCollection::Join(GameContext& c) {
  c.catalogue = this;
  c.wallet = this;
}

void SlimeCollection::onCreate() {
  instance = this;
  if (context) Join(*context);
}

// Clears a pointer only while it still refers to this object. If another collection has been
// created or has joined since, its registration must survive this one's destruction.
void SlimeCollection::onDestroy() {
  if (instance == this) instance = nullptr;
  if (context && context->catalogue == this) context->catalogue = nullptr;
  if (context && context->wallet == this) context->wallet = nullptr;
}

SlimeCollection& SlimeCollection::For(Slimer& slimer) {
  if (auto* c = slimer.gameObject().getComponent<SlimeCollection>()) return *c;
  auto* c = slimer.gameObject().addComponent<SlimeCollection>();
  // SetContext checks created(), so the new component joins properly whether or not addComponent
  // has already run onCreate.
  if (slimer.context) c->SetContext(*slimer.context);
  return *c;
}

// Falls back to a shared empty context until one is set, so callers can read its fields without
// testing `context` first.
const GameContext& SlimeCollection::Ctx() const {
  static const GameContext none;
  return context ? *context : none;
}

// Logs an error on each call that finds no controller, so it suits user actions. update and
// RefreshDisplayStates read Ctx().slimer directly instead, which keeps a scene without a
// controller from logging every frame.
Slimer* SlimeCollection::S() const {
  Slimer* s = Ctx().slimer;
  if (!s) engine::log::error("SlimeCollection: no slime controller in the scene");
  return s;
}

// Captures the scene and the object's id rather than `this`, because a button can outlive the
// collection. The component is looked up when the callback runs, and a failed lookup makes the
// click do nothing. The scene is held by plain pointer, so it must still exist at that time.
std::function<void()> SlimeCollection::Later(std::function<void(SlimeCollection&)> fn) const {
  return [sc = &scene(), id = gameObject().id(), fn = std::move(fn)] {
    if (auto* c = sc->resolveComponent<SlimeCollection>(id)) fn(*c);
  };
}

void SlimeCollection::update() {
  Slimer* s = Ctx().slimer;
  if (!s) return;
  const GridSlimeView view = GridView(*s);
  // The balance is on screen from the first frame (start-up reads it after the grid is built).
  if (!creditShown_) {
    // Set once a controller exists, so the text is written here a single time; later changes to it
    // come from the credit functions.
    creditShown_ = true;
    SetText(collection::Obj(scene(), view.CreditText), FormatCredit(view.credits));
  }
  // The grid's display states follow the balance each time the selection screen comes up.
  GameObject* panel = collection::Obj(scene(), view.SlimeSelectPanel);
  const bool shown = panel && panel->activeInHierarchy();
  // Refreshes only on the change from hidden to shown, not on each frame the panel is up.
  // Something that changes prices or purchases while the panel stays visible has to call
  // RefreshDisplayStates itself, as OnBuySlime does.
  if (shown && !selectShown_) RefreshDisplayStates();
  selectShown_ = shown;
  if (shown) HighlightActiveChip(*s);
}

// Runs each frame while the selection panel is up, but touches the chips only when the category in
// view has changed.
void SlimeCollection::HighlightActiveChip(const Slimer& s) {
  const std::string active = grid.CategoryInView(scene(), s.SlimeGrid);
  GameObject* row = collection::Obj(scene(), s.SelectionRow);
  // Returning before activeChip_ is updated means a missing row is tried again on the next frame.
  if (active == activeChip_ || !row) return;
  activeChip_ = active;
  for (GameObject* chip : row->children()) {
    auto* plate = chip->getComponent<engine::ui::Image>();
    GameObject* labelObject = chip->findChild("Label");
    auto* label = labelObject ? labelObject->getComponent<engine::ui::Text>() : nullptr;
    if (!plate || !label) continue;
    // try_emplace keeps the colours from the first time a chip is seen. Reading them again later
    // would pick up already swapped colours and the highlight could not be undone. With a white
    // fill and black ink stored, the active chip gets a black fill and white ink, and the others
    // get their stored pair back.
    auto [it, first] = chipColors_.try_emplace(chip->id(), plate->color, label->color);
    // The category is in lower case, so the label is lowered too; a chip matches only when its
    // text equals the category's title.
    const bool on = collection::Lower(label->text) == active;
    plate->color = on ? it->second.second : it->second.first;
    label->color = on ? it->second.first : it->second.second;
  }
  scene().requestRedraw();
}

// ---------------------------------------------------------------------------------------------
// Selection grid

void SlimeCollection::CreateSlimeList() { BuildGrid(false); }

void SlimeCollection::CreatePhotoList() { BuildGrid(true); }

// Both grids share this path. The function handed to grid.Build attaches the click handlers to an
// entry, which keeps the grid itself unaware of what the clicks do.
void SlimeCollection::BuildGrid(bool photo) {
  Slimer* s = S();
  if (!s) return;
  grid.Build(scene(), GridView(*s), photo, iconDecodeThreads, [this](const SlimeUIElement& entry, bool isPhoto) {
    // The handlers hold a copy of the entry, not a reference, since a rebuild can replace the list
    // while a handler is still attached or running.
    entry.AddSelectAction(Later([entry](SlimeCollection& c) { c.OnChangeSlime(entry); }));
    entry.AddLockedAction(Later([entry](SlimeCollection& c) { c.OnLockedSlimeClick(entry); }));
    entry.AddAvailableAction(Later([entry](SlimeCollection& c) { c.OnAvailableSlimeClick(entry); }));
    // The two delete handlers lead to different confirmations, which tell DeleteSlime whether to
    // remove a photo slime or an ordinary one.
    if (isPhoto)
      entry.AddDeleteAction(Later([entry](SlimeCollection& c) { c.OnDeleteSlimeClickPhoto(entry); }));
    else
      entry.AddDeleteAction(Later([entry](SlimeCollection& c) { c.OnDeleteSlimeClick(entry); }));
  });
}

void SlimeCollection::OnChangeCategory(const std::string& category) {
  // The slide runs on the controller, so it stops with the slime object.
  if (Slimer* s = S()) grid.ChangeCategory(*s, s->SlimeGrid, category);
}

// Does nothing, and logs nothing, when there is no controller.
void SlimeCollection::RefreshDisplayStates() {
  if (Slimer* s = Ctx().slimer) grid.RefreshDisplayStates(GridView(*s).credits);
}

void SlimeCollection::ShowSlimeSelection() {
  Slimer* s = S();
  if (!s) return;
  // Done before the panel appears, so it does not come up with states from an older balance.
  RefreshDisplayStates();
  GameObject* panel = collection::Obj(scene(), GridView(*s).SlimeSelectPanel);
  Show(panel, true);
  // Records what is really visible, so the next update does not refresh a second time. If an
  // inactive parent still hides the panel, this stays false and update refreshes when it finally
  // shows.
  selectShown_ = panel && panel->activeInHierarchy();
}

void SlimeCollection::HideSlimeSelection() {
  Slimer* s = S();
  if (!s) return;
  // selectShown_ is left alone here; the next update sees the hidden panel and clears it.
  Show(collection::Obj(scene(), GridView(*s).SlimeSelectPanel), false);
  time().setTargetFrameRate(30);
}

// ---------------------------------------------------------------------------------------------
// Credits

void SlimeCollection::AddCredits(int count) {
  if (Slimer* s = S()) credits::Add(scene(), CreditsView(*s), count);
}

// Passes on the current frame's delta time, so it should be called once per frame; a second call
// would pay for the same time again.
void SlimeCollection::CalculateCredits(float totalSlimeVelocity) {
  if (Slimer* s = S()) credits::PayMovement(scene(), CreditsView(*s), time().deltaTime(), totalSlimeVelocity);
}

void SlimeCollection::OnLockedSlimeClick(const SlimeUIElement& entry) {
  Slimer* s = S();
  if (!s) return;
  if (AuthoringShortcut()) return OnChangeSlime(entry);
  credits::OpenLockedPanel(scene(), CreditsView(*s), entry);
}

void SlimeCollection::OnAvailableSlimeClick(const SlimeUIElement& entry) {
  Slimer* s = S();
  if (!s) return;
  if (AuthoringShortcut()) return OnChangeSlime(entry);
  // Opening the panel buys nothing. The entry travels in the callback, so the buy button acts on
  // the entry that was clicked.
  credits::OpenAvailablePanel(scene(), CreditsView(*s), entry,
                              Later([entry](SlimeCollection& c) { c.OnBuySlime(entry); }));
}

// trainSlime comes from the grid, so it is empty until a build has found that entry.
void SlimeCollection::OnTrainSlimeAvailableClick() {
  if (!trainSlime) {
    engine::log::warning("OnTrainSlimeAvailableClick: the grid has no entry \"sticky-blue\"");
    return;
  }
  OnAvailableSlimeClick(*trainSlime);
}

void SlimeCollection::OnBuySlime(const SlimeUIElement& entry) {
  Slimer* s = S();
  // A refused purchase ends here, leaving the grid and the current screen as they are.
  if (!s || !credits::Buy(scene(), CreditsView(*s), entry)) return;
  // The grid shows the purchase at once (the entry leaves its "available" overlay).
  RefreshDisplayStates();
  // 4, 5.
  OnShowSlimeSelection();
  // Hidden last, after the selection screen has been requested.
  Show(collection::Obj(scene(), CreditsView(*s).SlimeAvailablePanel), false);
}

void SlimeCollection::SetProgressBar(float t) {
  if (Slimer* s = S()) credits::SetProgressBar(scene(), CreditsView(*s), t);
}

void SlimeCollection::OnLockedPanelClose() {
  if (Slimer* s = S()) Show(collection::Obj(scene(), CreditsView(*s).SlimeLockedPanel), false);
}

void SlimeCollection::OnAvailablePanelClose() {
  if (Slimer* s = S()) Show(collection::Obj(scene(), CreditsView(*s).SlimeAvailablePanel), false);
}

// ---------------------------------------------------------------------------------------------
// Switching and playing

bool SlimeCollection::Load(const std::string& name) {
  Slimer* s = S();
  return s && switcher::Load(scene(), SwitchView(*s), name);
}

bool SlimeCollection::ChangeSlime(const std::string& name) {
  Slimer* s = S();
  return s && switcher::ChangeSlime(scene(), SwitchView(*s), name);
}

void SlimeCollection::OnChangeSlime(const SlimeUIElement& entry) {
  if (Slimer* s = S()) switcher::OnChangeSlime(scene(), SwitchView(*s), entry, slimeListElems);
}

// Takes the first entry with the name. Scene controls reach it under the operation name
// "OnChangeSlime", because they can pass a string but not an entry.
void SlimeCollection::OnChangeSlimeByName(const std::string& name) {
  for (const SlimeUIElement& e : slimeListElems) {
    if (e.name == name) {
      const SlimeUIElement entry = e;  // the rebuild a switch may cause must not pull it away
      OnChangeSlime(entry);
      // The loop must not go on after a switch, as a rebuild may have invalidated its iterators.
      return;
    }
  }
  engine::log::warning("Unable to change slime: " + name);
}

void SlimeCollection::PlaySlimeWithIndex(int index) {
  if (Slimer* s = S()) switcher::PlaySlimeWithIndex(scene(), SwitchView(*s), Ctx().constants, index);
}

void SlimeCollection::PlaySlimeWithIndexPhoto(int index, std::shared_ptr<engine::Texture> texture) {
  if (Slimer* s = S())
    switcher::PlaySlimeWithIndexPhoto(scene(), SwitchView(*s), Ctx().constants, index, std::move(texture));
}

void SlimeCollection::PlaySelectedSlime(GameObject* target) {
  Slimer* s = S();
  // Grid buttons are renamed to their slime when the entry is made, so the clicked object's name
  // is the slime's name. A null target is ignored.
  if (s && target) switcher::PlaySelectedSlime(scene(), SwitchView(*s), target->name());
}

void SlimeCollection::PlaySelectedPhotoSlime(GameObject* target) {
  Slimer* s = S();
  if (s && target) switcher::PlaySelectedPhotoSlime(scene(), SwitchView(*s), target->name());
}

std::shared_ptr<engine::Texture> SlimeCollection::GetCurrentTexture(const std::string& name) {
  return switcher::GetCurrentTexture(name);
}

void SlimeCollection::ChangeTexture() {
  // The qualifier is needed: inside the class the plain name finds this member, which takes no
  // arguments, and hides the free function.
  if (Slimer* s = S()) game::ChangeTexture(*s);
}

void SlimeCollection::LoadDefaultSlime() {
  if (Slimer* s = S()) switcher::LoadDefaultSlime(SwitchView(*s));
}

void SlimeCollection::OnShowSlimeSelection() {
  Slimer* s = S();
  if (!s) return;
  // The switcher receives the dialog as a callback, and the context is asked for it only when that
  // runs. Without a dialog the call just logs.
  switcher::OnShowSlimeSelection(scene(), SwitchView(*s), [this] {
    if (RatingDialog* rating = Ctx().rating)
      rating->OpenRatingDialog();
    else
      engine::log::info("SlimeCollection: rating dialog not wired yet");
  });
}

// ---------------------------------------------------------------------------------------------
// Deleting

void SlimeCollection::OnDeleteSlimeClick(const SlimeUIElement& entry) {
  if (Slimer* s = S())
    switcher::OpenDeletePanel(scene(), SwitchView(*s), entry, Later([entry](SlimeCollection& c) { c.OnDeleteOk(entry); }));
}

void SlimeCollection::OnDeleteSlimeClickPhoto(const SlimeUIElement& entry) {
  if (Slimer* s = S())
    switcher::OpenDeletePanel(scene(), SwitchView(*s), entry,
                              Later([entry](SlimeCollection& c) { c.OnDeletePhotoOk(entry); }));
}

void SlimeCollection::OnDeleteOk(const SlimeUIElement& entry) {
  Slimer* s = S();
  if (!s) return;
  // The last argument selects the kind of slime: false here, true in OnDeletePhotoOk. Deleting
  // comes before the rebuild, which would otherwise list the slime again from its file.
  switcher::DeleteSlime(scene(), SwitchView(*s), entry, false);
  CreateSlimeList();
}

void SlimeCollection::OnDeletePhotoOk(const SlimeUIElement& entry) {
  Slimer* s = S();
  if (!s) return;
  switcher::DeleteSlime(scene(), SwitchView(*s), entry, true);
  CreateSlimeList();
}

void SlimeCollection::OnDeleteDecline() {
  if (Slimer* s = S()) Show(collection::Obj(scene(), SwitchView(*s).SlimeDeletePanel), false);
}

// ---------------------------------------------------------------------------------------------
// Icons and the authoring save

std::shared_ptr<engine::Texture> SlimeCollection::RenderSlimeIcon() {
  Slimer* s = S();
  if (!s) {
    engine::log::error("RenderSlimeIcon: no camera \"TxCamera\"");
    return nullptr;
  }
  return authoring::RenderSlimeIcon(scene(), AuthoringView(*s));
}

bool SlimeCollection::SaveIcon(const std::filesystem::path& path) {
  Slimer* s = S();
  if (!s) {
    engine::log::errorf("SaveIcon: nothing rendered for {}", path.string());
    return false;
  }
  return authoring::SaveIcon(scene(), AuthoringView(*s), path);
}

void SlimeCollection::OnSave() {
  Slimer* s = S();
  // Rebuilds the grid only after a successful save; a failed one leaves the list as it was.
  if (s && authoring::Save(scene(), AuthoringView(*s), Ctx().renderQuality)) CreateSlimeList();
}

void SlimeCollection::OnLoad() {
  Slimer* s = S();
  // A blank field counts as nothing to load and returns quietly, before the name check below.
  if (!s || TrimSpaces(s->slimeName).empty()) return;
  // Load runs only with the name SafeName returns; when it returns none, the current slime stays.
  if (const std::optional<std::string> name = SafeName(s->slimeName, "OnLoad")) Load(*name);
}

// ---------------------------------------------------------------------------------------------
// Scene table and registration

void SlimeCollection::describe(engine::ComponentInfo& info) {
  // The strings are the names scene controls bind to, so renaming a method must not change its
  // string. Methods that take a grid entry are left out, as they are reached through the callbacks
  // attached in code.
  info.field("iconDecodeThreads", &SlimeCollection::iconDecodeThreads)
      .operation("CreateSlimeList", &SlimeCollection::CreateSlimeList)
      .operation("CreatePhotoList", &SlimeCollection::CreatePhotoList)
      .operation("OnChangeCategory", &SlimeCollection::OnChangeCategory)
      .operation("ShowSlimeSelection", &SlimeCollection::ShowSlimeSelection)
      .operation("HideSlimeSelection", &SlimeCollection::HideSlimeSelection)
      .operation("OnTrainSlimeAvailableClick", &SlimeCollection::OnTrainSlimeAvailableClick)
      .operation("SetProgressBar", &SlimeCollection::SetProgressBar)
      .operation("OnLockedPanelClose", &SlimeCollection::OnLockedPanelClose)
      .operation("OnAvailablePanelClose", &SlimeCollection::OnAvailablePanelClose)
      .operation("OnChangeSlime", &SlimeCollection::OnChangeSlimeByName)
      .operation("PlaySlimeWithIndex", &SlimeCollection::PlaySlimeWithIndex)
      .operation("PlaySelectedSlime", &SlimeCollection::PlaySelectedSlime)
      .operation("PlaySelectedPhotoSlime", &SlimeCollection::PlaySelectedPhotoSlime)
      .operation("ChangeTexture", &SlimeCollection::ChangeTexture)
      .operation("LoadDefaultSlime", &SlimeCollection::LoadDefaultSlime)
      .operation("OnShowSlimeSelection", &SlimeCollection::OnShowSlimeSelection)
      .operation("OnDeleteDecline", &SlimeCollection::OnDeleteDecline)
      .operation("OnSave", &SlimeCollection::OnSave)
      .operation("OnLoad", &SlimeCollection::OnLoad);
}

// Collections keep a pointer to `context`, so it must outlive them.
void RegisterCollectionComponents(engine::Registry& registry, GameContext& context) {
  AddGameComponent<SlimeCollection>(registry, "SlimeCollection", context);
  RegisterAdComponents(registry);  // the play scene's advertising placements
}

}  // namespace game
