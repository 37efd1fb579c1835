/*
 * Draws the slime body patterns, object textures, dye spot and category icons from formulas and
 * saves them as JPEG and PNG files. Two tables pair names with shader functions; the public lists
 * and the make functions read the same tables, so a name and its picture stay together. A shader
 * maps u, v to a colour and is called by several threads at once, so it must not change shared
 * state. Body shaders tile because their noise repeats every unit and their sine waves complete
 * whole cycles across it. Icons instead stack signed-distance shapes on a transparent image, and
 * writeTextures runs the whole set.
 */
#include "tools/gen/textures.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <thread>

#include "engine/core/log.h"
#include "tools/gen/synth.h"

namespace gen {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTau = 6.2831853f;

using Shader = std::function<Rgb(float u, float v)>;

// The clamp matters because shaders add sheen and glow that can pass 1. Rounding sends 0.5 to 128
// instead of cutting it to 127.
uint8_t toByte(float x) { return static_cast<uint8_t>(std::lround(clamp01(x) * 255.0f)); }

// Evaluates `f` at pixel centres, rows split across threads.
engine::Image render(int size, const Shader& f) {
  engine::Image img = engine::Image::filled(size, size, 0, 0, 0);
  // hardware_concurrency may return 0 when the count is unknown, so at least one thread is used,
  // and at most 16.
  unsigned n = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < n; ++t)
    pool.emplace_back([&, t] {
      // Rows are interleaved: with n = 8, thread 0 takes rows 0, 8, 16 and so on. No two threads
      // write the same row, so no lock is needed, and costly regions are shared out evenly.
      for (int y = static_cast<int>(t); y < size; y += static_cast<int>(n))
        for (int x = 0; x < size; ++x) {
          Rgb c = f((x + 0.5f) / size, (y + 0.5f) / size);
          uint8_t* p = img.at(x, y);
          p[0] = toByte(c.r);
          p[1] = toByte(c.g);
          p[2] = toByte(c.b);
          p[3] = 255;
        }
    });
  // The threads hold references to img and f, so all of them must finish before the image is
  // returned.
  for (auto& th : pool) th.join();
  return img;
}

// Domain warp by two periodic fbm fields; the result stays periodic in u and v.
void warp(float& u, float& v, int period, float amount, uint32_t seed, int octaves = 4) {
  // Both offsets are read from the original u and v before either is changed. Subtracting 0.5 lets
  // the shift go both ways, up to half of amount, and the second seed makes the two fields differ.
  float du = tileFbm(u, v, period, octaves, seed) - 0.5f;
  float dv = tileFbm(u, v, period, octaves, seed + 101) - 0.5f;
  u += du * amount;
  v += dv * amount;
}

// Glossy soft highlight blobs: slime looks wet when its texture carries a few bright patches.
float sheen(float u, float v, uint32_t seed) {
  float n = tileFbm(u, v, 4, 3, seed);
  return smoothstep(0.6f, 0.9f, n) * 0.16f;
}

// Sparkle points: bright cores with a small four-point glint on some of them.
float sparkle(float u, float v, int period, uint32_t seed, float radius) {
  Cell c = tileCells(u, v, period, seed, 1.0f);
  float s = c.id;
  // The cell hash sets the size, from 0.4 to 1.6 times radius, so sparkles vary without another
  // noise lookup.
  float r = radius * (0.4f + 1.2f * s);
  float core = 1.0f - smoothstep(0.0f, r, c.d1);
  float glint = 0;
  if (s > 0.8f) {
    float ax = std::fabs(c.fx), ay = std::fabs(c.fy);
    // The smaller offset is near zero only along the two axes, which draws a thin cross; the
    // larger one ends its arms at 3.5 r.
    glint = (1.0f - smoothstep(0.0f, 0.02f, std::min(ax, ay))) * (1.0f - smoothstep(0.0f, r * 3.5f, std::max(ax, ay)));
  }
  return std::max(core, glint * 0.8f);
}

// Foam / bubble field: circles of varied size with a thin rim that is brighter toward the light.
float bubbles(float u, float v, int period, uint32_t seed, float fill) {
  Cell c = tileCells(u, v, period, seed, 0.8f);
  float r = fill * (0.55f + 0.45f * c.id);
  // Only the nearest centre is tested, so a point outside that bubble is empty and the shading
  // below can rely on t being at most 1.
  if (c.d1 > r) return 0;
  float t = c.d1 / r;
  float rim = smoothstep(0.72f, 0.95f, t) * (1.0f - smoothstep(0.95f, 1.0f, t));
  // The light comes from smaller u and v. At the centre lit is 0.35; at fx = fy = -0.5 r it is
  // 0.35 + 0.625 = 0.975, and on the opposite side it clamps to 0.
  float lit = clamp01(0.35f - (c.fx + c.fy) / (r * 1.6f));
  float inner = smoothstep(0.2f, 0.95f, t) * 0.25f;
  return clamp01(rim * (0.35f + 0.65f * lit) + inner * lit);
}

Rgb marble(float u, float v) {
  float wu = u, wv = v;
  warp(wu, wv, 3, 0.35f, 11);
  float t = tileFbm(wu, wv, 4, 5, 12);
  // The sine is zero along the veins. The small power lifts everything else, for example 0.1
  // becomes 0.56, so the dark lines stay thin. The factors on u and v must be whole numbers or the
  // veins break at the tile edge.
  float vein = std::pow(std::fabs(std::sin(kTau * (2 * u + v + 3.0f * t))), 0.25f);
  float fine = std::pow(std::fabs(std::sin(kTau * (u - 3 * v + 6.0f * tileFbm(u, v, 8, 4, 13)))), 0.12f);
  Rgb base = mix(hex(0xfbe7ef), hex(0xf5d3e2), tileFbm(u, v, 4, 4, 14));
  Rgb c = mix(hex(0xb0306e), base, vein);
  c = mix(hex(0xd98ab0), c, 0.4f + 0.6f * fine);
  return c + Rgb{1, 1, 1} * sheen(u, v, 15);
}

