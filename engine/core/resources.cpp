/*
 * Turns a resource path and a C++ type into a cached shared pointer. A load looks in the kind's
 * cache first, then checks the path, finds the file by trying the kind's extensions, runs the
 * loader and stores what it gives. Loaders may call back in for other resources, so the loads
 * under way are kept on a stack that stops cycles.
 */
#include "engine/core/resources.h"

#include <algorithm>
#include <system_error>

#include "engine/core/log.h"

namespace engine {

namespace {

// Resource paths come from content and from players' files: they stay below the root.
bool safePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find('\0') != std::string_view::npos)
    return false;
  // Whole components are compared, so "a..b" passes while "Meshes/../Beads" is refused even though
  // it would stay below the root.
  for (const auto& part : std::filesystem::path(std::string(path)))
    if (part == "..") return false;
  return true;
}

}  // namespace

std::filesystem::path Resources::findFile(std::type_index kind, std::string_view path) const {
  auto k = kinds_.find(kind);
  if (k == kinds_.end() || !safePath(path)) return {};
  std::error_code ec;
  std::filesystem::path base = root_ / std::filesystem::path(std::string(path));
  for (const std::string& ext : k->second.extensions) {
    std::filesystem::path file = base;
    // The extension is appended, not swapped in: "Beads.v2" with ".png" gives "Beads.v2.png".
    file += ext;
    if (std::filesystem::is_regular_file(file, ec)) return file;
  }
  if (std::filesystem::is_regular_file(base, ec)) return base;  // the path named its extension
  return {};
}

std::shared_ptr<void> Resources::loadErased(std::type_index kind, std::string_view path) {
  auto k = kinds_.find(kind);
  if (k == kinds_.end()) {
    log::errorf("Resource '{}': no loader for its kind", path);
    return nullptr;
  }
  // The cache comes before the loader and path checks, so a resource put in by add is found even
  // when no loader or file stands behind it.
  if (auto c = k->second.cache.find(path); c != k->second.cache.end()) return c->second;
  if (!k->second.loader) {
    log::errorf("Resource '{}': no loader for its kind", path);
    return nullptr;
  }
  if (!safePath(path)) {
    log::errorf("Resource path refused: '{}' (it must stay below the resource folder)", path);
    return nullptr;
  }
  std::string key(path);
  // Kinds share paths ("Meshes/Beads" is a template and a mesh), so the guard keys on both.
  std::string guard = std::string(kind.name()) + '\n' + key;
  if (std::find(loading_.begin(), loading_.end(), guard) != loading_.end()) {
    log::errorf("Resource '{}' needs itself", path);
    return nullptr;
  }
  std::filesystem::path file = findFile(kind, path);
  if (file.empty()) {
    log::errorf("Resource not found: '{}' (in {})", path, root_.string());
    return nullptr;
  }
  loading_.push_back(guard);
  std::shared_ptr<void> r = k->second.loader(ResourceRequest{key, file, *this});
  loading_.pop_back();
  if (r) kinds_[kind].cache[key] = r;  // a failed load is tried again next time
  return r;
}

std::string Resources::pathOf(const void* resource) const {
  for (auto& [type, kind] : kinds_)
    for (auto& [path, r] : kind.cache)
      if (r.get() == resource) return path;
  return {};
}

void Resources::releaseUnused() {
  for (auto& [type, kind] : kinds_) {
    if (kind.keep) continue;
    // A count of 1 means the cache is the only holder. This is a single pass: a resource held by
    // another cached one can outlive this call and go in the next.
    for (auto it = kind.cache.begin(); it != kind.cache.end();)
      it = it->second.use_count() == 1 ? kind.cache.erase(it) : std::next(it);
  }
}

void Resources::clear() {
  for (auto& [type, kind] : kinds_) kind.cache.clear();
}

}  // namespace engine
