/*
 * Converts a slime definition to indented JSON text and back. One half appends the members in a
 * fixed order to a growing string; the other parses the text into a JSON tree and looks members up
 * by key, so their order in the input does not matter. Both halves spell out the key names
 * separately, and a key changed in only one of them is read as missing without an error. Reading
 * starts from an empty definition, stops at the first bad value and returns either the whole
 * definition or an error message.
 */
#include "game/data/slime_json.h"

#include "common/math.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "common/math.h"
#include "game/data/slime_file.h"

namespace game {
namespace {

// ---------------------------------------------------------------------------------------------
// Printing

class Printer {
 public:
  // The text built so far. The printing methods only append, so the order of the calls is the
  // order of the output.
  std::string out;

  void slime(const SlimeData& d) {
    out += "{\n";
    const char* ind = "  ";
    // clang-format off
    key(ind, "version"); version(d.version); next();
    // Enumerations are written as their numbers, which is what JsonReader::enumeration takes, so
    // renumbering an enumerator changes the meaning of stored text.
    key(ind, "slimeType"); integer(static_cast<int32_t>(d.slimeType)); next();
    key(ind, "ambientLightColor"); color(d.ambientLightColor); next();
    key(ind, "overrideTextureHue"); boolean(d.overrideTextureHue); next();
    key(ind, "textureHue"); number(d.textureHue); next();
    key(ind, "applyInitialForces"); boolean(d.applyInitialForces); next();
    key(ind, "refractionLevel"); number(d.refractionLevel); next();
    key(ind, "MyTexture"); integer(d.MyTexture); next();
    key(ind, "SoundIndex"); integer(d.SoundIndex); next();
    key(ind, "velocityDecay"); number(d.velocityDecay); next();
    key(ind, "stretchFactor"); number(d.stretchFactor); next();
    key(ind, "tightnessFactor"); number(d.tightnessFactor); next();
    key(ind, "physicsSpeed"); number(d.physicsSpeed); next();
    key(ind, "materialStickiness"); number(d.materialStickiness); next();
    key(ind, "relativeMovementConstraint"); number(d.relativeMovementConstraint); next();
    key(ind, "fingerPressStrength"); number(d.fingerPressStrength); next();
    key(ind, "isFixedDuringSwipe"); boolean(d.isFixedDuringSwipe); next();
    key(ind, "flipProtectionLevel"); integer(static_cast<int32_t>(d.flipProtectionLevel)); next();
    key(ind, "fingerRadius"); number(d.fingerRadius); next();
    key(ind, "fingerStrength"); number(d.fingerStrength); next();
    key(ind, "isStickyBubble"); boolean(d.isStickyBubble); next();
    key(ind, "bubbleFrequency"); number(d.bubbleFrequency); next();
    // The three audio members are written as a fixed null, and JsonReader::slime does not look
    // them up, so whatever the input holds under these keys is ignored.
    key(ind, "audioMove"); out += "null"; next();
    key(ind, "audioStart"); out += "null"; next();
    key(ind, "audioStop"); out += "null"; next();
    key(ind, "movementSoundDecayDuration"); number(d.movementSoundDecayDuration); next();
    key(ind, "isStartAudioPlaying"); boolean(d.isStartAudioPlaying); next();
    key(ind, "hasLightData"); boolean(d.hasLightData); next();
    key(ind, "lightType"); integer(static_cast<int32_t>(d.lightType)); next();
    key(ind, "lightIntensity"); number(d.lightIntensity); next();
    key(ind, "lightColor"); color(d.lightColor); next();
    key(ind, "lightLocalPos"); vector3(d.lightLocalPos); next();
    key(ind, "lightLocalRotation"); quaternion(d.lightLocalRotation); next();
    key(ind, "slimeMat1"); material(d.slimeMat1, ind); next();
    key(ind, "slimeMat2"); material(d.slimeMat2, ind); next();
    key(ind, "childObject"); text(d.childObject); next();
    // clang-format on
    key(ind, "childMaterials");
    // A missing list and an empty one are different values: null reads back as no list, [] as a
    // list with no materials.
    if (!d.childMaterials) {
      out += "null";
    } else if (d.childMaterials->empty()) {
      out += "[]";
    } else {
      out += "[\n";
      for (std::size_t i = 0; i < d.childMaterials->size(); ++i) {
        out += "    ";
        material((*d.childMaterials)[i], "    ");
        // JSON allows no comma after the last element: with three entries, i = 0 and i = 1 get one
        // and i = 2 gets only the line break.
        out += i + 1 < d.childMaterials->size() ? ",\n" : "\n";
      }
      out += "  ]";
    }
    next();
    key(ind, "childCount");
    integer(d.childCount);
    next();
    key(ind, "allowChild3dRotation");
    boolean(d.allowChild3dRotation);
    next();
    key(ind, "childScale");
    number(d.childScale);
    // Closes the object without next(), since a comma may not follow the last member. A member
    // added after childScale needs a next() before it.
    out += "\n}\n";
  }