Rgb swirl(float u, float v) {
  float wu = u, wv = v;
  warp(wu, wv, 2, 0.8f, 21);
  // The second, finer warp starts from coordinates the first has already moved, so small curls
  // follow the large swirl.
  warp(wu, wv, 4, 0.25f, 22);
  float s = 0.5f + 0.5f * std::sin(kTau * (2 * wu + wv));
  Rgb a = hex(0xb59cf0), b = hex(0x8fe3e0), w = hex(0xfdf8ff);
  // Both branches give white at s = 0.5, so the two colours join without a step. Below 0.3 the
  // colour is pure a, above 0.72 pure b.
  Rgb c = s < 0.5f ? mix(a, w, smoothstep(0.3f, 0.5f, s)) : mix(w, b, smoothstep(0.5f, 0.72f, s));
  return c + Rgb{1, 1, 1} * sheen(u, v, 23);
}

Rgb glitter(float u, float v) {
  float wu = u, wv = v;
  warp(wu, wv, 2, 0.4f, 30);
  float n = tileFbm(wu, wv, 3, 4, 31);
  Rgb c = mix(hex(0x6a1580), hex(0xd04db4), smoothstep(0.25f, 0.75f, n));
  Cell f = tileCells(u, v, 48, 32, 1.0f);
  float flake = 1.0f - smoothstep(0.25f, 0.32f, f.d1);
  float facet = f.id > 0.55f ? (f.id - 0.55f) / 0.45f : 0.0f;  // only some flakes catch the light
  Rgb flakeCol = mix(hex(0xf3b8ff), hex(0xfffaff), facet);
  // Flakes that miss the light still show at a quarter strength; a facet of 1 replaces the
  // background fully.
  c = mix(c, flakeCol, flake * (0.25f + 0.75f * facet));
  float sp = sparkle(u, v, 26, 33, 0.07f);
  c = mix(c, hex(0xffffff), sp);
  return c + Rgb{1, 1, 1} * sheen(u, v, 35);
}

Rgb cloudy(float u, float v) {
  float wu = u, wv = v;
  warp(wu, wv, 2, 0.3f, 41);
  float n = tileFbm(wu, wv, 3, 6, 42);
  // The same noise sets both coverage and cloud brightness, so the thick middles are the whitest
  // and the thin edges stay greyer.
  float cl = smoothstep(0.42f, 0.72f, n);
  Rgb sky = mix(hex(0x6fb7f0), hex(0x9fd2fa), tileFbm(u, v, 2, 3, 43));
  Rgb cloud = mix(hex(0xdfeaf7), hex(0xffffff), smoothstep(0.55f, 0.8f, n));
  return mix(sky, cloud, cl);
}

float caustics(float u, float v, int period, uint32_t seed) {
  float wu = u, wv = v;
  warp(wu, wv, 3, 0.12f, seed);
  Cell c = tileCells(wu, wv, period, seed + 1, 0.9f);
  // d2 - d1 is zero on the border between two cells, where two feature points are equally near.
  // Bright lines therefore follow the cell borders and fade out once the difference reaches 0.12.
  return 1.0f - smoothstep(0.0f, 0.12f, c.d2 - c.d1);
}

Rgb clear(float u, float v) {
  Rgb base = mix(hex(0xbfeff0), hex(0xd9f7f5), tileFbm(u, v, 3, 4, 51));
  float ca = caustics(u, v, 6, 52);
  float ca2 = caustics(u, v, 11, 54) * 0.5f;
  // Taking the maximum of the two nets, not their sum, keeps crossings from becoming brighter than
  // a single line.
  return mix(base, hex(0xffffff), std::max(ca, ca2) * 0.75f) + Rgb{1, 1, 1} * sheen(u, v, 56) * 0.5f;
}

Rgb pearl(float u, float v) {
  float wu = u, wv = v;
  warp(wu, wv, 2, 0.5f, 61);
  float n = tileFbm(wu, wv, 3, 5, 62);
  float h = 0.78f + 0.22f * std::sin(kTau * (wu + 2 * wv + n));
  float s = 0.16f + 0.14f * tileFbm(u, v, 4, 3, 63);
  float val = 0.9f + 0.1f * n;
  return hsv(h, s, val) + Rgb{1, 1, 1} * sheen(u, v, 64) * 0.5f;
}

Rgb metallic(float u, float v) {
  // With 4 lattice cells along u and 256 along v, each noise cell is 64 times longer than it is
  // high, which gives brushed streaks running along u.
  float streak = 0.6f * tileNoise2(u, v, 4, 256, 71) + 0.4f * tileNoise2(u, v, 8, 512, 72);
  float wu = u, wv = v;
  warp(wu, wv, 2, 0.6f, 73);
  float big = tileFbm(wu, wv, 2, 5, 74);
  float band = 0.5f + 0.5f * std::sin(kTau * (wu + wv + big * 1.2f));
  Rgb dark = hex(0xc49a45), mid = hex(0xecc870), hi = hex(0xfff7dc);
  Rgb c = band < 0.5f ? mix(dark, mid, smoothstep(0.0f, 0.5f, band)) : mix(mid, hi, smoothstep(0.5f, 1.0f, band));
  // The streaks only scale brightness, from 0.93 to 1.07, so the gold bands below them keep their
  // hue.
  return c * (0.93f + 0.14f * streak);
}

