/*
 * Owns the game objects in a slot table and drives their life: building, linking into the tree,
 * enable and disable calls, frame updates, timed sequences and destruction. Ids pair a slot with a
 * generation, so an id kept past its object's death stops resolving. Calls into components can
 * change the scene while it is being walked, so the walks use indexes, fixed counts or copied
 * lists. Dead objects wait in graveyard_ until purge has taken their components off the lists.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace engine {
namespace {

void setInScene(GameObject& root, bool inScene, auto&& setter) {
  root.visit([&](GameObject& o) {
    setter(o, inScene);
    return true;
  });
}

}  // namespace

Scene::Scene(Engine& engine) : engine_(&engine) {}

Scene::~Scene() { clearAll(); }

// ---- objects -------------------------------------------------------------------------------

GameObject* Scene::newObject(std::string name) {
  std::uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = std::uint32_t(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[slot];
  // The object starts detached, in no list and without calls until link and refreshActive run. A
  // template simply stays that way.
  s.object.reset(new GameObject(*this, ObjectId{slot, s.generation}, std::move(name)));
  ++liveObjects_;
  return s.object.get();
}

GameObject* Scene::createObject(std::string name, GameObject* parent) {
  GameObject* o = newObject(std::move(name));
  link(o, parent, parent ? parent->children_.size() : roots_.size());
  refreshActive(o);
  return o;
}

GameObject* Scene::createTemplate(std::string name) { return newObject(std::move(name)); }

GameObject* Scene::resolve(ObjectId id) const {
  if (!id || id.slot >= slots_.size()) return nullptr;
  const Slot& s = slots_[id.slot];
  // Slot 3 reused after a death holds generation 2, so an old id {3, 1} gives null rather than the
  // newcomer.
  return s.generation == id.generation ? s.object.get() : nullptr;
}

void Scene::link(GameObject* o, GameObject* parent, std::size_t index) {
  o->parent_ = parent;
  auto& list = parent ? parent->children_ : roots_;
  list.insert(list.begin() + std::ptrdiff_t(std::min(index, list.size())), o);
  // Children take the flag from their parent, so whatever is put under a template stays out of the
  // scene too. No component is called here; that is left to refreshActive.
  bool inScene = parent ? parent->inScene_ : true;
  setInScene(*o, inScene, [](GameObject& g, bool v) { g.inScene_ = v; });
}

void Scene::unlink(GameObject* o) {
  if (o->parent_ || o->inScene_) {
    auto& list = o->parent_ ? o->parent_->children_ : roots_;
    list.erase(std::remove(list.begin(), list.end(), o), list.end());
  }
  o->parent_ = nullptr;
  setInScene(*o, false, [](GameObject& g, bool v) { g.inScene_ = v; });
}

// Brings an object's effective state in line with its own flag, its parent and its place in the
// scene, then does the same below it. No change here means none for the children either.
void Scene::refreshActive(GameObject* o) {
  bool should = o->inScene_ && o->active_ && (!o->parent_ || o->parent_->activeInHierarchy_);
  if (should == o->activeInHierarchy_) return;
  o->activeInHierarchy_ = should;
  // Calls may add components (which get their own calls as they are added) or children, or flip
  // the object again: a fixed count, and re-checks after each call. onDisable pairs with onEnable.
  const std::size_t n = o->components_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = o->components_[i].get();
    if (c->destroyed_) continue;
    if (should) {
      if (!o->activeInHierarchy_) break;
      // onCreate comes once in a component's life, the first time its object is active; later
      // activations give only onEnable.
      if (!c->created_) {
        c->created_ = true;
        pendingStart_.push_back(c);
        c->onCreate();
      }
      // onCreate may have hidden the object, or hidden and shown it again, in which case the
      // nested run already did the enabling.
      if (o->activeInHierarchy_ && !c->enabled_) {
        c->enabled_ = true;
        c->onEnable();
      }
    } else {
      if (o->activeInHierarchy_) break;
      // Hiding cancels sequences for good: showing the object again does not bring them back.
      stopAllSequences(*c);
      if (c->enabled_) {
        c->enabled_ = false;
        c->onDisable();
      }
    }
  }
  // A call flipped the object, and the nested refreshActive has already dealt with the children.
  if (o->activeInHierarchy_ != should) return;
  // A copy, since the calls may add, remove or move children; the parent check skips those that
  // left.
  std::vector<GameObject*> kids = o->children_;
  for (GameObject* k : kids)
    if (k->parent_ == o) refreshActive(k);
}

void Scene::componentAttached(Component* c) {
  components_.push_back(c);
  GameObject* o = c->owner_;
  if (!o->activeInHierarchy_) return;
  c->created_ = true;
  pendingStart_.push_back(c);
  c->onCreate();
  if (o->activeInHierarchy_ && !c->destroyed_ && !c->enabled_) {
    c->enabled_ = true;
    c->onEnable();
  }
}

// Copies the tree without linking its top, so no creation call runs while fields are half set. map
// collects old id to new id for the remap that follows.
GameObject* Scene::cloneTree(const GameObject& original, std::unordered_map<ObjectId, ObjectId>& map) {
  GameObject* o = newObject(original.name_);
  map.emplace(original.id_, o->id_);
  o->tag_ = original.tag_;
  o->layer_ = original.layer_;
  o->active_ = original.active_;
  o->transform_.setLocalPosition(original.transform_.localPosition());
  o->transform_.setLocalRotation(original.transform_.localRotation());
  o->transform_.setLocalScale(original.transform_.localScale());
  for (auto& c : original.components_) {
    const ComponentInfo* info = c->info_;
    if (!info || !info->create) {
      log::warningf("Component of '{}' not copied: its type is not registered", original.path());
      continue;
    }
    std::unique_ptr<Component> copy = info->create();
    // Only registered fields are carried over; other state is what create gave.
    for (const FieldInfo& f : info->fields) f.copy(*c, *copy);
    o->attach(std::move(copy));
  }
  for (GameObject* child : original.children_) {
    GameObject* k = cloneTree(*child, map);
    link(k, o, o->children_.size());
  }
  return o;
}

GameObject* Scene::instantiate(const GameObject& original, GameObject* parent) {
  std::unordered_map<ObjectId, ObjectId> map;
  GameObject* copy = cloneTree(original, map);
  copy->name_ = original.name_ + "(Clone)";
  RefRemap remap = [&map](ObjectId id) {
    auto it = map.find(id);
    return it == map.end() ? id : it->second;
  };
  // Remapping waits until the whole tree is copied, because a field may name an object copied
  // later. An id outside the map is left as it is.
  copy->visit([&](GameObject& o) {
    for (auto& c : o.components_)
      if (c->info_)
        for (const FieldInfo& f : c->info_->fields) f.remap(*c, remap);
    return true;
  });
  // Linked last, so onCreate sees finished references, and a copy put under its own original is
  // not copied again.
  link(copy, parent, parent ? parent->children_.size() : roots_.size());
  refreshActive(copy);
  return copy;
}

GameObject* Scene::instantiate(ObjectId original, GameObject* parent) {
  GameObject* o = resolve(original);
  if (!o) {
    log::error("Cannot instantiate: the template is gone");
    return nullptr;
  }
  return instantiate(*o, parent);
}

void Scene::destroy(GameObject* o) {
  if (!o || o->destroyRequested_) return;
  o->destroyRequested_ = true;
  destroyQueue_.push_back(o->id_);
}

// The order is fixed: unlink makes the subtree inactive so refreshActive can give onDisable, then
// onDestroy goes to components that had onCreate, then the slots are freed. The objects live on in
// graveyard_, since components_, pendingStart_ and a sequence in mid-step may still point at their
// components.
void Scene::destroyNow(GameObject* o) {
  unlink(o);
  refreshActive(o);  // onDisable for what was active
  std::vector<GameObject*> nodes;
  o->visit([&](GameObject& g) {
    nodes.push_back(&g);
    return true;
  });
  for (GameObject* n : nodes)
    for (std::size_t i = 0; i < n->components_.size(); ++i) {
      Component* c = n->components_[i].get();
      if (c->destroyed_) continue;
      stopAllSequences(*c);
      if (c->created_) c->onDestroy();
      c->destroyed_ = true;
    }
  nodes.clear();
  o->visit([&](GameObject& g) {
    nodes.push_back(&g);
    return true;
  });
  for (GameObject* n : nodes) {
    for (auto& c : n->components_) {
      if (!c->destroyed_) stopAllSequences(*c);
      c->destroyed_ = true;
    }
    Slot& s = slots_[n->id_.slot];
    graveyard_.push_back(std::move(s.object));
    // Raising the generation makes the dead object's id stop resolving; 0 is skipped when the
    // counter wraps.
    if (++s.generation == 0) s.generation = 1;
    freeSlots_.push_back(n->id_.slot);
    --liveObjects_;
    ++destroyedCount_;
  }
}

void Scene::destroyImmediate(GameObject* o) {
  if (!o) return;
  destroyNow(o);
  purge();
}

void Scene::purge() {
  if (graveyard_.empty()) return;
  auto dead = [](Component* c) { return c->destroyed_; };
  // Both lists must drop the dead components before graveyard_ is cleared, as the test reads
  // destroyed_ from them.
  components_.erase(std::remove_if(components_.begin(), components_.end(), dead), components_.end());
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), dead), pendingStart_.end());
  graveyard_.clear();
}

void Scene::flushDestroyed() {
  // onDisable and onDestroy can queue more objects, which go in the next pass. The cap of 64 keeps
  // endless queueing from hanging the frame; what is left waits for the next flush.
  for (int pass = 0; pass < 64 && !destroyQueue_.empty(); ++pass) {
    std::vector<ObjectId> queue = std::move(destroyQueue_);
    destroyQueue_.clear();
    // An object that went with its parent earlier in the pass no longer resolves and is skipped.
    for (ObjectId id : queue)
      if (GameObject* o = resolve(id)) destroyNow(o);
  }
  purge();
}

namespace {

// The topmost persistent objects below o.
void persistentBelow(GameObject* o, std::vector<GameObject*>& out) {
  for (GameObject* c : o->children()) {
    if (c->persistent()) out.push_back(c);
    else persistentBelow(c, out);
  }
}

}  // namespace

void Scene::clearForSceneChange() {
  // A persistent object below a root that goes becomes a root itself, keeping its world placement.
  std::vector<GameObject*> rescued;
  for (GameObject* r : roots_)
    if (!r->persistent_) persistentBelow(r, rescued);
  for (GameObject* o : rescued) o->setParent(nullptr, /*keepWorld=*/true);
  std::vector<GameObject*> doomed;
  for (GameObject* r : roots_)
    if (!r->persistent_) doomed.push_back(r);
  // Detached templates hang in no list, so they are looked up through the slot table.
  for (Slot& s : slots_)
    if (s.object && !s.object->parent_ && !s.object->inScene_ && !s.object->persistent_) doomed.push_back(s.object.get());
  for (GameObject* o : doomed) destroyNow(o);
  purge();
}

