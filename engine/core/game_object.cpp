/*
 * Keeps an object's place in the hierarchy, its active flag and its components, and searches the
 * tree around it. Changes of parent or active flag end in the scene's refreshActive(), which
 * brings the state of the subtree up to date. The deep searches share visit() and stop at the
 * first match, while path lookups step through direct children.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, ObjectId id, std::string name)
    : scene_(&scene), id_(id), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::setLayer(int layer) { layer_ = std::clamp(layer, 0, kLayerCount - 1); }

void GameObject::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  scene_->requestRedraw();
  scene_->refreshActive(this);
}

void GameObject::setParent(GameObject* parent, bool keepWorld) {
  // A null parent_ fits both a scene root and an object outside the scene. Only for the root is a
  // null parent no change; the other still has to be linked into the roots.
  if (parent == parent_ && (parent || inScene_)) return;
  // isChildOf() counts the object itself, so this also refuses making it its own parent. A cycle
  // would keep path() and visit() from ever ending.
  if (parent && parent->isChildOf(*this)) {
    log::errorf("Cannot put '{}' under its own descendant '{}'", path(), parent->path());
    return;
  }
  // Read before unlinking, while the old parent still determines the world placement. Scale is not
  // kept by keepWorld, only position and rotation.
  Vec3 pos = transform_.position();
  Quat rot = transform_.rotation();
  scene_->unlink(this);
  scene_->link(this, parent, parent ? parent->children_.size() : scene_->roots_.size());
  if (keepWorld) {
    transform_.setPosition(pos);
    transform_.setRotation(rot);
  }
  scene_->refreshActive(this);
}

std::size_t GameObject::siblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find(list.begin(), list.end(), this);
  // An object missing from the list also gives 0, so 0 alone does not prove that it is the first
  // sibling.
  return it == list.end() ? 0 : std::size_t(it - list.begin());
}

void GameObject::setSiblingIndex(std::size_t index) {
  if (!parent_ && !inScene_) return;
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // The index counts positions after the removal: in A, B, C, moving A to 1 leaves B, C and then
  // gives B, A, C. An index past the end puts the object last.
  list.insert(list.begin() + std::ptrdiff_t(std::min(index, list.size())), this);
}

bool GameObject::isChildOf(const GameObject& other) const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (o == &other) return true;
  return false;
}

std::string GameObject::path() const {
  std::string p = name_;
  for (const GameObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
  return p;
}

GameObject* GameObject::findChild(std::string_view name) const {
  for (GameObject* c : children_)
    if (c->name_ == name) return c;
  return nullptr;
}

GameObject* GameObject::findPath(std::string_view path) const {
  const GameObject* o = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Empty and "." parts are skipped, so "Panel//Button" and "./Panel/Button" find the same
    // object, and an empty path returns this object itself.
    if (part.empty() || part == ".") continue;
    o = o->findChild(part);
    if (!o) return nullptr;
  }
  return const_cast<GameObject*>(o);
}

GameObject* GameObject::findDeep(std::string_view name) {
  if (name.empty()) return nullptr;
  GameObject* found = nullptr;
  visit([&](GameObject& o) {
    if (o.name_ == name) found = &o;
    // Returning false ends the walk, which keeps a later object of the same name from replacing
    // the first match.
    return found == nullptr;
  });
  return found;
}

GameObject* GameObject::require(std::string_view name) {
  GameObject* found = findDeep(name);
  if (!found) log::errorf("Object '{}' not found below '{}'", name, path());
  return found;
}

GameObject* GameObject::findDeepWithTag(std::string_view tag) {
  if (tag.empty()) return nullptr;
  GameObject* found = nullptr;
  visit([&](GameObject& o) {
    if (o.tag_ == tag) found = &o;
    return found == nullptr;
  });
  return found;
}

Component* GameObject::getComponent(std::string_view typeName) const {
  for (auto& c : components_)
    if (c->typeName() == typeName) return c.get();
  return nullptr;
}

Component* GameObject::attach(std::unique_ptr<Component> component) {
  if (!component) return nullptr;
  Component* c = component.get();
  c->owner_ = this;
  // typeid(*c) gives the dynamic type, so a component handed over as a plain Component pointer by
  // a factory still finds its own table.
  c->info_ = scene_->engine().registry().find(typeid(*c));
  components_.push_back(std::move(component));
  // Comes last because onCreate and onEnable may run now, and they may need the owner, the type
  // info and a getComponent() that already finds this component.
  scene_->componentAttached(c);
  return c;
}

}  // namespace engine