 private:
  void next() { out += ",\n"; }
  // The key is copied without escaping, so it must hold no quote, backslash or control character.
  void key(std::string_view indent, std::string_view k) {
    out += indent;
    out += '"';
    out += k;
    out += "\": ";
  }
  void boolean(bool b) { out += b ? "true" : "false"; }
  void integer(int64_t v) { fmt::format_to(std::back_inserter(out), "{}", v); }
  // JSON has no number form for NaN and the infinities, so they become quoted words, which
  // JsonReader::number accepts in exactly this spelling.
  void number(float f) {
    if (std::isnan(f)) {
      out += "\"NaN\"";
    } else if (std::isinf(f)) {
      out += f > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    } else {
      char buf[32];
      // With no format given, to_chars picks the shortest digits that identify the float, so 0.1f
      // prints as 0.1, and it ignores the locale. Such a result needs at most 15 characters, as in
      // -1.17549435e-38, so the buffer has room to spare.
      auto r = std::to_chars(buf, buf + sizeof buf, f);
      out.append(buf, r.ptr);
    }
  }
  // Writes two digits per byte, high half first and without separators: the bytes 0x0A 0xFF become
  // "0aff".
  void hex(const uint8_t* p, std::size_t n) {
    static constexpr char digits[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < n; ++i) {
      out += digits[p[i] >> 4];
      out += digits[p[i] & 15];
    }
    out += '"';
  }
  // Joins major, minor and patch into one hex string, so 1, 2, 3 is written as "010203".
  void version(const std::optional<FormatVersion>& v) {
    if (!v) {
      out += "null";
      return;
    }
    const uint8_t b[3] = {v->major, v->minor, v->patch};
    hex(b, 3);
  }
  // Walks the string one character at a time and keeps the output valid UTF-8 even when the input
  // is not, because the JSON parser refuses text with malformed sequences.
  void text(const std::optional<std::string>& s) {
    if (!s) {
      out += "null";
      return;
    }
    out += '"';
    const auto& t = *s;
    for (std::size_t i = 0; i < t.size();) {
      auto c = static_cast<unsigned char>(t[i]);
      if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
        ++i;
      } else if (c < 0x20) {
        fmt::format_to(std::back_inserter(out), "\\u{:04x}", c);
        ++i;
      } else if (c < 0x80) {
        out += static_cast<char>(c);
        ++i;
      } else {
        std::size_t n = utf8Length(t, i);
        if (n == 0) {
          out += "\xEF\xBF\xBD";  // U+FFFD for a malformed sequence
          // Steps over one byte only, so a good character after a stray lead byte survives: C3 41
          // gives U+FFFD followed by A.
          ++i;
        } else {
          out.append(t, i, n);
          i += n;
        }
      }
    }
    out += '"';
  }
  // Length of the well-formed UTF-8 sequence at i, or 0.
  static std::size_t utf8Length(const std::string& t, std::size_t i) {
    auto c = static_cast<unsigned char>(t[i]);
    // The top bits of the lead byte tell the length: 110 means two bytes, 1110 three, 11110 four.
    // A continuation byte in this place matches none of them and gives 0.
    std::size_t n = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // Must come before the loop, which reads up to t[i + n - 1].
    if (n == 0 || i + n > t.size()) return 0;
    // Drops the length bits: the mask is 0x1F for two bytes, 0x0F for three and 0x07 for four. For
    // E2 82 AC, cp starts as 2, becomes 0x82 and ends as 0x20AC.
    uint32_t cp = c & (0x3F >> (n - 1));
    for (std::size_t k = 1; k < n; ++k) {
      auto d = static_cast<unsigned char>(t[i + k]);
      if ((d & 0xC0) != 0x80) return 0;
      cp = (cp << 6) | (d & 0x3F);
    }
    // The smallest code point that needs n bytes, indexed by n. It rejects overlong forms: C0 80
    // decodes to 0, which is below 0x80. The test below also refuses surrogates and values past
    // the end of Unicode.
    static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
  }
  void color(const SerializableColor& c) {
    out += "{\"r\": ";
    number(c.r);
    out += ", \"g\": ";
    number(c.g);
    out += ", \"b\": ";
    number(c.b);
    out += ", \"a\": ";
    number(c.a);
    out += '}';
  }
  void vector3(const SerializableVector3& v) {
    out += "{\"x\": ";
    number(v.x);
    out += ", \"y\": ";
    number(v.y);
    out += ", \"z\": ";
    number(v.z);
    out += '}';
  }
  void quaternion(const SerializableQuaternion& q) {
    out += "{\"x\": ";
    number(q.x);
    out += ", \"y\": ";
    number(q.y);
    out += ", \"z\": ";
    number(q.z);
    out += ", \"w\": ";
    number(q.w);
    out += '}';
  }
  // The parameter outer is the indentation of the line the object opens on; members go two spaces
  // deeper and the closing brace returns to it. No line break follows the brace, because the
  // caller adds the comma or line end.
  void material(const std::optional<MaterialData>& m, std::string_view outer) {
    if (!m) {
      out += "null";
      return;
    }
    std::string ind = std::string(outer) + "  ";
    out += "{\n";
    // clang-format off
    key(ind, "name"); text(m->name); next();
    key(ind, "color"); color(m->color); next();
    key(ind, "mainTx"); text(m->mainTx); next();
    key(ind, "normalTx"); text(m->normalTx); next();
    key(ind, "detailAlbedoTx"); text(m->detailAlbedoTx); next();
    key(ind, "metallicTx"); text(m->metallicTx); next();
    key(ind, "smoothness"); number(m->smoothness); next();
    key(ind, "smoothnessMetallic"); number(m->smoothnessMetallic); next();
    key(ind, "metallic"); number(m->metallic); next();
    key(ind, "normalScale"); number(m->normalScale); next();
    key(ind, "txOffset"); vector3(m->txOffset); next();
    key(ind, "txScale"); vector3(m->txScale); next();
    key(ind, "isEmission"); boolean(m->isEmission); next();
    key(ind, "emissionColor"); color(m->emissionColor); next();
    // clang-format on
    key(ind, "userTexturePng");
    if (m->userTexturePng)
      hex(m->userTexturePng->data(), m->userTexturePng->size());
    else
      out += "null";
    next();
    key(ind, "version");
    version(m->version);
    out += '\n';
    out += outer;
    out += '}';
  }
};

// ---------------------------------------------------------------------------------------------
// Parsing

using Json = nlohmann::json;

// Fills a definition from a parsed JSON tree. Its reading methods return true to carry on and
// false once error is set. A missing key is not an error: plain values keep what they held, while
// optional ones are reset. Use a new reader for each document, since error is not cleared.
class JsonReader {
 public:
  std::string error;

