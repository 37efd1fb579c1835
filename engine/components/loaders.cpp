/*
 * Turns asset files into engine objects and plugs those conversions into the resource cache.
 * Texture and mesh files have functions of their own that can be called directly; the registered
 * loaders wrap them and then set the short name or resource path. A mesh goes from a size check
 * through reading to parseObjMesh, which rebuilds the OBJ's separately indexed data as vertices
 * with one index. A material first loads the textures it names through the same cache, then is
 * built from its JSON text.
 */
#include "engine/components/loaders.h"

#include <array>
#include <system_error>
#include <unordered_map>

#include <nlohmann/json.hpp>
#include <tiny_obj_loader.h>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/gfx/image.h"
#include "engine/gfx/material.h"

namespace engine {
namespace {

// "Materials/Beads" gives "Beads"; a path without a slash comes back whole. An extension, if
// present, is kept.
std::string stemOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct CornerHash {
  // Multiplying before each xor makes position count, so {1, 2, 3} and {3, 2, 1} are mixed
  // differently. A collision costs only time, since the map still compares the full keys.
  std::size_t operator()(const std::array<int, 3>& k) const noexcept {
    std::size_t h = std::hash<int>{}(k[0]);
    h = h * 1000003u ^ std::hash<int>{}(k[1]);
    return h * 1000003u ^ std::hash<int>{}(k[2]);
  }
};

// The text is parsed twice: here just to find the texture paths, then by materialFromJson, which
// needs the filled texture cache by that time.
std::shared_ptr<Material> loadMaterialResource(const ResourceRequest& r) {
  auto bytes = readFileBytes(r.file);
  if (!bytes) {
    log::errorf("Material '{}': cannot read {}", r.path, r.file.string());
    return nullptr;
  }
  const std::string text(bytes->begin(), bytes->end());
  // Textures come through the resource cache, so every material naming one shares it.
  TextureCache textures(r.resources.root());
  // With exceptions turned off, malformed text gives a discarded value that is not an object, so
  // the texture scan is skipped and materialFromJson decides the outcome.
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_object())
    if (auto it = j.find("textures"); it != j.end() && it->is_object())
      for (const auto& [property, value] : it->items())
        if (value.is_string() && !value.get<std::string>().empty()) {
          const auto path = value.get<std::string>();
          textures.add(path, r.resources.load<Texture>(path));
        }
  auto m = materialFromJson(text, textures);
  if (!m) {
    log::errorf("Material '{}': {} is not a material", r.path, r.file.string());
    return nullptr;
  }
  m->name = stemOf(r.path);
  return std::make_shared<Material>(std::move(*m));
}

}  // namespace