Rgb pastel(float u, float v) {
  float wu = u, wv = v;
  warp(wu, wv, 3, 0.3f, 81);
  Cell c = tileCells(wu, wv, 5, 82, 0.9f);
  // The hash is constant within a cell, so each cell gets one flat colour. Hue runs from 0.82 to
  // 1.12, and hsv wraps the part past 1 back to the reds.
  float h = 0.82f + 0.3f * c.id;  // pink, peach, lilac
  Rgb cell = hsv(h, 0.33f, 0.98f);
  Rgb edge = hsv(h + 0.05f, 0.2f, 1.0f);
  float e = 1.0f - smoothstep(0.0f, 0.35f, c.d2 - c.d1);
  return mix(cell, edge, e * 0.8f) + Rgb{1, 1, 1} * sheen(u, v, 83) * 0.4f;
}

Rgb galaxy(float u, float v) {
  float wu = u, wv = v;
  warp(wu, wv, 2, 0.6f, 91);
  float n = tileFbm(wu, wv, 3, 6, 92);
  float m = tileFbm(wu, wv, 5, 4, 93);
  // Colours go from dark to bright: violet haze, blue patches from the separate field m, then pink
  // where n is highest, which lies inside the violet areas.
  Rgb c = mix(hex(0x0a0620), hex(0x3a1470), smoothstep(0.3f, 0.6f, n));
  c = mix(c, hex(0x2c6fd6), smoothstep(0.5f, 0.75f, m) * 0.7f);
  c = mix(c, hex(0xe07adf), smoothstep(0.62f, 0.8f, n) * 0.6f);
  float stars = sparkle(u, v, 90, 94, 0.06f) + 0.6f * sparkle(u, v, 200, 95, 0.05f);
  // Two star fields can overlap and add up to 1.6; without the clamp, mix would overshoot white.
  return mix(c, hex(0xffffff), clamp01(stars));
}

Rgb rainbow(float u, float v) {
  float wu = u, wv = v;
  warp(wu, wv, 2, 0.35f, 101);
  // Moving one tile in u or v adds exactly 1 to the hue, which fract removes, so the rainbow
  // closes without a seam.
  float h = fract(wu + wv + 0.2f * tileFbm(u, v, 4, 3, 102));
  return hsv(h, 0.55f, 0.98f) + Rgb{1, 1, 1} * sheen(u, v, 103) * 0.6f;
}

Rgb ocean(float u, float v) {
  float wu = u, wv = v;
  warp(wu, wv, 2, 0.4f, 111);
  float n = tileFbm(wu, wv, 3, 5, 112);
  Rgb c = mix(hex(0x06466e), hex(0x0d8fa3), smoothstep(0.3f, 0.7f, n));
  float ca = caustics(u, v, 8, 113);
  c = mix(c, hex(0x9ff3ef), ca * 0.55f);
  float foam = smoothstep(0.68f, 0.78f, tileFbm(u, v, 6, 4, 115));
  return mix(c, hex(0xeafcff), foam * 0.6f);
}

Rgb lava(float u, float v) {
  float wu = u, wv = v;
  warp(wu, wv, 3, 0.25f, 121);
  Cell c = tileCells(wu, wv, 6, 122, 0.9f);
  // As in caustics, the cell borders become the lines, here as glowing cracks between plates of
  // crust.
  float crack = 1.0f - smoothstep(0.0f, 0.16f, c.d2 - c.d1);
  float n = tileFbm(u, v, 6, 4, 123);
  Rgb crust = mix(hex(0x2a0806), hex(0x6e150b), n);
  // Squaring crack keeps yellow to the hottest core: at crack = 0.5 the glow is only a quarter of
  // the way from orange to yellow.
  Rgb glow = mix(hex(0xff4a10), hex(0xffd04a), crack * crack);
  return mix(crust, glow, crack);
}

Rgb mint(float u, float v) {
  Rgb base = mix(hex(0x9ff0cf), hex(0xc2f7e0), tileFbm(u, v, 3, 4, 131));
  float wu = u, wv = v;
  warp(wu, wv, 6, 0.08f, 132);
  Cell chip = tileCells(wu, wv, 14, 133, 0.9f);
  float r = 0.12f + 0.14f * chip.id;
  // Cells with an id up to 0.35 hold no chip, leaving gaps. The radius grows with id, so the chips
  // that remain run from about 0.17 to 0.26 of a cell. Returning here keeps flecks and sheen off
  // the chocolate.
  if (chip.d1 < r && chip.id > 0.35f) {
    float shade = 1.0f - 0.35f * (chip.d1 / r);
    return hex(0x4a2a18) * shade + Rgb{1, 1, 1} * (chip.fx < -0.03f && chip.fy < -0.03f ? 0.08f : 0.0f);
  }
  float fleck = sparkle(u, v, 60, 134, 0.05f);
  return mix(base, hex(0xffffff), fleck * 0.8f) + Rgb{1, 1, 1} * sheen(u, v, 135) * 0.5f;
}

