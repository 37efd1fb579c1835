#pragma once
// User-interface bindings: which operation of which component on which object a control calls,
// with which argument. Controls keep them as fields (std::vector<Binding> onClick) that scene files
// fill in; the control calls invoke() for each when it fires.
#include <string>
#include <string_view>
#include <variant>

#include "common/math.h"
#include "engine/core/object_id.h"

namespace engine {

class Scene;

/// An operation argument: none, or one bool, int, float, text, Vec2 or object reference.
using Arg = std::variant<std::monostate, bool, int, float, std::string, Vec2, ObjectId>;

/// The kind of argument an operation takes.
enum class ArgKind { None, Bool, Int, Float, String, Vec2, Object };

/// One binding of a control.
struct Binding {
  ObjectId target;          // the object holding the component
  std::string component;    // registered component type name ("Slimer")
  std::string operation;    // registered operation name ("OnRate")
  Arg arg;                  // the argument stored in the scene
  bool passValue = false;   // pass the control's own value (slider value, field text) instead of arg
};

/// Calls the bound operation (with the control's value when the binding passes it). A target that
/// is gone, lacks the component or the operation, or an argument of the wrong kind: logged, false.
bool invoke(Scene& scene, const Binding& binding, const Arg& controlValue = {});

class Component;

/// Calls an operation of a component by its registered name (a delayed call by name, say);
/// an unknown operation or an argument of the wrong kind: logged, false.
bool callOperation(Component& component, std::string_view operation, const Arg& arg = {});

/// The argument converted to the kind (an int widens to a float); false when it does not fit.
bool convertArg(const Arg& in, ArgKind kind, Arg& out);

/// "none", "bool", "int", "float", "string", "Vec2", "object".
const char* argKindName(ArgKind kind);

}  // namespace engine
