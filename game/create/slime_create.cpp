/*
 * Runs the making of a slime from base, colour and embedded objects to label and save, each step
 * opening the panel of the next. OnCreateStart resets the state and remembers the slime in play.
 * The base, colour and object choices each start a coroutine, which StartStir runs to its first
 * wait and update then steps once a frame. isCreateActive is the shared switch: the stirs loop
 * while it is true, and the done and cancel paths clear it before FinishStirs drives them to their
 * end. The choices gather in the Slimer and its catalogue record until SaveCreated writes file and
 * icon.
 */
#include "game/create/slime_create.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/components/audio_source.h"
#include "engine/components/camera.h"
#include "engine/components/mesh_renderer.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math3d.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/services/services.h"
#include "engine/ui/controls.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphics.h"
#include "game/collection/elapsed_timer.h"
#include "game/collection/slime_collection.h"
#include "game/create/manage_stir_ingredients.h"
#include "game/create/spot_shader.h"
#include "game/play/slime_apply.h"
#include "game/data/slime_storage.h"
#include "game/sim/hue.h"
#include "game/sim/slimer.h"
#include "game/util/game_utils.h"
#include "game/util/scene_utils.h"

namespace game {

using engine::GameObject;
using engine::components::MeshRenderer;

namespace {

float Clamp01(float x) { return std::clamp(x, 0.f, 1.f); }
// t is not limited here, so callers with a moving t clamp it first; a value of 1.2 would overshoot
// b.
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
Vec3 Lerp(Vec3 a, Vec3 b, float t) { return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)}; }

