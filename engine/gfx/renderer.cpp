/*
 * Draws what a camera sees with OpenGL. render() filters items into entries, sorts them, merges
 * equal opaque neighbours into runs and draws each run; drawInstanced() takes ready matrices and
 * skips the sorting. Both work between beginCamera, which picks and prepares the framebuffer, and
 * endCamera, which resolves multisampled pictures and resets state. In between the order matters:
 * setFrameUniforms makes the program current, bindMaterial fills its uniforms, then drawBatch
 * draws. boundProgram_ and boundMaterial_ remember what is set so that render() can skip repeats.
 */
#include "engine/gfx/renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"
#include "engine/gfx/gpu.h"

namespace engine {

namespace {

constexpr GLuint kModelAttr = 8;  // mat4 over locations 8..11
// Further lights that match the layer are dropped, so the order of the caller's span decides which
// ones count.
constexpr int kMaxLights = 4;

// A layer outside 0..31 gives 0, which matches no culling mask, so such an item is not drawn; the
// range check also avoids an undefined shift.
uint32_t layerBit(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }

}  // namespace

Renderer::Renderer() {
  white_ = Texture::fromImage(Image::filled(1, 1, 255, 255, 255), "white");
  black_ = Texture::fromImage(Image::filled(1, 1, 0, 0, 0), "black");
  grey_ = Texture::fromImage(Image::filled(1, 1, 128, 128, 128), "grey");
  bump_ = Texture::fromImage(Image::filled(1, 1, 128, 128, 255), "bump");
}

Renderer::~Renderer() { shutdown(); }

bool Renderer::init() {
  if (gpu::contextGeneration() == 0) {
    log::error("Renderer: no graphics context");
    return false;
  }
  if (!gpu::checkRequiredFeatures()) return false;
  generation_ = gpu::contextGeneration();
  log::infof("Renderer: {}", gpu::describeContext());
  // Compile the built-in set now so a broken driver shows at start.
  for (const char* name : {"unlit", "lit", "transparent"})
    if (!shaders_.program(name, {})) return false;
  return true;
}

void Renderer::shutdown() {
  targetSamples_.release();
  // A buffer name from an earlier context could belong to something else in a new one, so it is
  // deleted only when the generations match and otherwise just forgotten. Zeroing the fields lets
  // the destructor run this again after an explicit shutdown.
  if (generation_ != 0 && generation_ == gpu::contextGeneration() && instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
  instanceVbo_ = 0;
  instanceCapacity_ = 0;
  shaders_.releaseAll();
  pool_.clear();
  generation_ = 0;
}

Texture* Renderer::defaultTexture(const std::string& kind) {
  if (kind == "black") return black_.get();
  if (kind == "grey") return grey_.get();
  if (kind == "bump") return bump_.get();
  return white_.get();
}

void Renderer::beginCamera(Camera& camera, bool clear) {
  camera.screen = screen_;
  if (camera.targetTexture && !camera.targetTexture->isRenderTarget()) {
    log::warningf("Camera target {} is not a render target; drawing to the screen", camera.targetTexture->name());
    camera.targetTexture = nullptr;
  }
  PixelSize px = camera.pixelSize();
  GLuint fbo = camera.targetTexture ? camera.targetTexture->glFramebuffer() : screenTarget_;
  if (!camera.targetTexture && screenTarget_) px = screenTargetSize_;
  resolveTarget_ = 0;
  // A picture for a target is drawn multisampled and resolved into it; only a camera that
  // clears can, as the samples do not start from the target's own picture.
  if (camera.targetTexture && fbo && clear && camera.clearFlags == ClearFlags::SolidColor &&
      settings.targetSamples > 1 && targetSamples_.ensure(px, settings.targetSamples)) {
    resolveTarget_ = fbo;
    resolveSize_ = px;
    fbo = targetSamples_.framebuffer();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, px.width, px.height);
  // glClear obeys the depth mask, so a mask left off by an earlier material would keep the old
  // depth in place.
  glDepthMask(GL_TRUE);
  if (clear) {
    if (camera.clearFlags == ClearFlags::SolidColor) {
      const auto& c = camera.backgroundColor;
      glClearColor(c.r, c.g, c.b, c.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (camera.clearFlags == ClearFlags::DepthOnly) {
      glClear(GL_DEPTH_BUFFER_BIT);
    }
  }
  glEnable(GL_DEPTH_TEST);
  // Less-or-equal lets a later material slot of the same mesh pass at the depth an earlier slot
  // wrote.
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  viewProj_ = camera.viewProjection();
  viewDir_ = -camera.forward();
  cameraPos_ = camera.position;
  // Programs still hold the last camera's matrices, so forgetting the bindings forces the first
  // draw to set them again.
  boundProgram_ = nullptr;
  boundMaterial_ = nullptr;
}

// Must follow the last draw of a camera, or a multisampled picture does not reach its render
// target. Unbinding the vertex array keeps later buffer calls from changing a mesh's setup.
void Renderer::endCamera() {
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  if (resolveTarget_) targetSamples_.resolveTo(resolveTarget_, resolveSize_);
  resolveTarget_ = 0;
}

// Loads camera and light values for one layer bit; render() calls it again when the bit changes,
// since the bit selects the lights. glUseProgram comes first because glUniform calls act on the
// current program.
void Renderer::setFrameUniforms(ShaderProgram& p, std::span<const Light> lights, uint32_t bit) {
  glUseProgram(p.program);
  glUniformMatrix4fv(p.location("u_viewProj"), 1, GL_FALSE, glm::value_ptr(viewProj_));
  glUniform3f(p.location("u_ambient"), settings.ambientColor.r, settings.ambientColor.g, settings.ambientColor.b);
  glUniform3f(p.location("u_viewDir"), viewDir_.x, viewDir_.y, viewDir_.z);
  glUniform3f(p.location("u_cameraPos"), cameraPos_.x, cameraPos_.y, cameraPos_.z);
  glUniform1i(p.location("u_orthographic"), 1);
  float pos[kMaxLights * 4] = {};
  float col[kMaxLights * 4] = {};
  int n = 0;
  for (const Light& l : lights) {
    if (n == kMaxLights) break;
    if (!(l.cullingMask & bit)) continue;
    if (l.type == LightType::Directional) {
      // The fourth component tells the kinds apart: 0 for a direction, 1 for a position. A light
      // with no rotation shines along +z, so the stored direction towards it is (0, 0, -1).
      Vec3 toLight = -rotate(l.rotation, {0, 0, 1});
      pos[n * 4 + 0] = toLight.x;
      pos[n * 4 + 1] = toLight.y;
      pos[n * 4 + 2] = toLight.z;
      pos[n * 4 + 3] = 0;
    } else {
      pos[n * 4 + 0] = l.position.x;
      pos[n * 4 + 1] = l.position.y;
      pos[n * 4 + 2] = l.position.z;
      pos[n * 4 + 3] = 1;
    }
    col[n * 4 + 0] = l.color.r * l.intensity;
    col[n * 4 + 1] = l.color.g * l.intensity;
    col[n * 4 + 2] = l.color.b * l.intensity;
    col[n * 4 + 3] = l.range;
    ++n;
  }
  glUniform1i(p.location("u_lightCount"), n);
  glUniform4fv(p.location("u_lightPos"), kMaxLights, pos);
  glUniform4fv(p.location("u_lightColor"), kMaxLights, col);
  boundProgram_ = &p;
  // Material uniforms are stored per program, so they must be set again here even if the material
  // stays the same.
  boundMaterial_ = nullptr;
}

// Goes through the uniforms of the program, not the values of the material, so nothing from the
// previous material stays behind. Apart from _MainTex_ST, a value comes from the material, else
// from the shader's default, else it is zero, or white for a sampler.
void Renderer::bindMaterial(ShaderProgram& p, const Material& m) {
  const ShaderSource& src = *p.source;
  for (const auto& [name, u] : p.uniforms) {
    if (name.empty() || name[0] != '_') continue;  // frame uniforms start with u_
    switch (u.kind) {
      case ShaderProgram::Kind::Float: {
        float v = 0;
        if (auto it = m.floats().find(name); it != m.floats().end()) v = it->second;
        else if (auto d = src.floats.find(name); d != src.floats.end()) v = d->second;
        glUniform1f(u.location, v);
        break;
      }
      case ShaderProgram::Kind::Vec4: {
        if (name == "_MainTex_ST") {
          glUniform4f(u.location, m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x,
                      m.mainTextureOffset.y);
          break;
        }
        ColorRGBA c{0, 0, 0, 0};
        if (auto it = m.colors().find(name); it != m.colors().end()) c = it->second;
        else if (auto d = src.colors.find(name); d != src.colors.end()) c = d->second;
        glUniform4f(u.location, c.r, c.g, c.b, c.a);
        break;
      }
      case ShaderProgram::Kind::Sampler: {
        Texture* t = nullptr;
        if (auto it = m.textures().find(name); it != m.textures().end()) t = it->second.get();
        if (!t) {
          auto d = src.textures.find(name);
          t = defaultTexture(d != src.textures.end() ? d->second : "white");
        }
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
        glBindTexture(GL_TEXTURE_2D, t->glTexture());
        break;
      }
      default: break;
    }
  }
  glActiveTexture(GL_TEXTURE0);
  boundMaterial_ = &m;
}

void Renderer::applyState(const ShaderSource& src) {
  switch (src.blend) {
    case BlendMode::Opaque: glDisable(GL_BLEND); break;
    case BlendMode::Alpha:
      glEnable(GL_BLEND);
      // Alpha adds up with factor one instead of being weighted by itself: 0.5 drawn over an empty
      // target stays 0.5, where the colour factors would give 0.25.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case BlendMode::Additive:
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      break;
  }
  glDepthMask(src.depthWrite ? GL_TRUE : GL_FALSE);
  if (src.depthTest) glEnable(GL_DEPTH_TEST);
  else glDisable(GL_DEPTH_TEST);
}

// Chooses how finely to split a grid step from its size on screen. With 1920 pixels for a half
// height of 5, a unit is 192 pixels; a mesh 2 units wide with 21 columns has steps of 19.2 pixels,
// and at 7 pixels per drawn step that is 2.74, rounded up to 3 and capped by surfaceRefinement.
// The early return also prevents a division by zero for a single column.
int Renderer::refinementFor(const Camera& camera, const Mesh& mesh, const glm::mat4& model) const {
  if (settings.surfaceRefinement <= 1 || mesh.gridCols() < 2) return 1;
  // Pixels of one grid step across the mesh, as this camera draws it.
  const PixelSize px = camera.targetTexture || !screenTarget_ ? camera.pixelSize() : screenTargetSize_;
  const float pixelsPerUnit = static_cast<float>(px.height) / (2.0f * std::max(camera.viewHalfHeight(), 1e-6f));
  const float width = 2.0f * mesh.bounds().extents.x * glm::length(glm::vec3(model[0]));
  const float stepPixels = width / static_cast<float>(mesh.gridCols() - 1) * pixelsPerUnit;
  const float wanted = std::ceil(stepPixels / std::max(settings.surfaceStepPixels, 1.0f));
  return std::clamp(static_cast<int>(wanted), 1, settings.surfaceRefinement);
}

GLsizei Renderer::bindGeometry(ShaderProgram& p, Mesh& mesh, SurfacePatch* patch) {
  if (patch) {
    int unit = 0;
    // bindMaterial passes over names starting with u_, so the texture for this sampler is bound
    // here.
    for (const auto& [name, u] : p.uniforms)
      if (name == "u_patchData") unit = u.unit;
    if (!patch->bind(unit)) return 0;
    glUniform2i(p.location("u_patchGrid"), patch->cols(), patch->rows());
    glVertexAttrib4f(1, 0, 0, -1, 0);
    glVertexAttrib4f(2, 1, 1, 1, 1);
    glVertexAttrib4f(3, 0, 0, 0, 0);
    glVertexAttrib4f(4, 1, 0, 0, 1);
    return patch->indexCount();
  }
  if (!mesh.bind()) return 0;
  // Constants for arrays a mesh does not have.
  if (mesh.normals().size() != mesh.vertexCount()) glVertexAttrib4f(1, 0, 0, -1, 0);
  if (mesh.colors().size() != mesh.vertexCount()) glVertexAttrib4f(2, 1, 1, 1, 1);
  if (mesh.uvs().size() != mesh.vertexCount()) glVertexAttrib4f(3, 0, 0, 0, 0);
  if (mesh.tangents().size() != mesh.vertexCount()) glVertexAttrib4f(4, 1, 0, 0, 1);
  return mesh.indexCount();
}

void Renderer::drawBatch(ShaderProgram& p, Mesh& mesh, SurfacePatch* patch, std::span<const glm::mat4> models) {
  if (models.empty()) return;
  const GLsizei count = bindGeometry(p, mesh, patch);
  if (count == 0) return;
  if (models.size() == 1) {
    const float* m = glm::value_ptr(models[0]);
    for (GLuint c = 0; c < 4; ++c) {
      // A lone object passes its matrix as four constant columns, which take effect only while the
      // arrays are off, and so needs no buffer upload.
      glDisableVertexAttribArray(kModelAttr + c);
      glVertexAttrib4fv(kModelAttr + c, m + c * 4);
    }
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
  } else {
    if (!instanceVbo_) glGenBuffers(1, &instanceVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const size_t bytes = models.size() * sizeof(glm::mat4);
    if (bytes > instanceCapacity_) {
      // Doubling keeps reallocations rare: from 128 bytes, three matrices need 192, so 256 are
      // reserved and a fourth fits.
      instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), models.data());
    for (GLuint c = 0; c < 4; ++c) {
      glEnableVertexAttribArray(kModelAttr + c);
      // The pointer captures the buffer bound now and is kept in the bound vertex array object, so
      // it is set for each batch. Column c starts 16 * c bytes into a 64-byte matrix, and the
      // divisor of 1 moves on once per copy.
      glVertexAttribPointer(kModelAttr + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                            reinterpret_cast<const void*>(sizeof(glm::vec4) * c));
      glVertexAttribDivisor(kModelAttr + c, 1);
    }
    glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(models.size()));
    for (GLuint c = 0; c < 4; ++c) {
      glVertexAttribDivisor(kModelAttr + c, 0);
      glDisableVertexAttribArray(kModelAttr + c);
    }
    ++stats_.instancedBatches;
  }
  ++stats_.drawCalls;
  stats_.objects += static_cast<int>(models.size());
  stats_.triangles += count / 3 * static_cast<int>(models.size());
}

void Renderer::render(Camera& camera, std::span<const DrawItem> items, std::span<const Light> lights) {
  stats_ = {};
  if (gpu::contextGeneration() == 0) return;
  beginCamera(camera, true);

  entries_.clear();
  // Both caches are rebuilt in each call, since a material's keywords may change between frames
  // and its address may be reused.
  programCache_.clear();
  patchProgramCache_.clear();
  const Vec3 forward = camera.forward();
  for (size_t i = 0; i < items.size(); ++i) {
    const DrawItem& it = items[i];
    if (!it.mesh || !(camera.cullingMask & layerBit(it.layer))) continue;
    for (size_t mi = 0; mi < it.materials.size(); ++mi) {
      const Material* m = it.materials[mi].get();
      if (!m) continue;
      // Looked up once per material per frame (the key is built from the keywords).
      auto [cached, fresh] = programCache_.try_emplace(m, nullptr);
      if (fresh) cached->second = shaders_.program(m->shader(), m->keywords());
      ShaderProgram* p = cached->second;
      if (!p) continue;
      int queue = m->renderQueue >= 0 ? m->renderQueue : p->source->queue;
      SurfacePatch* patch = nullptr;
      const int refinement = p->source->surfacePatch && !p->fallback ? refinementFor(camera, *it.mesh, it.model) : 1;
      if (refinement > 1 && (patch = it.mesh->surfacePatch(refinement))) {
        auto [slot, made] = patchProgramCache_.try_emplace(m, nullptr);
        if (made) {
          // The patch needs its own shader variant. If that is missing or a fallback, patch goes
          // back to null and p stays the plain program, so the two always match.
          std::set<std::string> keywords = m->keywords();
          keywords.insert("SURFACE_PATCH");
          slot->second = shaders_.program(m->shader(), keywords);
        }
        if (slot->second && !slot->second->fallback) p = slot->second;
        else patch = nullptr;
      }
      const Vec3 origin{it.model[3][0], it.model[3][1], it.model[3][2]};
      // Entries borrow pointers into items, so they are valid only during this call.
      entries_.push_back({queue, static_cast<int>(mi), static_cast<int>(i), dot(origin - camera.position, forward), p, m,
                          it.mesh, &it.model, patch});
    }
  }
  // Opaque queues group by material slot, program, material and mesh so batches form; later
  // queues keep submission order. A later material slot always draws after an earlier one.
  std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.queue >= kQueueTransparent) {
      if (a.depth != b.depth) return a.depth > b.depth;  // back to front
      return std::tie(a.itemIndex, a.materialIndex) < std::tie(b.itemIndex, b.materialIndex);
    }
    // Pointer order means nothing here; it only brings equal entries side by side for the merging
    // below.
    return std::tie(a.materialIndex, a.program, a.material, a.mesh) < std::tie(b.materialIndex, b.program, b.material, b.mesh);
  });

