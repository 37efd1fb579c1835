#pragma once
// A scene object: name, tag, layer, active flag, one transform, ordered children, components.
// Objects are created, copied and destroyed through their Scene; a GameObject* is good for the
// current frame, an ObjectId (id()) for longer.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object_id.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;

class GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  /// Layer 0..31 (see layers.h); out-of-range values are clamped.
  int layer() const { return layer_; }
  void setLayer(int layer);

  ObjectId id() const { return id_; }
  Scene& scene() const { return *scene_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  /// The object's own active flag ("shown").
  bool activeSelf() const { return active_; }
  /// True when this object and all its parents are active and it is in the scene (not a template).
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Shows or hides the object; components below that change state get onEnable / onDisable.
  void setActive(bool active);

  /// Survives scene changes with its subtree; when its root goes, it is moved to the roots first.
  bool persistent() const { return persistent_; }
  void setPersistent(bool persistent) { persistent_ = persistent; }
  /// True once destroy() was asked for; the object goes at the end of the frame.
  bool destroyRequested() const { return destroyRequested_; }

  // ---- hierarchy ----
  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  std::size_t childCount() const { return children_.size(); }
  /// The i-th child, or null when out of range.
  GameObject* child(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  /// Moves under a new parent (null: a scene root), appended last. With keepWorld the world placement stays.
  void setParent(GameObject* parent, bool keepWorld = false);
  /// Position among the parent's children (or among the roots).
  std::size_t siblingIndex() const;
  void setSiblingIndex(std::size_t index);
  /// True when other is this object or one of its ancestors.
  bool isChildOf(const GameObject& other) const;
  /// "Root/Child/Grandchild".
  std::string path() const;

  // ---- lookup ----
  /// The first direct child with this name, or null.
  GameObject* findChild(std::string_view name) const;
  /// A slash-separated path of direct-child names below this object ("Panel/Button"), or null.
  GameObject* findPath(std::string_view path) const;
  /// Depth-first pre-order search of this object and everything below it (hidden objects too);
  /// the first match wins; an empty name finds nothing.
  GameObject* findDeep(std::string_view name);
  /// As findDeep, but logs an error naming what was looked for and where when nothing is found.
  GameObject* require(std::string_view name);
  /// The first object at or below this one with the tag, in pre-order; empty tag: null.
  GameObject* findDeepWithTag(std::string_view tag);

  // ---- components ----
  /// Adds a component; when the object is active in the hierarchy it gets onCreate and onEnable now.
  template <typename T>
  T* addComponent() {
    static_assert(std::is_base_of_v<Component, T>);
    return static_cast<T*>(attach(std::make_unique<T>()));
  }
  /// Adds a component made elsewhere (for example from a registry factory).
  Component* addComponent(std::unique_ptr<Component> component) { return attach(std::move(component)); }
  /// The first component of type T on this object, or null.
  template <typename T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  /// Every component of type T on this object.
  template <typename T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  /// The first T on this object or below it in pre-order (only active objects unless includeHidden).
  template <typename T>
  T* getComponentInChildren(bool includeHidden = false) {
    T* found = nullptr;
    visit([&](GameObject& o) {
      if (!includeHidden && !o.activeInHierarchy()) return true;
      found = o.getComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  /// Every T on this object and below it in pre-order (only active objects unless includeHidden).
  template <typename T>
  std::vector<T*> getComponentsInChildren(bool includeHidden = false) {
    std::vector<T*> out;
    visit([&](GameObject& o) {
      if (includeHidden || o.activeInHierarchy())
        for (T* t : o.getComponents<T>()) out.push_back(t);
      return true;
    });
    return out;
  }
  /// The first T on this object or one of its ancestors, or null.
  template <typename T>
  T* getComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (T* t = o->getComponent<T>()) return t;
    return nullptr;
  }
  /// The first component whose registered type name is given, or null.
  Component* getComponent(std::string_view typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// Calls f(GameObject&) on this object and below in pre-order while f returns true;
  /// returns false when f stopped the walk.
  template <typename F>
  bool visit(F&& f) {
    if (!f(*this)) return false;
    for (std::size_t i = 0; i < children_.size(); ++i)
      if (!children_[i]->visit(f)) return false;
    return true;
  }

 private:
  friend class Scene;
  GameObject(Scene& scene, ObjectId id, std::string name);
  Component* attach(std::unique_ptr<Component> component);

  Scene* scene_;
  ObjectId id_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_ = true;
  bool activeInHierarchy_ = false;
  bool inScene_ = false;  // a root of the scene or below one (templates are not)
  bool persistent_ = false;
  bool destroyRequested_ = false;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  Transform transform_{*this};
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
