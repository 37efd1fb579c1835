/*
 * Plays keyframed states on a tree of game objects and moves between them by rules. Each update
 * checks the transitions, advances the clock of the current state, then samples its tracks and
 * writes the values to the objects their paths name. Outside calls set bools and triggers, which
 * the next step reads; Play jumps straight to a state instead. current_, an index into states or
 * negative for none, and time_ are the shared position. The JSON readers at the end also sort the
 * keys, an order that sampling depends on.
 */
#include "engine/ui/animator.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

// Expects keys in time order. Before the first key and after the last, the end value holds.
Vec3 AnimTrack::sample(float t) const {
  if (keys.empty()) return {};
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // t is now strictly between the first and last times, so the key found has one before it. With
  // keys at 0, 1, 1 and 2, t = 1 starts from the second key at time 1, so two keys at one time
  // make a jump.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const AnimKey& k) { return v < k.time; });
  const AnimKey& b = *it;
  const AnimKey& a = *(it - 1);
  // On and off can't be blended, so the earlier key holds until the next one.
  if (property == TrackProperty::Active) return a.value;
  float span = b.time - a.time;
  // Keys at 1 and 3 with t = 1.5 give u = 0.25, a quarter of the way.
  float u = span > 0 ? (t - a.time) / span : 1;
  return a.value + (b.value - a.value) * u;
}

// The latest last key of the tracks. A state without keys has length 0, which step has to allow
// for.
float AnimState::length() const {
  float len = 0;
  for (auto& tr : tracks)
    if (!tr.keys.empty()) len = std::max(len, tr.keys.back().time);
  return len;
}

int Animator::findState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return int(i);
  return -1;
}

AnimParameter* Animator::findParam(std::string_view name) {
  for (auto& p : parameters)
    if (p.name == name) return &p;
  return nullptr;
}

// Returns a reference, so the case of no state needs a string that outlives the call.
const std::string& Animator::currentState() const {
  static const std::string kNone;
  return current_ >= 0 ? states[size_t(current_)].name : kNone;
}

void Animator::enter(int state, float t) {
  current_ = state;
  time_ = t;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
  if (layer != 0) {
    log::warningf("Animator '{}': only layer 0 exists (asked for layer {})", gameObject().path(), layer);
    return;
  }
  int i = findState(state);
  if (i < 0) {
    log::warningf("Animator '{}': no state '{}'", gameObject().path(), state);
    return;
  }
  // Keeps the next step from replacing this state with the default one.
  initialised_ = true;
  // A fraction of the state's length: 0.5 in a state of length 2 starts at 1. Negative values
  // start at 0.
  enter(i, std::max(0.0f, normalizedTime) * states[size_t(i)].length());
  apply();
}

void Animator::SetBool(std::string_view name, bool value) {
  AnimParameter* p = findParam(name);
  if (!p || p->trigger) {
    log::warningf("Animator '{}': no bool parameter '{}'", gameObject().path(), name);
    return;
  }
  // Set values live apart from the declared parameters, whose defaults stay unchanged.
  for (auto& b : bools_)
    if (b.first == name) return void(b.second = value);
  bools_.push_back({std::string(name), value});
}

// A value that was set wins over the declared default. An unknown name reads as false without a
// warning.
bool Animator::GetBool(std::string_view name) const {
  for (auto& b : bools_)
    if (b.first == name) return b.second;
  for (auto& p : parameters)
    if (p.name == name) return p.defaultValue;
  return false;
}

// A trigger is held once, however often it is set, until a transition uses it, ResetTrigger
// removes it or the animator is enabled again.
void Animator::SetTrigger(std::string_view name) {
  AnimParameter* p = findParam(name);
  if (!p || !p->trigger) {
    log::warningf("Animator '{}': no trigger '{}'", gameObject().path(), name);
    return;
  }
  if (std::find(setTriggers_.begin(), setTriggers_.end(), name) == setTriggers_.end())
    setTriggers_.emplace_back(name);
}