std::string Trim(const std::string& s) {
  // Only ASCII blanks count, whatever the locale, so the bytes of UTF-8 letters are left alone. "
  // Sea foam \n" becomes "Sea foam", and a text of blanks becomes empty.
  const auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  size_t a = 0, b = s.size();
  while (a < b && blank(s[a])) ++a;
  while (b > a && blank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

void Show(GameObject* o, bool on) {
  if (o) o->setActive(on);
}


// A small bounce: extra velocity of 0.2 along z for one body vertex.
void Nudge(Slimer& s, int vertex) {
  auto& v = s.kernel().mutableState().velocity;
  // An index outside the body is ignored, so callers can pass a computed vertex unchecked.
  if (vertex >= 0 && vertex < static_cast<int>(v.size())) v[vertex].z += 0.2f;
}

// The base slimes the base stir knows: catalogue index, ingredient display, log line.
struct ProtoBase {
  const char* name;
  // Position in slimeData; it becomes defaultSlimeIndex when this base is stirred, so reordering
  // the catalogue means changing this table too.
  int index;
  ManageStirIngredients::SlimeType type;
  const char* logLine;
};
constexpr ProtoBase kProtoBases[] = {
    {"Classic", 19, ManageStirIngredients::SlimeType::FourIngredients, "yes it is Classic "},
    {"Clear", 20, ManageStirIngredients::SlimeType::FourIngredients, "yes it is Clear "},
    {"Fluffy", 21, ManageStirIngredients::SlimeType::FiveIngredients, "yes it is Fluffy "},
    {"Milky", 22, ManageStirIngredients::SlimeType::FiveIngredients, "yes it is milky "},
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Plumbing

SlimeCreate& SlimeCreate::For(Slimer& slimer) {
  // One component per controller object: an existing one is reused, and a new one gets the
  // controller's context, which the steps need to reach the slime.
  if (auto* c = slimer.gameObject().getComponent<SlimeCreate>()) return *c;
  auto* c = slimer.gameObject().addComponent<SlimeCreate>();
  if (slimer.context) c->SetContext(*slimer.context);
  return *c;
}

Slimer* SlimeCreate::S() const {
  // This accessor logs a missing controller. The small helpers below read the context directly and
  // stay quiet, since they are also called every frame.
  Slimer* s = context ? context->slimer : nullptr;
  if (!s) engine::log::error("SlimeCreate: no slime controller in the scene");
  return s;
}

ManageStirIngredients* SlimeCreate::Ingredients() const {
  Slimer* s = context ? context->slimer : nullptr;
  ManageStirIngredients* m = s ? s->gameObject().getComponent<ManageStirIngredients>() : nullptr;
  // The display on the controller's own object comes first; the shared instance covers a display
  // placed elsewhere in the scene.
  return m ? m : ManageStirIngredients::instance;
}

GameObject* SlimeCreate::Panel(const char* name) const {
  Slimer* s = context ? context->slimer : nullptr;
  GameObject* root = s && s->CreatePanel ? scene().resolve(s->CreatePanel) : nullptr;
  // The search is limited to the children of CreatePanel, so panels of the same name elsewhere are
  // not touched. Null is fine for ShowPanel.
  return root ? GameUtils::FindDeepChild(root, name) : nullptr;
}

void SlimeCreate::ShowPanel(const char* name, bool on) const { Show(Panel(name), on); }

void SlimeCreate::SetStirBar(float v) const {
  Slimer* s = context ? context->slimer : nullptr;
  if (GameObject* o = s && s->StirSlider ? scene().resolve(s->StirSlider) : nullptr)
    if (auto* bar = o->getComponent<engine::ui::Slider>()) bar->setValue(v);
}

float SlimeCreate::StirBar() const {
  Slimer* s = context ? context->slimer : nullptr;
  if (GameObject* o = s && s->StirSlider ? scene().resolve(s->StirSlider) : nullptr)
    if (auto* bar = o->getComponent<engine::ui::Slider>()) return bar->value;
  // A missing bar reads as 0. The base and colour stirs open their next panel only at exactly 1,
  // so they depend on the slider being there.
  return 0;
}

void SlimeCreate::ShowHint(bool on) const {
  Slimer* s = context ? context->slimer : nullptr;
  if (s && s->CreateStirExamplePanel) Show(scene().resolve(s->CreateStirExamplePanel), on);
}

void SlimeCreate::StartStir(engine::Sequence seq) {
  // Like any started sequence, it runs at once up to its first wait.
  seq.step();
  // A stir that ended in its first step is not stored. The frame number tells update that this
  // stir has already had its step for the frame.
  if (!seq.done()) stirs_.push_back({std::move(seq), time().frameCount()});
}

int SlimeCreate::runningStirs() const {
  return static_cast<int>(std::count_if(stirs_.begin(), stirs_.end(), [](const Stir& s) { return !s.seq.done(); }));
}

void SlimeCreate::update() {
  // After the controller's frame step (it comes first on the object): isFingerActive is current.
  const std::int64_t frame = time().frameCount();
  for (size_t i = 0; i < stirs_.size(); ++i)
    if (stirs_[i].startFrame != frame && !stirs_[i].seq.done()) stirs_[i].seq.step();
  std::erase_if(stirs_, [](const Stir& s) { return s.seq.done(); });
}

void SlimeCreate::FinishStirs() {
  // With isCreateActive false no stir waits for stirring any more: each runs its closing steps.
  for (size_t i = 0; i < stirs_.size(); ++i) {
    // One step is not always enough: the colour stir still waits two frames after the cancel
    // before it removes its spot. The guard turns a stir that would not end into a log line
    // instead of a frozen program.
    for (int guard = 0; guard < 100000 && !stirs_[i].seq.done(); ++guard) stirs_[i].seq.step();
    if (!stirs_[i].seq.done()) engine::log::error("SlimeCreate: a stir did not end after the cancel");
  }
  stirs_.clear();
}

// ---------------------------------------------------------------------------------------------
// The steps

void SlimeCreate::OnCreateStart() {
  Slimer* s = S();
  if (!s) return;
  // A workflow already open ends first, so no stir of it survives the restart.
  if (!stirs_.empty()) {
    // Must be false before FinishStirs, or the loops of the old stir would keep waiting for the
    // finger. It is set to true again below.
    s->isCreateActive = false;
    FinishStirs();
  }
  // Taken only when no creation is open, so a restart halfway keeps the slime the player really
  // had. RestorePlayableSlime reads it after a cancel.
  if (!s->InCreateSlime) slimeBeforeCreate_ = s->slimeName;
  SlimeCollection& collection = SlimeCollection::For(*s);
  // 1.
  s->InCreateSlime = s->isCreateActive = true;
  s->HaveChildren = 0;
  s->displayLabel = s->createProto = s->createChild = "";
  // -1 stands for no hue chosen, as OnCreateColor stores a hue taken from RgbToHsv.
  s->createColor = -1;
  s->MyChildCount = defaultChildCount;
  if (GameObject* c = Panel("ChildCountSlider"))
    if (auto* slider = c->getComponent<engine::ui::Slider>()) slider->setValueWithoutNotify(static_cast<float>(defaultChildCount));
  lastSave_ = {};
  // 2.
  Show(scene().resolve(s->CreatePanel), true);
  Show(scene().resolve(s->Bowl), true);
  Show(scene().resolve(s->SlimeSelectPanel), false);
  // 3, 4.
  collection.PlaySlimeWithIndex(0);
  time().setTargetFrameRate(30);
  // 5.
  ShowPanel("CreateProtoPanel", true);
  for (const char* p : {"CreateColorPanel", "CreateChildrenPanel", "CreateLabelPanel", "CreateDonePanel"}) ShowPanel(p, false);
  if (GameObject* lp = scene().resolve(s->CreateLabelPanel)) {
    // The label starts empty, so Skip shows and OK does not; OnChangeLabelText swaps them once
    // something is typed.
    Show(GameUtils::FindDeepChild(lp, "CreateLabelOkButton"), false);
    Show(GameUtils::FindDeepChild(lp, "CreateLabelSkipButton"), true);
  }
  // 6.
  if (GameObject* f = Panel("LabelInput"))
    if (auto* in = f->getComponent<engine::ui::InputField>()) in->setTextWithoutNotify("");
  if (GameObject* t = Panel("DisplayText"))
    if (auto* text = t->getComponent<engine::ui::Text>()) text->text.clear();
  ShowDoneMessage("");
  ShowPanel("CreateQuitPanel", false);
  // 7, 8.
  s->InitCreateStirPanel(false, "");
  // Parks the body at z = 40 while the base is chosen. The pour later starts from z = 10.
  s->transform().setPosition({0, 0, 40});
  // 9.
  for (engine::ObjectId id : {s->OnboardPanel, s->PlayPanel, s->InfoPanel}) Show(scene().resolve(id), false);
  s->SlimeIsInMove = false;  // no slime is played while creating: the idle hint stays away from the stirs
  // 10, 11.
  AnalyticsEvent("CreateStart", {{"credits", int32_t{s->credits}}});
  s->createState = "ProtoSelect";
}

void SlimeCreate::OnCreateProto(const std::string& name) {
  engine::ui::EventSystem* es = engine::ui::EventSystem::current(scene());
  // The event system's selected object serves as the pressed choice, so this operation works only
  // from a button press. Calls without one go through OnCreateProtoNoOverride.
  GameObject* pressed = es ? es->currentSelectedGameObject() : nullptr;
  // Child 2 of the pressed choice is its lock badge: while it shows, the choice stays locked.
  if (!pressed || !pressed->getComponent<engine::ui::Button>() || pressed->children().size() < 3) return;
  if (pressed->children()[2]->activeSelf()) return;
  CreateProto(name, true);
}

void SlimeCreate::OnCreateProtoNoOverride(const std::string& name) { CreateProto(name, false); }

void SlimeCreate::CreateProto(const std::string& name, bool allowChildOverride) {
  Slimer* s = S();
  if (!s || !s->isCreateActive) return;
  // Read much later, in the object stir, where it picks how strongly the objects slow the slime.
  s->allowCreateChildOverride = allowChildOverride;
  // Set before StartStir, which already runs the first part of the stir inside the call.
  s->createState = "ProtoStir";
  StartStir(CreateProtoWithAnimation(name, stirDuration));
}

void SlimeCreate::OnCreateColor(engine::ui::Image* swatch) {
  if (!swatch) {
    engine::log::warning("OnCreateColor: the control passed no colour swatch");
    return;
  }
  OnCreateColor(swatch->color);
}

void SlimeCreate::OnCreateColor(ColorRGBA c) {
  Slimer* s = S();
  if (!s || !s->isCreateActive) return;
  // 1.
  if (ManageStirIngredients* m = Ingredients()) m->ChangeBackground(ManageStirIngredients::SlimeType::None, "None");
  // 2. White keeps the base's colour.
  const float dr = c.r - 1, dg = c.g - 1, db = c.b - 1, da = c.a - 1;
  // Compares the squared distance to opaque white, so channels have to agree to about 0.00001. A
  // red of 0.99 gives 0.0001 and counts as a colour.
  if (dr * dr + dg * dg + db * db + da * da < 1e-10f) {
    ShowPanel("CreateColorPanel", false);
    s->InitCreateStirPanel(false, "TextColor");
    // White needs no stir, so the workflow goes straight to the objects and createColor stays as
    // it was.
    ShowPanel("CreateChildrenPanel", true);
    return;
  }
  // 3.
  float h = 0, sat = 0, v = 0;
  RgbToHsv(c.r, c.g, c.b, h, sat, v);
  s->createColor = h;
  s->createState = "ColorStir";
  // Mind the order of the arguments: hue, duration, then saturation and value.
  StartStir(CreateColorWithAnimation(h, stirDuration, sat, v));
}

void SlimeCreate::OnCreateChildren(const std::string& name) {
  OnCreateChildren(name, false);
  // The display is cleared after the stir has started; type None keeps the object stir's bar from
  // ticking marks.
  if (ManageStirIngredients* m = Ingredients()) m->ChangeBackground(ManageStirIngredients::SlimeType::None, name);
}

void SlimeCreate::OnCreateChildrenAutoColor(const std::string& name) { OnCreateChildren(name, true); }

void SlimeCreate::OnCreateChildren(const std::string& name, bool autoColor) {
  Slimer* s = S();
  if (!s || !s->isCreateActive) return;
  s->createState = "ChildrenStir";
  StartStir(CreateChildObjectsWithAnimation(name, stirFramesPerChildBuild, autoColor));
}

void SlimeCreate::SetChildCount(int count) {
  // Negative counts become 0. The number is used when the object stir copies it into the catalogue
  // record, so a change after that has no effect on the build.
  if (Slimer* s = S()) s->MyChildCount = std::max(0, count);
}

void SlimeCreate::OnChangeLabelText(const std::string& text) {
  Slimer* s = S();
  if (!s) return;
  if (GameObject* t = Panel("DisplayText"))
    if (auto* d = t->getComponent<engine::ui::Text>()) d->text.clear();
  // Blanks alone count as no label, the same rule by which displayLabel is trimmed, so OK is not
  // offered for a name that would come out empty.
  const bool empty = Trim(text).empty();
  if (GameObject* lp = scene().resolve(s->CreateLabelPanel)) {
    Show(GameUtils::FindDeepChild(lp, "CreateLabelOkButton"), !empty);
    Show(GameUtils::FindDeepChild(lp, "CreateLabelSkipButton"), empty);
  }
}

void SlimeCreate::OnChangeCreateLabel(const std::string& text) {
  Slimer* s = S();
  if (!s) return;
  // Keeps the typed order, since OnCreateDone makes the file name from it. Only the text on screen
  // goes through the reorderer.
  s->displayLabel = Trim(text);
  if (GameObject* t = Panel("DisplayText"))
    if (auto* d = t->getComponent<engine::ui::Text>()) d->setText(engine::services().reorderer().toVisual(s->displayLabel));
}

void SlimeCreate::OnCreateLabelComplete() {
  Slimer* s = S();
  if (!s || !s->isCreateActive) return;
  // A label still being typed counts as typed (the field ends its edit first).
  if (GameObject* f = Panel("LabelInput"))
    if (auto* in = f->getComponent<engine::ui::InputField>(); in && in->isFocused()) in->deactivate();
  // Read after the field has been deactivated, so the end of the edit can still update
  // displayLabel.
  const std::string label = Trim(s->displayLabel);
  if (GameObject* t = Panel("LabelText"))
    if (auto* text = t->getComponent<engine::ui::Text>())
      text->setText(label.empty() ? std::string() : engine::services().reorderer().toVisual(label));
  ShowPanel("LabelBackground", !label.empty());
  ShowPanel("CreateLabelPanel", false);
  ShowPanel("CreateDonePanel", true);
  // The stir-time settings go back to the base's own; the chosen hue and base stay.
  const int base = s->defaultSlimeIndex;
  if (base >= 0 && base < static_cast<int>(s->slimeData.size())) {
    // Apply takes the whole catalogue record, so hue and base are saved before and written back
    // after; otherwise the colour chosen in the stir could be lost.
    const bool overrideHue = s->overrideTextureHue;
    const float hue = s->textureHue;
    Apply(s->slimeData[base], *s, false);
    s->defaultSlimeIndex = base;
    s->overrideTextureHue = overrideHue;
    s->textureHue = hue;
  }
}

void SlimeCreate::ShowDoneMessage(const std::string& text) const {
  GameObject* m = Panel("CreateDoneMessage");
  if (!m) return;
  if (auto* t = m->getComponent<engine::ui::Text>()) t->setText(text);
  // An empty text hides the message, so ShowDoneMessage("") is the way to clear it.
  m->setActive(!text.empty());
}

CreateSaveResult SlimeCreate::SaveCreated() {
  // Uses the controller without a null check and expects slimeName to hold the new name already;
  // OnCreateDone sees to both.
  Slimer& s = *context->slimer;
  const std::filesystem::path file = SlimeStorage::GetPersistentFname(s.slimeName);
  const std::filesystem::path icon = SlimeStorage::GetPersistentIconFname(s.slimeName);
  std::error_code ec;
  // The results are not looked at here: a folder that could not be made shows up as a failed Save
  // just below.
  std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::create_directories(icon.parent_path(), ec);
  if (!SlimeStorage::Save(file, CaptureSlimeData(s)))
    return {false, "Could not save your slime: the data folder cannot be written"};
  if (!SlimeCollection::For(s).SaveIcon(icon)) {
    // No slime without its icon: the file just written goes again.
    std::filesystem::remove(file, ec);
    return {false, "Could not save your slime's picture: the data folder cannot be written"};
  }
  return {true, ""};
}

void SlimeCreate::OnCreateDone() {
  Slimer* s = S();
  if (!s || !s->isCreateActive) return;
  SlimeCollection& collection = SlimeCollection::For(*s);
  // 1, 2.
  s->InCreateSlime = false;
  // Kept so a failed save can put the old name back; the next try then makes its name afresh from
  // the label.
  const std::string previousName = s->slimeName;
  s->slimeName = SlimeStorage::CreateUserFname(s->displayLabel);
  // 3. The tint left by the colour stir is saved.
  if (MeshRenderer* r = s->bodyRenderer(); r && r->material()) s->ambientLightColor = r->material()->color();
  // 4, 5. A failed write leaves nothing behind and keeps the done step for another try.
  lastSave_ = SaveCreated();
  if (!lastSave_.ok) {
    engine::log::errorf("OnCreateDone: {} ({})", lastSave_.message, SlimeStorage::GetPersistentFname(s->slimeName).string());
    // Undoes the two changes made before the save. isCreateActive was not touched yet, so the done
    // step can be pressed again.
    s->InCreateSlime = true;
    s->slimeName = previousName;
    ShowDoneMessage(lastSave_.message);
    return;
  }
  ShowDoneMessage("");
  // 6, 7.
  collection.CreateSlimeList();
  Show(scene().resolve(s->CreatePanel), false);
  Show(scene().resolve(s->Bowl), false);
  s->isCreateActive = false;
  // Follows the clearing of isCreateActive, which the stirs need to see in order to end.
  FinishStirs();
  // 8.
  const std::string name = s->slimeName;
  collection.OnChangeSlimeByName(name);
  // 9.
  const int base = s->defaultSlimeIndex;
  // A slime without embedded objects gets its base's settings again after the change. The index is
  // stored once more so it still names the base, whatever Apply leaves in it.
  if (s->HaveChildren == 0 && base >= 0 && base < static_cast<int>(s->slimeData.size())) {
    Apply(s->slimeData[base], *s);
    s->defaultSlimeIndex = base;
  }
  // 10.
  if (GameObject* l = scene().resolve(s->DirectionalLight)) l->transform().setRotation(engine::fromEuler({-25, 0, 0}));
}

// Asking only opens the question panel. State and running stirs stay as they are, so keeping on
// needs no more than closing it again.
void SlimeCreate::OnCreateCancelAsk() { ShowPanel("CreateQuitPanel", true); }

void SlimeCreate::OnCreateCancelKeep() { ShowPanel("CreateQuitPanel", false); }

void SlimeCreate::OnCreateCancel() {
  Slimer* s = S();
  if (!s) return;
  ShowPanel("CreateQuitPanel", false);
  // Read before both flags are cleared below, as it decides whether there is a creation to report
  // and undo.
  const bool wasOpen = s->InCreateSlime || s->isCreateActive;
  // 1.
  s->InCreateSlime = false;
  s->transform().setLocalScale({1, 1, 1});
  // 2.
  for (engine::ObjectId id : {s->SlimeQuitPanel, s->GreenScreenOnboardPanel, s->CreatePanel, s->Bowl}) Show(scene().resolve(id), false);
  // 3, 4.
  SlimeCollection& collection = SlimeCollection::For(*s);
  collection.OnShowSlimeSelection();
  // Cleared before FinishStirs further down, for the stirs' loops test it.
  s->isCreateActive = false;
  Show(scene().resolve(s->Menu), true);
  // Every stir runs its closing now: the spot goes, the object build completes.
  FinishStirs();
  // 5.
  const auto& kids = s->gameObject().children();
  // Runs from the last child to the first; testing i before lowering it lets the unsigned index
  // stop at 0 without wrapping, also with no children.
  for (size_t i = kids.size(); i-- > 0;) kids[i]->setActive(false);
  // 6.
  if (auto* cam = s->mainCamera()) cam->orthographicSize = s->initialCameraSize;
  // With no creation open, the panels are still closed and the menu shown, but no event is sent
  // and the slime is not replaced.
  if (!wasOpen) return;
  // 7.
  AnalyticsEvent("CreateCancel", {{"state", s->createState},
                                  {"proto", s->createProto},
                                  {"color", s->createColor},
                                  {"child", s->createChild},
                                  {"label", s->displayLabel}});
  RestorePlayableSlime();
}

void SlimeCreate::RestorePlayableSlime() {
  // The player gets back the slime they had, in place, with its own settings and objects.
  Slimer& s = *context->slimer;
  SlimeCollection& collection = SlimeCollection::For(s);
  // The fallback covers both a start without a name and a name that can no longer be loaded.
  if (slimeBeforeCreate_.empty() || !collection.ChangeSlime(slimeBeforeCreate_)) {
    // With 5 records an index of 9 becomes 4. With no records the result is 0, which fails the
    // test below, so nothing is applied.
    const int i = std::clamp(s.currentSlime, 0, std::max(0, static_cast<int>(s.slimeData.size()) - 1));
    if (i < static_cast<int>(s.slimeData.size())) {
      Apply(s.slimeData[i], s);
      DressBody(s, i, s.slimeData[i], s.slimeData[i].SoundIndex);
    }
  }
  // The stirs move the body along z and may be cut short by the cancel, so position and scale are
  // reset whichever way the slime came back.
  s.transform().setPosition({0, 0, 0});
  s.transform().setLocalScale({1, 1, 1});
}

// ---------------------------------------------------------------------------------------------
// The stirs

engine::Sequence SlimeCreate::CreateProtoWithAnimation(std::string slimename, float duration) {
  // The name is a by-value parameter because the coroutine outlives the call that started it.
  // Everything before the first wait, up to the first step of the pour, runs inside StartStir.
  Slimer& s = *context->slimer;
  SlimeCollection& collection = SlimeCollection::For(s);
  const auto stirring = [&s] { return s.isFingerActive; };
  // 1, 2.
  ShowPanel("CreateProtoPanel", false);
  for (const ProtoBase& b : kProtoBases) {
    // A name not in the table keeps the current defaultSlimeIndex and leaves the ingredient
    // display alone.
    if (slimename != b.name) continue;
    engine::log::info(b.logLine);
    s.defaultSlimeIndex = b.index;
    if (ManageStirIngredients* m = Ingredients()) m->ChangeBackground(b.type, slimename);
  }
  // 3. A fresh base carries no embedded objects until some are stirred in.
  const int i = s.SlimeID = s.defaultSlimeIndex;
  s.childObject = {};
  collection.LoadDefaultSlime();
  // The index is written back after each load, so the chosen base holds even if LoadDefaultSlime
  // or Apply sets another.
  s.defaultSlimeIndex = i;
  if (i >= 0 && i < static_cast<int>(s.slimeData.size())) Apply(s.slimeData[i], s, false);
  s.defaultSlimeIndex = i;
  // 4, 5.
  if (slimename != "__greenscreen") s.OnCreateColor(0.63f, 0.4f);
  s.createProto = slimename;
  // 6, 7.
  const float ps = s.physicsSpeed, rl = s.refractionLevel, tf = s.tightnessFactor;
  const float aup = s.audioSlimeMove ? s.audioSlimeMove->pitch() : 1.f;
  const float startPitch = 0.8f * aup;
  const Vec3 pos{0, 0, 0};
  const Vec3 startPos = pos + Vec3{0, 0, 10};
  // 63 percent of the way from z = 10 to 0, so the pour ends at z = 3.7 and the stirring brings
  // the body the rest of the way.
  const Vec3 partFill = Lerp(startPos, pos, 0.63f);
  const float PART_DURATION = duration / 3;
  // 8, 9.
  SetStirBar(0);
  ShowHint(true);
  if (s.audioSlimeMove) s.audioSlimeMove->setPitch(startPitch);
  // From here the body gets fixed stirring settings. The values saved above in ps, rl and tf are
  // the targets the later phases blend back to.
  s.relativeMovementConstraint = 0.06f;
  s.refractionLevel = 1.2f;
  s.isFixedDuringSwipe = false;
  s.physicsSpeed = 0.5f;
  s.tightnessFactor = 1.0f;
  s.fingerRadius = 0.3f;
  // 10, 11. The pour.
  float d4 = 0;
  if (s.audioPour) s.audioPour->play();
  while (d4 < 2 && s.isCreateActive) {
    d4 += time().deltaTime();
    // The square root makes the pour fast at first: after 0.5 of its 2 seconds it is at half the
    // distance, z = 6.85. This phase runs without stirring.
    s.transform().setPosition(Lerp(startPos, partFill, std::min(std::sqrt(d4 / 2), 1.f)));
    co_await engine::nextFrame();
  }
  // 12, 13.
  s.InitCreateStirPanel(true, "TextProto");
  d4 = 0;
  float total = 0;
  while (d4 < PART_DURATION && s.isCreateActive) {
    // Time counts only while the finger stirs, so a pause holds the phase and the bar where they
    // are.
    if (stirring()) {
      d4 += time().deltaTime();
      total += time().deltaTime();
      ShowHint(false);
    }
    // total runs on through the three phases of a third each, so the bar goes from 0 to about 1
    // across all of them.
    SetStirBar(total / duration);
    co_await engine::nextFrame();
  }
  // 14.
  d4 = 0;
  // Halfway between 3.7 and 0, z = 1.85: the second phase ends here and the third starts from
  // here.
  const Vec3 mid = (partFill + pos) * 0.5f;
  while (d4 < PART_DURATION && s.isCreateActive) {
    if (stirring()) {
      d4 += time().deltaTime();
      total += time().deltaTime();
    }
    const float h = d4 / PART_DURATION;
    s.refractionLevel = Lerp(1.2f, rl, Clamp01(h));
    s.transform().setPosition(Lerp(partFill, mid, Clamp01(GameUtils::EaseSigmoid(h, 10, 0.5f))));
    // The pitch climbs half its way in this phase and the rest in the next: with aup = 1 it goes
    // from 0.8 to 0.9, then to 1.
    if (s.audioSlimeMove) s.audioSlimeMove->setPitch(Lerp(startPitch, aup, Clamp01(h * 0.5f)));
    SetStirBar(total / duration);
    co_await engine::nextFrame();
  }
  // 15.
  s.refractionLevel = rl;
  d4 = 0;
  while (d4 < PART_DURATION && s.isCreateActive) {
    if (stirring()) {
      d4 += time().deltaTime();
      total += time().deltaTime();
    }
    const float h = d4 / PART_DURATION;
    // The floor of 0.38 keeps a slow base workable by the finger: a saved speed of 0.2 ends at
    // 0.38, one of 0.6 at 0.6.
    s.physicsSpeed = Lerp(1, std::max(ps, 0.38f), Clamp01(h));
    if (s.audioSlimeMove) s.audioSlimeMove->setPitch(Lerp(startPitch, aup, Clamp01(h * 0.5f + 0.5f)));
    s.tightnessFactor = Lerp(1, tf, Clamp01(h));
    s.transform().setPosition(Lerp(mid, pos, Clamp01(GameUtils::EaseSigmoid(h, 5, 0.5f))));
    SetStirBar(total / duration);
    co_await engine::nextFrame();
  }
  // 16. Phases that ran to their end complete the stir (the bar's sum of frame times can fall
  // a rounding short of 1, which must not leave the player without a next step).
  if (s.isCreateActive) SetStirBar(1);
  // After a cancel the bar is not forced to 1, so a stir cut short normally does not open the
  // colour panel.
  if (StirBar() == 1.f) {
    engine::log::info("Swap Now");
    s.InitCreateStirPanel(false, "TextProto");
    ShowPanel("CreateColorPanel", true);
  }
}

// Lays a spot material over the body, lets it spread in the first half, recolours the slime, then
// fades the spot in the second half. The spot must be off the renderer again at the end, also
// after a cancel, so its removal stands outside the loops.
engine::Sequence SlimeCreate::CreateColorWithAnimation(float hue, float duration, float S, float V) {
  Slimer& s = *context->slimer;
  const auto stirring = [&s] { return s.isFingerActive; };
  // 1.
  const float speed = s.physicsSpeed;
  SetStirBar(0);
  ShowPanel("CreateColorPanel", false);
  ShowHint(true);
  MeshRenderer* rend = s.bodyRenderer();
  // 2.
  if (!rend || rend->materials().size() >= 2) {
    engine::log::warning("Expected material count is 1");
  } else {
    // 3.
    s.isFixedDuringSwipe = false;
    s.relativeMovementConstraint = 0.06f;
    // Raises a slow slime to at least 0.38 for the stir; a faster one keeps its speed.
    s.physicsSpeed = std::max(speed, 0.38f);
    // 4. The spot: the body drawn a second time with a drop of dye over it.
    const float MAX_ALPHA = 0.6f;
    std::shared_ptr<engine::Material> colormat = MakeSpotMaterial(engine().resources());
    const ColorRGBA dye = HsvToRgb(hue, S, V);
    colormat->setColor(dye);
    colormat->setFloat("_AlphaFactor", MAX_ALPHA);
    {
      // The list is copied, extended and set back whole. The spot goes last, which is what the
      // removal further down checks.
      auto list = rend->materials();
      list.push_back(colormat);
      rend->setMaterials(std::move(list));
    }
    const auto tile = [&colormat](float t) {
      colormat->mainTextureScale = {t, t};
      // The offset keeps the spot centred: at t = 4 it is -1.5, and the middle 0.5 maps to 0.5 * 4
      // - 1.5 = 0.5. A larger t makes a smaller spot.
      colormat->mainTextureOffset = {(1 - t) / 2, (1 - t) / 2};
    };
    // 5.
    const float PART_DURATION = duration * 0.5f;
    float d3 = 0;
    Nudge(s, s.vi(s.xmid, s.ymid));
    if (s.audioDrip) s.audioDrip->play();
    // 6. The drop lands and grows in.
    while (d3 < 1 && s.isCreateActive) {
      // Tiling falls from 20 to 4 within a second, steeply at first: after 0.1 seconds it is
      // already near 12.
      tile(20 - 16 * std::min(std::pow(d3, 0.3f), 1.f));
      co_await engine::nextFrame();
      d3 += time().deltaTime();
    }
    // 7, 8. It spreads while stirred (and creeps on at a twentieth without).
    s.InitCreateStirPanel(true, "TextColor");
    d3 = 0;
    float total = 0;
    while (d3 < PART_DURATION && s.isCreateActive) {
      const float dt = time().deltaTime();
      if (stirring()) {
        total += dt;
        d3 += dt;
        ShowHint(false);
      } else {
        // Bar and phase advance by the same amount, so they stay in step: 10 idle seconds count as
        // half a second of stirring.
        total += 0.05f * dt;
        d3 += 0.05f * dt;
      }
      // Starts from the 4 the landing ended on and goes towards 0.6, where the spot texture is
      // wider than the body's own range.
      tile(4 - 3.4f * Clamp01(GameUtils::EaseSigmoid(d3 / PART_DURATION, 3, -1)));
      // Opacity stays at 0.6 for three quarters of the phase and then rises to 0.85; at seven
      // eighths it is 0.725. The fade below starts from that 0.85.
      colormat->setFloat("_AlphaFactor",
                         Lerp(MAX_ALPHA, 0.85f, Clamp01((d3 - 0.75f * PART_DURATION) / (0.25f * PART_DURATION))));
      SetStirBar(total / duration);
      co_await engine::nextFrame();
    }
    // 9. The slime takes the colour; the spot fades out.
    s.OnCreateColor(hue, -1);
    co_await engine::nextFrame();
    co_await engine::nextFrame();
    // The phase time restarts for the fade while total runs on, so the bar continues from the
    // middle.
    d3 = 0;
    while (d3 < PART_DURATION && s.isCreateActive) {
      if (stirring()) {
        total += time().deltaTime();
        d3 += time().deltaTime();
      }
      colormat->setFloat("_AlphaFactor", 0.85f * (1 - Clamp01(GameUtils::EaseSigmoid(d3 / PART_DURATION, 8, 0.3f))));
      SetStirBar(total / duration);
      co_await engine::nextFrame();
    }
    // Fetched again, since the renderer may have changed during the waits. Only a last entry that
    // is this very spot is removed, so another material is not dropped by mistake.
    if ((rend = s.bodyRenderer()) != nullptr) {
      auto list = rend->materials();
      if (!list.empty() && list.back() == colormat) list.pop_back();
      rend->setMaterials(std::move(list));
      // The dye stays on as the body's tint, which OnCreateDone later reads back and saves.
      if (engine::Material* body = rend->material()) body->setColor(colormat->color());
    }
  }
  // 10. As in the base stir: phases run to their end complete it.
  if (s.isCreateActive && (rend = s.bodyRenderer()) != nullptr && rend->materials().size() == 1) SetStirBar(1);
  // Same exact test as in the base stir: the value comes from the SetStirBar(1) just above, or
  // from a sum that reached 1 by itself.
  if (StirBar() == 1.f) {
    engine::log::info("colors done ");
    s.InitCreateStirPanel(false, "TextColor");
    ShowPanel("CreateChildrenPanel", true);
  }
}

// Writes the chosen object into the base's catalogue record, then builds the objects one step per
// stirring frame and opens the label panel. An empty childname means no objects: childCount is 0,
// and the same loop and closing still run.
engine::Sequence SlimeCreate::CreateChildObjectsWithAnimation(std::string childname, int frames, bool autoColor) {
  Slimer& s = *context->slimer;
  const auto stirring = [&s] { return s.isFingerActive; };
  // 1.
  ShowPanel("CreateChildrenPanel", false);
  // 2.
  if (!childname.empty()) {
    co_await engine::nextFrame();
    const int base = s.defaultSlimeIndex;
    if (base >= 0 && base < static_cast<int>(s.slimeData.size())) {
      s.HaveChildren = 1;
      // A reference, not a copy: the choice goes into the catalogue record itself, which
      // OnCreateLabelComplete applies again later.
      SlimeData& d = s.slimeData[base];
      d.childObject = childname;
      if (d.childMaterials) {
        for (size_t k = 0; k < d.childMaterials->size(); ++k) {
          auto& rec = (*d.childMaterials)[k];
          if (!rec) continue;
          rec->name = childname;
          rec->mainTx = childname;
          // A colour list shorter than the records gives the rest white.
          const bool haveColour = autoColor && k < s.MyNewColors.size();
          rec->color = SerializableColor::From(haveColour ? s.MyNewColors[k] : ColorRGBA{1, 1, 1, 1});
        }
      }
      d.childCount = s.MyChildCount;
      ApplyChildren(d, s);
      if (d.childCount >= 1) {
        const float w = s.allowCreateChildOverride ? 0.7f : 0.3f;
        // Objects can slow the slime but not speed it up. From speed 1 with a record value of 0.5,
        // weight 0.3 gives 0.85 and weight 0.7 gives 0.65; a faster record changes nothing.
        s.physicsSpeed = std::min(s.physicsSpeed, Lerp(s.physicsSpeed, d.physicsSpeed, w));
      }
    }
  } else {
    // 3.
    engine::log::info("Noine CHild is here ");
    s.childCount = 0;
  }
  // 4.
  const float r = random().range(0.8f, 1.2f);
  // One factor for the three sources, so they shift together and keep their pitches in proportion
  // to each other.
  for (auto* src : {s.audioSlimeMove, s.audioSlimeStart, s.audioSlimeStop})
    if (src) src->setPitch(src->pitch() * r);
  // 5, 6.
  s.createChild = childname;
  SetStirBar(0);
  s.InitCreateStirPanel(true, "TextChildren");
  ShowHint(true);
  s.relativeMovementConstraint = 0.01f;
  s.fingerPressStrength = 0;
  // The same floor as in the other stirs, applied after the slowing above.
  s.physicsSpeed = std::max(s.physicsSpeed, 0.38f);
  s.isFixedDuringSwipe = false;
  // 7, 8. One step of the object build per stirring frame.
  engine::Sequence enumerator = s.CreateChildObjects(frames);
  int frame = 0;
  double lastAudioTime = 0;
  for (;;) {
    enumerator.step();
    // Checked right after the step, so a finished build closes at once without waiting for another
    // stirring frame.
    if (enumerator.done()) {
      s.InitCreateStirPanel(false, "TextChildren");
      ShowPanel("CreateLabelPanel", true);
      engine::log::info("DOne with children");
      co_return;
    }
    const double now = time().gameTime();
    // A drip starts only when the last one has stopped and more than 1.2 seconds have passed since
    // it began, so drips do not overlap or follow too closely.
    if (s.audioDrip && !s.audioDrip->isPlaying() && now - lastAudioTime > 1.2) {
      s.audioDrip->setPitch(random().range(0.8f, 1.2f));
      s.audioDrip->play();
      lastAudioTime = now;
    }
    while (!stirring() && s.isCreateActive) co_await engine::nextFrame();
    ShowHint(false);
    // The newest object's vertex gets a small push, so the body visibly reacts as objects go in.
    if (s.children && !s.children->empty()) Nudge(s, s.children->back().v);
    // Frame 50 of 200 shows 0.25. The bar only shows progress here; the end of the build, not a
    // full bar, opens the next panel.
    SetStirBar(static_cast<float>(frame) / static_cast<float>(frames));
    // Without the wait after a cancel, the loop runs the remaining build through in a single step,
    // so FinishStirs leaves no half-built objects.
    if (s.isCreateActive) co_await engine::nextFrame();
    ++frame;
  }
}

// ---------------------------------------------------------------------------------------------
// Scene table

void SlimeCreate::describe(engine::ComponentInfo& info) {
  // The strings are the names used by scene data and by callOperation in photo_slimes.cpp.
  // Overloaded methods need the cast to say which one is meant.
  info.field("stirFramesPerChildBuild", &SlimeCreate::stirFramesPerChildBuild)
      .field("stirDuration", &SlimeCreate::stirDuration)
      .operation("OnCreateStart", &SlimeCreate::OnCreateStart)
      .operation("OnCreateProto", &SlimeCreate::OnCreateProto)
      .operation("OnCreateProtoNoOverride", &SlimeCreate::OnCreateProtoNoOverride)
      .operation("OnCreateColor", static_cast<void (SlimeCreate::*)(engine::ui::Image*)>(&SlimeCreate::OnCreateColor))
      .operation("OnCreateChildren", static_cast<void (SlimeCreate::*)(const std::string&)>(&SlimeCreate::OnCreateChildren))
      .operation("OnCreateChildrenAutoColor", &SlimeCreate::OnCreateChildrenAutoColor)
      .field("defaultChildCount", &SlimeCreate::defaultChildCount)
      .operation("SetChildCount", &SlimeCreate::OnChildCountChanged)
      .operation("OnChangeLabelText", &SlimeCreate::OnChangeLabelText)
      .operation("OnChangeCreateLabel", &SlimeCreate::OnChangeCreateLabel)
      .operation("OnCreateLabelComplete", &SlimeCreate::OnCreateLabelComplete)
      .operation("OnCreateDone", &SlimeCreate::OnCreateDone)
      .operation("OnCreateCancel", &SlimeCreate::OnCreateCancel)
      .operation("OnCreateCancelAsk", &SlimeCreate::OnCreateCancelAsk)
      .operation("OnCreateCancelKeep", &SlimeCreate::OnCreateCancelKeep);
}

void RegisterCreateComponents(engine::Registry& registry, GameContext& context) {
  // This name is also what photo_slimes.cpp looks up to start or cancel the workflow. The
  // ingredient display is registered without the context, as it works from its scene fields alone.
  AddGameComponent<SlimeCreate>(registry, "SlimeCreate", context);
  registry.add<ManageStirIngredients>("ManageStirIngredients");
  EnsureSpotShader();
}

}  // namespace game
