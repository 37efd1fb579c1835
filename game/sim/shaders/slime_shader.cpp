/*
 * Holds the GLSL for the slime body and puts it into the renderer's shader library under the name
 * "slime". The vertex stage passes world position, normal and texture coordinates to the fragment
 * stage; the normal goes through the inverse transpose of the model matrix, so uneven scaling does
 * not tilt it. With SURFACE_PATCH defined, the patch function replaces position, normal and
 * coordinates before that transform. EnsureSlimeShader is the entry point for start-up and needs a
 * running render system.
 */
#include "game/sim/shaders/slime_shader.h"

#include <string>

#include "engine/components/render_system.h"
#include "engine/gfx/surface_patch.h"

namespace game {
namespace {

// The engine's vertex stage, and with SURFACE_PATCH the body's grid drawn as a smooth surface
// (position, normal and texture coordinates from the patch).
const std::string kSlimeVertex = std::string(R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 3) in vec2 a_uv;
layout(location = 8) in mat4 a_model;
uniform mat4 u_viewProj;
uniform vec4 _MainTex_ST;
out vec3 v_worldPos;
out vec3 v_normal;
out vec2 v_uv;
#ifdef SURFACE_PATCH
)") + engine::surfacePatchGlsl() + R"(
#endif
void main() {
  vec3 position = a_position;
  vec3 normal = a_normal;
  vec2 uv = a_uv;
#ifdef SURFACE_PATCH
  surfacePoint(a_position.xy, position, normal, uv);
#endif
  vec4 world = a_model * vec4(position, 1.0);
  v_worldPos = world.xyz;
  v_normal = transpose(inverse(mat3(a_model))) * normal;
  v_uv = uv * _MainTex_ST.xy + _MainTex_ST.zw;
  gl_Position = u_viewProj * world;
}
)";

// Works in world space. The normal is flipped toward the camera first, so both sides of a triangle
// light alike. The loop is bounded by 4, the size of the light arrays, and leaves early at
// u_lightCount; w of 0 marks a directional light. The share k moves from diffuse to reflection:
// with _EnvStrength 0.35 and no metal it is about 0.05 head-on and 0.35 at a grazing angle, and
// the cap of 0.9 keeps a tenth of the diffuse. Highlight, rim and glaze are added on top, and
// alpha is written as 1.
const char* kSlimeFragment = R"(
precision highp float;
in vec3 v_worldPos;
in vec3 v_normal;
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Glossiness;     // 0..1: sharpness of the highlight
uniform float _SpecularStrength;
uniform float _SheenStrength;  // broad wet sheen under the sharp highlight
uniform float _RimStrength;
uniform float _EnvStrength;
uniform float _Wrap;           // diffuse wrap, 0 (Lambert) .. 1
uniform float _Refraction;     // texture shift per unit of normal tilt
uniform float _Metallic;       // 0..1: reflections tinted by the texture and stronger
uniform vec3 u_ambient;
uniform vec3 u_viewDir;
uniform int u_lightCount;
uniform vec4 u_lightPos[4];
uniform vec4 u_lightColor[4];
out vec4 fragColor;

// A studio seen in reflections: a mid-grey room, a bright soft box above and in front, a cool fill
// strip to one side and a warm floor bounce.
vec3 studio(vec3 r) {
  float up = r.y;
  vec3 room = mix(vec3(0.22, 0.20, 0.24), vec3(0.62, 0.64, 0.70), smoothstep(-0.6, 0.9, up));
  float box = smoothstep(0.35, 0.6, up) * smoothstep(0.8, 0.35, abs(r.x)) * smoothstep(0.3, -0.5, r.z);
  float strip = smoothstep(0.55, 0.8, -r.x) * smoothstep(0.6, 0.15, abs(up));
  vec3 floorBounce = vec3(0.30, 0.22, 0.16) * smoothstep(-0.2, -0.8, up);
  return room + vec3(1.4) * box + vec3(0.55, 0.62, 0.75) * strip + floorBounce;
}

float luma(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }

void main() {
  vec3 n = normalize(v_normal);
  vec3 v = normalize(u_viewDir);  // toward the camera
  if (dot(n, v) < 0.0) n = -n;
  float ndv = clamp(dot(n, v), 0.0, 1.0);

  // The picture seen through the jelly: bent toward the slope of the surface.
  vec2 uv = v_uv + n.xy * _Refraction;
  vec3 albedo = texture(_MainTex, uv).rgb * _Color.rgb;

  float gloss = clamp(_Glossiness, 0.0, 1.0);
  float shininess = exp2(mix(5.0, 10.0, gloss));
  // Light arriving on the surface, and on a flat stretch facing the camera: the ratio shades the
  // dents while an undented body shows its texture at its own colour, however many lights shine.
  float hemi = 0.85 + 0.3 * n.y;
  vec3 light = u_ambient * hemi;
  vec3 flatLight = u_ambient;
  vec3 spec = vec3(0.0);
  for (int i = 0; i < 4; ++i) {
    if (i >= u_lightCount) break;
    vec3 l = u_lightPos[i].w == 0.0 ? normalize(u_lightPos[i].xyz) : normalize(u_lightPos[i].xyz - v_worldPos);
    vec3 c = u_lightColor[i].rgb;
    float ndl = dot(n, l);
    float wrapped = clamp((ndl + _Wrap) / (1.0 + _Wrap), 0.0, 1.0);
    float flatWrapped = clamp((dot(v, l) + _Wrap) / (1.0 + _Wrap), 0.0, 1.0);
    light += c * wrapped * wrapped;
    flatLight += c * flatWrapped * flatWrapped;
    vec3 h = normalize(l + v);
    float ndh = clamp(dot(n, h), 0.0, 1.0);
    // Normalised so a glossier surface gives a smaller, not dimmer, highlight.
    float sharp = pow(ndh, shininess) * (shininess + 8.0) / 96.0;
    // The broad sheen treats a directional light as a soft box at a finite distance, so the jelly
    // shows a faint glossy gradient where the box is mirrored.
    vec3 ls = u_lightPos[i].w == 0.0 ? normalize(u_lightPos[i].xyz * 14.0 - v_worldPos) : l;
    float nds = clamp(dot(n, normalize(ls + v)), 0.0, 1.0);
    spec += c * (_SpecularStrength * sharp * step(0.0, ndl) + _SheenStrength * pow(nds, 60.0));
  }
  float ratio = clamp(luma(light) / max(luma(flatLight), 1e-3), 0.0, 1.3);
  // Where a dent turns away from the light the jelly looks deeper, so its colour deepens rather
  // than going grey.
  vec3 deep = albedo * (albedo * 0.6 + 0.15);
  vec3 tint = light / max(luma(light), 1e-3);
  vec3 diffuse = (ratio < 1.0 ? mix(deep, albedo, ratio) : albedo * ratio) * mix(vec3(1.0), tint, 0.35);

  // Energy kept: what the surface reflects is taken from what it lets through.
  float fresnel = 0.04 + 0.96 * pow(1.0 - ndv, 5.0);
  float metal = clamp(_Metallic, 0.0, 1.0);
  float k = clamp(_EnvStrength * (0.12 + 0.88 * fresnel + 0.6 * metal), 0.0, 0.9);
  // Reflections are seen from an eye at a finite distance, so even a body at rest mirrors the
  // studio as a soft gradient across it and reads as wet rather than printed.
  vec3 eye = normalize(u_viewDir * 12.0 - v_worldPos);
  vec3 env = studio(reflect(-eye, n)) * mix(vec3(1.0), albedo * 1.35 + 0.04, metal);
  vec3 rim = mix(vec3(1.0), albedo, 0.4) * _RimStrength * pow(1.0 - ndv, 3.0);
  // Highlights roll off instead of clipping to flat white patches.
  spec = spec / (1.0 + 0.5 * spec);
  // A soft studio window mirrored high on the body and a faint gradient below it: wet at rest,
  // and bent by every dent.
  vec3 re = reflect(-eye, n);
  float window = smoothstep(0.1, 0.24, re.y) * smoothstep(0.42, 0.3, re.y) * smoothstep(0.22, 0.06, abs(re.x - 0.05));
  float glaze = _EnvStrength * (0.15 * smoothstep(-0.6, 0.6, re.y) + 0.45 * window);
  vec3 color = diffuse * (1.0 - k) + env * k + spec * mix(vec3(1.0), albedo * 1.5, 0.5 * metal) + rim + glaze;
  fragColor = vec4(color, 1.0);
}
)";

}  // namespace

