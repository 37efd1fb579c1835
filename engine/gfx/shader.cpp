#include "engine/gfx/shader.h"

#include "engine/core/log.h"

namespace engine {

namespace {

// Attribute locations shared with the renderer and Mesh.
const char* kVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
layout(location = 4) in vec4 a_tangent;
layout(location = 8) in mat4 a_model;
uniform mat4 u_viewProj;
uniform vec4 _MainTex_ST;
out vec3 v_worldPos;
out vec3 v_normal;
out vec4 v_tangent;
out vec4 v_color;
out vec2 v_uv;
void main() {
  vec4 world = a_model * vec4(a_position, 1.0);
  mat3 normalMatrix = transpose(inverse(mat3(a_model)));
  v_worldPos = world.xyz;
  v_normal = normalMatrix * a_normal;
  v_tangent = vec4(mat3(a_model) * a_tangent.xyz, a_tangent.w);
  v_color = a_color;
  v_uv = a_uv * _MainTex_ST.xy + _MainTex_ST.zw;
  gl_Position = u_viewProj * world;
}
)";

// Multiplies texture, material colour and vertex colour without any lighting. The alpha product is
// written out too; "overlay" reuses this stage and blends with that alpha, while "unlit" keeps the
// default opaque state. The inputs it leaves unused mirror the outputs of kVertex.
const char* kUnlitFragment = R"(
in vec3 v_worldPos;
in vec3 v_normal;
in vec4 v_tangent;
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _Color;
out vec4 fragColor;
void main() {
  fragColor = texture(_MainTex, v_uv) * _Color * v_color;
}
)";

// The unlit product with its alpha scaled by _AlphaFactor; the colour is not multiplied by alpha
// here. The clamp matters for factors above 1: an alpha of 0.8 with a factor of 1.5 gives 1.2 and
// is written as 1.0.
const char* kTransparentFragment = R"(
in vec3 v_worldPos;
in vec3 v_normal;
in vec4 v_tangent;
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _AlphaFactor;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, v_uv) * _Color * v_color;
  fragColor = vec4(c.rgb, clamp(c.a * _AlphaFactor, 0.0, 1.0));
}
)";

// Blinn-Phong with a metallic tint, a hemispherical ambient and a procedural studio reflected by
// glossy and metallic surfaces (so metals read as polished, not dark, away from the lights). Lights: u_lightPos.w = 0 for a directional light (xyz is the
// direction towards it), 1 for a point light (xyz its position); u_lightColor.rgb is colour times
// intensity and .a the range of a point light.
const char* kLitFragment = R"(
in vec3 v_worldPos;
in vec3 v_normal;
in vec4 v_tangent;
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Glossiness;
uniform float _Metallic;
uniform vec4 _EmissionColor;
uniform sampler2D _DetailAlbedoMap;
uniform sampler2D _BumpMap;
uniform float _BumpScale;
uniform vec3 u_ambient;
uniform vec3 u_viewDir;
uniform vec3 u_cameraPos;
uniform int u_orthographic;
uniform int u_lightCount;
uniform vec4 u_lightPos[4];
uniform vec4 u_lightColor[4];
out vec4 fragColor;
// A soft studio: a bright box overhead, key lights around the viewer, fill strips to the sides,
// a darker floor.
vec3 studio(vec3 r) {
  float key = smoothstep(0.8, 0.95, dot(r, vec3(0.26, 0.36, -0.9)));
  key += 0.8 * smoothstep(0.82, 0.95, dot(r, vec3(-0.5, 0.2, -0.84)));
  key += 0.7 * smoothstep(0.84, 0.95, dot(r, vec3(0.6, -0.3, -0.74)));
  vec3 room = mix(vec3(0.3, 0.28, 0.32), vec3(0.9, 0.91, 0.95), smoothstep(-0.7, 0.7, r.y));
  float box = smoothstep(0.35, 0.65, r.y) * smoothstep(0.85, 0.3, abs(r.x));
  float strip = smoothstep(0.45, 0.8, abs(r.x)) * smoothstep(0.6, 0.1, abs(r.y));
  return room + vec3(1.4) * box + vec3(0.6, 0.65, 0.75) * strip + vec3(1.0) * key;
}
void main() {
  vec4 albedo = texture(_MainTex, v_uv) * _Color * v_color;
#ifdef _DETAIL_MULX2
  albedo.rgb *= texture(_DetailAlbedoMap, v_uv).rgb * 2.0;
#endif
  vec3 n = normalize(v_normal);
#ifdef _NORMALMAP
  vec3 t = normalize(v_tangent.xyz - n * dot(n, v_tangent.xyz));
  vec3 b = cross(n, t) * v_tangent.w;
  vec3 tn = texture(_BumpMap, v_uv).xyz * 2.0 - 1.0;
  tn.xy *= _BumpScale;
  n = normalize(mat3(t, b, n) * tn);
#endif
  vec3 v = u_orthographic != 0 ? u_viewDir : normalize(u_cameraPos - v_worldPos);
  float shininess = exp2(10.0 * _Glossiness + 1.0);
  vec3 specColor = mix(vec3(0.04), albedo.rgb, _Metallic);
  vec3 diffuseColor = albedo.rgb * (1.0 - _Metallic);
  if (dot(n, v) < 0.0) n = -n;  // thin two-sided pieces (flakes) face the viewer
  float ndv = clamp(dot(n, v), 0.0, 1.0);
  // Metals mirror the studio; other surfaces only at grazing angles (a face-on dark plastic stays dark).
  vec3 fresnel = specColor * _Metallic + (1.0 - specColor) * pow(1.0 - ndv, 5.0) * _Glossiness;
  vec3 color = u_ambient * (0.8 + 0.4 * n.y) * diffuseColor;
  color += studio(reflect(-v, n)) * fresnel * mix(0.25, 1.0, _Glossiness);
  for (int i = 0; i < u_lightCount; ++i) {
    vec3 l;
    float atten = 1.0;
    if (u_lightPos[i].w == 0.0) {
      l = u_lightPos[i].xyz;
    } else {
      vec3 d = u_lightPos[i].xyz - v_worldPos;
      float dist = length(d);
      l = d / max(dist, 1e-4);
      float r = clamp(dist / max(u_lightColor[i].a, 1e-4), 0.0, 1.0);
      atten = (1.0 - r * r) * (1.0 - r * r);
    }
    float ndl = max(dot(n, l), 0.0);
    vec3 h = normalize(l + v);
    float spec = ndl > 0.0 ? pow(max(dot(n, h), 0.0), shininess) * _Glossiness * (shininess + 8.0) / 64.0 : 0.0;
    color += (diffuseColor * ndl + specColor * spec) * u_lightColor[i].rgb * atten;
  }
#ifdef _EMISSION
  color += _EmissionColor.rgb;
#endif
  fragColor = vec4(color, albedo.a);
}
)";