// OBJ indexes positions, uvs and normals separately, while the mesh has one index per vertex. Each
// distinct combination therefore becomes one vertex: a cube with 8 positions and a normal per face
// ends up with 24, because three faces meet at each corner.
std::shared_ptr<Mesh> parseObjMesh(std::string_view text, const std::string& name) {
  tinyobj::ObjReaderConfig config;
  config.triangulate = true;
  config.vertex_color = false;
  tinyobj::ObjReader reader;
  // No material library: a mesh resource is geometry only.
  if (!reader.ParseFromString(std::string(text), std::string(), config)) {
    log::errorf("Mesh '{}': not a Wavefront OBJ ({})", name, reader.Error());
    return nullptr;
  }
  const tinyobj::attrib_t& a = reader.GetAttrib();
  // The attribute arrays are flat floats, so 24 position floats mean 8 positions; these counts
  // bound the index checks below.
  const std::size_t nv = a.vertices.size() / 3, nn = a.normals.size() / 3, nt = a.texcoords.size() / 2;
  std::vector<Vec3> positions, normals;
  std::vector<Vec2> uvs;
  std::vector<uint32_t> triangles;
  std::unordered_map<std::array<int, 3>, uint32_t, CornerHash> corners;
  bool allNormals = true, allUvs = true;
  for (const tinyobj::shape_t& shape : reader.GetShapes()) {
    const auto& idx = shape.mesh.indices;
    std::size_t offset = 0;
    for (const unsigned char fv : shape.mesh.num_face_vertices) {
      // Checked before idx is read, so the three corner reads below stay inside the array.
      if (fv != 3 || offset + 3 > idx.size()) {
        log::errorf("Mesh '{}': a face is not a triangle after triangulation", name);
        return nullptr;
      }
      for (std::size_t k = 0; k < 3; ++k) {
        const tinyobj::index_t& c = idx[offset + k];
        // A negative normal or uv index means the corner has none and is accepted; a position is
        // required, so a negative one fails the mesh.
        if (c.vertex_index < 0 || static_cast<std::size_t>(c.vertex_index) >= nv ||
            (c.normal_index >= 0 && static_cast<std::size_t>(c.normal_index) >= nn) ||
            (c.texcoord_index >= 0 && static_cast<std::size_t>(c.texcoord_index) >= nt)) {
          log::errorf("Mesh '{}': a face refers to a vertex that does not exist", name);
          return nullptr;
        }
        const std::array<int, 3> key{c.vertex_index, c.texcoord_index, c.normal_index};
        // The candidate index is the size before the push, which is the slot a new corner is about
        // to take. A corner seen before keeps its first index and adds nothing.
        auto [it, fresh] = corners.try_emplace(key, static_cast<uint32_t>(positions.size()));
        if (fresh) {
          const auto v = static_cast<std::size_t>(c.vertex_index);
          positions.push_back({a.vertices[3 * v], a.vertices[3 * v + 1], a.vertices[3 * v + 2]});
          if (c.normal_index >= 0) {
            const auto n = static_cast<std::size_t>(c.normal_index);
            normals.push_back({a.normals[3 * n], a.normals[3 * n + 1], a.normals[3 * n + 2]});
          } else {
            // The placeholder keeps normals the same length as positions, so one index serves
            // both; uvs are padded likewise.
            normals.push_back({0, 0, 0});
            allNormals = false;
          }
          if (c.texcoord_index >= 0) {
            const auto t = static_cast<std::size_t>(c.texcoord_index);
            uvs.push_back({a.texcoords[2 * t], a.texcoords[2 * t + 1]});
          } else {
            uvs.push_back({0, 0});
            allUvs = false;
          }
        }
        triangles.push_back(it->second);
      }
      offset += 3;
    }
  }
  // A file with only points or lines can parse without error and still arrive here empty.
  if (triangles.empty()) {
    log::errorf("Mesh '{}': no triangles", name);
    return nullptr;
  }
  auto mesh = std::make_shared<Mesh>();
  mesh->name = name;
  mesh->setVertices(positions);
  mesh->setTriangles(triangles);
  // Partly mapped meshes keep their uvs, with (0, 0) at the corners that had none.
  if (allUvs || nt > 0) mesh->setUVs(uvs);
  // One corner without a normal discards the file's normals and computes them all, since a zero
  // placeholder has no direction. Vertices and triangles must be set by now, because the
  // computation works from them.
  if (allNormals) mesh->setNormals(normals);
  else mesh->recalculateNormals();
  mesh->recalculateBounds();
  return mesh;
}

std::shared_ptr<Mesh> loadObjMesh(const std::filesystem::path& file, const std::string& name) {
  // The error_code overload reports a missing file through ec instead of throwing.
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    log::errorf("Mesh '{}': cannot read {}", name, file.string());
    return nullptr;
  }
  // Tested before reading, so an oversized file never fills memory; exactly 67108864 bytes still
  // passes.
  if (size > kMaxObjFileBytes) {
    log::errorf("Mesh '{}': {} is larger than {} bytes", name, file.string(), kMaxObjFileBytes);
    return nullptr;
  }
  auto bytes = readFileBytes(file);
  if (!bytes) {
    log::errorf("Mesh '{}': cannot read {}", name, file.string());
    return nullptr;
  }
  // The view borrows from bytes, which outlives the call; the parser makes its own copy of the
  // text.
  return parseObjMesh(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), name);
}

std::shared_ptr<Texture> loadTextureFile(const std::filesystem::path& file, const std::string& name) {
  auto bytes = readFileBytes(file);
  if (!bytes) {
    log::errorf("Texture '{}': cannot read {}", name, file.string());
    return nullptr;
  }
  auto image = decodeImage(*bytes);
  if (!image) {
    log::errorf("Texture '{}': {} is not a usable PNG or JPEG", name, file.string());
    return nullptr;
  }
  return Texture::fromImage(std::move(*image), name);
}

void registerResourceLoaders(Resources& resources) {
  resources.registerLoader<Material>({".json"}, loadMaterialResource);
  resources.registerLoader<Texture>({".png", ".jpg", ".jpeg"}, [](const ResourceRequest& r) {
    auto t = loadTextureFile(r.file, stemOf(r.path));
    if (t) t->setResourcePath(r.path);
    return t;
  });
  resources.registerLoader<Mesh>({".obj"}, [](const ResourceRequest& r) {
    auto mesh = loadObjMesh(r.file, r.path);  // messages name the resource path
    if (mesh) mesh->name = stemOf(r.path);
    return mesh;
  });
  resources.registerLoader<AudioClip>({".ogg", ".wav"}, [](const ResourceRequest& r) {
    auto clip = AudioClip::load(r.file);
    if (!clip) log::errorf("Sound '{}': {} cannot be decoded", r.path, r.file.string());
    return clip;
  });
}

}  // namespace engine
