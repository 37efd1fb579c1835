#pragma once
// The toy's static utility set: numeric, text and file utilities that need no scene.
//
// GameUtils is a namespace so that the utilities needing the scene tree, cameras or the
// interface toolkit can join it from their own header (game/util/ is open for that):
// FindDeepChild (node and object forms), FindDeepChildWithTag, FindDeepChildrenWithTag,
// FindParent, FindParentComponent, SafeDestroy, IsDestroyed, SetPixelArea,
// TriggerPointerEnterDownUpEvents / TriggerPointerDownEvent / TriggerPointerUpEvent,
// PositionRectTransform, SetLocalPosVals, SetWorldPosVals, TransformRect, IsWorldVectorInScreen,
// IsWorldVectorOverGUI, ScreenDeltaToWorld, GetHierarchyBounds, the screen-reading form of
// InchesToScreenPoints, and the render and capture utilities.
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "common/math.h"
#include "engine/core/log.h"

namespace game {

/// A rectangle as (xMin, yMin, width, height).
struct Rect {
  float x = 0;       // xMin
  float y = 0;       // yMin
  float width = 0;
  float height = 0;
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr bool operator==(const Rect&) const = default;
};

/// What a date-time's tick count is relative to.
enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

/// A date-time: 100-nanosecond ticks since 0001-01-01 00:00:00 and a kind.
struct DateTime {
  std::int64_t ticks = 0;                          // 100 ns since 0001-01-01 00:00:00
  DateTimeKind kind = DateTimeKind::Unspecified;
  /// The date-time of a calendar date and time of day (proleptic Gregorian calendar).
  static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                            DateTimeKind kind = DateTimeKind::Unspecified);
  constexpr bool operator==(const DateTime&) const = default;
};

/// The result of a whole-file read: bytes and text of the file, or an error text.
struct [[nodiscard]] UrlLoadResult {
  std::string bytes;  // the file's bytes; empty on error
  std::string error;  // empty on success
  /// The bytes as UTF-8 text, without a leading byte-order mark.
  std::string_view text() const;
};

namespace GameUtils {

/// Frame rate at which LerpTimeFactor's change rates are meant; 60 until the controller sets 40.
inline float referenceFPS = 60.0f;

/// Appended to the name of an object handed over for destruction.
inline constexpr std::string_view DESTROYED_NAME_SUFFIX = "!Old";

// ---- Numeric utilities ---------------------------------------------------------------------

/// v with each given coordinate replaced.
Vec3 SetV3xyz(Vec3 v, std::optional<float> x, std::optional<float> y, std::optional<float> z);
/// v with each given coordinate replaced.
Vec2 SetV2xy(Vec2 v, std::optional<float> x, std::optional<float> y);

/// Frame-rate-independent smoothing factor: 1 - (1 - changeRate)^(refFPS * deltaTime).
/// refFPS -1 means referenceFPS; deltaTime -1 means the current frame's duration.
float LerpTimeFactor(float changeRate, float refFPS = -1.0f, float deltaTime = -1.0f);
/// Installs what LerpTimeFactor reads as the current frame's duration in seconds
/// (null: 1 / referenceFPS, the frame time at which the factor equals the change rate).
void SetFrameDurationSource(float (*source)());

/// Logistic curve rescaled to pass through (0, 0) and (1, 1); s is the steepness, c the centre.
/// A flat curve (s = 0, or saturated) gives t itself.
float EaseSigmoid(float t, float s, float c);
/// t^p / (t^p + (1 - t)^p).
float EasePower(float t, float p);
/// False when |b| < thresh; otherwise true when a and b have strictly opposite signs.
bool IsDiffSign(float a, float b, float thresh);
/// 0 when mag is over 50 times both |x| and |y|; otherwise atan2(y, x) in radians.
float SafeAtan2(float y, float x, float mag);
/// Compass angle of (x, y) in degrees, 0 along +y, growing toward +x, in 0..360.
float Angle(float x, float y);
/// a brought into 0 <= a < 360 (non-finite input gives NaN).
float StandardizeAngle(float a);

/// The rectangle scaled about its centre; a NaN scaleY means scaleX.
Rect ScaleRect(Rect rect, float scaleX, float scaleY = std::numeric_limits<float>::quiet_NaN());
/// The rectangle spanning the two corners, whichever way round they are.
Rect MinMaxRect(Vec2 min, Vec2 max);
/// The smallest rectangle containing both.
Rect Union(Rect r1, Rect r2);
/// vector, or the point at distance radius from center toward vector when it lies further out.
Vec3 V3RadialClamp(Vec3 vector, Vec3 center, float radius);
/// inches * dpi; inches * 10 when the density is below 25 or above 1000 (unreported or absurd).
float InchesToScreenPoints(float inches, float dpi);

// ---- Text utilities ------------------------------------------------------------------------

/// The name before its first "(", trimmed ("Slime (Clone)" gives "Slime").
std::string CleanObjName(std::string_view name);
/// The date's 64-bit serial form (ticks in bits 0-61, kind in 62-63) as a decimal integer.
std::string DateToStr(const DateTime& date);
/// Inverse of DateToStr; none when the text is not a valid serial form.
std::optional<DateTime> StrToDate(std::string_view text);
/// The bytes in standard Base64 ("+", "/", "=" padding, no line breaks).
std::string Base64Encode(std::string_view text);
/// Standard Base64 to bytes read as UTF-8 (invalid sequences become U+FFFD); white space is
/// skipped; none when the text is not Base64.
std::optional<std::string> Base64Decode(std::string_view base64);
/// Removes a leading "file:" or "file://"; anything else is returned unchanged.
std::string FileUrlToPath(std::string_view url);

/// The text form of every element, joined with ", ".
template <typename List>
std::string StringifyList(const List& list) {
  std::string out;
  bool first = true;
  for (const auto& item : list) {
    if (!first) out += ", ";
    first = false;
    out += fmt::format("{}", item);
  }
  return out;
}

/// Replaces value with def when it equals cond.
template <typename T, typename C, typename D>
void DefIf(T& value, const C& cond, const D& def) {
  if (value == cond) value = def;
}

/// Writes the message to the log when the condition holds.
inline void LogIf(bool condition, std::string_view message) {
  if (condition) engine::log::info(message);
}

// ---- File utilities ------------------------------------------------------------------------

/// Reads a whole file by name or "File://" address (names without "File:" or "jar:" get
/// "File://" in front); never throws: a missing file gives an error text and empty bytes.
UrlLoadResult ReadFromFile(std::string_view nameOrUrl);
/// The address ReadFromFile loads for a name.
std::string FileAddress(std::string_view nameOrUrl);

/// Full paths of the files directly in the folder matching "*.<ext>" ("*" for an empty
/// extension), one pass per extension in order (a file matching two is listed twice); sort 0:
/// by name without extension descending, 1: ascending, other: as listed. A missing folder
/// gives an empty list.
std::vector<std::string> GetFileList(const std::filesystem::path& folder, const std::vector<std::string>& extensions,
                                     int sort);

/// Wipes the stored data: every preference, the files of our temporary folder, every subfolder
/// and file of the data folder (the open preferences store's own files are emptied, not removed).
void ResetApp();

}  // namespace GameUtils
}  // namespace game
