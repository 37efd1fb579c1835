#pragma once
// A handle to a scene object that outlives it: a slot and the slot's generation.
#include <cstdint>
#include <functional>

namespace engine {

/// Names a scene object across frames; resolves to null once the object is destroyed.
struct ObjectId {
  std::uint32_t slot = 0;        // index into the scene's object table
  std::uint32_t generation = 0;  // 0 never names an object
  constexpr explicit operator bool() const { return generation != 0; }
  constexpr bool operator==(const ObjectId&) const = default;
};

}  // namespace engine

template <>
struct std::hash<engine::ObjectId> {
  std::size_t operator()(const engine::ObjectId& id) const noexcept {
    return std::hash<std::uint64_t>{}((std::uint64_t(id.generation) << 32) | id.slot);
  }
};
