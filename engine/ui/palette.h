#pragma once
// The interface's colours: a soft, light palette with one accent, and the button tints.
#include <optional>
#include <string_view>

#include "common/math.h"

namespace engine::ui::palette {

inline constexpr ColorRGBA kBackground{0.965f, 0.957f, 0.984f, 1};   // page behind panels
inline constexpr ColorRGBA kSurface{1.0f, 1.0f, 1.0f, 1};             // panels and cards
inline constexpr ColorRGBA kSurfaceAlt{0.937f, 0.925f, 0.973f, 1};    // wells, tracks, fields
inline constexpr ColorRGBA kAccent{0.490f, 0.392f, 0.886f, 1};        // primary buttons, fills
inline constexpr ColorRGBA kAccentSoft{0.835f, 0.800f, 0.976f, 1};    // accent tints
inline constexpr ColorRGBA kMint{0.494f, 0.827f, 0.722f, 1};          // positive / secondary
inline constexpr ColorRGBA kPeach{0.996f, 0.710f, 0.612f, 1};         // warm highlight
inline constexpr ColorRGBA kSky{0.463f, 0.694f, 0.961f, 1};           // cool highlight
inline constexpr ColorRGBA kDanger{0.929f, 0.420f, 0.478f, 1};        // delete, close
inline constexpr ColorRGBA kInk{0.176f, 0.161f, 0.247f, 1};           // body text
inline constexpr ColorRGBA kInkSoft{0.478f, 0.459f, 0.557f, 1};       // secondary text, placeholders
inline constexpr ColorRGBA kOnAccent{1.0f, 1.0f, 1.0f, 1};            // text on accent
inline constexpr ColorRGBA kShadow{0.227f, 0.180f, 0.392f, 0.22f};    // soft drop shadows
inline constexpr ColorRGBA kOutline{0.847f, 0.827f, 0.918f, 1};       // hairlines

/// Button tints multiplied into the target graphic's colour.
inline constexpr ColorRGBA kTintNormal{1, 1, 1, 1};
inline constexpr ColorRGBA kTintHighlighted{0.97f, 0.97f, 0.99f, 1};
inline constexpr ColorRGBA kTintPressed{0.80f, 0.78f, 0.86f, 1};
inline constexpr ColorRGBA kTintDisabled{0.78f, 0.78f, 0.80f, 0.5f};

/// A palette colour by name ("accent", "ink", ...), or nothing.
std::optional<ColorRGBA> byName(std::string_view name);

}  // namespace engine::ui::palette