// Used when even the fallback fails: plain magenta.
const char* kErrorFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0, 0.0, 1.0, 1.0); }
)";

// A std::set iterates in sorted order, so the same keywords give the same key however they were
// added: "lit" with _NORMALMAP and _EMISSION becomes "lit|_EMISSION|_NORMALMAP". registerShader()
// relies on the "|" separator to find the variants of a name.
std::string keyFor(const std::string& name, const std::set<std::string>& keywords) {
  std::string key = name;
  for (const auto& k : keywords) key += "|" + k;
  return key;
}

// Returns the shader object, which the caller must delete, or 0 with the driver's message in
// `error`; a failed object is deleted here. `error` is left untouched on success.
GLuint compileStage(GLenum stage, const std::string& text, const std::string& shaderName, std::string& error) {
  GLuint s = glCreateShader(stage);
  const char* src = text.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // The reported length counts the terminating NUL and is 0 when there is no log, so the buffer
    // gets at least one byte to keep data() usable. Trailing NULs and newlines are then trimmed,
    // leaving one clean line end for the logger.
    std::string msg(static_cast<size_t>(std::max(len, 1)), '\0');
    glGetShaderInfoLog(s, len, nullptr, msg.data());
    while (!msg.empty() && (msg.back() == '\0' || msg.back() == '\n')) msg.pop_back();
    error = "Shader " + shaderName + ": " + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
            " stage failed to compile: " + msg;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

const char* standardVertexShader() { return kVertex; }

// A linear search by exact name; array uniforms are stored without their "[0]", so ask for
// "u_lightPos". Uniforms the linker removed as unused are not in the table and give -1, a location
// that glUniform calls silently ignore.
GLint ShaderProgram::location(std::string_view name) const {
  for (const auto& [n, u] : uniforms)
    if (n == name) return u.location;
  return -1;
}

// Registers sources only; nothing is compiled here, so a library can be constructed before a GL
// context exists.
ShaderLibrary::ShaderLibrary() {
  registerShader({.name = "unlit", .vertex = kVertex, .fragment = kUnlitFragment,
                  .colors = {{"_Color", {1, 1, 1, 1}}}, .textures = {{"_MainTex", "white"}}});
  registerShader({.name = "lit", .vertex = kVertex, .fragment = kLitFragment,
                  .floats = {{"_Glossiness", 0.5f}, {"_Metallic", 0.0f}, {"_BumpScale", 1.0f}},
                  .colors = {{"_Color", {1, 1, 1, 1}}, {"_EmissionColor", {0, 0, 0, 1}}},
                  .textures = {{"_MainTex", "white"}, {"_DetailAlbedoMap", "grey"}, {"_BumpMap", "bump"}}});
  // Tested against depth but not written to it, so a blended surface does not hide what is drawn
  // behind it later. Queue 3000 places it after the default of 2000.
  registerShader({.name = "transparent", .vertex = kVertex, .fragment = kTransparentFragment,
                  .blend = BlendMode::Alpha, .depthWrite = false, .queue = 3000,
                  .floats = {{"_AlphaFactor", 1.0f}},
                  .colors = {{"_Color", {1, 1, 1, 1}}}, .textures = {{"_MainTex", "white"}}});
  registerShader({.name = "overlay", .vertex = kVertex, .fragment = kUnlitFragment,
                  .blend = BlendMode::Alpha, .depthWrite = false, .depthTest = false, .queue = 4000,
                  .colors = {{"_Color", {1, 1, 1, 1}}}, .textures = {{"_MainTex", "white"}}});
  // program() dereferences the result of find("__error") without a null check, so this entry has
  // to stay registered.
  registerShader({.name = "__error", .vertex = kVertex, .fragment = kErrorFragment});
}

ShaderLibrary::~ShaderLibrary() { releaseAll(); }

// Pointers handed out earlier by program() for this name, its keyword variants or any fallback are
// dead after this call, so callers should ask program() again.
void ShaderLibrary::registerShader(ShaderSource source) {
  // Copied because `source` is moved from below, while the name is still needed as the map key.
  const std::string name = source.name;
  // Drop programs compiled from an earlier source of the same name.
  for (auto it = programs_.begin(); it != programs_.end();) {
    // The "|" in the prefix test keeps other names apart: registering "lit" drops "lit" and
    // "lit|_EMISSION" but not "lit2". Fallback entries go whatever their name, since they may
    // share the GL program and source of the shader being replaced, and a new source may also let
    // them build properly.
    if (it->first == name || it->first.rfind(name + "|", 0) == 0 || it->second->fallback) {
      // An entry that shares another's program must not delete it, and a handle from an earlier
      // context must not be deleted in the present one, where the same number may name a different
      // object.
      if (generation_ == gpu::contextGeneration() && it->second->ownsProgram) glDeleteProgram(it->second->program);
      it = programs_.erase(it);
    } else {
      ++it;
    }
  }
  // Lets a name that is still unknown be reported once more after the set of shaders has changed.
  reported_.clear();
  sources_[name] = std::make_unique<ShaderSource>(std::move(source));
}

const ShaderSource* ShaderLibrary::find(const std::string& name) const {
  auto it = sources_.find(name);
  return it == sources_.end() ? nullptr : it->second.get();
}

// Handles are deleted only when their context generation is still the live one; otherwise they are
// just forgotten. The library stays usable: generation_ = 0 makes the next program() call adopt
// the live generation and compile again.
void ShaderLibrary::releaseAll() {
  if (generation_ != 0 && generation_ == gpu::contextGeneration())
    for (auto& [k, p] : programs_)
      if (p->program && p->ownsProgram) glDeleteProgram(p->program);
  programs_.clear();
  generation_ = 0;
}

GLuint compileProgram(const std::string& name, const std::string& vertex, const std::string& fragment,
                      const std::string& defines, std::string& error) {
  // #version must come before everything but comments and white space, so the defines follow it.
  // GLES fragment shaders have no default float precision, hence the precision lines there.
  const std::string header = (gpu::isGles() ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                            : "#version 330 core\n") + defines;
  GLuint vs = compileStage(GL_VERTEX_SHADER, header + vertex, name, error);
  // The fragment stage is skipped when the vertex stage fails, so `error` keeps the first message.
  GLuint fs = vs ? compileStage(GL_FRAGMENT_SHADER, header + fragment, name, error) : 0;
  GLuint prog = 0;
  if (vs && fs) {
    prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glLinkProgram(prog);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
      GLint len = 0;
      glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &len);
      std::string msg(static_cast<size_t>(std::max(len, 1)), '\0');
      glGetProgramInfoLog(prog, len, nullptr, msg.data());
      while (!msg.empty() && (msg.back() == '\0' || msg.back() == '\n')) msg.pop_back();
      error = "Shader " + name + ": link failed: " + msg;
      glDeleteProgram(prog);
      prog = 0;
    }
  }
  // Deleting an attached shader only marks it; GL frees it once the program is deleted. After a
  // failed link the program is already gone and the shaders are freed at once.
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  return prog;
}

