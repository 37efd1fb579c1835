/*
 * Renders still pictures of slime definitions on the CPU. previewSlime loads and optionally
 * recolours the body texture, runs the kernel through a scripted touch, rasterises the deformed
 * grid with a depth buffer, and then stamps embedded objects over it. The kernel must be
 * configured, rebuilt and stepped before its positions and normals are read. writePreviews feeds
 * it the records of a definitions file and saves the results by index.
 */
#include "tools/gen/preview.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/core/log.h"
#include "game/sim/kernel/kernel.h"
#include "tools/gen/meshes.h"
#include "tools/gen/synth.h"

namespace gen {
namespace {

namespace fs = std::filesystem;
constexpr int kSettleFrames = 10, kPressFrames = 10, kSwipeFrames = 20;

// `path` has no extension; a .jpg wins over a .png of the same name. The result is empty when
// neither exists.
std::optional<engine::Image> loadTexture(const std::string& root, const std::string& path) {
  for (const char* ext : {".jpg", ".png"})
    if (fs::exists(fs::path(root) / (path + ext))) return engine::loadImageFile(fs::path(root) / (path + ext));
  return std::nullopt;
}

// Nearest-pixel lookup, with v counted from row 0. The clamp covers u or v of exactly 1: at width
// 256, u = 1 gives column 256, which is held at 255. Callers pass 1 - v because their uvs grow
// upward while rows grow downward.
Rgb pixel(const engine::Image& img, float u, float v) {
  int x = std::clamp(static_cast<int>(u * img.width), 0, img.width - 1);
  int y = std::clamp(static_cast<int>(v * img.height), 0, img.height - 1);
  const uint8_t* p = img.at(x, y);
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
}

// Requires r, g and b to be present: at() throws when a key is missing.
Rgb colorOf(const nlohmann::json& c) { return {c.at("r").get<float>(), c.at("g").get<float>(), c.at("b").get<float>()}; }

// Draws the front faces of a kind's mesh, flattened onto the picture, rotated by `angle`.
void stamp(engine::Image& img, const Mesh& m, const engine::Image* tex, Rgb tint, float cx, float cy, float pxPerUnit,
           float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  for (const auto& t : m.triangles) {
    const auto &a = m.positions[t[0]], &b = m.positions[t[1]], &d = m.positions[t[2]];
    // z of the face normal before rotation. Turning the mesh in the picture plane does not change
    // its sign, so the test can run on the unrotated positions.
    float nz = (b[0] - a[0]) * (d[1] - a[1]) - (b[1] - a[1]) * (d[0] - a[0]);
    if (nz >= 0) continue;  // only faces turned toward the viewer at -z (clockwise in x-y)
    float px[3], py[3];
    for (int k = 0; k < 3; ++k) {
      const auto& p = m.positions[t[k]];
      px[k] = cx + (p[0] * c - p[1] * s) * pxPerUnit;
      // Subtracts because picture rows grow downward while mesh y grows upward.
      py[k] = cy - (p[0] * s + p[1] * c) * pxPerUnit;
    }
    // The pixel box of the triangle, cut to the picture, so objects that hang over the border are
    // drawn partly and img.at stays in range.
    int x0 = std::max(0, static_cast<int>(std::min({px[0], px[1], px[2]})));
    int x1 = std::min(img.width - 1, static_cast<int>(std::max({px[0], px[1], px[2]})) + 1);
    int y0 = std::max(0, static_cast<int>(std::min({py[0], py[1], py[2]})));
    int y1 = std::min(img.height - 1, static_cast<int>(std::max({py[0], py[1], py[2]})) + 1);
    // Twice the signed area in pixels. It divides the weights below, so a near-zero value (a
    // triangle seen edge-on) has to be skipped.
    float den = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
    if (std::fabs(den) < 1e-6f) continue;
    const auto& n0 = m.normals[t[0]];
    // One brightness per triangle, from its first vertex: 1.0 when that normal faces the viewer,
    // down to 0.75 when it is sideways.
    float shade = 0.75f + 0.25f * std::clamp(-n0[2], 0.0f, 1.0f);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        float qx = x + 0.5f, qy = y + 0.5f;
        // Barycentric weights of the pixel centre. They sum to 1, and a negative one means that
        // the centre lies outside the triangle. No depth test is needed within a mesh, because the
        // front faces of these shapes do not overlap when seen along z; a later stamp simply
        // paints over an earlier one.
        float w1 = ((qx - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (qy - py[0])) / den;
        float w2 = ((px[1] - px[0]) * (qy - py[0]) - (qx - px[0]) * (py[1] - py[0])) / den;
        float w0 = 1 - w1 - w2;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        float u = w0 * m.uvs[t[0]][0] + w1 * m.uvs[t[1]][0] + w2 * m.uvs[t[2]][0];
        float v = w0 * m.uvs[t[0]][1] + w1 * m.uvs[t[1]][1] + w2 * m.uvs[t[2]][1];
        Rgb col = (tex ? pixel(*tex, u, 1 - v) : Rgb{1, 1, 1}) * tint * shade;
        uint8_t* p = img.at(x, y);
        p[0] = static_cast<uint8_t>(clamp01(col.r) * 255);
        p[1] = static_cast<uint8_t>(clamp01(col.g) * 255);
        p[2] = static_cast<uint8_t>(clamp01(col.b) * 255);
      }
  }
}


// Copies the definition's settings over the kernel's defaults, so an absent key leaves the default
// in place. A key of the wrong type throws.
sim::Params paramsOf(const nlohmann::json& d) {
  sim::Params p;
  p.velocityDecay = d.value("velocityDecay", p.velocityDecay);
  p.stretchFactor = d.value("stretchFactor", p.stretchFactor);
  p.physicsSpeed = d.value("physicsSpeed", p.physicsSpeed);
  p.tightnessFactor = d.value("tightnessFactor", p.tightnessFactor);
  // Read as an integer and cast to the enum; an absent key means 0 here rather than the default
  // held by `p`.
  p.flipProtectionLevel = static_cast<sim::FlipProtectionLevel>(d.value("flipProtectionLevel", 0));
  p.isFixedDuringSwipe = d.value("isFixedDuringSwipe", p.isFixedDuringSwipe);
  p.materialStickiness = d.value("materialStickiness", p.materialStickiness);
  p.relativeMovementConstraint = d.value("relativeMovementConstraint", p.relativeMovementConstraint);
  p.fingerPressStrength = d.value("fingerPressStrength", p.fingerPressStrength);
  p.fingerRadius = d.value("fingerRadius", p.fingerRadius);
  p.fingerStrength = d.value("fingerStrength", p.fingerStrength);
  p.isStickyBubble = d.value("isStickyBubble", p.isStickyBubble);
  p.bubbleFrequency = d.value("bubbleFrequency", p.bubbleFrequency);
  p.applyInitialForces = d.value("applyInitialForces", p.applyInitialForces);
  p.refractionLevel = d.value("refractionLevel", p.refractionLevel);
  return p;
}

// Fixed answers to the kernel's questions, so that it can be stepped with no camera or audio
// behind it.
struct OpenHost final : sim::Host {
  bool IsBubbleCentreVisible(Vec3) override { return true; }
  bool IsBubbleSoundPlaying() override { return false; }
};

// Press at one point, hold, then swipe across the body: the picture is taken at the swipe's end.
void pressAndSwipe(sim::Kernel& k, uint64_t seed) {
  sim::SeededRandom rnd(seed);
  OpenHost host;
  const Vec3 from{-1.5f, 3.0f, 0}, to{2.0f, -3.0f, 0};
  // Lives outside the loop because the previous position carries over from frame to frame, and
  // because in.touches only points at it during Step.
  sim::Touch t{.index = 1};
  for (int f = 0; f < kSettleFrames + kPressFrames + kSwipeFrames; ++f) {
    sim::FrameInput in;
    in.now = f * in.dt;
    if (f >= kSettleFrames) {
      int g = f - kSettleFrames;
      // Share of the path covered. Frames 0 to 9 have no touch, frames 10 to 19 hold at `from`,
      // and frame 20 starts the swipe at 1/20. The + 1 makes the last frame, 39, reach 20/20,
      // which is exactly `to`.
      float a = g < kPressFrames ? 0.0f : static_cast<float>(g - kPressFrames + 1) / kSwipeFrames;
      Vec3 p{from.x + (to.x - from.x) * a, from.y + (to.y - from.y) * a, 0};
      t.heldBefore = g > 0;
      t.held = true;
      // On the first touched frame prev equals cur, so the press begins without movement. During
      // the swipe they differ by (0.175, -0.3) per frame.
      t.prev = g > 0 ? t.cur : p;
      t.cur = p;
      in.touches = std::span<const sim::Touch>(&t, 1);
    }
    k.Step(in, host, rnd);
  }
  // The shading in previewSlime reads the normals, so they are brought in line with the final
  // positions after the last step.
  sim::RecalcNormals(k.setup(), k.mutableState());
}

}  // namespace

// Returns the plain background when the material cannot be parsed or its texture is not found.
// `def` must contain ambientLightColor, lightColor and lightLocalRotation, plus childMaterials
// when childObject is set, because operator[] on a const json does not handle a missing key.
engine::Image previewSlime(const nlohmann::json& def, const std::string& materialPath, const std::string& root, int w,
                           int h, uint32_t seed) {
  engine::Image img = engine::Image::filled(w, h, 40, 40, 48);
  std::ifstream in(fs::path(root) / (materialPath + ".json"));
  // With exceptions turned off, a missing or malformed file gives a discarded value instead of a
  // throw.
  nlohmann::json mat = nlohmann::json::parse(in, nullptr, false);
  std::optional<engine::Image> tex;
  if (!mat.is_discarded()) tex = loadTexture(root, mat["textures"].value("_MainTex", ""));
  if (!tex) return img;

  // Hue override: rotate every pixel so that the texture's average hue becomes the wanted one.
  bool recolour = def.value("overrideTextureHue", false) && def.value("textureHue", -1.0) >= 0;
  if (recolour) {
    Rgb avg{0, 0, 0};
    size_t n = static_cast<size_t>(tex->width) * tex->height;
    for (size_t i = 0; i < n; ++i)
      avg = avg + Rgb{tex->pixels[i * 4] / 255.0f, tex->pixels[i * 4 + 1] / 255.0f, tex->pixels[i * 4 + 2] / 255.0f};
    // The average is taken over RGB colours and only then turned into a hue, since hues lie on a
    // circle and cannot simply be averaged. With an average of 0.6 and a wanted hue of 0.1 the
    // shift is -0.5, so a pixel at 0.65 moves to 0.15 and keeps its spread around the average.
    float shift = def["textureHue"].get<float>() - toHsv(avg * (1.0f / n))[0];
    for (size_t i = 0; i < n; ++i) {
      uint8_t* p = tex->pixels.data() + i * 4;
      auto c = toHsv({p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f});
      Rgb r = hsv(c[0] + shift, c[1], c[2]);
      p[0] = static_cast<uint8_t>(clamp01(r.r) * 255);
      p[1] = static_cast<uint8_t>(clamp01(r.g) * 255);
      p[2] = static_cast<uint8_t>(clamp01(r.b) * 255);
    }
  }

  sim::Kernel k;
  k.SetParams(paramsOf(def));
  // `seed` drives the build and the object placement, and seed + 1 drives the touch run, so the
  // picture depends on the arguments and not on the clock.
  sim::SeededRandom buildRnd(seed);
  k.Rebuild(sim::GridDef{}, &buildRnd);
  pressAndSwipe(k, seed + 1);
  const auto& st = k.state();
  const auto& setup = k.setup();
  auto pos = st.newPos();
  // Falls back to the rest uvs when the state holds none of its own.
  const auto& uvs = st.uvs.empty() ? setup.restUvs : st.uvs;
  const sim::GridDef g = setup.grid;

  Rgb tint = colorOf(def["ambientLightColor"]);
  Rgb light = colorOf(def["lightColor"]) * def.value("lightIntensity", 1.0f);
  const auto& rot = def["lightLocalRotation"];
  // Degrees to radians. The z rotation is not read, because a roll about the light's own axis
  // leaves its direction unchanged.
  float ex = rot.value("x", 0.0f) * 0.0174533f, ey = rot.value("y", 0.0f) * 0.0174533f;
  // Direction toward the light (it shines along its forward axis, +z when not turned).
  float lx = -std::sin(ey) * std::cos(ex), ly = std::sin(ex), lz = -std::cos(ey) * std::cos(ex);
  float hx = lx, hy = ly, hz = lz - 1;  // half vector with the view direction (0, 0, -1)
  float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
  hx /= hl, hy /= hl, hz /= hl;

  // Maps the body's rest rectangle onto the whole picture: (0, 0) lands in the centre, and y is
  // flipped because rows grow downward.
  auto toPx = [&](Vec3 p) { return std::array<float, 2>{(p.x / g.xSize + 0.5f) * w, (0.5f - p.y / g.ySize) * h}; };
  // Smallest z drawn so far per pixel. The viewer is at -z, so smaller is nearer; the large start
  // value lets the first triangle through.
  std::vector<float> depth(static_cast<size_t>(w) * h, 1e9f);
  for (size_t t = 0; t + 2 < setup.tris.size(); t += 3) {
    int i[3] = {setup.tris[t], setup.tris[t + 1], setup.tris[t + 2]};
    std::array<float, 2> q[3] = {toPx(pos[i[0]]), toPx(pos[i[1]]), toPx(pos[i[2]])};
    float den = (q[1][0] - q[0][0]) * (q[2][1] - q[0][1]) - (q[2][0] - q[0][0]) * (q[1][1] - q[0][1]);
    // Only collapsed triangles are skipped. The sign of den is not tested, so triangles that the
    // swipe has folded over are drawn too, and the depth test settles which one shows.
    if (std::fabs(den) < 1e-9f) continue;
    int x0 = std::max(0, static_cast<int>(std::min({q[0][0], q[1][0], q[2][0]})));
    int x1 = std::min(w - 1, static_cast<int>(std::max({q[0][0], q[1][0], q[2][0]})) + 1);
    int y0 = std::max(0, static_cast<int>(std::min({q[0][1], q[1][1], q[2][1]})));
    int y1 = std::min(h - 1, static_cast<int>(std::max({q[0][1], q[1][1], q[2][1]})) + 1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        float px = x + 0.5f, py = y + 0.5f;
        float b1 = ((px - q[0][0]) * (q[2][1] - q[0][1]) - (q[2][0] - q[0][0]) * (py - q[0][1])) / den;
        float b2 = ((q[1][0] - q[0][0]) * (py - q[0][1]) - (px - q[0][0]) * (q[1][1] - q[0][1])) / den;
        float b0 = 1 - b1 - b2;
        // The small tolerance lets neighbours both claim pixels on a shared edge, so rounding
        // leaves no gaps between them.
        if (b0 < -1e-4f || b1 < -1e-4f || b2 < -1e-4f) continue;
        float z = b0 * pos[i[0]].z + b1 * pos[i[1]].z + b2 * pos[i[2]].z;
        float& zb = depth[static_cast<size_t>(y) * w + x];
        if (z >= zb) continue;
        zb = z;
        float u = b0 * uvs[i[0]].x + b1 * uvs[i[1]].x + b2 * uvs[i[2]].x;
        float v = b0 * uvs[i[0]].y + b1 * uvs[i[1]].y + b2 * uvs[i[2]].y;
        Vec3 n0 = st.normals[i[0]], n1 = st.normals[i[1]], n2 = st.normals[i[2]];
        float nx = b0 * n0.x + b1 * n1.x + b2 * n2.x, ny = b0 * n0.y + b1 * n1.y + b2 * n2.y,
              nz = b0 * n0.z + b1 * n1.z + b2 * n2.z;
        // Interpolated unit normals come out shorter than 1, which would darken the middle of
        // triangles, so the length is restored.
        float nl = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (nl > 0) nx /= nl, ny /= nl, nz /= nl;
        float diffuse = std::max(0.0f, nx * lx + ny * ly + nz * lz);
        float spec = std::pow(std::max(0.0f, nx * hx + ny * hy + nz * hz), 80.0f) * 0.7f;
        // The body keeps 45% of its light when turned away and gains up to 55% from the diffuse
        // term. The highlight is added after the texture, so it has the light's colour. The uvs go
        // through fract so that the texture tiles instead of sticking at its border.
        Rgb c = pixel(*tex, fract(u), 1 - fract(v)) * tint * light * (0.45f + 0.55f * diffuse) + light * spec;
        uint8_t* p = img.at(x, y);
        p[0] = static_cast<uint8_t>(clamp01(c.r) * 255);
        p[1] = static_cast<uint8_t>(clamp01(c.g) * 255);
        p[2] = static_cast<uint8_t>(clamp01(c.b) * 255);
      }
  }

  // Embedded objects ride on a random point of a grid triangle, as the toy places them.
  std::string kind = def.value("childObject", "");
  // Objects are stamped after the body and without its depth buffer, so they lie on top of it.
  if (!kind.empty() && def["childMaterials"].is_array() && !def["childMaterials"].empty()) {
    Mesh mesh = makeKindMesh(kind);
    auto kindTex = loadTexture(root, "Textures/" + kind);
    Rng rng(seed);
    float ppu = w / g.xSize;
    int count = def.value("childCount", 0);
    float scale = def.value("childScale", 1.0f);
    const auto& mats = def["childMaterials"];
    for (int c = 0; c < count; ++c) {
      const auto& m = mats[static_cast<size_t>(rng.range(0, static_cast<int>(mats.size())))];
      // A grid vertex given as column + row * xmax, chosen so that its right and lower or upper
      // neighbours exist and the border is avoided.
      int v = rng.range(1, g.xmax - 3) + rng.range(1, g.ymax - 2) * g.xmax;
      float s1 = std::sqrt(rng.uniform()), s2 = rng.uniform();
      // Picks one of the cell's two triangles. With xmax = 20 and v = 65, the corners are 65, 86
      // and either 66 or 85.
      int d2 = rng.range(0, 2) ? 1 : g.xmax;
      Vec3 p1 = pos[v], p2 = pos[v + d2], p3 = pos[v + g.xmax + 1];
      // Weights for a point spread evenly over the triangle; without the square root, points would
      // crowd at p1. Draws of 0.25 and 0.5 give s1 = 0.5 and weights 0.5, 0.25 and 0.25, which sum
      // to 1.
      float r1 = 1 - s1, r2 = s1 * (1 - s2), r3 = s1 * s2;
      Vec3 at{r1 * p1.x + r2 * p2.x + r3 * p3.x, r1 * p1.y + r2 * p2.y + r3 * p3.y, 0};
      auto q = toPx(at);
      // A kind without a texture file is drawn in its plain material colour. Size varies between
      // 80% and 100%, and the angle over a full turn.
      stamp(img, mesh, kindTex ? &*kindTex : nullptr, colorOf(m["color"]) * light, q[0], q[1],
            ppu * scale * rng.uniform(0.8f, 1.0f), rng.uniform(0, 6.2831853f));
    }
  }
  return img;
}

bool writePreviews(const std::string& definitionsPath, const std::string& root, const std::string& outDir) {
  std::ifstream in(definitionsPath);
  nlohmann::json d = nlohmann::json::parse(in, nullptr, false);
  // A file that is missing, malformed or without "slimeData" stops here, before the output
  // directory is created.
  if (d.is_discarded() || !d.contains("slimeData")) {
    engine::log::errorf("Cannot read {}", definitionsPath);
    return false;
  }
  std::error_code ec;
  fs::create_directories(outDir, ec);
  bool ok = !ec;
  std::ofstream labels(fs::path(outDir) / "labels.txt");
  for (const auto& l : d.value("SlimeLabels", nlohmann::json::array())) labels << l.get<std::string>() << "\n";
  for (size_t i = 0; i < d["slimeData"].size(); ++i) {
    // Records and materials are paired by index, so SlimeMaterials needs a string for each record.
    // The index also sets the seed and the file name; inserting a record therefore changes the
    // look of objects and the names for the ones after it.
    engine::Image img = previewSlime(d["slimeData"][i], d["SlimeMaterials"][i], root, 170, 340, 1000 + i);
    // The save stands before && so that it still runs after an earlier failure.
    ok = engine::savePngFile(fs::path(outDir) / (std::to_string(i) + ".png"), img) && ok;
  }
  return ok;
}

}  // namespace gen