  uint32_t boundLayer = 0;
  for (size_t i = 0; i < entries_.size();) {
    const Entry& e = entries_[i];
    const uint32_t bit = layerBit(items[static_cast<size_t>(e.itemIndex)].layer);
    size_t j = i + 1;
    // Finds the run [i, j) that shares everything: for A A A B B the first pass draws entries 0 to
    // 2 and the second 3 to 4. Transparent entries go one by one to keep their depth order, and
    // the layer must match because it selects the lights.
    if (settings.instancing && e.queue < kQueueTransparent) {
      while (j < entries_.size() && entries_[j].queue == e.queue && entries_[j].materialIndex == e.materialIndex &&
             entries_[j].program == e.program && entries_[j].material == e.material && entries_[j].mesh == e.mesh &&
             layerBit(items[static_cast<size_t>(entries_[j].itemIndex)].layer) == bit)
        ++j;
    }
    if (boundProgram_ != e.program || boundLayer != bit) {
      setFrameUniforms(*e.program, lights, bit);
      applyState(*e.program->source);
      boundLayer = bit;
    }
    if (boundMaterial_ != e.material) bindMaterial(*e.program, *e.material);
    instanceData_.clear();
    for (size_t k = i; k < j; ++k) instanceData_.push_back(*entries_[k].model);
    drawBatch(*e.program, *e.mesh, e.patch, instanceData_);
    i = j;
  }
  endCamera();
}

