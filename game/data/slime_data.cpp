/*
 * Supplies the slime record's text forms for logging, the blank record that loading starts from,
 * the fix-up after loading and the light intensity rules. A loader fills a record from Empty() and
 * then runs OnDeserializingMethod(), which relies on IsBeforeVersion() and may rewrite the light
 * kind. ConvertLightIntensity() keeps no state and flags a pair of kinds it has no rule for.
 */
#include "game/data/slime_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace game {

std::string VerToStr(FormatVersion v) { return fmt::format("{}.{}.{}", v.major, v.minor, v.patch); }

std::string SerializableColor::ToString() const { return fmt::format("Color({}, {}, {}, {})", r, g, b, a); }

std::string LightKindName(LightKind kind) {
  switch (kind) {
    case LightKind::Spot:
      return "Spot";
    case LightKind::Directional:
      return "Directional";
    case LightKind::Point:
      return "Point";
    case LightKind::Area:
      return "Area";
    case LightKind::Disc:
      return "Disc";
  }
  // Reached for numbers outside the enumeration, which a file can supply.
  return std::to_string(static_cast<int32_t>(kind));
}

// Clears the fields whose initialisers are not already zero; a new field with a non-zero default
// must be added here.
SlimeData SlimeData::Empty() {
  SlimeData d;
  d.version.reset();
  d.ambientLightColor = {};
  d.textureHue = 0;
  d.applyInitialForces = false;
  d.refractionLevel = 0;
  d.velocityDecay = 0;
  d.stretchFactor = 0;
  d.tightnessFactor = 0;
  d.physicsSpeed = 0;
  d.materialStickiness = 0;
  d.relativeMovementConstraint = 0;
  d.fingerPressStrength = 0;
  d.fingerRadius = 0;
  d.fingerStrength = 0;
  d.bubbleFrequency = 0;
  return d;
}

bool SlimeData::IsBeforeVersion(uint8_t major, uint8_t minor, uint8_t patch) const {
  return VerToNum(version.value_or(FormatVersion{})) < VerToNum({major, minor, patch});
}

void SlimeData::OnDeserializingMethod() {
  const std::string text = VerToStr(version.value_or(FormatVersion{}));
  engine::log::info("SlimeData version: " + text);
  // The error is logged and loading goes on; an absent version counts as 0.0.0 and lands here too.
  if (IsBeforeVersion(1, 4, 0)) engine::log::error("Illegal version: " + text);
  if (IsBeforeVersion(1, 5, 0) && hasLightData) lightType = LightKind::Point;
}

LightConversion ConvertLightIntensity(LightKind recordKind, LightKind liveKind, float intensity,
                                      float distance) {
  if (recordKind == liveKind) return {intensity, true};
  if (recordKind == LightKind::Point && liveKind == LightKind::Directional) {
    // Distance 46 with intensity 1 gives -4 / -4 = 1. Past 50 a positive intensity turns negative
    // and the clamp lifts it to 0.5.
    float v = -4.0f / (distance - 50.0f) * intensity;
    // At distance 50 the rule divides by zero; NaN would reach the light, so it takes the low end.
    if (std::isnan(v)) v = 0.5f;
    return {std::clamp(v, 0.5f, 1.5f), true};
  }
  if (recordKind == LightKind::Directional && liveKind == LightKind::Point) {
    // The inverse factor: distance 46 gives -4 * -0.25 = 1. This direction has no upper limit.
    float v = (distance - 50.0f) * -0.25f * intensity;
    if (std::isnan(v)) v = 0.5f;
    return {std::max(v, 0.5f), true};
  }
  return {intensity, false};
}

std::string UnsupportedLightMessage(LightKind recordKind, LightKind liveKind) {
  return "Unsupported light types: (lightType=" + LightKindName(recordKind) +
         ", l.type=" + LightKindName(liveKind);
}

}  // namespace game