void Animator::ResetTrigger(std::string_view name) { std::erase(setTriggers_, std::string(name)); }

// Takes the first transition in list order whose conditions all hold, so list order is priority.
// Returns true after a move so that step can try for another.
bool Animator::checkTransitions() {
  const std::string& cur = currentState();
  for (const AnimTransition& tr : transitions) {
    if (tr.from != "*" && tr.from != cur) continue;
    if (tr.to == cur && tr.from == "*" && tr.trigger.empty()) continue;  // "any" bool loops would restart forever
    if (!tr.trigger.empty() &&
        std::find(setTriggers_.begin(), setTriggers_.end(), tr.trigger) == setTriggers_.end())
      continue;
    if (!tr.boolName.empty() && GetBool(tr.boolName) != tr.boolValue) continue;
    // exitTime is a fraction of the state's length: 0.5 in a state of length 2 waits until time_
    // reaches 1. A negative value means no wait.
    if (tr.exitTime >= 0 && current_ >= 0) {
      float len = states[size_t(current_)].length();
      if (time_ < tr.exitTime * len) continue;
    }
    int to = findState(tr.to);
    if (to < 0) continue;
    // Used up only once the move is certain; a trigger whose transition fails another condition
    // stays set for later steps.
    if (!tr.trigger.empty()) std::erase(setTriggers_, tr.trigger);
    enter(to, 0);
    return true;
  }
  return false;
}

void Animator::step(float dt) {
  // First step after enabling, unless Play came before it: start in the default state, or in the
  // first one if that name isn't found.
  if (!initialised_) {
    initialised_ = true;
    int d = findState(defaultState);
    if (d < 0 && !states.empty()) d = 0;
    if (d >= 0) enter(d, 0);
  }
  // Up to a few transitions per frame, so a chain of immediate moves settles.
  for (int i = 0; i < 4 && checkTransitions(); ++i) {}
  if (current_ < 0) return;
  const AnimState& st = states[size_t(current_)];
  // Transitions ran first, so a state they entered already advances by this dt.
  time_ += dt * speed * st.speed;
  float len = st.length();
  if (time_ >= len) {
    // Length 2 and time 2.3 wrap to 0.3. The len > 0 test matters because fmod by zero gives NaN.
    if (st.loop && len > 0) {
      time_ = std::fmod(time_, len);
    } else if (!st.next.empty()) {
      int n = findState(st.next);
      if (n >= 0) {
        apply();  // land on the last keys before moving on
        // The overshoot is dropped: 1.2 in a state of length 1 starts the next one at 0, not 0.2.
        enter(n, 0);
      }
    }
  }
  // A finished state with nowhere to go keeps counting up, and sample holds its last keys.
  apply();
}

void Animator::apply() {
  if (current_ < 0) return;
  const AnimState& st = states[size_t(current_)];
  for (const AnimTrack& tr : st.tracks) {
    // Looked up on each call, so a track follows changes in the tree; a path that isn't found
    // skips only its own track.
    GameObject* o = tr.path.empty() ? &gameObject() : gameObject().findPath(tr.path);
    if (!o) continue;
    Vec3 v = tr.sample(time_);
    Transform& t = o->transform();
    switch (tr.property) {
      case TrackProperty::Position:
        // Two components move the anchored position of a RectTransform, or the x and y of a plain
        // object, keeping its z. Other counts write the whole local position.
        if (auto* rt = o->getComponent<RectTransform>(); rt && tr.components == 2)
          rt->anchoredPosition = {v.x, v.y};
        else if (tr.components == 2)
          t.setLocalPosition({v.x, v.y, t.localPosition().z});
        else
          t.setLocalPosition(v);
        break;
      case TrackProperty::Scale:
        // A single number scales all axes alike; for rotation below, it turns about z.
        t.setLocalScale(tr.components == 1 ? Vec3{v.x, v.x, v.x} : v);
        break;
      case TrackProperty::Rotation:
        t.setLocalEulerAngles(tr.components == 1 ? Vec3{0, 0, v.x} : v);
        break;
      case TrackProperty::Alpha:
        for (Graphic* g : o->getComponents<Graphic>()) g->setAlpha(v.x);
        break;
      case TrackProperty::Active: {
        // The reader stores true as 1 and false as 0. A track can't switch the animator's own
        // object, and setActive is called only on a change.
        bool on = v.x >= 0.5f;
        if (o != &gameObject() && o->activeSelf() != on) o->setActive(on);
        break;
      }
    }
  }
}