Rgb candy(float u, float v) {
  float wu = u, wv = v;
  warp(wu, wv, 2, 0.18f, 141);
  float s = std::sin(kTau * (3 * wu + 3 * wv));
  float stripe = smoothstep(-0.15f, 0.15f, s);
  // Adding 1.57, about a quarter turn, moves the zeros to the middle of the stripes. The factor 1
  // - stripe below then keeps the thin line only on the pale ones.
  float thin = 1.0f - smoothstep(0.0f, 0.1f, std::fabs(std::sin(kTau * (3 * wu + 3 * wv) + 1.57f)));
  Rgb c = mix(hex(0xfff4f8), hex(0xf7467f), stripe);
  c = mix(c, hex(0xffb3cf), thin * (1 - stripe) * 0.8f);
  return c + Rgb{1, 1, 1} * sheen(u, v, 143) * 0.5f;
}

Rgb neon(float u, float v) {
  Rgb c = mix(hex(0x07030f), hex(0x170a2c), tileFbm(u, v, 3, 4, 151));
  auto line = [&](int p, float amount, uint32_t seed, float k1, float k2) {
    float wu = u, wv = v;
    warp(wu, wv, p, amount, seed);
    float d = std::fabs(std::sin(kTau * (k1 * wu + k2 * wv)));
    // A narrow core plus a wide, weak halo: 1.35 on the line and about 0.72 at d = 0.1. The lines
    // are added to the background, so crossings glow brighter until toByte clamps them.
    return std::exp(-d * d * 90.0f) + 0.35f * std::exp(-d * d * 12.0f);
  };
  c = c + hex(0x22ff9a) * line(2, 0.6f, 152, 2, 1);
  c = c + hex(0xff2fd0) * line(3, 0.5f, 153, 1, -2);
  c = c + hex(0x2fb8ff) * (0.8f * line(2, 0.9f, 154, 3, 0));
  return c;
}

Rgb holographic(float u, float v) {
  float wu = u, wv = v;
  warp(wu, wv, 2, 0.7f, 161);
  float n = tileFbm(wu, wv, 2, 5, 162);
  // The strong noise term bends the hue bands sharply, while wu + wv makes the hue advance by
  // whole turns across the tile, so fract hides the wrap.
  float h = fract(2.0f * n + wu + wv);
  float band = 0.5f + 0.5f * std::sin(kTau * 6.0f * n);
  Rgb c = hsv(h, 0.35f + 0.2f * band, 0.95f);
  Rgb silver = hex(0xe8ecf4);
  return mix(silver, c, 0.75f) + Rgb{1, 1, 1} * sheen(u, v, 163) * 0.7f;
}

Rgb butter(float u, float v) {
  float wu = u, wv = v;
  warp(wu, wv, 2, 0.4f, 171);
  float n = tileFbm(wu, wv, 3, 5, 172);
  float ripple = 0.5f + 0.5f * std::sin(kTau * (wu * 3 + n * 2));
  // Ripple and noise are weighted 0.6 and 0.4, so the sum stays within 0..1 and suits the
  // smoothstep limits.
  Rgb c = mix(hex(0xf8d867), hex(0xfff0a8), smoothstep(0.2f, 0.9f, ripple * 0.6f + n * 0.4f));
  return c + Rgb{1, 1, 1} * sheen(u, v, 173) * 0.6f;
}

Rgb milky(float u, float v) {
  float wu = u, wv = v;
  warp(wu, wv, 2, 0.6f, 181);
  float n = tileFbm(wu, wv, 3, 5, 182);
  float s = 0.5f + 0.5f * std::sin(kTau * (wu + 2 * wv + 2 * n));
  Rgb c = mix(hex(0xcdb0ff), hex(0xfbeaff), smoothstep(0.3f, 0.9f, s));
  c = mix(c, hex(0xb08fec), smoothstep(0.5f, 0.8f, n) * 0.6f);
  return c + Rgb{1, 1, 1} * sheen(u, v, 183);
}

Rgb fluffy(float u, float v) {
  Rgb base = mix(hex(0xf7a8c8), hex(0xfcc9dc), tileFbm(u, v, 3, 4, 191));
  float b1 = bubbles(u, v, 18, 192, 0.5f);
  float b2 = bubbles(u, v, 41, 193, 0.45f);
  float b3 = bubbles(u, v, 7, 194, 0.42f);
  // Large, medium and small bubbles are merged by maximum, so a small bubble inside a large one
  // does not add to its rim.
  float foam = std::max({b1, b2 * 0.8f, b3});
  return mix(base, hex(0xfff3f8), foam * 0.85f);
}

Rgb classic(float u, float v) {
  float wu = u, wv = v;
  warp(wu, wv, 2, 0.5f, 201);
  float n = tileFbm(wu, wv, 3, 5, 202);
  // The whole factors 2 and -1 set the slant of the bands and keep them tiling; the noise term
  // repeats by itself and only bends them.
  float s = 0.5f + 0.5f * std::sin(kTau * (2 * wu - wv + 1.5f * n));
  Rgb c = mix(hex(0x2fb8d8), hex(0x7fe0ea), smoothstep(0.2f, 0.85f, s));
  c = mix(c, hex(0x2a86d0), smoothstep(0.62f, 0.8f, n) * 0.5f);
  return c + Rgb{1, 1, 1} * sheen(u, v, 203) * 0.8f;
}

Rgb bubblegum(float u, float v) {
  float wu = u, wv = v;
  warp(wu, wv, 2, 0.3f, 211);
  Rgb base = mix(hex(0xff6fae), hex(0xff9cc8), tileFbm(wu, wv, 3, 5, 212));
  float b = std::max(bubbles(u, v, 12, 213, 0.35f), bubbles(u, v, 29, 214, 0.3f) * 0.8f);
  return mix(base, hex(0xffe3f0), b * 0.8f) + Rgb{1, 1, 1} * sheen(u, v, 215) * 0.5f;
}

