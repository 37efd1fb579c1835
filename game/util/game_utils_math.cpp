// Numeric utilities of the GameUtils set.
#include <algorithm>
#include <cmath>

#include "game/util/game_utils.h"

namespace game::GameUtils {
namespace {

// Null until a source is installed, and null again if one is removed; LerpTimeFactor then takes 1
// / referenceFPS as the frame time.
float (*gFrameDuration)() = nullptr;

float sigmoid(float x) { return 1.0f / (1.0f + std::exp(-x)); }

}  // namespace

Vec3 SetV3xyz(Vec3 v, std::optional<float> x, std::optional<float> y, std::optional<float> z) {
  return {x.value_or(v.x), y.value_or(v.y), z.value_or(v.z)};
}

Vec2 SetV2xy(Vec2 v, std::optional<float> x, std::optional<float> y) { return {x.value_or(v.x), y.value_or(v.y)}; }

void SetFrameDurationSource(float (*source)()) { gFrameDuration = source; }

float LerpTimeFactor(float changeRate, float refFPS, float deltaTime) {
  if (refFPS == -1.0f) refFPS = referenceFPS;
  // The rates 0 and 1 are answered before the frame source is asked, so they give exact results
  // whatever the frame time is.
  if (changeRate == 0.0f) return 0.0f;
  if (changeRate == 1.0f) return 1.0f;
  if (deltaTime == -1.0f) deltaTime = gFrameDuration ? gFrameDuration() : 1.0f / referenceFPS;
  // What is left after one reference frame is 1 - changeRate, and the power repeats that for the
  // reference frames that have passed. With rate 0.1, 60 FPS and a frame of 1/30 s the exponent is
  // 2, giving 1 - 0.81 = 0.19, the same as two steps of 0.1.
  return 1.0f - std::pow(1.0f - changeRate, refFPS * deltaTime);
}

float EaseSigmoid(float t, float s, float c) {
  const float low = sigmoid(-s * c);
  const float range = sigmoid(s * (1.0f - c)) - low;
  if (range == 0.0f || !std::isfinite(range)) return t;  // flat curve: 0/0 otherwise
  // At t = 0 the numerator is 0 and at t = 1 it equals range, so the ends come out as 0 and 1 for
  // each usable s and c.
  return (sigmoid(s * (t - c)) - low) / range;
}

float EasePower(float t, float p) {
  const float a = std::pow(t, p);
  // With p = 2, t = 0.25 gives 0.0625 / (0.0625 + 0.5625) = 0.1, while p = 1 gives t back.
  return a / (a + std::pow(1.0f - t, p));
}

bool IsDiffSign(float a, float b, float thresh) {
  if (std::fabs(b) < thresh) return false;
  return (a > 0 && b < 0) || (a < 0 && b > 0);
}

float SafeAtan2(float y, float x, float mag) {
  if (mag > 50.0f * std::fabs(x) && mag > 50.0f * std::fabs(y)) return 0.0f;
  return std::atan2(y, x);
}

float Angle(float x, float y) {
  // The arguments are swapped on purpose, which measures the angle from +y toward +x: (1, 0) gives
  // 90, and (-1, 0) gives -90, which becomes 270 below.
  float a = std::atan2(x, y) * 57.29578f;
  if (x < 0) a += 360.0f;
  return a;
}

float StandardizeAngle(float a) {
  if (!std::isfinite(a)) return std::numeric_limits<float>::quiet_NaN();
  // Repeated steps of 360 as far as they are exact; beyond that fmod, which the steps would
  // approach only after millions of rounds (or never, once 360 is below the float's spacing).
  if (std::fabs(a) > 360.0f * 64.0f) a = std::fmod(a, 360.0f);
  while (a >= 360.0f) a -= 360.0f;
  while (a < 0.0f) a += 360.0f;
  return a >= 360.0f ? 0.0f : a;  // a tiny negative angle plus 360 rounds to 360
}

Rect ScaleRect(Rect rect, float scaleX, float scaleY) {
  if (std::isnan(scaleY)) scaleY = scaleX;
  const float cx = rect.x + rect.width * 0.5f, cy = rect.y + rect.height * 0.5f;
  const float w = rect.width * scaleX, h = rect.height * scaleY;
  return {cx - w * 0.5f, cy - h * 0.5f, w, h};
}

Rect MinMaxRect(Vec2 min, Vec2 max) {
  const float x0 = std::min(min.x, max.x), x1 = std::max(min.x, max.x);
  const float y0 = std::min(min.y, max.y), y1 = std::max(min.y, max.y);
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect Union(Rect r1, Rect r2) {
  const float x0 = std::min(r1.x, r2.x), y0 = std::min(r1.y, r2.y);
  const float x1 = std::max(r1.xMax(), r2.xMax()), y1 = std::max(r1.yMax(), r2.yMax());
  return {x0, y0, x1 - x0, y1 - y0};
}

Vec3 V3RadialClamp(Vec3 vector, Vec3 center, float radius) {
  const Vec3 d = vector - center;
  const float dist = d.magnitude();
  if (dist <= radius) return vector;
  if (dist == 0.0f) return center;  // negative radius: no direction to go in
  // The offset is shortened to length radius with its direction kept: a point 10 away with radius
  // 5 is scaled by 0.5.
  return center + d * (radius / dist);
}

float InchesToScreenPoints(float inches, float dpi) {
  if (dpi < 25.0f || dpi > 1000.0f) return inches * 10.0f;
  return inches * dpi;
}

}  // namespace game::GameUtils