// No state is entered here; clearing initialised_ leaves that to the next step.
void Animator::onEnable() {
  // Like a freshly shown animator: back to the default state, flags kept.
  initialised_ = false;
  setTriggers_.clear();
}

// Comparing with the first key is enough to find any difference. A track of equal keys counts as
// still, so it causes no redraws.
bool AnimTrack::changes() const {
  for (const AnimKey& k : keys)
    if (!(k.value == keys.front().value)) return true;
  return false;
}

bool AnimState::changes() const {
  for (const AnimTrack& t : tracks)
    if (t.changes()) return true;
  return false;
}

void Animator::update() {
  const int before = current_;
  const float t = time_;
  step(time().deltaTime());
  if (current_ < 0) return;
  // Moving keys (a looping state, or one not yet at its end) change what is drawn.
  const AnimState& st = states[size_t(current_)];
  // t is the time before the step, so the frame that reaches the end still counts as moving and
  // its final pose is drawn.
  if (current_ != before || (st.changes() && (st.loop || t < st.length()))) scene().requestRedraw();
}

void Animator::describe(ComponentInfo& info) {
  info.field("defaultState", &Animator::defaultState)
      .field("states", &Animator::states)
      .field("parameters", &Animator::parameters)
      .field("transitions", &Animator::transitions)
      .field("speed", &Animator::speed)
      .operation("Play", &Animator::PlayState)
      .operation("SetTrigger", &Animator::SetTriggerOp)
      .operation("SetBoolTrue", &Animator::SetBoolTrue)
      .operation("SetBoolFalse", &Animator::SetBoolFalse);
}

}  // namespace engine::ui

namespace engine {

namespace {
// Accepts a number, a boolean or an array of one to three numbers. n reports how many components
// were given, which apply uses to choose what to write. On failure v and n stay untouched.
bool readVec(const nlohmann::json& j, Vec3& v, int& n) {
  if (j.is_number()) return v = {j.get<float>(), 0, 0}, n = 1, true;
  if (j.is_boolean()) return v = {j.get<bool>() ? 1.0f : 0.0f, 0, 0}, n = 1, true;
  if (!j.is_array() || j.empty() || j.size() > 3) return false;
  float f[3] = {0, 0, 0};
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return false;
    f[i] = j[i].get<float>();
  }
  v = {f[0], f[1], f[2]};
  n = int(j.size());
  return true;
}
}  // namespace

