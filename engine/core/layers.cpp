/*
 * Maps layer numbers to names and back, and builds bit masks from names. All functions share one
 * table, filled on first use, so a renamed layer is seen by every later lookup.
 */
#include "engine/core/layers.h"

#include <array>

namespace engine {
namespace {

std::array<std::string, kLayerCount>& names() {
  static std::array<std::string, kLayerCount> n = [] {
    std::array<std::string, kLayerCount> a;
    a[0] = "Default";
    a[1] = "TransparentFX";
    a[2] = "Ignore Raycast";
    a[4] = "Water";
    a[5] = "UI";
    return a;
  }();
  return n;
}

// Covers the unnamed 3, 6 and 7 too, so the first layer that can be named is 8.
bool builtIn(int layer) { return layer <= 7; }

}  // namespace

int layerFromName(std::string_view name) {
  // Unnamed layers hold empty strings; without this check an empty name would match layer 3.
  if (name.empty()) return -1;
  for (int i = 0; i < kLayerCount; ++i)
    if (names()[i] == name) return i;
  return -1;
}

const std::string& layerName(int layer) {
  static const std::string none;
  return layer >= 0 && layer < kLayerCount ? names()[layer] : none;
}

bool setLayerName(int layer, std::string name) {
  if (layer < 0 || layer >= kLayerCount || builtIn(layer)) return false;
  names()[layer] = std::move(name);
  return true;
}

unsigned layerMask(std::initializer_list<std::string_view> list) {
  unsigned mask = 0;
  // Unknown names add no bit: "Default" and "UI" give 1 | 32 = 33.
  for (auto n : list)
    if (int l = layerFromName(n); l >= 0) mask |= 1u << l;
  return mask;
}

}  // namespace engine
