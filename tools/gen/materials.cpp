/*
 * Builds the material files for the embedded objects, the slime bodies and the spot, and writes
 * them under Materials/. A common function lays out the shared fields, small tables supply the
 * surface values by name, and the body and spot variants add the floats that their shaders need.
 * The builders return JSON without touching the disk, and writeMaterials goes through the lists of
 * kinds and body textures and saves the results.
 */
#include "tools/gen/materials.h"

#include <filesystem>
#include <map>

#include "engine/core/log.h"
#include "engine/gfx/image.h"
#include "tools/gen/textures.h"

namespace gen {
namespace {

using Json = nlohmann::ordered_json;

// The texture is named relative to the resource root and without an extension, so "Spot" becomes
// "Textures/Spot".
Json material(const std::string& shader, double gloss, double metallic, const std::string& texture) {
  Json m;
  m["shader"] = shader;
  m["floats"] = Json{{"_Glossiness", gloss}, {"_Metallic", metallic}, {"_BumpScale", 1.0}, {"_GlossMapScale", 1.0}};
  m["colors"] = Json{{"_Color", {1, 1, 1, 1}}, {"_EmissionColor", {0, 0, 0, 1}}};
  m["textures"] = Json{{"_MainTex", "Textures/" + texture}};
  m["mainTextureOffset"] = {0, 0};
  m["mainTextureScale"] = {1, 1};
  m["keywords"] = Json::array();
  return m;
}

bool writeJson(const std::filesystem::path& path, const Json& j) {
  std::string text = j.dump(2) + "\n";
  if (engine::writeFileBytesAtomic(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())))
    return true;
  engine::log::errorf("Cannot write {}", path.string());
  return false;
}

}  // namespace

KindSurface kindSurface(const std::string& kind) {
  static const std::map<std::string, KindSurface> table = {
      {"Beads", {0.85, 0.0}},  {"FoamBalls", {0.25, 0.0}}, {"Glitter", {0.95, 0.85}},
      {"Stars", {0.8, 0.5}},   {"Hearts", {0.75, 0.0}},    {"FruitSlices", {0.6, 0.0}},
      {"Sprinkles", {0.5, 0.0}}, {"Star3D", {0.9, 0.6}},   {"Pearls", {0.9, 0.2}},
  };
  // find() leaves the const table alone and lets an unlisted kind get the default surface, so a
  // new kind works before it has a row here.
  auto it = table.find(kind);
  return it == table.end() ? KindSurface{} : it->second;
}

Json kindMaterial(const std::string& kind) {
  KindSurface s = kindSurface(kind);
  return material("lit", s.glossiness, s.metallic, kind);
}

namespace {

// How each body texture's jelly catches the light: glassy, creamy, pearly, metallic; the creamy and
// fluffy ones are softer but still wet.
struct BodySurface {
  // The table rows below fill these fields by position, so reordering them or inserting one would
  // silently shift the values. In the "Slime_Metallic" row the second value, 0.8, is metallic and
  // the sixth, 0.75, is env.
  double gloss = 0.85, metallic = 0.0, specular = 1.0, sheen = 0.08, rim = 0.25, env = 0.35, wrap = 0.4;
};

BodySurface bodySurface(const std::string& texture) {
  static const std::map<std::string, BodySurface> table = {
      {"Slime_Clear", {0.93, 0.0, 1.25, 0.1, 0.45, 0.55, 0.5}},
      {"Slime_Ocean", {0.92, 0.0, 1.2, 0.1, 0.35, 0.45, 0.45}},
      {"Slime_Honey", {0.95, 0.0, 1.3, 0.1, 0.3, 0.45, 0.4}},
      {"Slime_Neon", {0.92, 0.0, 1.2, 0.06, 0.3, 0.3, 0.35}},
      {"Slime_Galaxy", {0.92, 0.0, 1.2, 0.06, 0.3, 0.35, 0.35}},
      {"Slime_Glitter", {0.9, 0.15, 1.2, 0.08, 0.3, 0.4, 0.4}},
      {"Slime_Fluffy", {0.78, 0.0, 0.85, 0.08, 0.3, 0.34, 0.6}},
      {"Slime_Cloudy", {0.8, 0.0, 0.9, 0.08, 0.3, 0.35, 0.55}},
      {"Slime_Butter", {0.8, 0.0, 0.9, 0.08, 0.3, 0.35, 0.55}},
      {"Slime_Pastel", {0.82, 0.0, 0.95, 0.08, 0.3, 0.36, 0.5}},
      {"Slime_Milky", {0.84, 0.0, 1.0, 0.08, 0.3, 0.38, 0.5}},
      {"Slime_Pearl", {0.88, 0.3, 1.1, 0.08, 0.4, 0.5, 0.45}},
      {"Slime_Holographic", {0.9, 0.3, 1.2, 0.08, 0.35, 0.45, 0.4}},
      {"Slime_Metallic", {0.9, 0.8, 1.3, 0.08, 0.2, 0.75, 0.35}},
  };
  auto it = table.find(texture);
  // A body texture without a row gets the field defaults above, so changing those also changes
  // each unlisted body.
  return it == table.end() ? BodySurface{} : it->second;
}

}  // namespace

Json bodyMaterial(const std::string& texture) {
  BodySurface s = bodySurface(texture);
  Json m = material("slime", s.gloss, s.metallic, texture);
  // These extra floats are added after the common ones. Changing a value also changes the
  // generated file, which a test compares with the committed copy.
  m["floats"]["_SpecularStrength"] = s.specular;
  m["floats"]["_SheenStrength"] = s.sheen;
  m["floats"]["_RimStrength"] = s.rim;
  m["floats"]["_EnvStrength"] = s.env;
  m["floats"]["_Wrap"] = s.wrap;
  return m;
}

Json spotMaterial() {
  Json m = material("transparent", 0.0, 0.0, "Spot");
  m["floats"]["_AlphaFactor"] = 1.0;
  return m;
}

bool writeMaterials(const std::string& root) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(root) / "Materials";
  // With an error code the call reports failure instead of throwing. A folder that already exists
  // is not an error.
  std::error_code ec;
  fs::create_directories(dir, ec);
  bool ok = !ec;
  // writeJson comes before && ok, so one failed file does not stop the others from being written.
  for (const auto& k : objectKinds()) ok = writeJson(dir / (k + ".json"), kindMaterial(k)) && ok;
  for (const auto& t : bodyTextures()) ok = writeJson(dir / (t.name + ".json"), bodyMaterial(t.name)) && ok;
  // The photo body is not taken from the texture list. Its material borrows the surface and the
  // texture name of "Slime_Milky".
  ok = writeJson(dir / (std::string(kPhotoMaterial) + ".json"), bodyMaterial("Slime_Milky")) && ok;
  ok = writeJson(dir / "Spot.json", spotMaterial()) && ok;
  return ok;
}

}  // namespace gen
