#pragma once
// The create workflow beside the slime controller: choose a base slime, stir it, stir in a
// colour, stir in embedded objects, type a label and save. The workflow's state lives on
// `Slimer` (isCreateActive, createState, createProto, ...); this component holds the handlers the
// create panel's controls call and runs the three stir sequences.
//
// The stirs are sequences this component steps itself, once per frame after the controller's
// frame step (so `isFingerActive` is this frame's), which lets a cancel run every stir to its end
// at once: nothing is left running, no spot stays on the body, no object is left half built.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/math.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/core/sequence.h"
#include "game/context/game_context.h"

namespace engine::ui {
class Image;
}

namespace game {

class Slimer;
class ManageStirIngredients;

/// What the last save of a created slime did.
struct [[nodiscard]] CreateSaveResult {
  bool ok = false;
  std::string message;  // shown on the done step when it failed
};

class SlimeCreate : public engine::Component {
 public:
  /// Handed over at registration: the create workflow reaches the controller through it.
  GameContext* context = nullptr;
  void SetContext(GameContext& c) { context = &c; }

  int stirFramesPerChildBuild = 300;  // frames over which the children stir spreads the build
  float stirDuration = 10;            // seconds of stirring of the base and colour stirs
  int defaultChildCount = 300;        // embedded objects until the count control is moved

  /// The create component on the controller's object (made, with its context, when missing).
  static SlimeCreate& For(Slimer& slimer);

  // ---- handlers of the create panel ----
  void OnCreateStart();
  void OnCreateProto(const std::string& name);
  void OnCreateProtoNoOverride(const std::string& name);
  void OnCreateColor(engine::ui::Image* swatch);
  void OnCreateChildren(const std::string& name);
  void OnCreateChildrenAutoColor(const std::string& name);
  void SetChildCount(int count);
  /// The count slider's handler (its value is a float).
  void OnChildCountChanged(float value) { SetChildCount(static_cast<int>(std::lround(value))); }
  void OnChangeLabelText(const std::string& text);
  void OnChangeCreateLabel(const std::string& text);
  void OnCreateLabelComplete();
  void OnCreateDone();
  /// Ends the workflow without saving; safe at any step and when no workflow is open.
  void OnCreateCancel();
  /// The cancel button: asks first ("CreateQuitPanel"); the panel's other button keeps going.
  void OnCreateCancelAsk();
  void OnCreateCancelKeep();

  // ---- operations used by the stirs and other parts ----
  void CreateProto(const std::string& name, bool allowChildOverride);
  void OnCreateChildren(const std::string& name, bool autoColor);
  /// The colour of a swatch as the workflow reads it (white skips the colour stir).
  void OnCreateColor(ColorRGBA c);

  engine::Sequence CreateProtoWithAnimation(std::string slimename, float duration);
  engine::Sequence CreateColorWithAnimation(float hue, float duration, float S, float V);
  engine::Sequence CreateChildObjectsWithAnimation(std::string childname, int frames, bool autoColor);

  /// Stir sequences still running.
  int runningStirs() const;
  /// The result of the last OnCreateDone.
  const CreateSaveResult& lastSave() const { return lastSave_; }

  void update() override;
  static void describe(engine::ComponentInfo& info);

 private:
  Slimer* S() const;
  ManageStirIngredients* Ingredients() const;
  engine::GameObject* Panel(const char* name) const;
  void ShowPanel(const char* name, bool on) const;
  void SetStirBar(float v) const;
  float StirBar() const;
  void ShowHint(bool on) const;
  void StartStir(engine::Sequence seq);
  void FinishStirs();
  CreateSaveResult SaveCreated();
  void ShowDoneMessage(const std::string& text) const;
  void RestorePlayableSlime();

  struct Stir {
    engine::Sequence seq;
    std::int64_t startFrame = 0;  // stepped first when started, then once a frame after
  };
  std::vector<Stir> stirs_;
  std::string slimeBeforeCreate_;  // the slime the player had when the workflow opened
  CreateSaveResult lastSave_;
};

/// Registers the create workflow's components ("SlimeCreate", "ManageStirIngredients"); the
/// workflow gets `context`.
void RegisterCreateComponents(engine::Registry& registry, GameContext& context);

}  // namespace game
