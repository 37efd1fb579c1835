#pragma once
// Registration tables of component types: a name, a factory, the fields a scene file may set and
// the operations bindings may call. Each component type describes itself in one static function:
//
//   struct Spinner : engine::Component {
//     float speed = 90;                 // degrees per second
//     engine::ObjectId target;
//     void SetSpeed(float s) { speed = s; }
//     static void describe(engine::ComponentInfo& info) {
//       info.field("speed", &Spinner::speed)
//           .field("target", &Spinner::target)
//           .operation("SetSpeed", &Spinner::SetSpeed);
//     }
//   };
//   registry.add<Spinner>("Spinner");
//
// Field types: bool, int, float, double, std::string, Vec2, Vec3, Quat, ColorRGBA, ObjectId
// (another object or a template), Binding, std::shared_ptr<R> (a resource of kind R by path),
// enums (as integers, or by name with enumField), and std::vector of any of these.
// Operations take no argument or one bool, int, float, enum, text, Vec2, ObjectId, GameObject* or
// pointer to a component type (resolved on the referenced object; null when absent).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/math.h"
#include "engine/core/binding.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object_id.h"
#include "engine/core/resources.h"

namespace engine {

class Registry;
class Scene;

/// Context for reading field values from a scene file.
struct FieldReader {
  Scene& scene;
  Resources& resources;
  const Registry& registry;
  GameObject* owner = nullptr;  // object of the component being read (relative references)
  /// Resolves a reference value ({"ref": path}, {"id": name}, {"template": name},
  /// {"resource": path}); sets error and returns false when it names nothing.
  std::function<bool(const nlohmann::json& ref, ObjectId& out, std::string& error)> resolveRef;
  std::string error;  // why the last read failed
};

/// Maps an object id of a copied template to its copy (unchanged when outside the copy).
using RefRemap = std::function<ObjectId(ObjectId)>;

/// Reads one value of type V from JSON; specialised below for each supported type.
template <typename V, typename = void>
struct FieldCodec;

/// One scene-settable field of a component type.
struct FieldInfo {
  std::string name;
  std::function<bool(Component&, const nlohmann::json&, FieldReader&)> read;
  std::function<void(const Component& from, Component& to)> copy;
  std::function<void(Component&, const RefRemap&)> remap;
};

/// One callable operation of a component type.
struct OperationInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const Arg&)> call;  // the arg already has the kind
};

namespace detail {
template <typename A>
struct OpArg;
}  // namespace detail

/// The registration table of one component type.
struct ComponentInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;

  /// A scene-settable field.
  template <typename T, typename F>
  ComponentInfo& field(std::string fieldName, F T::*member) {
    static_assert(std::is_base_of_v<Component, T>);
    fields.push_back(FieldInfo{
        std::move(fieldName),
        [member](Component& c, const nlohmann::json& j, FieldReader& r) {
          return FieldCodec<F>::read(j, static_cast<T&>(c).*member, r);
        },
        [member](const Component& from, Component& to) {
          static_cast<T&>(to).*member = static_cast<const T&>(from).*member;
        },
        [member](Component& c, const RefRemap& m) { FieldCodec<F>::remap(static_cast<T&>(c).*member, m); }});
    return *this;
  }
  /// An enum field read from its value names (or its integer value).
  template <typename T, typename E>
  ComponentInfo& enumField(std::string fieldName, E T::*member, std::vector<std::string> names) {
    static_assert(std::is_enum_v<E>);
    fields.push_back(FieldInfo{
        std::move(fieldName),
        [member, names](Component& c, const nlohmann::json& j, FieldReader& r) {
          if (j.is_number_integer()) {
            static_cast<T&>(c).*member = E(j.get<int>());
            return true;
          }
          if (j.is_string())
            for (std::size_t i = 0; i < names.size(); ++i)
              if (names[i] == j.get<std::string>()) {
                static_cast<T&>(c).*member = E(i);
                return true;
              }
          r.error = "expected one of the names";
          for (auto& n : names) r.error += " \"" + n + "\"";
          return false;
        },
        [member](const Component& from, Component& to) {
          static_cast<T&>(to).*member = static_cast<const T&>(from).*member;
        },
        [](Component&, const RefRemap&) {}});
    return *this;
  }
  /// An operation with no argument (a return value is ignored).
  template <typename T, typename R>
  ComponentInfo& operation(std::string opName, R (T::*fn)()) {
    operations.push_back({std::move(opName), ArgKind::None, [fn](Component& c, const Arg&) {
                            (static_cast<T&>(c).*fn)();
                          }});
    return *this;
  }
  /// An operation with one argument.
  template <typename T, typename R, typename A>
  ComponentInfo& operation(std::string opName, R (T::*fn)(A)) {
    using Conv = detail::OpArg<std::remove_cvref_t<A>>;
    operations.push_back({std::move(opName), Conv::kind, [fn](Component& c, const Arg& a) {
                            (static_cast<T&>(c).*fn)(Conv::get(c, a));
                          }});
    return *this;
  }

  const FieldInfo* findField(std::string_view fieldName) const;
  const OperationInfo* findOperation(std::string_view opName) const;
};

