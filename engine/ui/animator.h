#pragma once
// A small animation state machine from scene data.
//
// States are timelines of tracks; each track drives one property of the animator's object or a
// child found by path ("" the object itself, "Hand/Finger" below it):
//   "position"  anchoredPosition (objects with a RectTransform; [x, y]) or local position ([x, y, z])
//   "scale"     local scale [x, y, z]      "rotation"  local Euler angles, degrees ([z] or [x, y, z])
//   "alpha"     colour alpha of the Image or Text there    "active"  shown (true/false, stepwise)
// Keys are [time, value] pairs in seconds, linearly interpolated (held after the last key).
// A state loops or, when finished, moves to its `next` state. Transitions move between states
// when their conditions hold: bool parameters equal to a value, and triggers (consumed when a
// transition takes them). `from` "*" means any state; `exitTime` (0..1) waits for that fraction
// of the state's length.
//
// Scene form:
//   { "type": "Animator", "fields": {
//       "defaultState": "Idle",
//       "parameters": [ {"name": "IsActive", "type": "bool"}, {"name": "Pop", "type": "trigger"} ],
//       "states": [ {"name": "Idle", "loop": true, "tracks": [...]},
//                   {"name": "Pop", "next": "Idle", "tracks": [
//                       {"path": "", "property": "scale", "keys": [[0, [1,1,1]], [0.15, [1.2,1.2,1]], [0.3, [1,1,1]]]}]} ],
//       "transitions": [ {"from": "*", "to": "Pop", "trigger": "Pop"},
//                        {"from": "Idle", "to": "In", "bool": "IsActive", "value": true} ] } }
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/math.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace engine::ui {

/// Property a track drives.
enum class TrackProperty { Position, Scale, Rotation, Alpha, Active };

/// One keyframe: a time and up to three values.
struct AnimKey {
  float time = 0;  // seconds from the state's start
  Vec3 value;      // x (alpha, active as 0/1, rotation z), xy (2D position) or xyz
};

/// One property of one object over time.
struct AnimTrack {
  std::string path;                 // below the animator's object; "" itself
  TrackProperty property = TrackProperty::Scale;
  int components = 3;               // how many values each key gave
  std::vector<AnimKey> keys;        // sorted by time
  /// The value at a time (held at the ends).
  Vec3 sample(float t) const;
  /// Whether the value changes over time (two keys that differ).
  bool changes() const;
};

/// A named timeline.
struct AnimState {
  std::string name;
  std::vector<AnimTrack> tracks;
  bool loop = false;
  std::string next;   // state entered when a non-looping state ends ("" stays)
  float speed = 1;
  /// Length: the last key time of any track (seconds).
  float length() const;
  /// Whether any track's value changes over time.
  bool changes() const;
};

/// A parameter of the machine.
struct AnimParameter {
  std::string name;
  bool trigger = false;    // a trigger; otherwise a bool
  bool defaultValue = false;
};

/// A move between states.
struct AnimTransition {
  std::string from = "*";   // a state name or "*"
  std::string to;
  std::string trigger;      // "" none
  std::string boolName;     // "" none
  bool boolValue = true;
  float exitTime = -1;      // 0..1 of the from-state, or < 0 for none
};

/// Plays named states of scene data on its object and children.
class Animator : public Component {
 public:
  std::string defaultState;
  std::vector<AnimState> states;
  std::vector<AnimParameter> parameters;
  std::vector<AnimTransition> transitions;
  float speed = 1;

  /// Plays a state from normalizedTime (0: the start). Only layer 0 exists; others are ignored
  /// with a warning. An unknown state logs a warning and changes nothing.
  void Play(std::string_view state, int layer = 0, float normalizedTime = 0);
  /// Scene-callable Play of a state from its start.
  void PlayState(const std::string& state) { Play(state); }
  void SetBool(std::string_view name, bool value);
  /// Scene-callable forms: a trigger by name, a bool flag set or cleared by name.
  void SetTriggerOp(const std::string& name) { SetTrigger(name); }
  void SetBoolTrue(const std::string& name) { SetBool(name, true); }
  void SetBoolFalse(const std::string& name) { SetBool(name, false); }
  bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  /// The current state's name ("" before any).
  const std::string& currentState() const;
  /// Seconds into the current state.
  float stateTime() const { return time_; }
  /// True when the current state is this one.
  bool isInState(std::string_view name) const { return currentState() == name; }
  /// Advances by dt seconds: transitions, then the timeline, then applies the tracks.
  void step(float dt);
  /// Applies the current state's tracks at the current time.
  void apply();

  void onEnable() override;
  void update() override;
  static void describe(ComponentInfo& info);

 private:
  int findState(std::string_view name) const;
  AnimParameter* findParam(std::string_view name);
  void enter(int state, float time);
  bool checkTransitions();
  int current_ = -1;
  float time_ = 0;
  std::vector<std::string> setTriggers_;
  std::vector<std::pair<std::string, bool>> bools_;
  bool initialised_ = false;
};

}  // namespace engine::ui

namespace engine {
template <>
struct FieldCodec<ui::AnimState> {
  static bool read(const nlohmann::json& j, ui::AnimState& v, FieldReader& r);
  static void remap(ui::AnimState&, const RefRemap&) {}
};
template <>
struct FieldCodec<ui::AnimParameter> {
  static bool read(const nlohmann::json& j, ui::AnimParameter& v, FieldReader& r);
  static void remap(ui::AnimParameter&, const RefRemap&) {}
};
template <>
struct FieldCodec<ui::AnimTransition> {
  static bool read(const nlohmann::json& j, ui::AnimTransition& v, FieldReader& r);
  static void remap(ui::AnimTransition&, const RefRemap&) {}
};
}  // namespace engine
