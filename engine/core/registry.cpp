/*
 * Looks up component types, their fields and operations, and turns JSON values from scene files
 * into typed fields. Lookups are linear scans over small tables that Registry owns. The readers
 * report failure by returning false with the reason in FieldReader::error, and outer readers put
 * their own context in front of it. A binding is checked against the registered operation while it
 * is read, so a wrong name or argument kind shows up at load and not at the call.
 */
#include "engine/core/registry.h"

#include <cctype>
#include <cmath>

#include "engine/core/math3d.h"
#include "engine/core/scene.h"

namespace engine {

const FieldInfo* ComponentInfo::findField(std::string_view fieldName) const {
  for (auto& f : fields)
    if (f.name == fieldName) return &f;
  return nullptr;
}

const OperationInfo* ComponentInfo::findOperation(std::string_view opName) const {
  for (auto& o : operations)
    if (o.name == opName) return &o;
  return nullptr;
}

// Finds the table to fill for a type being registered. An entry that shares the name or the type
// is cleared in place, so it keeps its address and its position in names(). Each table is a
// separate heap object, so references returned by add() stay valid when infos_ grows.
ComponentInfo& Registry::slot(const std::string& name, std::type_index type) {
  for (auto& i : infos_)
    if (i->name == name || i->type == type) {
      *i = ComponentInfo{};
      i->name = name;
      i->type = type;
      return *i;
    }
  infos_.push_back(std::make_unique<ComponentInfo>());
  infos_.back()->name = name;
  infos_.back()->type = type;
  return *infos_.back();
}

const ComponentInfo* Registry::find(std::string_view name) const {
  for (auto& i : infos_)
    if (i->name == name) return i.get();
  return nullptr;
}

const ComponentInfo* Registry::find(std::type_index type) const {
  for (auto& i : infos_)
    if (i->type == type) return i.get();
  return nullptr;
}

std::unique_ptr<Component> Registry::create(std::string_view name) const {
  const ComponentInfo* info = find(name);
  return info && info->create ? info->create() : nullptr;
}

std::vector<std::string> Registry::names() const {
  std::vector<std::string> out;
  for (auto& i : infos_) out.push_back(i->name);
  return out;
}

namespace detail {

// Fills out with exactly n numbers. Elements ahead of a bad one are already stored when this
// returns false, so a caller that must keep its old value on failure passes a local buffer.
bool readFloats(const nlohmann::json& j, float* out, std::size_t n, FieldReader& r) {
  if (!j.is_array() || j.size() != n) {
    r.error = "expected a list of " + std::to_string(n) + " numbers";
    return false;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!j[i].is_number() || !fitsFloat(j[i].get<double>())) {
      r.error = "expected a list of " + std::to_string(n) + " numbers in single-precision range";
      return false;
    }
    out[i] = j[i].get<float>();
  }
  return true;
}

// The component only supplies the scene to look in; an argument that holds no ObjectId gives null.
GameObject* resolveArgObject(Component& c, const Arg& a) {
  const ObjectId* id = std::get_if<ObjectId>(&a);
  return id ? c.scene().resolve(*id) : nullptr;
}

}  // namespace detail

bool FieldCodec<Quat>::read(const nlohmann::json& j, Quat& v, FieldReader& r) {
  float f[4] = {0, 0, 0, 1};
  if (j.is_array() && j.size() == 4) {
    if (!detail::readFloats(j, f, 4, r)) return false;
    // Scaled to unit length, which inverse() and toEuler() rely on: [0, 0, 0, 2] is stored as (0,
    // 0, 0, 1). A length near zero has no direction to keep and is refused.
    float len = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2] + f[3] * f[3]);
    if (len < 1e-6f) return r.error = "a zero quaternion", false;
    v = {f[0] / len, f[1] / len, f[2] / len, f[3] / len};
    return true;
  }
  if (!detail::readFloats(j, f, 3, r)) {
    r.error = "expected Euler angles [x, y, z] or a quaternion [x, y, z, w]";
    return false;
  }
  v = fromEuler({f[0], f[1], f[2]});
  return true;
}

bool FieldCodec<ColorRGBA>::read(const nlohmann::json& j, ColorRGBA& v, FieldReader& r) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    unsigned c[4] = {0, 0, 0, 255};
    bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
    // Takes two digits per channel: "#FF8000" gives 255, 128, 0 at i = 0, 2, 4, and alpha keeps
    // its 255 because i = 6 is reached only with nine characters. The digits are checked first
    // because stoul throws on text it can't parse and accepts leading spaces and signs.
    for (std::size_t i = 0; ok && i + 1 < s.size(); i += 2) {
      for (char ch : s.substr(i + 1, 2)) ok = ok && std::isxdigit(static_cast<unsigned char>(ch));
      if (ok) c[i / 2] = unsigned(std::stoul(s.substr(i + 1, 2), nullptr, 16));
    }
    if (!ok) return r.error = "expected \"#RRGGBB\" or \"#RRGGBBAA\"", false;
    v = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
    return true;
  }
  float f[4] = {1, 1, 1, 1};
  if (j.is_array() && j.size() == 3) {
    if (!detail::readFloats(j, f, 3, r)) return false;
  } else if (!detail::readFloats(j, f, 4, r)) {
    r.error = "expected [r, g, b], [r, g, b, a] or \"#RRGGBB\"";
    return false;
  }
  v = {f[0], f[1], f[2], f[3]};
  return true;
}

