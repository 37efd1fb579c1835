#pragma once
// Materials: a shader name, named float / colour / texture properties, the main texture's offset
// and scale, and shader keywords. Copies share textures. The JSON resource form is
//   {"shader": "lit", "floats": {"_Glossiness": 0.5}, "colors": {"_Color": [r, g, b, a]},
//    "textures": {"_MainTex": "Textures/Name"}, "mainTextureOffset": [x, y],
//    "mainTextureScale": [x, y], "keywords": ["_EMISSION"]}
// with textures named by resource path without extension.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "common/math.h"
#include "engine/gfx/texture.h"

namespace engine {

/// Render queue of opaque materials; transparent ones use kQueueTransparent.
inline constexpr int kQueueOpaque = 2000;
inline constexpr int kQueueTransparent = 3000;

class Material {
 public:
  explicit Material(std::string shader = "lit") : shader_(std::move(shader)) {}

  std::string name;                 ///< resource name, e.g. "Spot"
  Vec2 mainTextureOffset{0, 0};     ///< uv offset of "_MainTex"
  Vec2 mainTextureScale{1, 1};      ///< uv scale of "_MainTex"
  int renderQueue = -1;             ///< -1: the shader's queue

  const std::string& shader() const { return shader_; }
  void setShader(std::string shader) { shader_ = std::move(shader); }

  void setFloat(const std::string& property, float value) { floats_[property] = value; }
  /// The property's value, or fallback when it is not set.
  float getFloat(const std::string& property, float fallback = 0) const;
  bool hasFloat(const std::string& property) const { return floats_.count(property) != 0; }
  void setColor(const std::string& property, ColorRGBA value) { colors_[property] = value; }
  ColorRGBA getColor(const std::string& property, ColorRGBA fallback = {}) const;
  bool hasColor(const std::string& property) const { return colors_.count(property) != 0; }
  /// Sets (or with nullptr clears) a texture property.
  void setTexture(const std::string& property, std::shared_ptr<Texture> texture);
  std::shared_ptr<Texture> getTexture(const std::string& property) const;
  bool hasTexture(const std::string& property) const { return textures_.count(property) != 0; }

  /// "_Color".
  ColorRGBA color() const { return getColor("_Color"); }
  void setColor(ColorRGBA value) { setColor("_Color", value); }
  /// "_MainTex".
  std::shared_ptr<Texture> mainTexture() const { return getTexture("_MainTex"); }
  void setMainTexture(std::shared_ptr<Texture> t) { setTexture("_MainTex", std::move(t)); }

  void enableKeyword(const std::string& keyword) { keywords_.insert(keyword); }
  void disableKeyword(const std::string& keyword) { keywords_.erase(keyword); }
  /// Enables or disables a keyword.
  void setKeyword(const std::string& keyword, bool on) { on ? enableKeyword(keyword) : disableKeyword(keyword); }
  bool isKeywordEnabled(const std::string& keyword) const { return keywords_.count(keyword) != 0; }
  const std::set<std::string>& keywords() const { return keywords_; }

  const std::map<std::string, float>& floats() const { return floats_; }
  const std::map<std::string, ColorRGBA>& colors() const { return colors_; }
  const std::map<std::string, std::shared_ptr<Texture>>& textures() const { return textures_; }

  /// An independent copy (textures shared, as they are assets).
  std::shared_ptr<Material> copy() const { return std::make_shared<Material>(*this); }

 private:
  std::string shader_;
  std::map<std::string, float> floats_;
  std::map<std::string, ColorRGBA> colors_;
  std::map<std::string, std::shared_ptr<Texture>> textures_;
  std::set<std::string> keywords_;
};

/// Parses the JSON form; textures are loaded through the cache (a missing one is left unset,
/// logged by the cache). nullopt with a log line when the text is not a material.
std::optional<Material> materialFromJson(std::string_view json, TextureCache& textures);
/// The JSON form; textures appear by resource path ("Textures/" + name when made in code).
std::string materialToJson(const Material& material);
/// Loads "Materials/Name" (+ ".json") under the cache's root folder; the name is the file's stem.
std::shared_ptr<Material> loadMaterial(const std::string& resourcePath, TextureCache& textures);

}  // namespace engine
