#pragma once
// The slime definition record, its material and value records, enumerations and version numbers.
// Records are plain data; capture from and apply to the live controller live with the controller.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/math.h"

namespace game {

/// A format version: major, minor, patch, one byte each.
struct FormatVersion {
  uint8_t major = 0;
  uint8_t minor = 0;
  uint8_t patch = 0;
  constexpr bool operator==(const FormatVersion&) const = default;
};

/// The version this system writes (1.5.0).
inline constexpr FormatVersion CURRENT_VERSION{1, 5, 0};

/// major × 65536 + minor × 256 + patch; for ordering versions.
constexpr int64_t VerToNum(FormatVersion v) {
  return static_cast<int64_t>(v.major) * 65536 + static_cast<int64_t>(v.minor) * 256 + v.patch;
}
/// "major.minor.patch" in decimal ("1.5.0").
std::string VerToStr(FormatVersion v);

/// Colour as stored in slime files.
struct SerializableColor {
  float r = 0, g = 0, b = 0, a = 0;
  constexpr bool operator==(const SerializableColor&) const = default;
  static constexpr SerializableColor From(ColorRGBA c) { return {c.r, c.g, c.b, c.a}; }
  constexpr ColorRGBA ToColor() const { return {r, g, b, a}; }
  /// "Color(r, g, b, a)", for log lines.
  std::string ToString() const;
};

/// Vector as stored in slime files.
struct SerializableVector3 {
  float x = 0, y = 0, z = 0;
  constexpr bool operator==(const SerializableVector3&) const = default;
  static constexpr SerializableVector3 From(Vec3 v) { return {v.x, v.y, v.z}; }
  /// From a 2D vector: z = 0.
  static constexpr SerializableVector3 From(Vec2 v) { return {v.x, v.y, 0}; }
  constexpr Vec3 ToVec3() const { return {x, y, z}; }
  /// Drops z.
  constexpr Vec2 ToVec2() const { return {x, y}; }
};

/// Rotation as stored in slime files (x, y, z, w).
struct SerializableQuaternion {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr bool operator==(const SerializableQuaternion&) const = default;
  static constexpr SerializableQuaternion From(Quat q) { return {q.x, q.y, q.z, q.w}; }
  constexpr Quat ToQuat() const { return {x, y, z, w}; }
};

/// Kind tag of a slime; stored, never read.
enum class SlimeType : int32_t { None = 0, Yukhy = 1, Soft = 2 };

/// Triangle-flip protection of the finger rule.
enum class FlipProtectionLevel : int32_t { None = 0, Low = 50, Med = 75, High = 100 };

/// Kind of light a definition's light values were made for.
enum class LightKind : int32_t { Spot = 0, Directional = 1, Point = 2, Area = 3, Disc = 4 };

/// "Spot", "Directional", "Point", "Area", "Disc"; the number in decimal for any other value.
std::string LightKindName(LightKind kind);

/// A sound reference of the file format; declared by the format, never created or read back.
struct AudioSourceData {
  std::optional<std::string> clipName;
  float pitch = 0;
  std::optional<FormatVersion> version;
};

/// Stored form of one material of the embedded objects. All fields start zero or absent.
struct MaterialData {
  std::optional<std::string> name;                     // resource material under "Materials/"
  SerializableColor color;                             // main colour
  std::optional<std::string> mainTx;                   // main texture name; empty = none
  std::optional<std::string> normalTx;                 // normal map name; empty = none
  std::optional<std::string> detailAlbedoTx;           // detail texture name; empty = none
  std::optional<std::string> metallicTx;               // metallic/gloss texture name; empty = none
  float smoothness = 0;                                // "_GlossMapScale"
  float smoothnessMetallic = 0;                        // "_Glossiness"
  float metallic = 0;                                  // "_Metallic"
  float normalScale = 0;                               // "_BumpScale"
  SerializableVector3 txOffset;                        // main texture offset (z = 0)
  SerializableVector3 txScale;                         // main texture scale (z = 0)
  bool isEmission = false;                             // keyword "_EMISSION"
  SerializableColor emissionColor;                     // "_EmissionColor"
  std::optional<std::vector<uint8_t>> userTexturePng;  // PNG of a player's main texture
  std::optional<FormatVersion> version;                // version the record was made under

