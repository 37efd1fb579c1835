#include "tools/gen/preview.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/core/log.h"
#include "tools/gen/meshes.h"
#include "tools/gen/synth.h"

namespace gen {
namespace {

namespace fs = std::filesystem;
constexpr float kBodyWidth = 8.5f;  // body units across the preview

std::optional<engine::Image> loadTexture(const std::string& root, const std::string& path) {
  for (const char* ext : {".jpg", ".png"})
    if (fs::exists(fs::path(root) / (path + ext))) return engine::loadImageFile(fs::path(root) / (path + ext));
  return std::nullopt;
}

Rgb pixel(const engine::Image& img, float u, float v) {
  int x = std::clamp(static_cast<int>(u * img.width), 0, img.width - 1);
  int y = std::clamp(static_cast<int>(v * img.height), 0, img.height - 1);
  const uint8_t* p = img.at(x, y);
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
}

Rgb colorOf(const nlohmann::json& c) { return {c.at("r").get<float>(), c.at("g").get<float>(), c.at("b").get<float>()}; }

// Draws the front faces of a kind's mesh, flattened onto the picture, rotated by `angle`.
void stamp(engine::Image& img, const Mesh& m, const engine::Image* tex, Rgb tint, float cx, float cy, float pxPerUnit,
           float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  for (const auto& t : m.triangles) {
    const auto &a = m.positions[t[0]], &b = m.positions[t[1]], &d = m.positions[t[2]];
    float nz = (b[0] - a[0]) * (d[1] - a[1]) - (b[1] - a[1]) * (d[0] - a[0]);
    if (nz >= 0) continue;  // only faces turned toward the viewer at -z (clockwise in x-y)
    float px[3], py[3];
    for (int k = 0; k < 3; ++k) {
      const auto& p = m.positions[t[k]];
      px[k] = cx + (p[0] * c - p[1] * s) * pxPerUnit;
      py[k] = cy - (p[0] * s + p[1] * c) * pxPerUnit;
    }
    int x0 = std::max(0, static_cast<int>(std::min({px[0], px[1], px[2]})));
    int x1 = std::min(img.width - 1, static_cast<int>(std::max({px[0], px[1], px[2]})) + 1);
    int y0 = std::max(0, static_cast<int>(std::min({py[0], py[1], py[2]})));
    int y1 = std::min(img.height - 1, static_cast<int>(std::max({py[0], py[1], py[2]})) + 1);
    float den = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
    if (std::fabs(den) < 1e-6f) continue;
    const auto& n0 = m.normals[t[0]];
    float shade = 0.75f + 0.25f * std::clamp(-n0[2], 0.0f, 1.0f);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        float qx = x + 0.5f, qy = y + 0.5f;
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

}  // namespace

engine::Image previewSlime(const nlohmann::json& def, const std::string& materialPath, const std::string& root, int w,
                           int h, uint32_t seed) {
  engine::Image img = engine::Image::filled(w, h, 40, 40, 48);
  std::ifstream in(fs::path(root) / (materialPath + ".json"));
  nlohmann::json mat = nlohmann::json::parse(in, nullptr, false);
  std::optional<engine::Image> tex;
  if (!mat.is_discarded()) tex = loadTexture(root, mat["textures"].value("_MainTex", ""));
  if (!tex) return img;

  // Hue override: rotate every pixel so that the texture's average hue becomes the wanted one.
  float shift = 0;
  bool recolour = def.value("overrideTextureHue", false) && def.value("textureHue", -1.0) >= 0;
  if (recolour) {
    Rgb avg{0, 0, 0};
    size_t n = static_cast<size_t>(tex->width) * tex->height;
    for (size_t i = 0; i < n; ++i)
      avg = avg + Rgb{tex->pixels[i * 4] / 255.0f, tex->pixels[i * 4 + 1] / 255.0f, tex->pixels[i * 4 + 2] / 255.0f};
    shift = def["textureHue"].get<float>() - toHsv(avg * (1.0f / n))[0];
  }
  Rgb tint = colorOf(def["ambientLightColor"]);
  Rgb light = colorOf(def["lightColor"]) * def.value("lightIntensity", 1.0f);
  const auto& rot = def["lightLocalRotation"];
  float hx = 0.5f - rot.value("y", 0.0f) / 90.0f, hy = 0.45f - rot.value("x", 0.0f) / 90.0f;  // highlight spot
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
      Rgb c = pixel(*tex, u, v);
      if (recolour) {
        auto hsvc = toHsv(c);
        c = hsv(hsvc[0] + shift, hsvc[1], hsvc[2]);
      }
      float dx = (u - hx) * 1.2f, dy = (v - hy) * 0.6f;
      float spec = std::exp(-(dx * dx + dy * dy) * 40.0f) * 0.35f;
      c = c * tint * light * (0.85f + 0.15f * (1 - v)) + Rgb{1, 1, 1} * spec;
      uint8_t* p = img.at(x, y);
      p[0] = static_cast<uint8_t>(clamp01(c.r) * 255);
      p[1] = static_cast<uint8_t>(clamp01(c.g) * 255);
      p[2] = static_cast<uint8_t>(clamp01(c.b) * 255);
    }

  std::string kind = def.value("childObject", "");
  if (!kind.empty() && def["childMaterials"].is_array() && !def["childMaterials"].empty()) {
    Mesh mesh = makeKindMesh(kind);
    auto kindTex = loadTexture(root, "Textures/" + kind);
    Rng rng(seed);
    float ppu = w / kBodyWidth;
    int count = def.value("childCount", 0);
    float scale = def.value("childScale", 1.0f);
    const auto& mats = def["childMaterials"];
    for (int i = 0; i < count; ++i) {
      const auto& m = mats[static_cast<size_t>(rng.range(0, static_cast<int>(mats.size())))];
      stamp(img, mesh, kindTex ? &*kindTex : nullptr, colorOf(m["color"]), rng.uniform(0, w), rng.uniform(0, h),
            ppu * scale * rng.uniform(0.8f, 1.0f), rng.uniform(0, 6.2831853f));
    }
  }
  return img;
}

bool writePreviews(const std::string& definitionsPath, const std::string& root, const std::string& outDir) {
  std::ifstream in(definitionsPath);
  nlohmann::json d = nlohmann::json::parse(in, nullptr, false);
  if (d.is_discarded() || !d.contains("slimeData")) {
    engine::log::errorf("Cannot read {}", definitionsPath);
    return false;
  }
  std::error_code ec;
  fs::create_directories(outDir, ec);
  bool ok = !ec;
  for (size_t i = 0; i < d["slimeData"].size(); ++i) {
    engine::Image img = previewSlime(d["slimeData"][i], d["SlimeMaterials"][i], root, 160, 320, 1000 + i);
    ok = engine::savePngFile(fs::path(outDir) / (std::to_string(i) + ".png"), img) && ok;
  }
  return ok;
}

}  // namespace gen