std::unique_ptr<ShaderProgram> ShaderLibrary::build(const ShaderSource& src, const std::set<std::string>& keywords) {
  std::string defines;
  for (const auto& k : keywords) defines += "#define " + k + " 1\n";
  std::string error;
  GLuint prog = compileProgram(src.name, src.vertex, src.fragment, defines, error);
  if (!prog) {
    log::error(error);
    return nullptr;
  }
  auto p = std::make_unique<ShaderProgram>();
  p->program = prog;
  // Points into the ShaderSource owned by sources_. The unique_ptr there keeps the address stable
  // when the map rehashes.
  p->source = &src;
  GLint count = 0;
  glGetProgramiv(prog, GL_ACTIVE_UNIFORMS, &count);
  // glUniform1i writes to the current program, so the program has to be in use before the sampler
  // units are set in the loop.
  glUseProgram(prog);
  int unit = 0;
  for (GLint i = 0; i < count; ++i) {
    char name[128];
    GLsizei len = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(prog, static_cast<GLuint>(i), sizeof name, &len, &size, &type, name);
    std::string n(name, static_cast<size_t>(len));
    // GL reports an array by its first element: "u_lightPos[0]" is stored as "u_lightPos", with
    // `count` holding the active array size.
    if (n.size() > 3 && n.compare(n.size() - 3, 3, "[0]") == 0) n.resize(n.size() - 3);
    ShaderProgram::Uniform u;
    u.location = glGetUniformLocation(prog, n.c_str());
    u.count = size;
    switch (type) {
      case GL_FLOAT: u.kind = ShaderProgram::Kind::Float; break;
      case GL_FLOAT_VEC4: u.kind = ShaderProgram::Kind::Vec4; break;
      case GL_FLOAT_VEC3: u.kind = ShaderProgram::Kind::Vec3; break;
      case GL_INT: u.kind = ShaderProgram::Kind::Int; break;
      case GL_FLOAT_MAT4: u.kind = ShaderProgram::Kind::Mat4; break;
      case GL_SAMPLER_2D:
      case GL_UNSIGNED_INT_SAMPLER_2D:
        u.kind = ShaderProgram::Kind::Sampler;
        // Units are given out from 0 in the order the driver lists the samplers, so they can
        // differ between programs and drivers. Read `unit` from the table when binding textures
        // instead of assuming a number.
        u.unit = unit++;
        glUniform1i(u.location, u.unit);
        break;
      default: u.kind = ShaderProgram::Kind::Other; break;
    }
    p->uniforms.emplace_back(std::move(n), u);
  }
  return p;
}

