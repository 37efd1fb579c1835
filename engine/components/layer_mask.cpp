/*
 * Turns the JSON value of a mask field into layer bits, taking the forms in turn: integer, string,
 * then array. A failure puts its reason in r.error and returns false.
 */
#include "engine/components/layer_mask.h"

#include "engine/core/layers.h"

namespace engine {

bool FieldCodec<LayerMask>::read(const nlohmann::json& j, LayerMask& v, FieldReader& r) {
  if (j.is_number_integer()) {
    const auto n = j.get<int64_t>();
    // The range admits signed and unsigned spellings of 32 bits: -2147483648 and 2147483648 both
    // set just bit 31.
    if (n < INT32_MIN || n > UINT32_MAX) return r.error = "layer mask out of range", false;
    v.bits = static_cast<uint32_t>(n);  // -1 reads as every layer
    return true;
  }
  if (j.is_string()) {
    const auto s = j.get<std::string>();
    if (s == "Everything") return v.bits = kAllLayers, true;
    if (s == "Nothing") return v.bits = 0, true;
    return r.error = "expected a layer mask: bits, \"Everything\", \"Nothing\" or a list of layer names", false;
  }
  if (!j.is_array()) return r.error = "expected a layer mask: bits, \"Everything\", \"Nothing\" or a list of layer names", false;
  uint32_t bits = 0;
  for (const auto& name : j) {
    if (!name.is_string()) return r.error = "expected layer names", false;
    const int layer = layerFromName(name.get<std::string>());
    if (layer < 0) return r.error = "no layer is named \"" + name.get<std::string>() + "\"", false;
    bits |= 1u << layer;
  }
  // Stored only after the whole list resolved, so a bad name leaves v untouched; an empty list
  // gives 0.
  v.bits = bits;
  return true;
}

}  // namespace engine
