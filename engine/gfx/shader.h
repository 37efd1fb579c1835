#pragma once
// Shader sources by name ("unlit", "lit", "transparent" built in), compiled per keyword set on
// first use. Sources are GLSL 330 core without the #version line; on GLES the prefix becomes
// "#version 300 es". Keywords become #defines. A shader that fails to compile or link logs the
// driver's message and is replaced by the fallback (the unlit shader).
//
// Uniforms that carry material properties are named after them ("_Color", "_MainTex",
// "_Glossiness"); "_MainTex_ST" holds the main texture's scale (xy) and offset (zw).
// Vertex inputs: location 0 a_position (vec3), 1 a_normal (vec3), 2 a_color (vec4), 3 a_uv (vec2),
// 4 a_tangent (vec4, w = handedness), 8..11 a_model (mat4, per instance). Frame uniforms set by
// the renderer: u_viewProj, u_ambient, u_viewDir, u_cameraPos, u_orthographic, u_lightCount,
// u_lightPos[4], u_lightColor[4] (see the lit shader). Built-in shaders: "unlit", "lit"
// (keywords _EMISSION, _DETAIL_MULX2, _NORMALMAP), "transparent" (float _AlphaFactor) and
// "overlay" (unlit, alpha blended, no depth test, queue 4000: interface quads).
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/math.h"
#include "engine/gfx/gpu.h"

namespace engine {

/// How a shader's output is combined with the target.
enum class BlendMode { Opaque, Alpha, Additive };

/// A shader's sources and fixed state.
struct ShaderSource {
  std::string name;                               ///< "lit"
  std::string vertex;                             ///< GLSL body, no #version line
  std::string fragment;                           ///< GLSL body, no #version line
  BlendMode blend = BlendMode::Opaque;
  bool depthWrite = true;
  bool depthTest = true;                          ///< false: drawn over everything (overlays)
  int queue = 2000;                               ///< render queue
  std::map<std::string, float> floats;            ///< defaults of float properties
  std::map<std::string, ColorRGBA> colors;        ///< defaults of colour properties
  std::map<std::string, std::string> textures;    ///< defaults: "white", "black" or "bump"
  bool surfacePatch = false;                      ///< the vertex stage has a SURFACE_PATCH variant
};

/// One linked program with its uniform table.
struct ShaderProgram {
  enum class Kind { Float, Vec4, Vec3, Int, Mat4, Sampler, Other };
  struct Uniform {
    GLint location = -1;
    Kind kind = Kind::Other;
    int unit = 0;  ///< texture unit of a sampler
    GLint count = 1;
  };
  GLuint program = 0;
  const ShaderSource* source = nullptr;
  bool fallback = false;     ///< true when this stands in for a program that failed
  bool ownsProgram = true;   ///< false for a fallback that shares another entry's program
  std::vector<std::pair<std::string, Uniform>> uniforms;
  /// Location of a uniform, or -1.
  GLint location(std::string_view name) const;
};

/// The built-in vertex stage (no #version line), for custom shaders that reuse it.
const char* standardVertexShader();

/// Compiles and links a program from two stages written without a #version line: the context's
/// version header and `defines` are put in front of each. Returns 0 and the driver's message in
/// `error` on failure.
GLuint compileProgram(const std::string& name, const std::string& vertex, const std::string& fragment,
                      const std::string& defines, std::string& error);

/// Compiles and caches programs; owns them (needs a current context to compile or free).
class ShaderLibrary {
 public:
  ShaderLibrary();
  ~ShaderLibrary();
  ShaderLibrary(const ShaderLibrary&) = delete;
  ShaderLibrary& operator=(const ShaderLibrary&) = delete;

  /// Adds or replaces a shader by name.
  void registerShader(ShaderSource source);
  const ShaderSource* find(const std::string& name) const;
  /// The program for the shader and keywords; the fallback when it is unknown or fails.
  ShaderProgram* program(const std::string& name, const std::set<std::string>& keywords);
  /// Frees every program (e.g. before the context goes away).
  void releaseAll();

 private:
  std::unique_ptr<ShaderProgram> build(const ShaderSource& src, const std::set<std::string>& keywords);
  std::unordered_map<std::string, std::unique_ptr<ShaderSource>> sources_;
  std::unordered_map<std::string, std::unique_ptr<ShaderProgram>> programs_;
  std::set<std::string> reported_;
  uint64_t generation_ = 0;
};

}  // namespace engine