// The returned pointer belongs to the library and lasts until its entry is dropped by
// registerShader(), releaseAll() or a change of context generation. Null means there is no context
// or that even the magenta shader failed to build.
ShaderProgram* ShaderLibrary::program(const std::string& name, const std::set<std::string>& keywords) {
  const uint64_t gen = gpu::contextGeneration();
  if (gen == 0) return nullptr;
  if (generation_ != gen) {
    programs_.clear();  // the old context took its programs with it
    generation_ = gen;
  }
  const std::string key = keyFor(name, keywords);
  auto it = programs_.find(key);
  if (it != programs_.end()) return it->second.get();

  const ShaderSource* src = find(name);
  std::unique_ptr<ShaderProgram> prog;
  // An unknown name is logged once, however many keyword sets ask for it, until registerShader()
  // clears the record.
  if (src) prog = build(*src, keywords);
  else if (reported_.insert(name).second) log::errorf("Shader not found: {} (drawing with the fallback)", name);
  if (!prog) {
    // The fallback is the plain unlit shader (keywords dropped); magenta when even that fails.
    ShaderProgram* fb = name == "unlit" ? nullptr : program("unlit", {});
    if (fb && !fb->fallback) {
      // Copies the handle and the uniform table, not the GL program. Clearing ownsProgram leaves
      // the delete to the "unlit" entry.
      prog = std::make_unique<ShaderProgram>(*fb);
      prog->ownsProgram = false;
    } else {
      prog = build(*find("__error"), {});
      if (!prog) return nullptr;
    }
    prog->fallback = true;
  }
  auto* raw = prog.get();
  programs_[key] = std::move(prog);
  return raw;
}

}  // namespace engine