// Fills a local state and moves it into v only at the end, so a failed read leaves v as it was.
// The error returns use the comma operator: set the message, then yield false.
bool FieldCodec<ui::AnimState>::read(const nlohmann::json& j, ui::AnimState& v, FieldReader& r) {
  if (!j.is_object() || !j.contains("name") || !j["name"].is_string())
    return r.error = "a state needs a \"name\"", false;
  ui::AnimState s;
  s.name = j["name"].get<std::string>();
  for (auto& [key, value] : j.items()) {
    if (key == "name") continue;
    if (key == "loop" && value.is_boolean()) s.loop = value.get<bool>();
    else if (key == "next" && value.is_string()) s.next = value.get<std::string>();
    else if (key == "speed" && value.is_number()) s.speed = value.get<float>();
    else if (key == "tracks" && value.is_array()) {
      for (auto& tj : value) {
        ui::AnimTrack tr;
        if (!tj.is_object() || !tj.contains("property") || !tj["property"].is_string())
          return r.error = "state '" + s.name + "': a track needs a \"property\"", false;
        static const std::pair<const char*, ui::TrackProperty> kProps[] = {
            {"position", ui::TrackProperty::Position}, {"scale", ui::TrackProperty::Scale},
            {"rotation", ui::TrackProperty::Rotation}, {"alpha", ui::TrackProperty::Alpha},
            {"active", ui::TrackProperty::Active}};
        std::string prop = tj["property"].get<std::string>();
        bool known = false;
        for (auto& [n, p] : kProps)
          if (prop == n) tr.property = p, known = true;
        if (!known) return r.error = "state '" + s.name + "': unknown track property '" + prop + "'", false;
        if (tj.contains("path")) {
          if (!tj["path"].is_string()) return r.error = "state '" + s.name + "': track path must be text", false;
          tr.path = tj["path"].get<std::string>();
        }
        if (!tj.contains("keys") || !tj["keys"].is_array())
          return r.error = "state '" + s.name + "': a track needs \"keys\"", false;
        for (auto& kj : tj["keys"]) {
          ui::AnimKey k;
          int n = 0;
          if (!kj.is_array() || kj.size() != 2 || !kj[0].is_number() || !readVec(kj[1], k.value, n))
            return r.error = "state '" + s.name + "': a key is [time, value]", false;
          k.time = kj[0].get<float>();
          // Overwritten by each key, so the last one in file order decides for the whole track.
          tr.components = n;
          tr.keys.push_back(k);
        }
        // The binary search in sample needs time order. A stable sort keeps keys of equal time in
        // file order, so a jump runs the way it was written.
        std::stable_sort(tr.keys.begin(), tr.keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
        s.tracks.push_back(std::move(tr));
      }
    } else {
      return r.error = "state '" + s.name + "': unknown or ill-typed key '" + key + "'", false;
    }
  }
  v = std::move(s);
  return true;
}

// Without a "type" the parameter is a bool. Other keys are ignored here, unlike in the transition
// reader.
bool FieldCodec<ui::AnimParameter>::read(const nlohmann::json& j, ui::AnimParameter& v, FieldReader& r) {
  if (!j.is_object() || !j.contains("name") || !j["name"].is_string())
    return r.error = "a parameter needs a \"name\"", false;
  ui::AnimParameter p;
  p.name = j["name"].get<std::string>();
  std::string type = j.value("type", std::string("bool"));
  if (type != "bool" && type != "trigger") return r.error = "parameter type is \"bool\" or \"trigger\"", false;
  p.trigger = type == "trigger";
  if (j.contains("default")) {
    if (!j["default"].is_boolean()) return r.error = "parameter default must be true or false", false;
    p.defaultValue = j["default"].get<bool>();
  }
  v = std::move(p);
  return true;
}

// Conditions that are left out keep the defaults of AnimTransition. checkTransitions takes an
// empty trigger or bool name as no condition.
bool FieldCodec<ui::AnimTransition>::read(const nlohmann::json& j, ui::AnimTransition& v, FieldReader& r) {
  if (!j.is_object() || !j.contains("to") || !j["to"].is_string())
    return r.error = "a transition needs \"to\"", false;
  ui::AnimTransition t;
  for (auto& [key, value] : j.items()) {
    // Already checked to be a string above, so it needs no type test like the keys below.
    if (key == "to") t.to = value.get<std::string>();
    else if (key == "from" && value.is_string()) t.from = value.get<std::string>();
    else if (key == "trigger" && value.is_string()) t.trigger = value.get<std::string>();
    else if (key == "bool" && value.is_string()) t.boolName = value.get<std::string>();
    else if (key == "value" && value.is_boolean()) t.boolValue = value.get<bool>();
    else if (key == "exitTime" && value.is_number()) t.exitTime = value.get<float>();
    else return r.error = "transition: unknown or ill-typed key '" + key + "'", false;
  }
  v = std::move(t);
  return true;
}

}  // namespace engine