void Scene::clearAll() {
  std::vector<GameObject*> doomed = roots_;
  for (Slot& s : slots_)
    if (s.object && !s.object->parent_ && !s.object->inScene_) doomed.push_back(s.object.get());
  for (GameObject* o : doomed) destroyNow(o);
  destroyQueue_.clear();
  purge();
  sequences_.clear();
}

void Scene::addRoots(const std::vector<GameObject*>& roots) {
  for (GameObject* r : roots) link(r, nullptr, roots_.size());
  // A second loop, so the onCreate of the first root can already find the last one.
  for (GameObject* r : roots) refreshActive(r);
}

GameObject* Scene::find(std::string_view name) const {
  for (GameObject* r : roots_)
    if (GameObject* f = r->findDeep(name)) return f;
  return nullptr;
}

GameObject* Scene::findPath(std::string_view path) const {
  auto slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (GameObject* r : roots_)
    if (r->name_ == first) return slash == std::string_view::npos ? r : r->findPath(path.substr(slash + 1));
  return nullptr;
}

// ---- the frame -----------------------------------------------------------------------------

void Scene::runUpdates() {
  // The size is read anew on each turn, so a component created by a start call is started in this
  // pass too. One on an inactive object is passed over and stays pending.
  for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    if (c->destroyed_ || c->started_ || !c->owner_->activeInHierarchy_) continue;
    c->started_ = true;
    c->start();
  }
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                     [](Component* c) { return c->started_ || c->destroyed_; }),
                      pendingStart_.end());
  // Fixed count: a component added during an update gets its first update in a later frame, after
  // its start.
  std::size_t n = components_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c->started_ && !c->destroyed_ && c->owner_->activeInHierarchy_) c->update();
  }
}