bool FieldCodec<ObjectId>::read(const nlohmann::json& j, ObjectId& v, FieldReader& r) {
  // Null clears the reference to generation 0, which names no object, without asking resolveRef.
  if (j.is_null()) return v = {}, true;
  return r.resolveRef(j, v, r.error);
}

namespace {

// A JSON value as an argument, before it is fitted to the operation's kind.
bool jsonArg(const nlohmann::json& j, Arg& out, FieldReader& r) {
  // Integers are tested before numbers in general because is_number() is true for them too: 3
  // becomes an int and 3.0 a float. A list can only be a Vec2, and what is left is taken as an
  // object reference.
  if (j.is_null()) out = std::monostate{};
  else if (j.is_boolean()) out = j.get<bool>();
  else if (j.is_number_integer()) out = j.get<int>();
  else if (j.is_number()) {
    if (!fitsFloat(j.get<double>())) return r.error = "expected a number in single-precision range", false;
    out = j.get<float>();
  }
  else if (j.is_string()) out = j.get<std::string>();
  else if (j.is_array()) {
    Vec2 v;
    if (!detail::readFloats(j, &v.x, 2, r)) return false;
    out = v;
  } else {
    ObjectId id;
    if (!r.resolveRef(j, id, r.error)) return false;
    out = id;
  }
  return true;
}

}  // namespace

bool FieldCodec<Binding>::read(const nlohmann::json& j, Binding& v, FieldReader& r) {
  if (!j.is_object()) return r.error = "expected a binding {\"target\", \"component\", \"operation\"}", false;
  for (auto& [key, value] : j.items())
    if (key != "target" && key != "component" && key != "operation" && key != "arg" && key != "passValue")
      return r.error = "binding: unknown key '" + key + "'", false;
  // Built up in a local, so v keeps its old value if a later check fails.
  Binding b;
  if (!j.contains("target") || !r.resolveRef(j["target"], b.target, r.error)) {
    if (r.error.empty()) r.error = "missing target";
    r.error = "binding target: " + r.error;
    return false;
  }
  if (!j.contains("component") || !j["component"].is_string()) return r.error = "binding: missing component", false;
  if (!j.contains("operation") || !j["operation"].is_string()) return r.error = "binding: missing operation", false;
  b.component = j["component"].get<std::string>();
  b.operation = j["operation"].get<std::string>();
  const ComponentInfo* info = r.registry.find(b.component);
  if (!info) return r.error = "binding: unknown component '" + b.component + "'", false;
  const OperationInfo* op = info->findOperation(b.operation);
  if (!op) return r.error = "binding: unknown operation '" + b.operation + "' of '" + b.component + "'", false;
  GameObject* target = r.scene.resolve(b.target);
  // The component check applies only when the target resolves to an object now; otherwise just the
  // registered names are checked.
  if (target && !target->getComponent(b.component))
    return r.error = "binding: '" + target->path() + "' has no component '" + b.component + "'", false;
  if (j.contains("passValue")) {
    if (!j["passValue"].is_boolean()) return r.error = "binding: passValue must be true or false", false;
    b.passValue = j["passValue"].get<bool>();
  }
  Arg raw;
  if (j.contains("arg") && !jsonArg(j["arg"], raw, r)) return r.error = "binding arg: " + r.error, false;
  // An absent "arg" and an explicit null look the same here: both leave raw as monostate.
  bool none = std::holds_alternative<std::monostate>(raw);
  if (op->arg == ArgKind::None && !none)
    return r.error = "binding: operation '" + b.operation + "' takes no argument", false;
  // With passValue set, a given "arg" must still parse but is not stored, and b.arg keeps its
  // default.
  if (op->arg != ArgKind::None && !b.passValue) {
    // An object operation may omit its argument; it then gets an empty ObjectId instead of failing
    // the conversion.
    if (none && op->arg == ArgKind::Object) raw = ObjectId{};
    if (!convertArg(raw, op->arg, b.arg))
      return r.error = "binding: operation '" + b.operation + "' takes " + argKindName(op->arg), false;
  }
  v = std::move(b);
  return true;
}

}  // namespace engine
