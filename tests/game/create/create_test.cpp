// The create workflow through the real play scene: the touch script from Create to a saved slime,
// a cancel at every step, a save that cannot be written, and the stir rules that carry risk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>

#include "engine/core/log.h"
#include "game/collection/catalogue.h"
#include "game/data/slime_storage.h"
#include "tests/game/create/create_fixture.h"

namespace game {
namespace {

using testing::CreateScene;

// The script begins as a new player's run does: the first start (first-start.jsonl: consent, the
// demo, the menu), then 10 idle frames and a tap on the menu's Play with 30 more. The fixture
// starts in play already, so those lines are left out.
size_t LaunchStepLines() {
  std::ifstream in(SLIME_SOURCE_DIR "/content/scripts/first-start.jsonl");
  // Counted from the file, so the skip follows when the first-start script grows or shrinks.
  size_t n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  // The 33 is the tap's three lines and the 30 frames after it. A first-start script of 100 lines
  // would give 143 lines to skip.
  return n + 10 + 33;
}

// The script's play-scene part, with another label typed in the label field.
std::filesystem::path ScriptWithLabel(const std::filesystem::path& folder, const std::string& label) {
  std::ifstream in(SLIME_SOURCE_DIR "/content/scripts/create-classic.jsonl");
  const std::filesystem::path out = folder / "script.jsonl";
  // Closed when the function returns, so the caller reads a complete script.
  std::ofstream o(out);
  size_t skip = LaunchStepLines();
  for (std::string line; std::getline(in, line);) {
    if (skip > 0) {
      --skip;
      continue;
    }
    // The match is on the whole raw line, spaces included. If the content script writes this line
    // in another way, no label is replaced and the right-to-left row fails on its label. dump()
    // takes care of quoting the new text.
    if (line == R"({"text": "Mia"})") line = nlohmann::json{{"text", label}}.dump();
    o << line << "\n";
  }
  return out;
}

struct LabelRow {
  const char* label;
};
// googletest finds this overload by argument type and prints the label in its messages; otherwise
// it would fall back to the raw bytes of the struct.
void PrintTo(const LabelRow& r, std::ostream* os) { *os << r.label; }

class CreateClassicScript : public ::testing::TestWithParam<LabelRow> {};

// Plays the recorded touches once per label, then checks the outcome from three sides: the files
// on disk, the live scene and the analytics log. The label has to survive the trip through the
// file name, which is why it is read back with GetSlimeLabel.
TEST_P(CreateClassicScript, MakesSavesListsAndPlaysTheSlime) {
  CreateScene p;
  ASSERT_TRUE(p.Load());
  const std::string label = GetParam().label;
  p.PlayScript(ScriptWithLabel(p.data, label));

  // One slime file and its icon, named after the label.
  const auto files = p.SlimeFiles();
  ASSERT_EQ(files.size(), 1u);
  const std::string name = files[0].stem().string();
  EXPECT_TRUE(name.starts_with("__user_"));
  EXPECT_EQ(GetSlimeLabel(name), label);
  auto saved = SlimeStorage::GetCurrentSlime(name);
  ASSERT_TRUE(saved);
  // The same index that EachStepShowsTheNextPanel expects after choosing "Classic".
  EXPECT_EQ(saved->MyTexture, 19);
  EXPECT_TRUE(saved->overrideTextureHue);
  EXPECT_NEAR(saved->textureHue, 0.93f, 0.02f);  // the pink swatch
  ASSERT_TRUE(saved->childObject);
  EXPECT_EQ(*saved->childObject, "Stars");
  EXPECT_GT(saved->childCount, 300);  // the amount was dragged up from 300
  const auto icon = engine::readFile(SlimeStorage::GetPersistentIconFname(name));
  ASSERT_TRUE(icon.ok);
  ASSERT_GT(icon.bytes.size(), 3u);
  EXPECT_EQ(static_cast<unsigned char>(icon.bytes[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(icon.bytes[1]), 0xD8);  // a JPEG

  // First in the grid with its label, current, and playing.
  ASSERT_FALSE(p.C().slimeListElems.empty());
  EXPECT_EQ(p.C().slimeListElems[0].name, name);
  EXPECT_EQ(p.C().slimeListElems[0].label, label);
  EXPECT_EQ(p.S().slimeName, name);
  EXPECT_FALSE(p.S().isCreateActive);
  EXPECT_FALSE(p.Shown("CreatePanel"));
  EXPECT_TRUE(p.S().isPlayMode());
  EXPECT_EQ(p.BodyMaterials(), 1u);
  EXPECT_EQ(p.Create().runningStirs(), 0);

  ASSERT_EQ(p.Events("CreateStart").size(), 1u);
  // Earlier changes may be in the log too, so the test looks at the last one. A created slime is
  // reported as "user", not by its name, which carries the label.
  const auto changes = p.Events("ChangeSlime");
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back()["fields"]["slime"], "user");
}

// googletest allows only letters, digits and underscores in these names, so the Hebrew label
// cannot serve as one. The names must also be unique: a third row would need its own, since every
// index but 0 maps to "RightToLeft".
INSTANTIATE_TEST_SUITE_P(Labels, CreateClassicScript,
                         ::testing::Values(LabelRow{"Mia"}, LabelRow{"\u05de\u05d9\u05d4"}),  // Hebrew "Mia"
                         [](const auto& info) { return info.index == 0 ? std::string("Latin") : std::string("RightToLeft"); });

// ---- Handlers driven directly, with short stirs ----------------------------------------------

struct Quick : CreateScene {
  Quick() {
    // EXPECT rather than ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    EXPECT_TRUE(Load());
    Create().stirDuration = 1.5f;           // 0.5 s a phase
    Create().stirFramesPerChildBuild = 20;  // the object build over 20 stirring frames
  }
  void Start() { Create().OnCreateStart(); Frame(); }
  void Proto() { Create().OnCreateProtoNoOverride("Classic"); }
  // At 40 frames a second, 82 idle frames are 2.05 s, just past the 2 s pour. The 70 stirring
  // frames are 1.75 s, more than the 1.5 s that fill the bar.
  void PourAndStir() { Idle(82); Stir(70); Idle(2); }
  // In HSV this pink has the hue (0.63 - 0.77) / 0.34 / 6 = -0.069, which wraps round to 0.931.
  // That is the 0.93 the tests compare with.
  void Colour() { Create().OnCreateColor(ColorRGBA{0.97f, 0.63f, 0.77f, 1}); }
  // The first 42 frames let the spot grow in, which needs no finger; the stirring then spreads it.
  void SpotAndStir() { Idle(42); Stir(80); Idle(2); }
  // The count goes in before the kind is chosen, and the steps test later expects exactly 60
  // objects.
  void Children() { Create().SetChildCount(60); Create().OnCreateChildren("Stars"); }
  // Twice the 20 stirring frames that the shortened object build takes.
  void ChildStir() { Stir(40); Idle(2); }
};

struct CancelRow {
  const char* name;
  std::function<void(Quick&)> reach;  // brings the workflow to the step
  // The state expected in the CreateCancel event. It follows the last choice made, not the panel
  // on show: while the player is picking a colour it is still "ProtoStir", and at the label and
  // done panels still "ChildrenStir".
  const char* state;
  bool colour;                        // a colour was chosen
  const char* child;
};

void PrintTo(const CancelRow& r, std::ostream* os) { *os << r.name; }

class CancelAtEveryStep : public ::testing::TestWithParam<CancelRow> {};

// Brings a fresh scene to one step, cancels there and checks that nothing of the attempt is left:
// no file, no running stir, no extra material. It then checks that the event describes the step
// and that the old slime can be played again.
TEST_P(CancelAtEveryStep, LeavesNothingAndAPlayableSlime) {
  Quick p;
  const CancelRow& row = GetParam();
  p.Start();
  row.reach(p);
  p.Create().OnCreateCancel();

  // Nothing written, nothing running, no spot, no half-built objects.
  EXPECT_TRUE(p.SlimeFiles().empty());
  EXPECT_EQ(p.Create().runningStirs(), 0);
  EXPECT_EQ(p.BodyMaterials(), 1u);
  EXPECT_FALSE(p.S().isChildCreationRunning);
  EXPECT_FALSE(p.S().isCreateActive);
  EXPECT_FALSE(p.S().InCreateSlime);
  EXPECT_FALSE(p.Shown("CreatePanel"));
  EXPECT_TRUE(p.Shown("Menu"));

  const auto cancels = p.Events("CreateCancel");
  ASSERT_EQ(cancels.size(), 1u);
  const auto& f = cancels[0]["fields"];
  EXPECT_EQ(f["state"], row.state);
  EXPECT_EQ(f["proto"], std::string(row.state) == "ProtoSelect" ? "" : "Classic");
  // A hue lies between 0 and 1, so -1 can stand for "no colour chosen".
  if (row.colour) EXPECT_NEAR(f["color"].get<float>(), 0.93f, 0.02f);
  else EXPECT_EQ(f["color"].get<float>(), -1.f);
  EXPECT_EQ(f["child"], row.child);
  EXPECT_EQ(f["label"], "");

  // The slime plays again: at rest in place, and a finger moves it.
  p.Idle(3);
  // The workflow starts by moving the slime to z 40, so a cancel has to bring it back, even from
  // the middle of the pour.
  EXPECT_EQ(p.S().transform().position().z, 0.f);
  EXPECT_TRUE(p.S().isPlayMode());
  p.Stir(6);
  bool moved = false;
  // Makes up to three short drags and stops at the first that registers. The flag is read after
  // the move and before the lift, while the finger is still down.
  for (int i = 0; i < 3 && !moved; ++i) {
    p.Frame({{.index = 0, .phase = engine::TouchPhase::Down, .position = {200, 500}}});
    p.Frame({{.index = 0, .phase = engine::TouchPhase::Moved, .position = {260, 540}}});
    moved = p.S().isFingerActive;
    p.Frame({{.index = 0, .phase = engine::TouchPhase::Up, .position = {260, 540}}});
  }
  EXPECT_TRUE(moved);
  // A second cancel does nothing more.
  p.Create().OnCreateCancel();
  EXPECT_EQ(p.Events("CreateCancel").size(), 1u);
}

// Each row replays the workflow from the start, mostly going one step further than the row before.
// The frame counts stop inside a step: 20 idle frames are 0.5 s of the 2 s pour, and Stir(10) is
// about 0.25 s of a 1.5 s stir.
INSTANTIATE_TEST_SUITE_P(
    Steps, CancelAtEveryStep,
    ::testing::Values(
        CancelRow{"ProtoSelect", [](Quick&) {}, "ProtoSelect", false, ""},
        CancelRow{"Pour", [](Quick& p) { p.Proto(); p.Idle(20); }, "ProtoStir", false, ""},
        CancelRow{"BaseStir", [](Quick& p) { p.Proto(); p.Idle(82); p.Stir(20); }, "ProtoStir", false, ""},
        CancelRow{"ColourChoice", [](Quick& p) { p.Proto(); p.PourAndStir(); }, "ProtoStir", false, ""},
        CancelRow{"SpotGrowing", [](Quick& p) { p.Proto(); p.PourAndStir(); p.Colour(); p.Idle(10); }, "ColorStir", true, ""},
        CancelRow{"SpotSpreading", [](Quick& p) { p.Proto(); p.PourAndStir(); p.Colour(); p.Idle(42); p.Stir(10); }, "ColorStir", true, ""},
        CancelRow{"ChildrenChoice", [](Quick& p) { p.Proto(); p.PourAndStir(); p.Colour(); p.SpotAndStir(); }, "ColorStir", true, ""},
        CancelRow{"ChildrenStir", [](Quick& p) { p.Proto(); p.PourAndStir(); p.Colour(); p.SpotAndStir(); p.Children(); p.Idle(2); p.Stir(8); }, "ChildrenStir", true, "Stars"},
        CancelRow{"Label", [](Quick& p) { p.Proto(); p.PourAndStir(); p.Colour(); p.SpotAndStir(); p.Children(); p.ChildStir(); }, "ChildrenStir", true, "Stars"},
        CancelRow{"Done", [](Quick& p) { p.Proto(); p.PourAndStir(); p.Colour(); p.SpotAndStir(); p.Children(); p.ChildStir(); p.Create().OnCreateLabelComplete(); }, "ChildrenStir", true, "Stars"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CreateSteps, EachStepShowsTheNextPanel) {
  Quick p;
  p.Start();
  EXPECT_TRUE(p.Shown("CreateProtoPanel"));
  // The slime waits at z 40 while the player chooses, comes to 3.7 by the end of the pour and is
  // back at 0 once the base stir is done.
  EXPECT_EQ(p.S().transform().position().z, 40.f);
  p.Proto();
  EXPECT_FALSE(p.Shown("CreateProtoPanel"));
  p.PourAndStir();
  EXPECT_EQ(p.Bar(), 1.f);
  EXPECT_EQ(p.S().defaultSlimeIndex, 19);
  EXPECT_EQ(p.S().SlimeID, 19);
  EXPECT_EQ(p.S().transform().position().z, 0.f);
  EXPECT_TRUE(p.Shown("CreateColorPanel"));
  EXPECT_EQ(ManageStirIngredients::instance->CurrentType, ManageStirIngredients::SlimeType::FourIngredients);
  p.Colour();
  EXPECT_EQ(p.BodyMaterials(), 2u);  // the spot over the body
  p.SpotAndStir();
  EXPECT_EQ(p.BodyMaterials(), 1u);
  EXPECT_TRUE(p.Shown("CreateChildrenPanel"));
  p.Children();
  p.ChildStir();
  EXPECT_TRUE(p.Shown("CreateLabelPanel"));
  ASSERT_TRUE(p.S().children);
  EXPECT_EQ(p.S().children->size(), 60u);

  // Blank labels skip; typed text is trimmed, kept in logical order and shown in visual order.
  p.Create().OnChangeLabelText("   ");
  EXPECT_TRUE(p.Shown("CreateLabelSkipButton"));
  EXPECT_FALSE(p.Shown("CreateLabelOkButton"));
  const std::string hebrew = "\u05de\u05d9\u05d4";
  p.Create().OnChangeLabelText(" " + hebrew + " ");
  EXPECT_TRUE(p.Shown("CreateLabelOkButton"));
  // The calls to OnChangeLabelText above are checked for switching between the skip and OK
  // buttons; the stored label is checked after this handler. displayLabel must keep the logical
  // order because it goes into the saved name, while the text object holds the reordered string.
  p.Create().OnChangeCreateLabel(" " + hebrew + " ");
  EXPECT_EQ(p.S().displayLabel, hebrew);
  EXPECT_EQ(p.Find("DisplayText")->getComponent<engine::ui::Text>()->text, engine::text::ReorderToVisual(hebrew));
  p.Create().OnCreateLabelComplete();
  EXPECT_TRUE(p.Shown("CreateDonePanel"));
  EXPECT_TRUE(p.Shown("LabelBackground"));
  // Taken before OnCreateDone, so the saved ambient light is compared with the tint the body had
  // when the player confirmed.
  const ColorRGBA tint = p.S().bodyRenderer()->material()->color();
  p.Create().OnCreateDone();
  auto saved = SlimeStorage::GetCurrentSlime(p.S().slimeName);
  ASSERT_TRUE(saved);
  EXPECT_EQ(GetSlimeLabel(p.S().slimeName), hebrew);
  EXPECT_EQ(saved->ambientLightColor.ToColor(), tint);
}

// Creating after playing a slime: a stir the player waits over brings no idle hint.
TEST(CreateSteps, NoIdleHintOverAWaitingStir) {
  Quick p;
  p.scene.context.constants.IsDemo = false;  // the onboarding is over
  // Set by hand in place of playing a slime first.
  p.S().SlimeIsInMove = true;
  p.Start();
  p.Proto();
  // 480 frames are 12 s. The pour uses 2 s of them, which leaves 10 s of waiting for a stir.
  p.Idle(12 * 40);  // longer than the 8 s the hint waits for
  EXPECT_FALSE(p.Shown("OnboardPanel"));
}

TEST(CreateSteps, TheGridsCreateButtonOpensTheWorkflow) {
  Quick p;
  p.C().ShowSlimeSelection();
  p.Frame();
  engine::GameObject* button = nullptr;
  // Compares the start of the name, so a suffix does no harm; with several matches the last one is
  // used.
  for (engine::GameObject* c : p.eng.scene().resolve(p.S().SlimeGrid)->children())
    if (c->name().starts_with("CreateButton")) button = c;
  ASSERT_NE(button, nullptr);
  button->getComponent<engine::ui::Button>()->click();
  EXPECT_TRUE(p.S().isCreateActive);
  EXPECT_TRUE(p.Shown("CreateProtoPanel"));
  EXPECT_FALSE(p.Shown("SlimeSelectPanel"));
}

TEST(CreateSteps, WhiteSwatchSkipsTheColourStir) {
  Quick p;
  p.Start();
  p.Proto();
  p.PourAndStir();
  // White has no saturation and so no hue to stir in. The colour stays at -1, as if none had been
  // chosen, and the workflow goes straight on to the objects.
  p.Create().OnCreateColor(ColorRGBA{1, 1, 1, 1});
  EXPECT_TRUE(p.Shown("CreateChildrenPanel"));
  EXPECT_EQ(p.S().createColor, -1.f);
  EXPECT_EQ(p.Create().runningStirs(), 0);
}

TEST(CreateSteps, SecondMaterialWarnsAndCancelStillWorks) {
  Quick p;
  p.Start();
  p.Proto();
  p.PourAndStir();
  // This is a copy, so the extra material reaches the renderer only through setMaterials. The spot
  // is itself drawn as a second material, and the colour step therefore expects to find a single
  // one.
  auto list = p.S().bodyRenderer()->materials();
  list.push_back(list.front());
  p.S().bodyRenderer()->setMaterials(list);
  // Must exist before Colour() for the warning to be caught.
  engine::log::Capture capture;
  p.Colour();
  p.Idle(3);
  EXPECT_TRUE(capture.contains("Expected material count is 1"));
  EXPECT_FALSE(p.Shown("CreateChildrenPanel"));
  p.Create().OnCreateCancel();
  EXPECT_EQ(p.Create().runningStirs(), 0);
  EXPECT_EQ(p.Events("CreateCancel").size(), 1u);
}

TEST(CreateSteps, UnwritableFolderKeepsTheDoneStep) {
  Quick p;
  p.Start();
  p.Proto();
  p.PourAndStir();
  p.Colour();
  p.SpotAndStir();
  p.Create().OnCreateChildren("");
  p.Idle(2);
  p.Stir(3);
  ASSERT_TRUE(p.Shown("CreateLabelPanel"));
  p.Create().OnChangeCreateLabel("Mia");
  p.Create().OnCreateLabelComplete();
  // The slimes folder replaced by a file: nothing can be written below it.
  std::filesystem::remove_all(p.data / "Slimes");
  std::ofstream(p.data / "Slimes") << "x";
  // Noted before the failing save, which must not add an entry to the grid.
  const size_t entries = p.C().slimeListElems.size();
  engine::log::Capture capture;
  p.Create().OnCreateDone();
  EXPECT_FALSE(p.Create().lastSave().ok);
  EXPECT_TRUE(capture.contains("Could not save your slime"));
  EXPECT_TRUE(p.Shown("CreateDonePanel"));
  EXPECT_TRUE(p.Shown("CreateDoneMessage"));
  EXPECT_TRUE(p.S().isCreateActive);
  EXPECT_EQ(p.C().slimeListElems.size(), entries);
  // A failed save must not leave an icon behind without its slime.
  EXPECT_TRUE(std::filesystem::is_empty(p.data / "Icons"));
  // The folder back: the retry saves.
  std::filesystem::remove(p.data / "Slimes");
  // Only the blocking file was removed and the folder was not made again, so saving has to create
  // it. Label and choices are still those of the first try.
  p.Create().OnCreateDone();
  EXPECT_TRUE(p.Create().lastSave().ok);
  EXPECT_EQ(p.SlimeFiles().size(), 1u);
  EXPECT_FALSE(p.S().isCreateActive);
}

// ---- Stir rules ------------------------------------------------------------------------------

TEST(StirRules, StillFingerFreezesTheBarButThePourRunsOn) {
  Quick p;
  p.Start();
  p.Proto();
  // One frame down and 81 held make 82 frames, or 2.05 s. The finger touches the slime the whole
  // time without moving, which must not count as stirring.
  p.Frame({{.index = 0, .phase = engine::TouchPhase::Down, .position = {270, 520}}});
  for (int i = 0; i < 81; ++i) p.Frame({{.index = 0, .phase = engine::TouchPhase::Stationary, .position = {270, 520}}});
  EXPECT_NEAR(p.S().transform().position().z, 3.7f, 1e-3f);  // the pour ended in 2 s
  const float bar = p.Bar();
  for (int i = 0; i < 40; ++i) p.Frame({{.index = 0, .phase = engine::TouchPhase::Stationary, .position = {270, 520}}});
  EXPECT_EQ(p.Bar(), bar);
  EXPECT_EQ(bar, 0.f);
}

TEST(StirRules, SpotCreepsAtATwentiethWithoutStirring) {
  Quick p;
  p.Start();
  p.Proto();
  p.PourAndStir();
  p.Colour();
  p.Idle(41);  // the spot grows in without stirring
  // Measured as a difference from here, so whatever the bar shows when the spot has grown in does
  // not matter.
  const float start = p.Bar();
  p.Idle(40);  // one second unstirred: 0.05 s of stirring
  // A twentieth of one second is 0.05 s; out of a 1.5 s stir that moves the bar by about 0.033.
  EXPECT_NEAR(p.Bar() - start, 0.05f / 1.5f, 1e-4f);
}

TEST(StirRules, ChildrenPullPhysicsSpeedOnlyDown) {
  struct Row {
    bool override;
    float current, base;
  };
  // A base of 2.0 would raise the speed, so the first two rows stay at 0.5. A base of 0.5 lowers
  // 1.0 to 0.65 with the override and to 0.85 without it.
  for (Row r : {Row{true, 0.5f, 2.0f}, Row{false, 0.5f, 2.0f}, Row{true, 1.0f, 0.5f}, Row{false, 1.0f, 0.5f}}) {
    Quick p;
    p.Start();
    if (r.override) p.Create().CreateProto("Classic", true);
    else p.Proto();
    p.PourAndStir();
    // Both speeds are set after the base stir, so the earlier steps cannot replace them.
    p.S().slimeData[19].physicsSpeed = r.base;
    p.S().physicsSpeed = r.current;
    p.Children();
    // Two frames also show that the pull happens once: a second pull in the override row would
    // take 0.65 on to 0.545.
    p.Frame();
    p.Frame();
    const float w = r.override ? 0.7f : 0.3f;
    const float pulled = std::min(r.current, r.current + (r.base - r.current) * w);
    EXPECT_FLOAT_EQ(p.S().physicsSpeed, std::max(pulled, 0.38f)) << r.override << " " << r.current << " " << r.base;
    EXPECT_LE(p.S().physicsSpeed, std::max(r.current, 0.38f));
  }
}

// Feeds bar values straight to the ingredient marks, without running the workflow. A mark ticks
// when the value is less than 0.1 away from it, and only the next mark in line is considered.
TEST(StirRules, MarkWindowsAreStrictAndTickOneAtATime) {
  Quick p;
  ManageStirIngredients& m = *ManageStirIngredients::instance;
  ASSERT_EQ(m.FourValues, (std::vector<float>{0.2f, 0.4f, 0.6f, 0.8f}));
  m.ChangeBackground(ManageStirIngredients::SlimeType::FourIngredients, "Classic");
  ASSERT_EQ(m.slime.slimeName, "Classic");
  ASSERT_EQ(m.slime.ingredients.size(), 4u);
  EXPECT_TRUE(p.eng.scene().resolve(m.slime.ingredients[0])->activeSelf());
  struct Step {
    float v;
    int index;  // ChildIndex after the change
  };
  // Next to the mark 0.2, the value 0.1 is exactly on the edge and does not tick, but 0.1001 does.
  // The mark 0.4 then ignores 0.5, again an edge, and 0.95, which lies beyond it, until 0.45
  // arrives. 0.55 ticks 0.6, and 0.85 ticks the last mark.
  for (Step s : {Step{0.1f, 0}, Step{0.1001f, 1}, Step{0.15f, 1}, Step{0.5f, 1}, Step{0.95f, 1}, Step{0.45f, 2},
                 Step{0.55f, 3}, Step{0.85f, 3}}) {
    m.OnValuechange(s.v);
    EXPECT_EQ(m.ChildIndex, s.index) << s.v;
  }
  // The last tick sets IsDone and leaves the index at 3, so it stays within the four ingredients
  // even when the same value comes again.
  EXPECT_TRUE(m.IsDone);
  m.OnValuechange(0.85f);
  EXPECT_EQ(m.ChildIndex, 3);
  m.ChangeBackground(ManageStirIngredients::SlimeType::None, "None");
  // 0.25 lies inside the window of the first mark, so an index of 0 shows that nothing ticks
  // without ingredients.
  m.OnValuechange(0.25f);
  EXPECT_EQ(m.ChildIndex, 0);
  EXPECT_FALSE(p.eng.scene().resolve(m.Ingredients)->activeSelf());
}

}  // namespace
}  // namespace game
