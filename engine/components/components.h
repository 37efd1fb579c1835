#pragma once
// Registration of the rendering and sound components and their resource loaders.
//
//   "Camera"         engine/components/camera.h
//   "MeshFilter"     engine/components/mesh_renderer.h
//   "MeshRenderer"   engine/components/mesh_renderer.h
//   "Light"          engine/components/light.h
//   "AudioSource"    engine/components/audio_source.h
//   "AudioListener"  engine/components/audio_source.h
//   "DemoGrid"       engine/components/demo_grid.h
#include "engine/core/engine.h"
#include "engine/core/registry.h"

namespace engine::components {

/// Registers every component type above.
void registerComponents(Registry& registry);
/// Registers the component types and the material, texture, mesh and sound loaders of an engine.
void registerAll(Engine& engine);

}  // namespace engine::components