Rgb toxic(float u, float v) {
  float wu = u, wv = v;
  warp(wu, wv, 2, 0.7f, 221);
  float n = tileFbm(wu, wv, 3, 5, 222);
  float s = 0.5f + 0.5f * std::sin(kTau * (wu + wv + 2.5f * n));
  Rgb c = mix(hex(0x3fb812), hex(0xa8f53a), smoothstep(0.25f, 0.8f, s));
  float b = bubbles(u, v, 15, 223, 0.32f);
  return mix(c, hex(0xeaffc0), b * 0.75f) + Rgb{1, 1, 1} * sheen(u, v, 224) * 0.5f;
}

Rgb honey(float u, float v) {
  float wu = u, wv = v;
  warp(wu, wv, 2, 0.5f, 231);
  float n = tileFbm(wu, wv, 3, 5, 232);
  Rgb c = mix(hex(0xb86a08), hex(0xf4b22e), smoothstep(0.25f, 0.75f, n));
  // Low fill values keep the bubbles small and apart: in the coarser field the radius runs from
  // 0.12 to 0.22 of a cell.
  float b = std::max(bubbles(u, v, 10, 233, 0.22f), bubbles(u, v, 23, 234, 0.2f));
  return mix(c, hex(0xffe9a6), b * 0.7f) + Rgb{1, 1, 1} * sheen(u, v, 235) * 0.6f;
}

Rgb sunset(float u, float v) {
  float wu = u, wv = v;
  warp(wu, wv, 2, 0.5f, 241);
  float s = 0.5f + 0.5f * std::sin(kTau * (wv + 0.5f * tileFbm(wu, wv, 3, 4, 242)));
  // The two halves share the middle pink at s = 0.5. Scaling by 2 stretches each half to the full
  // 0..1 range of mix.
  Rgb c = s < 0.5f ? mix(hex(0xff7a59), hex(0xff4f8b), s * 2) : mix(hex(0xff4f8b), hex(0xa04fd0), (s - 0.5f) * 2);
  return c + Rgb{1, 1, 1} * sheen(u, v, 243) * 0.6f;
}

struct BodyEntry {
  BodyTexture tex;
  Rgb (*shader)(float, float);
};

// Single source for names and shaders: a row added here reaches bodyTextures, makeBodyTexture and
// writeTextures. Row order is the public list's order, and the name becomes the file name. The
// table is built on first use and lives until the program ends.
const std::vector<BodyEntry>& bodyEntries() {
  static const std::vector<BodyEntry> entries = {
      {{"Slime_Classic", true}, classic},   {{"Slime_Clear", true}, clear},
      {{"Slime_Fluffy", true}, fluffy},     {{"Slime_Milky", true}, milky},
      {{"Slime_Marble", true}, marble},     {{"Slime_Swirl", false}, swirl},
      {{"Slime_Glitter", true}, glitter},   {{"Slime_Cloudy", true}, cloudy},
      {{"Slime_Pearl", true}, pearl},       {{"Slime_Metallic", true}, metallic},
      {{"Slime_Pastel", true}, pastel},     {{"Slime_Galaxy", true}, galaxy},
      {{"Slime_Rainbow", false}, rainbow},  {{"Slime_Ocean", true}, ocean},
      {{"Slime_Lava", true}, lava},         {{"Slime_Mint", true}, mint},
      {{"Slime_Candy", true}, candy},       {{"Slime_Neon", false}, neon},
      {{"Slime_Holographic", false}, holographic}, {{"Slime_Butter", true}, butter},
      {{"Slime_Bubblegum", true}, bubblegum},      {{"Slime_Toxic", true}, toxic},
      {{"Slime_Honey", true}, honey},              {{"Slime_Sunset", true}, sunset},
  };
  return entries;
}

// ---- kind textures (uv layouts follow the meshes) ----

Rgb kindBeads(float u, float v) {
  // Three whole waves fit into u, so the stripes meet where the texture wraps around.
  float stripe = 0.5f + 0.5f * std::sin(kTau * 3 * u);
  float shade = 0.82f + 0.18f * std::sin(kPi * v);
  return mix(hex(0xffffff), hex(0xeef4ff), stripe * 0.5f) * shade;
}

Rgb kindFoam(float u, float v) {
  Cell c = tileCells(u, v, 24, 301, 0.9f);
  // The colour is greyest at the feature point and white from 0.5 cells away, so each cell reads
  // as a shallow dent.
  float dimple = smoothstep(0.1f, 0.5f, c.d1);
  return mix(hex(0xf2f2f2), hex(0xffffff), dimple) * (0.9f + 0.1f * tileNoise(u, v, 8, 302));
}

Rgb kindGlitter(float u, float v) {
  Cell c = tileCells(u, v, 10, 311, 1.0f);
  float facet = 0.65f + 0.35f * c.id;
  float edge = 1.0f - smoothstep(0.0f, 0.06f, c.d2 - c.d1);
  return Rgb{1, 1, 1} * facet + Rgb{1, 1, 1} * edge * 0.3f;
}

Rgb kindStars(float u, float v) {
  float dx = u - 0.5f, dy = v - 0.5f;
  float r = std::sqrt(dx * dx + dy * dy);
  return mix(hex(0xfffdf0), hex(0xf8e7a8), smoothstep(0.05f, 0.5f, r));
}