// Draws the caller's matrices as given, without layer culling, sorting or surface patches.
void Renderer::drawInstanced(Camera& camera, Mesh& mesh, const Material& material, std::span<const glm::mat4> models,
                             std::span<const Light> lights, bool clear) {
  stats_ = {};
  if (gpu::contextGeneration() == 0) return;
  beginCamera(camera, clear);
  ShaderProgram* p = shaders_.program(material.shader(), material.keywords());
  if (!p) {
    // beginCamera has already run, so its pending resolve and state changes must still be
    // finished.
    endCamera();
    return;
  }
  setFrameUniforms(*p, lights, kAllLayers);
  applyState(*p->source);
  bindMaterial(*p, material);
  drawBatch(*p, mesh, nullptr, models);
  endCamera();
}

std::optional<Image> Renderer::readPixels(Texture* target) {
  if (gpu::contextGeneration() == 0) return std::nullopt;
  if (target) {
    if (!target->isRenderTarget() || !target->readBack()) return std::nullopt;
    return target->image();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  Image img;
  img.width = screen_.width;
  img.height = screen_.height;
  img.pixels.resize(static_cast<size_t>(img.width) * img.height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
  // OpenGL returns the bottom row first, and callers expect the top row first.
  img.flipVertically();
  return img;
}

}  // namespace engine