void Scene::runLateUpdates() {
  std::size_t n = components_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c->started_ && !c->destroyed_ && c->owner_->activeInHierarchy_) c->lateUpdate();
  }
}

// ---- sequences -----------------------------------------------------------------------------

SequenceId Scene::startSequence(Component& owner, Sequence sequence) {
  if (!sequence.valid()) return {};
  if (!owner.owner_ || !owner.owner_->activeInHierarchy_ || owner.destroyed_) {
    log::warningf("Sequence not started: '{}' is not active", owner.owner_ ? owner.owner_->path() : "?");
    return {};
  }
  SequenceId id{nextSequenceId_++};
  sequences_.push_back(std::make_unique<Running>(Running{&owner, id, std::move(sequence)}));
  ++owner.sequenceCount_;
  Running* entry = sequences_.back().get();  // stable: entries are heap objects
  resume(*entry);
  return id;
}

void Scene::resume(Running& entry) {
  requestRedraw();
  // While running is set, cancel only marks the entry: destroying a sequence from inside its own
  // step would pull its state away beneath it.
  entry.running = true;
  entry.sequence.step();
  stamp(entry.sequence);
  entry.running = false;
  if (entry.cancelled) entry.sequence.reset();
  if (entry.cancelled || entry.sequence.done()) release(entry);
}