Rgb kindHearts(float u, float v) {
  float dx = u - 0.4f, dy = v - 0.6f;
  float hi = 1.0f - smoothstep(0.0f, 0.25f, std::sqrt(dx * dx + dy * dy));
  return mix(hex(0xffe6ee), hex(0xffffff), hi);
}

Rgb kindFruit(float u, float v) {
  float dx = u - 0.5f, dy = v - 0.5f;
  float r = std::sqrt(dx * dx + dy * dy) * 2.0f;  // 1 at the slice rim
  float a = std::atan2(dy, dx);
  if (r > 0.9f) return mix(hex(0xff9a1f), hex(0xe86a00), smoothstep(0.9f, 1.0f, r));  // rind
  if (r > 0.8f) return hex(0xfff3d6);                                                     // pith
  float seg = std::fabs(std::sin(a * 5.0f));  // ten segments
  // The wall limit on seg grows from about 0.10 at r = 0.8 to 0.20 at the centre, partly making up
  // for equal angles covering less width there.
  float wall = 1.0f - smoothstep(0.0f, 0.08f + 0.12f * (1 - r), seg);
  float pulp = 0.85f + 0.15f * tileNoise(u, v, 40, 331);
  Rgb c = mix(hex(0xffa334), hex(0xffc15a), tileNoise(u, v, 20, 332)) * pulp;
  c = mix(c, hex(0xfff0d0), wall);
  // Covers the centre, where all segment walls meet, with a small pale core.
  return mix(c, hex(0xfff0d0), 1.0f - smoothstep(0.0f, 0.1f, r));
}

Rgb kindSprinkles(float u, float v) {
  float shade = 0.85f + 0.15f * std::sin(kPi * v);
  return hex(0xffffff) * shade + Rgb{1, 1, 1} * (u > 0.2f && u < 0.3f ? 0.1f : 0.0f);
}

Rgb kindStar3D(float u, float v) {
  float dx = u - 0.45f, dy = v - 0.55f;
  return mix(hex(0xffffff), hex(0xfff0c0), smoothstep(0.0f, 0.55f, std::sqrt(dx * dx + dy * dy)));
}

Rgb kindPearls(float u, float v) {
  float h = 0.8f + 0.2f * std::sin(kTau * (u + 2 * v));
  return hsv(h, 0.08f, 0.97f) * (0.9f + 0.1f * std::sin(kPi * v));
}

struct KindEntry {
  std::string name;
  Rgb (*shader)(float, float);
};

// Works like bodyEntries for the object textures: the name is both the lookup key and the PNG file
// name.
const std::vector<KindEntry>& kindEntries() {
  static const std::vector<KindEntry> entries = {
      {"Beads", kindBeads},     {"FoamBalls", kindFoam},         {"Glitter", kindGlitter},
      {"Stars", kindStars},     {"Hearts", kindHearts},          {"FruitSlices", kindFruit},
      {"Sprinkles", kindSprinkles}, {"Star3D", kindStar3D},      {"Pearls", kindPearls},
  };
  return entries;
}

// ---- icons: anti-aliased shapes from signed distances ----

float sdCircle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

// Star with straight edges (points >= 5) or a pinched sparkle (4 points, concave curved edges).
float sdStar(float x, float y, float cx, float cy, float r, float inner, int points) {
  float dx = x - cx, dy = y - cy;
  float a = std::atan2(dx, -dy), d = std::hypot(dx, dy);
  float seg = kTau / points;
  // Adding four full turns keeps the fmod argument positive. The half segment folds the angle
  // around the nearest tip: with 5 points, 50 degrees becomes 1526, then 14 after fmod 72, and |14
  // - 36| = 22, the distance to the tip at 72.
  float th = std::fabs(std::fmod(a + kTau * 4 + seg / 2, seg) - seg / 2);  // angle from the nearest tip
  float edge;
  if (points == 4) {
    float t = th / (seg / 2);
    // The edge falls from r at the tip to r * inner halfway between tips. The power of 2.5 makes
    // it drop fast at first, which pinches the arms.
    edge = r * inner + (r - r * inner) * std::pow(1 - t, 2.5f);
  } else {
    // Ray from the centre at angle th against the segment tip (r, 0) .. inner vertex.
    float px = r, py = 0, qx = r * inner * std::cos(seg / 2), qy = r * inner * std::sin(seg / 2);
    float ex = qx - px, ey = qy - py, cx2 = std::cos(th), cy2 = std::sin(th);
    // Cross products give the distance along the ray to the straight edge; at th = 0 this is
    // exactly r, the tip.
    edge = (px * ey - py * ex) / (cx2 * ey - cy2 * ex);
  }
  // The difference is measured along the ray and overstates the distance to a slanted edge, so it
  // is scaled down to soften the edge properly.
  return (d - edge) * 0.7f;
}

float sdHeart(float x, float y, float cx, float cy, float s) {
  // Two circles and a triangle-ish tip.
  float px = (x - cx) / s, py = (y - cy) / s;
  float d = std::min(sdCircle(px, py, -0.28f, -0.15f, 0.33f), sdCircle(px, py, 0.28f, -0.15f, 0.33f));
  // A triangle with its point at py = 0.55, cut off above py = -0.05, where it is 0.5 wide to each
  // side. The final multiplication by s returns the distance from heart units to icon units.
  float tip = std::max(std::fabs(px) * 0.9f + (py - 0.55f) * 0.75f, -(py + 0.05f));
  return std::min(d, tip) * s;
}

struct Layer {
  float dist;  // signed distance in pixels, negative inside
  Rgb color;
};

