#pragma once
// The slime body's shader "slime": glossy wet jelly. A sharp highlight and a broad sheen from the
// lights, a Fresnel rim, soft wrapped diffuse, a faint reflection of a procedural studio, and the
// main texture sampled at coordinates bent by the surface slope, tinted by "_Color".
#include "engine/gfx/shader.h"

namespace game {

/// The "slime" shader's sources, state and property defaults.
engine::ShaderSource SlimeShaderSource();
/// Adds (or replaces) the "slime" shader in a library.
void RegisterSlimeShader(engine::ShaderLibrary& shaders);
/// Adds the "slime" shader to the running render system's library when it lacks it; false when
/// there is no render system yet.
bool EnsureSlimeShader();

}  // namespace game