/// Every registered component type.
class Registry {
 public:
  Registry() = default;
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  /// Registers T under a name (again: the table is rebuilt); calls T::describe(info) when present.
  template <typename T>
  ComponentInfo& add(std::string name) {
    static_assert(std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>);
    ComponentInfo& info = slot(name, typeid(T));
    info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    if constexpr (requires(ComponentInfo& i) { T::describe(i); }) T::describe(info);
    return info;
  }
  const ComponentInfo* find(std::string_view name) const;
  const ComponentInfo* find(std::type_index type) const;
  /// A new component of the named type, or null when the name is unknown.
  std::unique_ptr<Component> create(std::string_view name) const;
  /// Registered type names, in registration order.
  std::vector<std::string> names() const;

 private:
  ComponentInfo& slot(const std::string& name, std::type_index type);
  std::vector<std::unique_ptr<ComponentInfo>> infos_;
};

// ---- field codecs ----------------------------------------------------------------------------

namespace detail {
bool readFloats(const nlohmann::json& j, float* out, std::size_t n, FieldReader& r);
}  // namespace detail

template <>
struct FieldCodec<bool> {
  static bool read(const nlohmann::json& j, bool& v, FieldReader& r) {
    if (!j.is_boolean()) return r.error = "expected true or false", false;
    v = j.get<bool>();
    return true;
  }
  static void remap(bool&, const RefRemap&) {}
};

template <typename V>
struct FieldCodec<V, std::enable_if_t<std::is_integral_v<V> && !std::is_same_v<V, bool>>> {
  static bool read(const nlohmann::json& j, V& v, FieldReader& r) {
    if (!j.is_number_integer()) return r.error = "expected an integer", false;
    v = j.get<V>();
    return true;
  }
  static void remap(V&, const RefRemap&) {}
};

template <typename V>
struct FieldCodec<V, std::enable_if_t<std::is_floating_point_v<V>>> {
  static bool read(const nlohmann::json& j, V& v, FieldReader& r) {
    if (!j.is_number()) return r.error = "expected a number", false;
    if constexpr (std::is_same_v<V, float>)
      if (!fitsFloat(j.get<double>())) return r.error = "expected a number in single-precision range", false;
    v = j.get<V>();
    return true;
  }
  static void remap(V&, const RefRemap&) {}
};

template <typename V>
struct FieldCodec<V, std::enable_if_t<std::is_enum_v<V>>> {
  static bool read(const nlohmann::json& j, V& v, FieldReader& r) {
    if (!j.is_number_integer()) return r.error = "expected an integer", false;
    v = V(j.get<int>());
    return true;
  }
  static void remap(V&, const RefRemap&) {}
};

template <>
struct FieldCodec<std::string> {
  static bool read(const nlohmann::json& j, std::string& v, FieldReader& r) {
    if (!j.is_string()) return r.error = "expected a string", false;
    v = j.get<std::string>();
    return true;
  }
  static void remap(std::string&, const RefRemap&) {}
};

template <>
struct FieldCodec<Vec2> {
  static bool read(const nlohmann::json& j, Vec2& v, FieldReader& r) { return detail::readFloats(j, &v.x, 2, r); }
  static void remap(Vec2&, const RefRemap&) {}
};

template <>
struct FieldCodec<Vec3> {
  static bool read(const nlohmann::json& j, Vec3& v, FieldReader& r) { return detail::readFloats(j, &v.x, 3, r); }
  static void remap(Vec3&, const RefRemap&) {}
};

/// A rotation: [x, y, z] Euler degrees or [x, y, z, w] quaternion.
template <>
struct FieldCodec<Quat> {
  static bool read(const nlohmann::json& j, Quat& v, FieldReader& r);
  static void remap(Quat&, const RefRemap&) {}
};