// Composites layers over transparent; each layer anti-aliased over one pixel.
engine::Image drawIcon(int size, const std::function<std::vector<Layer>(float, float)>& shapes) {
  engine::Image img = engine::Image::filled(size, size, 0, 0, 0, 0);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float px = (x + 0.5f) / size, py = (y + 0.5f) / size;
      Rgb acc{0, 0, 0};
      float alpha = 0;
      // Layers are painted in list order, so later ones cover earlier ones.
      for (const Layer& l : shapes(px, py)) {
        // The shapes work in icon widths, so multiplying by size gives pixels. At size 128 a
        // distance of -1/256 gives full coverage, 0 gives half and 1/256 gives none.
        float a = clamp01(0.5f - l.dist * size);
        acc = mix(acc, l.color, a);
        // Coverage builds up without passing 1: two half-covered layers give 0.75.
        alpha = alpha + a * (1 - alpha);
      }
      uint8_t* p = img.at(x, y);
      p[0] = toByte(acc.r);
      p[1] = toByte(acc.g);
      p[2] = toByte(acc.b);
      p[3] = toByte(alpha);
    }
  return img;
}

// Each name must match a branch in makeUiIcon, which returns an empty image for other names. The
// list is filled during static initialisation, so code that runs before that must not call
// uiIcons.
const std::vector<std::string> kIcons = {"categoryUserIcon", "categoryClassic", "categoryClear", "categoryFluffy",
                                         "categoryGlitter",  "categoryFruity",  "categoryGalaxy", "categoryCrunchy",
                                         "categoryNew", "categoryCute"};

}  // namespace

const std::vector<BodyTexture>& bodyTextures() {
  static const std::vector<BodyTexture> list = [] {
    std::vector<BodyTexture> l;
    for (const auto& e : bodyEntries()) l.push_back(e.tex);
    return l;
  }();
  return list;
}

// The name must match exactly, including case; an unknown one gives a default-constructed image.
engine::Image makeBodyTexture(const std::string& name, int size) {
  for (const auto& e : bodyEntries())
    if (e.tex.name == name) return render(size, e.shader);
  return {};
}

const std::vector<std::string>& objectKinds() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> l;
    for (const auto& e : kindEntries()) l.push_back(e.name);
    return l;
  }();
  return list;
}

engine::Image makeKindTexture(const std::string& kind, int size) {
  for (const auto& e : kindEntries())
    if (e.name == kind) return render(size, e.shader);
  return {};
}

engine::Image makeSpotTexture(int size) {
  // All pixels stay white and only alpha changes later, so blending at the rim brings in no dark
  // colour.
  engine::Image img = engine::Image::filled(size, size, 255, 255, 255, 0);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size - 0.5f, v = (y + 0.5f) / size - 0.5f;
      float a = std::atan2(v, u);
      // A slightly wobbly rim, like a drop of dye that has started to spread.
      float r = std::hypot(u, v) / (0.36f + 0.012f * std::sin(3 * a) + 0.008f * std::sin(7 * a + 1.0f));
      // Solid up to 0.55 of the rim, then fading to nothing. The wobble takes the rim to 0.38 at
      // most, so the spot never touches the image border at 0.5.
      float alpha = 1.0f - smoothstep(0.55f, 1.0f, r);
      img.at(x, y)[3] = toByte(alpha);
    }
  return img;
}

const std::vector<std::string>& uiIcons() { return kIcons; }