void Scene::release(Running& entry) {
  // A sequence can be both done and cancelled; the flag keeps the owner's count from dropping
  // twice.
  if (!entry.counted) return;
  entry.counted = false;
  --entry.owner->sequenceCount_;
}

void Scene::cancel(Running& entry) {
  if (entry.cancelled) return;
  entry.cancelled = true;
  if (entry.running) return;  // reset once its resume returns
  entry.sequence.reset();
  release(entry);
}

void Scene::stamp(Sequence& sequence) {
  if (sequence.done()) return;
  Wait& w = sequence.currentWait();
  const Time& t = engine_->time();
  w.frame = t.frameCount();
  w.phase = std::uint8_t(phase_);
  // Deadlines count from the moment of the resume: a wait of 0.5 begun at game time 10.0 ends at
  // 10.5.
  if (w.kind == WaitKind::GameSeconds) w.until = t.gameTime() + w.seconds;
  if (w.kind == WaitKind::RealSeconds) w.until = t.realTime() + w.seconds;
}

bool Scene::due(Wait& w, FramePhase phase) const {
  // Ten steps of 0.1 add up to 0.9999999999999999, and without the slack would miss a deadline of
  // 1.0 by a frame.
  constexpr double kSlack = 1e-9;  // sums of frame steps round a little
  const Time& t = engine_->time();
  bool later = t.frameCount() > w.frame;
  switch (w.kind) {
    case WaitKind::None:
    case WaitKind::NextFrame: return phase == FramePhase::Sequences && later;
    case WaitKind::GameSeconds: return phase == FramePhase::Sequences && later && t.gameTime() + kSlack >= w.until;
    case WaitKind::RealSeconds: return phase == FramePhase::Sequences && later && t.realTime() + kSlack >= w.until;
    case WaitKind::EndOfFrame:
      // A wait begun earlier in the frame ends in this same frame; one begun in the end-of-frame
      // phase itself runs to a later frame.
      return phase == FramePhase::EndOfFrame && (later || w.phase != std::uint8_t(FramePhase::EndOfFrame));
    case WaitKind::Inner: return false;
  }
  return false;
}

void Scene::resumeSequences(FramePhase phase) {
  // Sequences started by a resumed one are appended past n and not looked at in this pass. Entries
  // are swept only after the loop, so the indexes hold.
  std::size_t n = sequences_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Running* e = sequences_[i].get();
    if (e->cancelled || e->sequence.done()) continue;
    if (due(e->sequence.currentWait(), phase)) resume(*e);
  }
  sweepSequences();
}

void Scene::sweepSequences() {
  sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(),
                                  [](const std::unique_ptr<Running>& e) {
                                    return !e->running && (e->cancelled || e->sequence.done());
                                  }),
                   sequences_.end());
}

void Scene::stopSequence(Component& owner, SequenceId id) {
  if (owner.sequenceCount_ == 0) return;
  for (auto& e : sequences_)
    if (e->owner == &owner && e->id == id && e->counted) cancel(*e);
}

void Scene::stopAllSequences(Component& owner) {
  if (owner.sequenceCount_ == 0) return;
  for (auto& e : sequences_)
    if (e->owner == &owner && e->counted) cancel(*e);
}

std::size_t Scene::runningSequences() const {
  return std::size_t(std::count_if(sequences_.begin(), sequences_.end(), [](const std::unique_ptr<Running>& e) {
    return !e->cancelled && !e->sequence.done();
  }));
}

}  // namespace engine