  bool operator==(const MaterialData&) const = default;
};

/// The slime definition record. Member initialisers are the default constructor's initial
/// values; a record read from a file starts from Empty() instead.
struct SlimeData {
  std::optional<FormatVersion> version = CURRENT_VERSION;  // version the record was made under
  SlimeType slimeType = SlimeType::None;                   // stored, never read
  SerializableColor ambientLightColor{1, 1, 1, 1};         // tint of the slime material
  bool overrideTextureHue = false;                         // recolour the texture on rebuild
  float textureHue = 0.5f;                                 // target hue 0..1; -1 keeps the texture's
  bool applyInitialForces = true;                          // start with random ripples
  float refractionLevel = 0.5f;                            // surface refraction strength
  int32_t MyTexture = 0;                                   // built-in slime whose body material is used
  int32_t SoundIndex = 0;                                  // movement-sound list index
  float velocityDecay = 0.7f;
  float stretchFactor = 0.4f;
  float tightnessFactor = 0.1f;
  float physicsSpeed = 0.5f;
  float materialStickiness = 0.6f;
  float relativeMovementConstraint = 0.5f;
  float fingerPressStrength = 0.5f;
  bool isFixedDuringSwipe = false;
  FlipProtectionLevel flipProtectionLevel = FlipProtectionLevel::None;
  float fingerRadius = 0.2f;
  float fingerStrength = 0.5f;
  bool isStickyBubble = false;
  float bubbleFrequency = 0.5f;
  // audioMove, audioStart, audioStop: always absent; a file's values are ignored.
  float movementSoundDecayDuration = 0;  // s; applying replaces 0 by 0.8
  bool isStartAudioPlaying = false;
  bool hasLightData = false;  // the light fields below are meaningful
  LightKind lightType = LightKind::Spot;
  float lightIntensity = 0;
  SerializableColor lightColor;
  SerializableVector3 lightLocalPos;
  SerializableQuaternion lightLocalRotation;
  std::optional<MaterialData> slimeMat1;   // never filled
  std::optional<MaterialData> slimeMat2;   // never filled
  std::optional<std::string> childObject;  // embedded-object template name; empty = none
  std::optional<std::vector<std::optional<MaterialData>>> childMaterials;  // absent when none
  int32_t childCount = 0;
  bool allowChild3dRotation = false;
  float childScale = 0;  // applying replaces 0 by 1

  bool operator==(const SlimeData&) const = default;

  /// The all-zero record a file read starts from: numbers 0, flags false, the rest absent.
  static SlimeData Empty();

  /// After-load fix-up: logs the version, flags versions before 1.4.0, and turns the light kind
  /// of a pre-1.5.0 record with light data into Point.
  void OnDeserializingMethod();

  /// True when the record's version is older than major.minor.patch (an absent version is 0.0.0).
  bool IsBeforeVersion(uint8_t major, uint8_t minor, uint8_t patch) const;
};

/// The onboarding demo's flags, not stored; one set per game context.
struct GameConstants {
  bool IsDemo = true;                // the onboarding demo is running
  bool PlayDemoAnimtion = false;     // the slime player runs "DemoFinger1"
  bool PlayDefaultAnimtion = false;  // the slime player runs "FingerSwipe"
};

/// Result of converting a definition's light intensity to the live light's kind.
struct LightConversion {
  float intensity = 0;    // what the live light gets
  bool supported = true;  // false: no rule for the pair; the stored intensity is used
};

/// The intensity a live light of `liveKind`, at `distance` from the world origin, gets from a
/// definition made for `recordKind` with `intensity`.
LightConversion ConvertLightIntensity(LightKind recordKind, LightKind liveKind, float intensity,
                                      float distance);

/// "Unsupported light types: (lightType=<record kind>, l.type=<live kind>", logged for a pair
/// without a rule.
std::string UnsupportedLightMessage(LightKind recordKind, LightKind liveKind);

/// `movementSoundDecayDuration` as applied: 0 becomes 0.8 s.
constexpr float AppliedDecayDuration(float stored) { return stored == 0 ? 0.8f : stored; }
/// `childScale` as applied: 0 becomes 1.
constexpr float AppliedChildScale(float stored) { return stored == 0 ? 1.0f : stored; }

}  // namespace game