/// A colour: [r, g, b] or [r, g, b, a] from 0 to 1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<ColorRGBA> {
  static bool read(const nlohmann::json& j, ColorRGBA& v, FieldReader& r);
  static void remap(ColorRGBA&, const RefRemap&) {}
};

/// An object reference: null, {"ref": path}, {"id": name}, {"template": name}, {"resource": path}.
template <>
struct FieldCodec<ObjectId> {
  static bool read(const nlohmann::json& j, ObjectId& v, FieldReader& r);
  static void remap(ObjectId& v, const RefRemap& m) { v = m(v); }
};

/// {"target": reference, "component": name, "operation": name, "arg": value, "passValue": bool}.
template <>
struct FieldCodec<Binding> {
  static bool read(const nlohmann::json& j, Binding& v, FieldReader& r);
  static void remap(Binding& v, const RefRemap& m) {
    v.target = m(v.target);
    if (auto* id = std::get_if<ObjectId>(&v.arg)) *id = m(*id);
  }
};

/// A resource by path ("Materials/Spot"); null stays null. A missing resource is logged and left null.
template <typename R>
struct FieldCodec<std::shared_ptr<R>> {
  static bool read(const nlohmann::json& j, std::shared_ptr<R>& v, FieldReader& r) {
    if (j.is_null()) return v = nullptr, true;
    if (!j.is_string()) return r.error = "expected a resource path", false;
    v = r.resources.load<R>(j.get<std::string>());
    return true;
  }
  static void remap(std::shared_ptr<R>&, const RefRemap&) {}
};

template <typename E>
struct FieldCodec<std::vector<E>> {
  static bool read(const nlohmann::json& j, std::vector<E>& v, FieldReader& r) {
    if (!j.is_array()) return r.error = "expected a list", false;
    std::vector<E> out(j.size());
    for (std::size_t i = 0; i < j.size(); ++i)
      if (!FieldCodec<E>::read(j[i], out[i], r)) {
        r.error = "item " + std::to_string(i) + ": " + r.error;
        return false;
      }
    v = std::move(out);
    return true;
  }
  static void remap(std::vector<E>& v, const RefRemap& m) {
    for (auto& e : v) FieldCodec<E>::remap(e, m);
  }
};

// ---- operation arguments ---------------------------------------------------------------------

namespace detail {
GameObject* resolveArgObject(Component& c, const Arg& a);

template <typename A>
struct OpArg {
  static_assert(std::is_enum_v<A>, "unsupported operation argument type");
  static constexpr ArgKind kind = ArgKind::Int;
  static A get(Component&, const Arg& a) { return A(std::get<int>(a)); }
};
template <>
struct OpArg<bool> {
  static constexpr ArgKind kind = ArgKind::Bool;
  static bool get(Component&, const Arg& a) { return std::get<bool>(a); }
};
template <>
struct OpArg<int> {
  static constexpr ArgKind kind = ArgKind::Int;
  static int get(Component&, const Arg& a) { return std::get<int>(a); }
};
template <>
struct OpArg<float> {
  static constexpr ArgKind kind = ArgKind::Float;
  static float get(Component&, const Arg& a) { return std::get<float>(a); }
};
template <>
struct OpArg<std::string> {
  static constexpr ArgKind kind = ArgKind::String;
  static const std::string& get(Component&, const Arg& a) { return std::get<std::string>(a); }
};
template <>
struct OpArg<std::string_view> {
  static constexpr ArgKind kind = ArgKind::String;
  static std::string_view get(Component&, const Arg& a) { return std::get<std::string>(a); }
};
template <>
struct OpArg<Vec2> {
  static constexpr ArgKind kind = ArgKind::Vec2;
  static Vec2 get(Component&, const Arg& a) { return std::get<Vec2>(a); }
};
template <>
struct OpArg<ObjectId> {
  static constexpr ArgKind kind = ArgKind::Object;
  static ObjectId get(Component&, const Arg& a) { return std::get<ObjectId>(a); }
};
template <typename P>
struct OpArg<P*> {
  static_assert(std::is_same_v<P, GameObject> || std::is_base_of_v<Component, P>,
                "pointer arguments are GameObject* or a component type");
  static constexpr ArgKind kind = ArgKind::Object;
  static P* get(Component& c, const Arg& a) {
    GameObject* o = resolveArgObject(c, a);
    if constexpr (std::is_same_v<P, GameObject>) return o;
    else return o ? o->getComponent<P>() : nullptr;
  }
};
}  // namespace detail

}  // namespace engine
