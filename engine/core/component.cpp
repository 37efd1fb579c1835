/*
 * Forwards a component's requests to its owning object, that object's scene and the scene's
 * engine. owner_ and info_ stay null until GameObject::attach() sets them, so apart from
 * typeName(), which then gives "", nothing here may be called from a component's constructor.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"

namespace engine {

Transform& Component::transform() const { return owner_->transform(); }
Scene& Component::scene() const { return owner_->scene(); }
Engine& Component::engine() const { return owner_->scene().engine(); }
Time& Component::time() const { return engine().time(); }
Random& Component::random() const { return engine().random(); }

std::string_view Component::typeName() const { return info_ ? std::string_view(info_->name) : std::string_view(); }

SequenceId Component::startSequence(Sequence sequence) { return scene().startSequence(*this, std::move(sequence)); }
void Component::stopSequence(SequenceId id) { scene().stopSequence(*this, id); }
void Component::stopAllSequences() { scene().stopAllSequences(*this); }

}  // namespace engine
