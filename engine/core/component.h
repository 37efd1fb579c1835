#pragma once
// Behaviour attached to a scene object. Subclass it, override the calls you need, and describe the
// scene-settable fields and callable operations in a static describe() (see registry.h).
//
// Calls, in the order the engine makes them for one component:
//   onCreate   once, when its object is first active in the hierarchy (for an object that starts
//              hidden: at its first showing)
//   onEnable   each time its object becomes active in the hierarchy (right after onCreate the first time)
//   start      once, before its first update
//   update     every frame while active (after input)
//   lateUpdate every frame while active (after every update and the timed sequences)
//   onDisable  each time its object stops being active in the hierarchy; its sequences are dropped
//   onDestroy  once, when its object is destroyed (only if onCreate ran)
#include <string_view>

#include "engine/core/object_id.h"
#include "engine/core/sequence.h"

namespace engine {

class GameObject;
class Transform;
class Scene;
class Engine;
class Time;
class Random;
struct ComponentInfo;

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  Scene& scene() const;
  Engine& engine() const;
  /// Shortcuts to the engine's clock and random generator.
  Time& time() const;
  Random& random() const;

  /// The registered type name ("Slimer"), or "" for an unregistered type.
  std::string_view typeName() const;
  /// The registration table of this component's type, or null.
  const ComponentInfo* info() const { return info_; }

  /// Starts a timed sequence on this component: it runs at once up to its first wait. Refused with
  /// a warning (empty id) when the object is not active in the hierarchy.
  SequenceId startSequence(Sequence sequence);
  /// Drops one sequence started on this component (nothing if it already ended).
  void stopSequence(SequenceId id);
  /// Drops every sequence started on this component.
  void stopAllSequences();

  /// True once onCreate ran, and once start ran.
  bool created() const { return created_; }
  bool started() const { return started_; }

 private:
  friend class Scene;
  friend class GameObject;
  GameObject* owner_ = nullptr;
  const ComponentInfo* info_ = nullptr;
  bool created_ = false;
  bool started_ = false;
  bool destroyed_ = false;
  bool enabled_ = false;        // onEnable ran and onDisable has not yet
  unsigned sequenceCount_ = 0;  // running sequences started on this component
};

}  // namespace engine
