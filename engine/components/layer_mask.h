#pragma once
// A culling mask as a scene field: an integer of layer bits, "Everything", "Nothing", or a list
// of layer names (["Default", "UI"]); an unknown layer name fails the scene load.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/registry.h"
#include "engine/gfx/camera.h"

namespace engine {

/// Bit n set: layer n is included.
struct LayerMask {
  uint32_t bits = kAllLayers;  ///< default: every layer
  constexpr bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
  constexpr bool operator==(const LayerMask&) const = default;
};

template <>
struct FieldCodec<LayerMask> {
  static bool read(const nlohmann::json& j, LayerMask& v, FieldReader& r);
  static void remap(LayerMask&, const RefRemap&) {}
};

}  // namespace engine