  bool slime(const Json& j, SlimeData& d) {
    if (!j.is_object()) return fail("", "an object");
    path_ = "";
    // The && chain stops at the first failure and leaves d partly filled, so the caller must drop
    // d when this returns false.
    return version(j, "version", d.version) && enumeration(j, "slimeType", d.slimeType) &&
           color(j, "ambientLightColor", d.ambientLightColor) &&
           boolean(j, "overrideTextureHue", d.overrideTextureHue) && number(j, "textureHue", d.textureHue) &&
           boolean(j, "applyInitialForces", d.applyInitialForces) &&
           number(j, "refractionLevel", d.refractionLevel) && integer(j, "MyTexture", d.MyTexture) &&
           integer(j, "SoundIndex", d.SoundIndex) && number(j, "velocityDecay", d.velocityDecay) &&
           number(j, "stretchFactor", d.stretchFactor) && number(j, "tightnessFactor", d.tightnessFactor) &&
           number(j, "physicsSpeed", d.physicsSpeed) &&
           number(j, "materialStickiness", d.materialStickiness) &&
           number(j, "relativeMovementConstraint", d.relativeMovementConstraint) &&
           number(j, "fingerPressStrength", d.fingerPressStrength) &&
           boolean(j, "isFixedDuringSwipe", d.isFixedDuringSwipe) &&
           enumeration(j, "flipProtectionLevel", d.flipProtectionLevel) &&
           number(j, "fingerRadius", d.fingerRadius) && number(j, "fingerStrength", d.fingerStrength) &&
           boolean(j, "isStickyBubble", d.isStickyBubble) &&
           number(j, "bubbleFrequency", d.bubbleFrequency) &&
           number(j, "movementSoundDecayDuration", d.movementSoundDecayDuration) &&
           boolean(j, "isStartAudioPlaying", d.isStartAudioPlaying) &&
           boolean(j, "hasLightData", d.hasLightData) && enumeration(j, "lightType", d.lightType) &&
           number(j, "lightIntensity", d.lightIntensity) && color(j, "lightColor", d.lightColor) &&
           vector3(j, "lightLocalPos", d.lightLocalPos) &&
           quaternion(j, "lightLocalRotation", d.lightLocalRotation) &&
           material(j, "slimeMat1", d.slimeMat1) && material(j, "slimeMat2", d.slimeMat2) &&
           text(j, "childObject", d.childObject) && materials(j, "childMaterials", d.childMaterials) &&
           integer(j, "childCount", d.childCount) &&
           boolean(j, "allowChild3dRotation", d.allowChild3dRotation) &&
           number(j, "childScale", d.childScale);
  }

