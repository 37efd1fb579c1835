/*
 * Converts materials between JSON text and memory, and holds the property lookups with their
 * fallbacks. Loading reads a file under the texture cache's root, parses it and fetches the named
 * textures through that same cache. Parsing is lenient: text that is not a JSON object is
 * rejected, while a malformed entry is skipped and the rest kept. The texture map never holds a
 * null pointer, a rule setTexture keeps and materialToJson relies on when it dereferences entries.
 */
#include "engine/gfx/material.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine {

float Material::getFloat(const std::string& property, float fallback) const {
  // find() instead of operator[], which would insert a missing property and so make hasFloat true.
  auto it = floats_.find(property);
  return it == floats_.end() ? fallback : it->second;
}

ColorRGBA Material::getColor(const std::string& property, ColorRGBA fallback) const {
  auto it = colors_.find(property);
  return it == colors_.end() ? fallback : it->second;
}

void Material::setTexture(const std::string& property, std::shared_ptr<Texture> texture) {
  if (texture)
    textures_[property] = std::move(texture);
  else
    textures_.erase(property);
}

std::shared_ptr<Texture> Material::getTexture(const std::string& property) const {
  auto it = textures_.find(property);
  return it == textures_.end() ? nullptr : it->second;
}

namespace {

// Leaves out untouched on failure, so a malformed offset or scale keeps the material's default.
// The type checks come first because get<float>() throws on a non-number.
bool readVec2(const nlohmann::json& j, Vec2& out) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
  out = {j[0].get<float>(), j[1].get<float>()};
  return true;
}

}  // namespace

std::optional<Material> materialFromJson(std::string_view text, TextureCache& textures) {
  // The false turns off exceptions; a syntax error yields a discarded value instead, tested next.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    log::warning("Material: not a JSON object");
    return std::nullopt;
  }
  // A missing or non-string shader falls back to "lit" without a warning.
  Material m(j.contains("shader") && j["shader"].is_string() ? j["shader"].get<std::string>() : "lit");
  if (auto it = j.find("floats"); it != j.end() && it->is_object())
    for (auto& [k, v] : it->items()) {
      if (v.is_number()) m.setFloat(k, v.get<float>());
      else log::warningf("Material: float {} is not a number", k);
    }
  if (auto it = j.find("colors"); it != j.end() && it->is_object())
    for (auto& [k, v] : it->items()) {
      if (v.is_array() && (v.size() == 3 || v.size() == 4) &&
          std::all_of(v.begin(), v.end(), [](const nlohmann::json& c) { return c.is_number(); })) {
        // Three components mean opaque: [1, 0.5, 0] becomes (1, 0.5, 0, 1).
        m.setColor(k, {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f});
      } else {
        log::warningf("Material: colour {} is not [r, g, b, a]", k);
      }
    }
  if (auto it = j.find("textures"); it != j.end() && it->is_object())
    for (auto& [k, v] : it->items())
      if (v.is_string() && !v.get<std::string>().empty()) m.setTexture(k, textures.load(v.get<std::string>()));
  if (auto it = j.find("mainTextureOffset"); it != j.end() && !readVec2(*it, m.mainTextureOffset))
    log::warning("Material: mainTextureOffset is not [x, y]");
  if (auto it = j.find("mainTextureScale"); it != j.end() && !readVec2(*it, m.mainTextureScale))
    log::warning("Material: mainTextureScale is not [x, y]");
  if (auto it = j.find("keywords"); it != j.end() && it->is_array())
    for (auto& k : *it)
      if (k.is_string()) m.enableKeyword(k.get<std::string>());
  // Only a JSON integer counts; 3000.0 is ignored and the queue stays -1.
  if (auto it = j.find("renderQueue"); it != j.end() && it->is_number_integer()) m.renderQueue = it->get<int>();
  return m;
}

std::string materialToJson(const Material& m) {
  nlohmann::json j;
  j["shader"] = m.shader();
  // Created up front so that a material without floats writes {} rather than leaving the key out.
  j["floats"] = nlohmann::json::object();
  for (auto& [k, v] : m.floats()) j["floats"][k] = v;
  j["colors"] = nlohmann::json::object();
  for (auto& [k, c] : m.colors()) j["colors"][k] = {c.r, c.g, c.b, c.a};
  j["textures"] = nlohmann::json::object();
  for (auto& [k, t] : m.textures()) {
    // The resource path wins over the name. A texture with neither is left out, as there is
    // nothing to load it by.
    if (!t->resourcePath().empty()) j["textures"][k] = t->resourcePath();
    else if (!t->name().empty()) j["textures"][k] = "Textures/" + t->name();
  }
  j["mainTextureOffset"] = {m.mainTextureOffset.x, m.mainTextureOffset.y};
  j["mainTextureScale"] = {m.mainTextureScale.x, m.mainTextureScale.y};
  j["keywords"] = nlohmann::json::array();
  for (auto& k : m.keywords()) j["keywords"].push_back(k);
  // A negative value means the shader's queue; omitting it lets a reload keep the default of -1.
  if (m.renderQueue >= 0) j["renderQueue"] = m.renderQueue;
  return j.dump(2);
}

std::shared_ptr<Material> loadMaterial(const std::string& resourcePath, TextureCache& textures) {
  // The extension is added to the string before joining: "Materials/Spot" reads
  // Materials/Spot.json under the root.
  auto bytes = readFileBytes(textures.root() / (resourcePath + ".json"));
  if (!bytes) {
    log::warningf("Material not found: {}", resourcePath);
    return nullptr;
  }
  auto m = materialFromJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), textures);
  if (!m) {
    log::warningf("Material {} could not be read", resourcePath);
    return nullptr;
  }
  const auto slash = resourcePath.find_last_of('/');
  // "Materials/Spot" gives "Spot"; a path without a slash is used whole.
  m->name = slash == std::string::npos ? resourcePath : resourcePath.substr(slash + 1);
  return std::make_shared<Material>(std::move(*m));
}

}  // namespace engine
