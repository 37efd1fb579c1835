/*
 * Registers the rendering and sound component types under fixed string names, and their resource
 * loaders. registerAll() does both for one engine; registerComponents() needs only a registry, so
 * the types can be had without the loaders.
 */
#include "engine/components/components.h"

#include "engine/components/audio_source.h"
#include "engine/components/camera.h"
#include "engine/components/demo_grid.h"
#include "engine/components/light.h"
#include "engine/components/loaders.h"
#include "engine/components/mesh_renderer.h"

namespace engine::components {

void registerComponents(Registry& registry) {
  registry.add<Camera>("Camera");
  registry.add<MeshFilter>("MeshFilter");
  registry.add<MeshRenderer>("MeshRenderer");
  registry.add<Light>("Light");
  registry.add<AudioSource>("AudioSource");
  registry.add<AudioListener>("AudioListener");
  registry.add<DemoGrid>("DemoGrid");
}

void registerAll(Engine& engine) {
  registerComponents(engine.registry());
  registerResourceLoaders(engine.resources());
}

}  // namespace engine::components
