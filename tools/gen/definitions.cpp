/*
 * Expands the compact slime source into the lists stored in the built-in definitions file. For
 * each slime a default record is overlaid with its preset, then with its own "set" members, and
 * last with the values derived from its index, hue, tint, light, children, body and sound. Later
 * steps overwrite earlier ones, so their order decides which value wins. The first problem found
 * ends the expansion with an error text and no data. writeDefinitions wraps this with reading and
 * writing, and touches the output only after a full success.
 */
#include "tools/gen/definitions.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/gfx/image.h"
#include "tools/gen/materials.h"
#include "tools/gen/sounds.h"
#include "tools/gen/textures.h"

namespace gen {
namespace {

using Json = nlohmann::ordered_json;
constexpr int kBuiltinCount = 64;

// Keeps four decimals so that the generated text stays short and stable: 128 / 255 = 0.50196...
// becomes 0.502.
double round4(double x) { return std::round(x * 10000.0) / 10000.0; }

Json color(double r, double g, double b, double a) {
  return Json{{"r", round4(r)}, {"g", round4(g)}, {"b", round4(b)}, {"a", round4(a)}};
}

// Turns "#rrggbb" into an opaque colour with channels from 0 to 1. "#ff8000" reads as 0xff8000,
// and the shifts take out 255, 128 and 0, giving r 1, g 0.502, b 0. A wrong length or a missing
// '#' gives nullopt, which callers turn into an error or a fallback.
std::optional<Json> hexColor(const std::string& s) {
  if (s.size() != 7 || s[0] != '#') return std::nullopt;
  unsigned v = 0;
  std::istringstream in(s.substr(1));
  in >> std::hex >> v;
  if (in.fail()) return std::nullopt;
  return color(((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0, 1.0);
}

// at() throws when the array has fewer than three elements, and buildBuiltins catches that as a
// bad source.
Json vec3(const nlohmann::json& a) { return Json{{"x", round4(a.at(0))}, {"y", round4(a.at(1))}, {"z", round4(a.at(2))}}; }

// Integers and floats count as the same kind, so a source may write 1 for a member whose default
// is 0.5. Members whose default is null or an object are refused here, whatever the new value is.
bool sameKind(const Json& a, const nlohmann::json& b) {
  if (a.is_boolean()) return b.is_boolean();
  if (a.is_number()) return b.is_number();
  if (a.is_string()) return b.is_string();
  return false;  // records are set through their own source keys
}

// Copies member overrides onto a record, refusing unknown names and changed types.
std::string applyMembers(Json& rec, const nlohmann::json& members, const std::string& where) {
  for (auto it = members.begin(); it != members.end(); ++it) {
    // This test has to come before rec[...], which would add a missing key to the record.
    if (!rec.contains(it.key())) return fmt::format("{}: unknown member \"{}\"", where, it.key());
    if (!sameKind(rec[it.key()], it.value())) return fmt::format("{}: member \"{}\" has the wrong type", where, it.key());
    // An empty result means success. On an error the members before the bad one are already
    // copied, so the caller must drop the record.
    rec[it.key()] = it.value().is_number_float() ? Json(round4(it.value().get<double>())) : Json(it.value());
  }
  return {};
}

template <class List>
bool contains(const List& list, const std::string& name) {
  for (const auto& x : list)
    if (x == name) return true;
  return false;
}

bool isBodyTexture(const std::string& name) {
  for (const auto& t : bodyTextures())
    if (t.name == name) return true;
  return false;
}

}  // namespace

// Builds the record that presets are laid over. Insertion order is the order in the output file,
// and applyMembers accepts only names present here, so a new member must be added here before a
// source can set it. The value's type also fixes which overrides are allowed.
Json defaultSlimeData() {
  Json d;
  d["version"] = "010500";
  d["slimeType"] = 0;
  d["ambientLightColor"] = color(1, 1, 1, 1);
  d["overrideTextureHue"] = false;
  d["textureHue"] = 0.5;
  d["applyInitialForces"] = true;
  d["refractionLevel"] = 0.5;
  d["MyTexture"] = 0;
  d["SoundIndex"] = 0;
  d["velocityDecay"] = 0.7;
  d["stretchFactor"] = 0.4;
  d["tightnessFactor"] = 0.1;
  d["physicsSpeed"] = 0.5;
  d["materialStickiness"] = 0.6;
  d["relativeMovementConstraint"] = 0.5;
  d["fingerPressStrength"] = 0.5;
  d["isFixedDuringSwipe"] = false;
  d["flipProtectionLevel"] = 0;
  d["fingerRadius"] = 0.2;
  d["fingerStrength"] = 0.5;
  d["isStickyBubble"] = false;
  d["bubbleFrequency"] = 0.5;
  d["audioMove"] = nullptr;
  d["audioStart"] = nullptr;
  d["audioStop"] = nullptr;
  d["movementSoundDecayDuration"] = 0.0;
  d["isStartAudioPlaying"] = false;
  d["hasLightData"] = false;
  d["lightType"] = 0;
  d["lightIntensity"] = 0.0;
  d["lightColor"] = color(0, 0, 0, 0);
  d["lightLocalPos"] = Json{{"x", 0.0}, {"y", 0.0}, {"z", 0.0}};
  d["lightLocalRotation"] = Json{{"x", 0.0}, {"y", 0.0}, {"z", 0.0}, {"w", 0.0}};
  d["slimeMat1"] = nullptr;
  d["slimeMat2"] = nullptr;
  d["childObject"] = "";
  d["childMaterials"] = nullptr;
  d["childCount"] = 0;
  d["allowChild3dRotation"] = false;
  d["childScale"] = 0.0;
  return d;
}

Json childMaterialRecord(const std::string& kind, const std::string& hex) {
  KindSurface s = kindSurface(kind);
  Json m;
  m["name"] = kind;
  // A colour that cannot be read becomes white. buildBuiltins checks its palette colours first, so
  // there the fallback is not reached.
  m["color"] = hexColor(hex).value_or(color(1, 1, 1, 1));
  m["mainTx"] = kind;
  m["normalTx"] = "";
  m["detailAlbedoTx"] = "";
  m["metallicTx"] = "";
  m["smoothness"] = 1.0;  // "_GlossMapScale"
  // Gloss and metallic come from the kind's surface table, so the record agrees with the material
  // that kindMaterial makes for the same kind.
  m["smoothnessMetallic"] = round4(s.glossiness);
  m["metallic"] = round4(s.metallic);
  m["normalScale"] = 1.0;
  m["txOffset"] = Json{{"x", 0.0}, {"y", 0.0}, {"z", 0.0}};
  m["txScale"] = Json{{"x", 1.0}, {"y", 1.0}, {"z", 0.0}};
  m["isEmission"] = false;
  m["emissionColor"] = color(0, 0, 0, 1);
  m["userTexturePng"] = nullptr;
  m["version"] = "010500";
  return m;
}

BuiltinResult buildBuiltins(const nlohmann::json& src) {
  // The body uses at() and get<>() without checks of its own: a missing key or a wrong type
  // throws, and the handler at the end turns it into an error result.
  try {
    const auto& slimes = src.at("slimes");
    // The loop below indexes entries 0 to 63 directly, so the count has to be settled first.
    if (!slimes.is_array() || slimes.size() != kBuiltinCount)
      return {std::nullopt, fmt::format("expected {} slimes, found {}", kBuiltinCount, slimes.size())};
    const auto& presets = src.at("presets");
    const auto& lights = src.at("lights");
    const auto& palettes = src.at("palettes");
    std::vector<std::string> loops = movementLoops();

    Json out;
    out["slimeData"] = Json::array();
    out["SlimeMaterials"] = Json::array();
    out["SlimeSound"] = Json::array();
    Json newColors = Json::array();
    for (const auto& c : src.at("myNewColors")) {
      auto col = hexColor(c.get<std::string>());
      if (!col) return {std::nullopt, "bad colour in myNewColors: " + c.dump()};
      newColors.push_back(*col);
    }
    std::set<std::string> labels;
    for (int i = 0; i < kBuiltinCount; ++i) {
      const auto& s = slimes[i];
      std::string where = fmt::format("slime {}", i);
      std::string label = s.at("label").get<std::string>();
      // insert() reports false in second when the label was already there.
      if (!labels.insert(label).second) return {std::nullopt, where + ": duplicate label " + label};
      Json d = defaultSlimeData();
      std::string err = applyMembers(d, presets.at(s.at("preset").get<std::string>()), where);
      // The slime's own members go on after the preset and so win over it. The const operator[]
      // needs an existing key, hence contains() before it here and for the other optional keys.
      if (err.empty() && s.contains("set")) err = applyMembers(d, s["set"], where);
      if (!err.empty()) return {std::nullopt, err};

      // These are set after the overrides, so a preset cannot break the rule that record i uses
      // entry i of the material and sound lists.
      d["MyTexture"] = i;
      d["SoundIndex"] = i;
      if (s.contains("hue")) {
        d["overrideTextureHue"] = true;
        d["textureHue"] = round4(s["hue"].get<double>());
      } else {
        // Written out rather than left alone, so that the presence of "hue" alone decides this
        // flag even if a preset sets it.
        d["overrideTextureHue"] = false;
      }
      if (s.contains("tint")) {
        auto t = hexColor(s["tint"].get<std::string>());
        if (!t) return {std::nullopt, where + ": bad tint"};
        d["ambientLightColor"] = *t;
      }

      const auto& l = lights.at(s.at("light").get<std::string>());
      auto lc = hexColor(l.at("color").get<std::string>());
      if (!lc) return {std::nullopt, where + ": bad light colour"};
      d["hasLightData"] = true;
      d["lightType"] = 1;  // directional, the scene's light
      d["lightIntensity"] = round4(l.at("intensity").get<double>());
      d["lightColor"] = *lc;
      d["lightLocalPos"] = vec3(l.at("pos"));
      // Euler degrees in x, y, z, as the built-in switching reads them. w = 360 / pi makes the same
      // four numbers, normalised and read as a quaternion (as a full apply does), turn the light by
      // about the same small angles, so the slime shown at start is lit alike either way.
      Json rot = vec3(l.at("euler"));
      // For example, a turn of 10 degrees about x gives x / w = 10 / 114.5916 = 0.0873. A
      // quaternion holds sin(5 degrees) = 0.0872 there, so both readings turn the light by nearly
      // the same angle.
      rot["w"] = round4(360.0 / 3.14159265358979);
      d["lightLocalRotation"] = rot;

      // "children" puts objects into the slime. "materialsOnly" adds just the material records and
      // a scale of 1, leaving childObject and childCount as they were. If both are present,
      // "children" is used.
      if (s.contains("children") || s.contains("materialsOnly")) {
        bool placed = s.contains("children");
        const auto& c = placed ? s["children"] : s["materialsOnly"];
        std::string kind = c.at("kind").get<std::string>();
        if (!contains(objectKinds(), kind)) return {std::nullopt, where + ": unknown kind " + kind};
        Json mats = Json::array();
        for (const auto& hex : palettes.at(c.at("palette").get<std::string>())) {
          if (!hexColor(hex.get<std::string>())) return {std::nullopt, where + ": bad palette colour"};
          // One record is made per palette colour. They share the kind's name and texture and
          // differ in tint, and their number is independent of "count".
          mats.push_back(childMaterialRecord(kind, hex.get<std::string>()));
        }
        d["childMaterials"] = mats;
        d["childScale"] = 1.0;
        if (placed) {
          d["childObject"] = kind;
          d["childCount"] = c.at("count").get<int>();
          d["childScale"] = round4(c.value("scale", 1.0));
          d["allowChild3dRotation"] = c.value("rotate3d", false);
        }
      }

      std::string body = s.at("body").get<std::string>();
      // "Photo" is a special body with its own material name and no entry needed among the body
      // textures. Other names must match one, so "Milky" is looked up as "Slime_Milky".
      std::string material = body == "Photo" ? kPhotoMaterial : "Slime_" + body;
      if (body != "Photo" && !isBodyTexture(material)) return {std::nullopt, where + ": unknown body " + body};
      std::string sound = "SlimeMove_" + s.at("sound").get<std::string>();
      if (!contains(loops, sound)) return {std::nullopt, where + ": unknown sound " + sound};

      // The three lists grow together, after the last check for this slime, so the same index
      // always refers to the same slime.
      out["slimeData"].push_back(d);
      out["SlimeMaterials"].push_back("Materials/" + material);
      out["SlimeSound"].push_back("Sounds/" + sound);
    }
    out["MyNewColors"] = newColors;
    Json names = Json::array();
    for (const auto& s : slimes) names.push_back(s.at("label").get<std::string>());
    out["SlimeLabels"] = names;
    return {out, {}};
  } catch (const nlohmann::json::exception& e) {
    return {std::nullopt, std::string("bad source: ") + e.what()};
  }
}

bool writeDefinitions(const std::string& sourcePath, const std::string& outPath) {
  std::ifstream in(sourcePath);
  // Exceptions are turned off here, so bad JSON comes back as a discarded value that the next test
  // catches. Comments in the source are allowed.
  nlohmann::json src = nlohmann::json::parse(in, nullptr, false, true);
  if (!in || src.is_discarded()) {
    engine::log::errorf("Cannot read definition source {}", sourcePath);
    return false;
  }
  BuiltinResult r = buildBuiltins(src);
  if (!r.data) {
    engine::log::errorf("{}: {}", sourcePath, r.error);
    return false;
  }
  // One slime per line keeps diffs of the generated file readable.
  std::string text = "{\n  \"slimeData\": [\n";
  const auto& list = (*r.data)["slimeData"];
  // Each record is dumped without line breaks, and a comma follows all but the last one, as JSON
  // requires.
  for (size_t i = 0; i < list.size(); ++i) text += "    " + list[i].dump() + (i + 1 < list.size() ? ",\n" : "\n");
  text += "  ],\n";
  // The outer object is written by hand, so a list added in buildBuiltins must also be named here.
  // SlimeLabels comes last and takes no comma, and a key placed after it would need that test
  // changed.
  for (const char* key : {"SlimeMaterials", "SlimeSound", "MyNewColors", "SlimeLabels"})
    text += fmt::format("  \"{}\": {}{}\n", key, (*r.data)[key].dump(), std::string(key) == "SlimeLabels" ? "" : ",");
  text += "}\n";
  if (!engine::writeFileBytesAtomic(outPath, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()))) {
    engine::log::errorf("Cannot write {}", outPath);
    return false;
  }
  return true;
}

}  // namespace gen