 private:
  // Keeps only the first message and returns false, so callers can return its result directly.
  // With path_ "childMaterials[2]." and key "metallic", the message starts with
  // "childMaterials[2].metallic" must be.
  bool fail(std::string_view key, std::string_view expected) {
    if (error.empty()) error = fmt::format("\"{}{}\" must be {}", path_, key, expected);
    return false;
  }
  // Returns nullptr only when the key is absent; a key holding JSON null gives a valid pointer.
  // The pointer refers into j and must not outlive it.
  static const Json* find(const Json& j, std::string_view key) {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
  }
  bool boolean(const Json& j, std::string_view key, bool& out) {
    const Json* v = find(j, key);
    if (!v) return true;
    // No conversion takes place: 0, 1, "true" and an explicit null all fail here.
    if (!v->is_boolean()) return fail(key, "true or false");
    out = v->get<bool>();
    return true;
  }
  bool integer(const Json& j, std::string_view key, int32_t& out) {
    const Json* v = find(j, key);
    if (!v) return true;
    // The parser treats a number with a fraction or exponent as floating point, so 3.0 is refused
    // although it is whole.
    if (v->is_number_integer()) {
      auto n = v->get<int64_t>();
      if (n >= INT32_MIN && n <= INT32_MAX) {
        out = static_cast<int32_t>(n);
        return true;
      }
    }
    return fail(key, "a 32-bit integer");
  }
  template <typename E>
  bool enumeration(const Json& j, std::string_view key, E& out) {
    // Starts from the present value, because integer() leaves n alone when the key is missing and
    // the cast then restores the same enumerator. A number that is read is not compared with the
    // known enumerators.
    int32_t n = static_cast<int32_t>(out);
    if (!integer(j, key, n)) return false;
    out = static_cast<E>(n);
    return true;
  }
  bool number(const Json& j, std::string_view key, float& out) {
    const Json* v = find(j, key);
    if (!v) return true;
    if (v->is_number()) {
      const double d = v->get<double>();
      // The check has to precede the cast, since converting a double outside the range of float is
      // undefined behaviour.
      if (!fitsFloat(d)) return fail(key, "a number in single-precision range");
      out = static_cast<float>(d);
      return true;
    }
    if (v->is_string()) {
      const auto& s = v->get_ref<const std::string&>();
      // The comma operator assigns first and then returns true; the same form is used for the
      // resets below.
      if (s == "NaN") return out = NAN, true;
      if (s == "Infinity") return out = INFINITY, true;
      if (s == "-Infinity") return out = -INFINITY, true;
    }
    return fail(key, "a number");
  }
  bool text(const Json& j, std::string_view key, std::optional<std::string>& out) {
    const Json* v = find(j, key);
    if (!v || v->is_null()) return out.reset(), true;
    if (!v->is_string()) return fail(key, "a string or null");
    // What a slime file can hold, so whatever is written here reads back.
    if (v->get_ref<const std::string&>().size() > SlimeStreamLimits().maxStringBytes)
      return fail(key, "a string of at most 1 MiB");
    out = v->get<std::string>();
    return true;
  }
  bool hexBytes(const Json& j, std::string_view key, std::optional<std::vector<uint8_t>>& out) {
    const Json* v = find(j, key);
    if (!v || v->is_null()) return out.reset(), true;
    if (!v->is_string()) return fail(key, "lower-case hex text or null");
    const auto& s = v->get_ref<const std::string&>();
    if (s.size() % 2 != 0) return fail(key, "hex text of even length");
    // Decodes into a local buffer, so out keeps its old value if a later digit is bad.
    std::vector<uint8_t> b(s.size() / 2);
    for (std::size_t i = 0; i < b.size(); ++i) {
      auto r = std::from_chars(s.data() + 2 * i, s.data() + 2 * i + 2, b[i], 16);
      // The end pointer must be checked too: for "1g" from_chars succeeds after one digit and
      // stops at the g. Two hex digits reach at most 255, so a byte cannot overflow.
      if (r.ec != std::errc() || r.ptr != s.data() + 2 * i + 2) return fail(key, "hex text");
    }
    out = std::move(b);
    return true;
  }
  bool version(const Json& j, std::string_view key, std::optional<FormatVersion>& out) {
    std::optional<std::vector<uint8_t>> b;
    if (!find(j, key)) return out.reset(), true;
    if (!hexBytes(j, key, b)) return false;
    if (!b) return out.reset(), true;
    if (b->size() != 3) return fail(key, "three bytes in hex");
    out = FormatVersion{(*b)[0], (*b)[1], (*b)[2]};
    return true;
  }
  // Reads an object of named floats through pointers to their targets. Components left out keep
  // their values, so {"r": 1} changes only r; unknown names are ignored.
  bool floats(const Json& j, std::string_view key,
              std::initializer_list<std::pair<const char*, float*>> fields) {
    const Json* v = find(j, key);
    if (!v) return true;
    if (!v->is_object()) return fail(key, "an object");
    for (auto [name, dst] : fields) {
      if (!number(*v, name, *dst)) return false;
    }
    return true;
  }
  bool color(const Json& j, std::string_view key, SerializableColor& c) {
    return floats(j, key, {{"r", &c.r}, {"g", &c.g}, {"b", &c.b}, {"a", &c.a}});
  }
  bool vector3(const Json& j, std::string_view key, SerializableVector3& v) {
    return floats(j, key, {{"x", &v.x}, {"y", &v.y}, {"z", &v.z}});
  }
  bool quaternion(const Json& j, std::string_view key, SerializableQuaternion& q) {
    return floats(j, key, {{"x", &q.x}, {"y", &q.y}, {"z", &q.z}, {"w", &q.w}});
  }
  bool materialObject(const Json& v, std::string_view key, std::optional<MaterialData>& out) {
    if (v.is_null()) return out.reset(), true;
    if (!v.is_object()) return fail(key, "an object or null");
    std::string saved = path_;
    // Extends the prefix used in messages, for example to "slimeMat1.", while the members of this
    // material are read.
    path_ += std::string(key) + ".";
    // Starts from a fresh MaterialData, so plain members missing in the JSON get its defaults and
    // not values from an earlier material.
    auto& m = out.emplace();
    bool ok = text(v, "name", m.name) && color(v, "color", m.color) && text(v, "mainTx", m.mainTx) &&
              text(v, "normalTx", m.normalTx) && text(v, "detailAlbedoTx", m.detailAlbedoTx) &&
              text(v, "metallicTx", m.metallicTx) && number(v, "smoothness", m.smoothness) &&
              number(v, "smoothnessMetallic", m.smoothnessMetallic) && number(v, "metallic", m.metallic) &&
              number(v, "normalScale", m.normalScale) && vector3(v, "txOffset", m.txOffset) &&
              vector3(v, "txScale", m.txScale) && boolean(v, "isEmission", m.isEmission) &&
              color(v, "emissionColor", m.emissionColor) && hexBytes(v, "userTexturePng", m.userTexturePng) &&
              version(v, "version", m.version);
    // Runs on success and failure alike, as ok is held back until here. Without it, messages about
    // later members would carry this material's prefix.
    path_ = saved;
    return ok;
  }
  bool material(const Json& j, std::string_view key, std::optional<MaterialData>& out) {
    const Json* v = find(j, key);
    // A missing material means the same as null.
    if (!v) return out.reset(), true;
    return materialObject(*v, key, out);
  }
  bool materials(const Json& j, std::string_view key,
                 std::optional<std::vector<std::optional<MaterialData>>>& out) {
    const Json* v = find(j, key);
    if (!v || v->is_null()) return out.reset(), true;
    if (!v->is_array()) return fail(key, "an array or null");
    // Checked before the reserve, and with the same limit the slime file reader uses for material
    // arrays.
    if (v->size() > MAX_CHILD_MATERIALS)
      return fail(key, fmt::format("at most {} materials", MAX_CHILD_MATERIALS));
    auto& list = out.emplace();
    list.reserve(v->size());
    for (std::size_t i = 0; i < v->size(); ++i) {
      // Each element is added as an empty optional and filled in place; a null entry stays empty,
      // so the positions match those in the JSON. The index goes into the key for messages.
      if (!materialObject((*v)[i], fmt::format("{}[{}]", key, i), list.emplace_back())) return false;
    }
    return true;
  }

  // Prefix for keys in messages: empty at the top level, otherwise the enclosing material's key
  // and a dot.
  std::string path_;
};

}  // namespace

std::string SlimeDataToJson(const SlimeData& data) {
  Printer p;
  p.out.reserve(4096);
  p.slime(data);
  // The move is needed because out is a member of p, not a local variable, and would otherwise be
  // copied.
  return std::move(p.out);
}

SlimeJsonResult SlimeDataFromJson(std::string_view text) {
  // The last two arguments mean no callback and no exceptions: bad syntax yields a discarded
  // value, which has to be tested before j is used.
  Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) return {std::nullopt, "the text is not valid JSON"};
  JsonReader r;
  // Supplies the values for plain members that the text leaves out.
  SlimeData d = SlimeData::Empty();
  if (!r.slime(j, d)) return {std::nullopt, r.error};
  return {std::move(d), {}};
}

}  // namespace game
