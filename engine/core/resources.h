#pragma once
// Resources loaded by path ("Materials/Spot", "Meshes/Beads") below a root folder
// (content/resources by default), cached per kind. Each kind has a loader, registered by the
// library that knows the kind (gfx for materials, textures and meshes, audio for clips; the core
// registers object templates). A missing resource logs an error and gives null; so does a path
// that would leave the root (absolute, "..", backslashes), since paths may come from players' files.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

class Resources;

/// What a loader gets: the path as asked for and the file found for it.
struct ResourceRequest {
  std::string path;            // "Materials/Spot"
  std::filesystem::path file;  // root/Materials/Spot.json
  Resources& resources;        // for loaders that load other resources
};

class Resources {
 public:
  explicit Resources(std::filesystem::path root = "content/resources") : root_(std::move(root)) {}
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  const std::filesystem::path& root() const { return root_; }
  void setRoot(std::filesystem::path root) { root_ = std::move(root); }

  /// Registers the loader of kind T; extensions are tried in order (".png", ".jpg").
  /// A loader returns null (after logging why) when the file is unusable.
  template <typename T>
  void registerLoader(std::vector<std::string> extensions,
                      std::function<std::shared_ptr<T>(const ResourceRequest&)> loader) {
    kinds_[typeid(T)] = Kind{std::move(extensions),
                             [loader = std::move(loader)](const ResourceRequest& r) -> std::shared_ptr<void> {
                               return loader(r);
                             },
                             {}};
  }
  /// True when kind T has a loader.
  template <typename T>
  bool hasLoader() const { return kinds_.count(typeid(T)) != 0; }

  /// The resource of kind T at path (cached); null with a log error when missing or unusable.
  template <typename T>
  std::shared_ptr<T> load(std::string_view path) {
    return std::static_pointer_cast<T>(loadErased(typeid(T), path));
  }
  /// Adds a resource made in code under a path (later loads of that path give it).
  template <typename T>
  void add(std::string path, std::shared_ptr<T> resource) {
    kinds_[typeid(T)].cache[std::move(path)] = std::move(resource);
  }
  /// The path a cached resource was loaded under, or "".
  std::string pathOf(const void* resource) const;
  /// The file a path of kind T would load from, or empty when none exists.
  template <typename T>
  std::filesystem::path fileFor(std::string_view path) const { return findFile(typeid(T), path); }
  /// Drops cached resources nobody else holds (the memory reclaim); kinds marked kept stay.
  void releaseUnused();
  /// Keeps kind T's resources through releaseUnused (object templates).
  template <typename T>
  void keepAlways() { kinds_[typeid(T)].keep = true; }
  /// Drops the whole cache.
  void clear();

 private:
  struct Kind {
    std::vector<std::string> extensions;
    std::function<std::shared_ptr<void>(const ResourceRequest&)> loader;
    std::map<std::string, std::shared_ptr<void>, std::less<>> cache;
    bool keep = false;
  };
  std::shared_ptr<void> loadErased(std::type_index kind, std::string_view path);
  std::filesystem::path findFile(std::type_index kind, std::string_view path) const;

  std::filesystem::path root_;
  std::map<std::type_index, Kind> kinds_;
  std::vector<std::string> loading_;  // kind and path of the resources being loaded now (a resource that needs itself fails)
};

}  // namespace engine