// The names here must match the uniforms in the GLSL text, since that is how a value reaches the
// shader. With _Wrap at 0.4 a surface edge-on to a light still gets 0.4 / 1.4, about 0.29, squared
// to 0.08, and the light reaches zero at a cosine of -0.4. _Glossiness 0.85 gives an exponent of
// 2^9.25, about 609. _Metallic 0 leaves reflections and highlights untinted by the texture. The
// surfacePatch flag belongs with the SURFACE_PATCH branch of the vertex stage.
engine::ShaderSource SlimeShaderSource() {
  return {.name = "slime",
          .vertex = kSlimeVertex,
          .fragment = kSlimeFragment,
          .floats = {{"_Glossiness", 0.85f},
                     {"_SpecularStrength", 1.0f},
                     {"_SheenStrength", 0.08f},
                     {"_RimStrength", 0.25f},
                     {"_EnvStrength", 0.35f},
                     {"_Wrap", 0.4f},
                     {"_Refraction", 0.04f},
                     {"_Metallic", 0.0f}},
          .colors = {{"_Color", {1, 1, 1, 1}}},
          .textures = {{"_MainTex", "white"}},
          .surfacePatch = true};
}

void RegisterSlimeShader(engine::ShaderLibrary& shaders) { shaders.registerShader(SlimeShaderSource()); }

// Slimer::onCreate calls this before the body's material is set up during start-up. Calling it
// again is harmless, because a shader already found under the name is left as it is; to replace
// one, call RegisterSlimeShader directly.
bool EnsureSlimeShader() {
  auto* rs = engine::components::RenderSystem::current();
  if (!rs) return false;
  // The name looked up must stay the same as the one in SlimeShaderSource, or the shader would be
  // registered again on each call.
  if (!rs->renderer().shaders().find("slime")) RegisterSlimeShader(rs->renderer().shaders());
  return true;
}

}  // namespace game
