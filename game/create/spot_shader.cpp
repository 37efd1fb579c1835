/*
 * Registers a transparent dye shader and builds the material that uses it. MakeSpotMaterial()
 * calls EnsureSpotShader() first, so the shader name exists before a material refers to it. The
 * texture's alpha shapes the drop: the rim term peaks at alpha 0.45, where the colour drops to
 * 0.78 of its shaded value and the opacity factor rises from 0.9 to 1.15.
 */
#include "game/create/spot_shader.h"

#include "engine/components/render_system.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"

namespace game {
namespace {

// Dye soaking into the jelly: dense in the middle, a darker ring where it pools at the rim, a
// soft feathered edge where it bleeds out. The body's vertex colours are ignored.
const char* kSpotFragment = R"(
precision highp float;
in vec2 v_uv;
in vec3 v_normal;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _AlphaFactor;
out vec4 fragColor;
void main() {
  float a = texture(_MainTex, v_uv).a;
  float ring = smoothstep(0.1, 0.45, a) * (1.0 - smoothstep(0.45, 0.95, a));
  float shade = 0.8 + 0.2 * clamp(-normalize(v_normal).z, 0.0, 1.0);
  vec3 dye = _Color.rgb * shade * (1.0 - 0.22 * ring);
  fragColor = vec4(dye, clamp(a * _AlphaFactor * (0.9 + 0.25 * ring), 0.0, 1.0));
}
)";

}  // namespace

// Does nothing while no render system exists, so a later call has to register the shader; the
// lookup by name makes repeated calls harmless.
void EnsureSpotShader() {
  auto* rs = engine::components::RenderSystem::current();
  if (!rs || rs->renderer().shaders().find("slimeSpot")) return;
  rs->renderer().shaders().registerShader({.name = "slimeSpot",
                                           .vertex = engine::standardVertexShader(),
                                           .fragment = kSpotFragment,
                                           .blend = engine::BlendMode::Alpha,
                                           .depthWrite = false,
                                           .queue = 3000,
                                           .floats = {{"_AlphaFactor", 1.0f}},
                                           .colors = {{"_Color", {1, 1, 1, 1}}},
                                           .textures = {{"_MainTex", "white"}}});
}

std::shared_ptr<engine::Material> MakeSpotMaterial(engine::Resources& resources) {
  EnsureSpotShader();
  std::shared_ptr<engine::Material> spot;
  // The shader is set on a copy, so the material that load() returned keeps its own.
  if (auto m = resources.load<engine::Material>("Materials/Spot")) spot = m->copy();
  else spot = std::make_shared<engine::Material>("transparent");
  // Without a render system "slimeSpot" was not registered, so the material keeps the shader it
  // came with.
  if (engine::components::RenderSystem::current()) spot->setShader("slimeSpot");
  if (auto tex = spot->mainTexture()) tex->setWrapMode(engine::WrapMode::Clamp);
  return spot;
}

}  // namespace game
