/*
 * Turns a stored binding into a call on a live component, by name. invoke() resolves the target
 * id, finds the component by its type name and picks the argument; callOperation() looks the
 * operation up in the component's registration table and has convertArg() fit the argument to the
 * declared kind before calling it. A step that fails logs and returns false, and the operation is
 * then not called.
 */
#include "engine/core/binding.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"

namespace engine {

const char* argKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::None: return "none";
    case ArgKind::Bool: return "bool";
    case ArgKind::Int: return "int";
    case ArgKind::Float: return "float";
    case ArgKind::String: return "string";
    case ArgKind::Vec2: return "Vec2";
    case ArgKind::Object: return "object";
  }
  return "?";
}

bool convertArg(const Arg& in, ArgKind kind, Arg& out) {
  switch (kind) {
    // An operation without an argument accepts whatever it is given and drops it, so a binding
    // with passValue set can still call it.
    case ArgKind::None: out = std::monostate{}; return true;
    case ArgKind::Bool:
      if (!std::holds_alternative<bool>(in)) return false;
      break;
    case ArgKind::Int:
      if (!std::holds_alternative<int>(in)) return false;
      break;
    case ArgKind::Float:
      // The one numeric conversion: int 3 becomes 3.0f, while a float offered to an Int operation
      // is refused rather than rounded.
      if (auto* i = std::get_if<int>(&in)) return out = float(*i), true;
      if (!std::holds_alternative<float>(in)) return false;
      break;
    case ArgKind::String:
      if (!std::holds_alternative<std::string>(in)) return false;
      break;
    case ArgKind::Vec2:
      if (!std::holds_alternative<Vec2>(in)) return false;
      break;
    case ArgKind::Object:
      // An empty argument counts as a default ObjectId, so a reference left unset still reaches
      // the operation.
      if (std::holds_alternative<std::monostate>(in)) return out = ObjectId{}, true;
      if (!std::holds_alternative<ObjectId>(in)) return false;
      break;
  }
  out = in;
  return true;
}

bool callOperation(Component& c, std::string_view operation, const Arg& arg) {
  // A component of an unregistered type has a null info() and ends in the same error as an unknown
  // operation name.
  const OperationInfo* op = c.info() ? c.info()->findOperation(operation) : nullptr;
  if (!op) {
    log::errorf("'{}' has no operation {}.{}", c.gameObject().path(), c.typeName(), operation);
    return false;
  }
  Arg converted;
  if (!convertArg(arg, op->arg, converted)) {
    log::errorf("{}.{}: the argument is not {}", c.typeName(), operation, argKindName(op->arg));
    return false;
  }
  op->call(c, converted);
  return true;
}

bool invoke(Scene& scene, const Binding& binding, const Arg& controlValue) {
  GameObject* target = scene.resolve(binding.target);
  if (!target) {
    log::warningf("Binding to {}.{}: the target object is gone", binding.component, binding.operation);
    return false;
  }
  Component* c = target->getComponent(binding.component);
  if (!c) {
    log::errorf("Binding: '{}' has no component {}", target->path(), binding.component);
    return false;
  }
  return callOperation(*c, binding.operation, binding.passValue ? controlValue : binding.arg);
}

}  // namespace engine
