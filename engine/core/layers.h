#pragma once
// The 32 object layers and their names ("Default" is 0, "UI" is 5).
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

constexpr int kLayerCount = 32;

/// The layer with this name, or -1.
int layerFromName(std::string_view name);
/// The layer's name, or "" for an unnamed layer.
const std::string& layerName(int layer);
/// Names a layer (8..31 are free; the built-in names stay).
bool setLayerName(int layer, std::string name);
/// A mask with the named layers' bits set; unknown names are skipped.
unsigned layerMask(std::initializer_list<std::string_view> names);

}  // namespace engine
