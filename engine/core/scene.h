#pragma once
// The world: every scene object (in a slot table), the root list, object templates, the component
// lists the frame walks, the queued destroys and the running timed sequences. One per Engine; a
// scene change clears what is not persistent and loads the next file into the same Scene.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object_id.h"
#include "engine/core/sequence.h"

namespace engine {

class Engine;

/// Where the frame is; the loop sets it (see engine.h for the order).
enum class FramePhase : std::uint8_t { Idle, Input, Update, Sequences, LateUpdate, Render, EndOfFrame, Destroy };

class Scene {
 public:
  explicit Scene(Engine& engine);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Engine& engine() const { return *engine_; }

  // ---- objects ----
  /// A new active object under parent (null: a new scene root, last among the roots).
  GameObject* createObject(std::string name, GameObject* parent = nullptr);
  /// A new template: an object kept out of the scene (never active, never updated) to copy from.
  GameObject* createTemplate(std::string name);
  /// The object this id names, or null when it is gone.
  GameObject* resolve(ObjectId id) const;
  /// The first T on the object this id names, or null.
  template <typename T>
  T* resolveComponent(ObjectId id) const {
    GameObject* o = resolve(id);
    return o ? o->getComponent<T>() : nullptr;
  }
  /// Copies an object and everything below it (components and their field values; references
  /// into the copied subtree point at the copies) under parent (null: a root). The copy is named
  /// "<name>(Clone)" and gets its creation calls when it lands active.
  GameObject* instantiate(const GameObject& original, GameObject* parent = nullptr);
  /// As above by id; null (with a log error) when the id names nothing.
  GameObject* instantiate(ObjectId original, GameObject* parent = nullptr);
  /// Queues an object (and its subtree) for destruction at the end of the frame.
  void destroy(GameObject* object);
  /// Destroys an object and its subtree now (loaders and tools; never during a frame walk).
  void destroyImmediate(GameObject* object);

  /// The scene roots in order.
  const std::vector<GameObject*>& roots() const { return roots_; }
  /// Depth-first pre-order search over every root (hidden objects too); null when absent.
  GameObject* find(std::string_view name) const;
  /// A slash-separated path from a root ("Canvas/Panel/Button"), or null.
  GameObject* findPath(std::string_view path) const;
  /// Number of live objects (templates included).
  std::size_t objectCount() const { return liveObjects_; }
  /// Objects destroyed so far: while it stays the same, every object resolved earlier still lives.
  std::uint64_t destroyedCount() const { return destroyedCount_; }

  // ---- the frame (called by Engine) ----
  /// Calls start on components that are due, then update on every active started one.
  void runUpdates();
  /// Resumes the sequences whose waits are over in this phase (Sequences or EndOfFrame).
  void resumeSequences(FramePhase phase);
  void runLateUpdates();
  /// Destroys the queued objects (onDisable, onDestroy, then freed).
  void flushDestroyed();
  /// Destroys every object that is not persistent at once (a scene change).
  void clearForSceneChange();
  /// Destroys everything at once (also templates).
  void clearAll();

  FramePhase phase() const { return phase_; }
  void setPhase(FramePhase phase) { phase_ = phase; }

  // ---- sequences (used by Component) ----
  SequenceId startSequence(Component& owner, Sequence sequence);
  void stopSequence(Component& owner, SequenceId id);
  void stopAllSequences(Component& owner);
  /// Number of sequences still running.
  std::size_t runningSequences() const;

  // ---- redrawing ----
  /// Says that what is on screen changes this frame (a window at rest redraws only then).
  void requestRedraw() { ++redrawRequests_; }
  /// Requests so far; also counted: a sequence resumed, an object shown or hidden.
  std::uint64_t redrawRequests() const { return redrawRequests_; }

  // ---- used by the scene loader ----
  /// Puts loaded roots into the scene in order, then makes the creation calls for the active ones.
  void addRoots(const std::vector<GameObject*>& roots);

 private:
  friend class GameObject;
  struct Slot {
    std::unique_ptr<GameObject> object;
    std::uint32_t generation = 1;
  };
  struct Running {
    Component* owner;
    SequenceId id;
    Sequence sequence;
    bool running = false;
    bool cancelled = false;
    bool counted = true;  // still counted in owner->sequenceCount_
  };

  GameObject* newObject(std::string name);
  GameObject* cloneTree(const GameObject& original, std::unordered_map<ObjectId, ObjectId>& map);
  void link(GameObject* object, GameObject* parent, std::size_t index);
  void unlink(GameObject* object);
  void refreshActive(GameObject* object);
  void componentAttached(Component* component);
  void destroyNow(GameObject* object);
  void resume(Running& entry);
  void cancel(Running& entry);
  static void release(Running& entry);
  void stamp(Sequence& sequence);
  bool due(Wait& wait, FramePhase phase) const;
  void sweepSequences();
  void purge();

  Engine* engine_;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> freeSlots_;
  std::size_t liveObjects_ = 0;
  std::uint64_t destroyedCount_ = 0;
  std::uint64_t redrawRequests_ = 0;
  std::vector<GameObject*> roots_;
  std::vector<Component*> components_;     // every live component, creation order
  std::vector<Component*> pendingStart_;   // created, start not yet called
  std::vector<ObjectId> destroyQueue_;
  std::vector<std::unique_ptr<GameObject>> graveyard_;  // freed objects, deleted after the lists are compacted
  std::vector<std::unique_ptr<Running>> sequences_;
  std::uint64_t nextSequenceId_ = 1;
  FramePhase phase_ = FramePhase::Idle;
};

}  // namespace engine