// Picks the drawing by name. drawIcon calls the shape function for each pixel before it returns,
// so the lambdas may refer to badge and the colours by reference.
engine::Image makeUiIcon(const std::string& name, int size) {
  const Rgb bgPink = hex(0xff7fb0), white = hex(0xffffff);
  auto badge = [&](float x, float y, Rgb c) { return Layer{sdCircle(x, y, 0.5f, 0.5f, 0.46f), c}; };
  if (name == "categoryUserIcon")
    return drawIcon(size, [&](float x, float y) {
      // The shoulders are the overlap (max) of a large low circle and a 0.4 circle, which keeps
      // them inside the 0.46 badge with a visible margin.
      return std::vector<Layer>{badge(x, y, hex(0x8b6cf0)), {sdCircle(x, y, 0.5f, 0.38f, 0.15f), white},
                                {std::max(sdCircle(x, y, 0.5f, 0.86f, 0.3f), sdCircle(x, y, 0.5f, 0.5f, 0.4f)), white}};
    });
  if (name == "categoryClassic" || name == "categoryClear")
    return drawIcon(size, [&, name](float x, float y) {
      // Union (min) of a circle and a triangle whose tip is at y = 0.2. At y = 0.6, where the
      // triangle ends, it is about 0.2 wide to each side, close to the circle's 0.22.
      float drop = std::min(sdCircle(x, y, 0.5f, 0.6f, 0.22f),
                            std::max(std::fabs(x - 0.5f) * 1.25f + (0.2f - y) * 0.62f, y - 0.6f));
      Rgb c = name == "categoryClassic" ? hex(0x37b9e0) : hex(0x9be8e6);
      std::vector<Layer> l{badge(x, y, name == "categoryClassic" ? hex(0xe6f7ff) : hex(0x3c8fb0)), {drop, c}};
      l.push_back({sdCircle(x, y, 0.43f, 0.58f, 0.05f), white});
      return l;
    });
  if (name == "categoryFluffy")
    return drawIcon(size, [&](float x, float y) {
      // Three circles form the puffs and a box fills the gaps below. The outer circles and the box
      // all end at y = 0.70, which gives the cloud a flat base.
      float cloud = std::min({sdCircle(x, y, 0.35f, 0.56f, 0.14f), sdCircle(x, y, 0.52f, 0.46f, 0.18f),
                              sdCircle(x, y, 0.67f, 0.57f, 0.13f),
                              std::max(std::fabs(x - 0.51f) - 0.17f, std::fabs(y - 0.62f) - 0.08f)});
      return std::vector<Layer>{badge(x, y, bgPink), {cloud, white}};
    });
  if (name == "categoryGlitter" || name == "categoryNew")
    return drawIcon(size, [&, name](float x, float y) {
      bool sparkle = name == "categoryGlitter";
      std::vector<Layer> l{badge(x, y, sparkle ? hex(0xc04fd8) : hex(0xffb020))};
      l.push_back({sdStar(x, y, 0.5f, 0.52f, 0.32f, sparkle ? 0.22f : 0.45f, sparkle ? 4 : 5), white});
      if (sparkle) l.push_back({sdStar(x, y, 0.74f, 0.28f, 0.1f, 0.25f, 4), white});
      return l;
    });
  if (name == "categoryFruity")
    return drawIcon(size, [&](float x, float y) {
      float r = std::hypot(x - 0.5f, y - 0.5f), a = std::atan2(y - 0.5f, x - 0.5f);
      // Near a spoke |sin(4a)| is about four times the angle to it, so r * |sin(4a)| / 4 is close
      // to the real distance and the eight spokes keep an even width. The max stops them at radius
      // 0.33.
      float lines = std::max(r * std::fabs(std::sin(4 * a)) / 4 - 0.012f, sdCircle(x, y, 0.5f, 0.5f, 0.33f));
      return std::vector<Layer>{{sdCircle(x, y, 0.5f, 0.5f, 0.46f), hex(0xff8a00)},
                                {sdCircle(x, y, 0.5f, 0.5f, 0.39f), hex(0xfff1d2)},
                                {sdCircle(x, y, 0.5f, 0.5f, 0.35f), hex(0xffb640)},
                                {lines, hex(0xfff1d2)},
                                {sdCircle(x, y, 0.5f, 0.5f, 0.03f), hex(0xfff1d2)}};
    });
  if (name == "categoryGalaxy")
    return drawIcon(size, [&](float x, float y) {
      // Stretching y by 3.2 turns a circle into a flat ellipse, 0.33 wide and about 0.10 high from
      // the centre.
      float ring = std::fabs(std::hypot(x - 0.5f, (y - 0.5f) * 3.2f) - 0.33f) - 0.025f;
      return std::vector<Layer>{badge(x, y, hex(0x241050)), {ring, hex(0xffd6ff)},
                                {sdCircle(x, y, 0.5f, 0.5f, 0.19f), hex(0xe07adf)},
                                {std::max(ring, 0.5f - y), hex(0xffd6ff)},
                                {sdStar(x, y, 0.27f, 0.25f, 0.07f, 0.3f, 4), white},
                                {sdStar(x, y, 0.74f, 0.76f, 0.05f, 0.3f, 4), white}};
    });
  if (name == "categoryCrunchy")
    return drawIcon(size, [&](float x, float y) {
      return std::vector<Layer>{badge(x, y, hex(0x4cc38a)), {sdCircle(x, y, 0.36f, 0.6f, 0.13f), hex(0xffe066)},
                                {sdCircle(x, y, 0.64f, 0.6f, 0.13f), hex(0xff6f91)},
                                {sdCircle(x, y, 0.5f, 0.37f, 0.13f), hex(0x7fc8ff)},
                                {sdCircle(x, y, 0.32f, 0.56f, 0.035f), white},
                                {sdCircle(x, y, 0.6f, 0.56f, 0.035f), white},
                                {sdCircle(x, y, 0.46f, 0.33f, 0.035f), white}};
    });
  if (name == "categoryCute")
    return drawIcon(size, [&](float x, float y) {
      return std::vector<Layer>{badge(x, y, hex(0xffc2d6)), {sdHeart(x, y, 0.5f, 0.48f, 0.5f), hex(0xff4f7f)},
                                {sdCircle(x, y, 0.37f, 0.4f, 0.045f), white}};
    });
  return {};
}

bool writeTextures(const std::string& root, int bodySize) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(fs::path(root) / "Textures", ec);
  fs::create_directories(fs::path(root) / "UI", ec);
  if (ec) {
    engine::log::errorf("Cannot create texture folders below {}: {}", root, ec.message());
    return false;
  }
  // A failed file only clears this flag; the loops go on, so one bad file does not stop the others
  // from being written.
  bool ok = true;
  for (const auto& t : bodyTextures()) {
    fs::path p = fs::path(root) / "Textures" / (t.name + ".jpg");
    // JPEG has no alpha channel, which suits body textures because render makes them fully opaque.
    // The spot and icons need their alpha and are saved as PNG.
    if (!engine::saveJpegFile(p, makeBodyTexture(t.name, bodySize), 90)) {
      engine::log::errorf("Cannot write {}", p.string());
      ok = false;
    }
  }
  for (const auto& k : objectKinds()) {
    fs::path p = fs::path(root) / "Textures" / (k + ".png");
    if (!engine::savePngFile(p, makeKindTexture(k, 256), 9)) ok = false;
  }
  if (!engine::savePngFile(fs::path(root) / "Textures" / "Spot.png", makeSpotTexture(256), 9)) ok = false;
  for (const auto& i : uiIcons())
    if (!engine::savePngFile(fs::path(root) / "UI" / (i + ".png"), makeUiIcon(i, 128), 9)) ok = false;
  return ok;
}

}  // namespace gen
