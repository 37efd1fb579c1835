/*
 * Reads scene and object-template JSON into live objects. A Loader builds the objects detached
 * from the scene and sets component fields in a second pass, when every object exists and
 * references can resolve. Only when both succeed does loadParsed clear the old scene, if asked,
 * and hand the roots to Scene::addRoots, where the creation calls begin. An error thus leaves the
 * running scene's objects in place. Template resources take the same two passes through the loader
 * that registerTemplateLoader installs, and a field can trigger such a load from inside another
 * one.
 */
#include "engine/core/scene_file.h"

#include <deque>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"

namespace engine {
namespace {

using nlohmann::json;

// Resources::load gives back only null, so the template loader leaves its reason here for
// Loader::resolve to quote.
thread_local std::string lastTemplateError;  // why the last object-template file failed

// An empty file gives empty text, which parse then reports as a syntax error; a file that cannot
// be opened gives nullopt.
std::optional<std::string> readText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::optional<json> parse(const std::string& text, const std::string& name, std::string& error) {
  try {
    return json::parse(text);
  } catch (const json::exception& e) {
    error = name + ": syntax error: " + e.what();
    return std::nullopt;
  }
}

// Builds one file's objects detached from the scene (no calls), then sets their fields; on any
// error everything built is thrown away.
class Loader {
 public:
  Loader(Engine& engine, std::string file)
      : engine_(engine),
        scene_(engine.scene()),
        file_(std::move(file)),
        reader_{engine.scene(), engine.resources(), engine.registry()} {
    // The callback holds this, so a Loader must stay where it was made.
    reader_.resolveRef = [this](const json& j, ObjectId& out, std::string& err) { return resolve(j, out, err); };
  }

  const std::string& error() const { return error_; }
  std::vector<GameObject*> roots, templates;

  /// Builds one object and its subtree; nesting is bounded so a hostile file cannot exhaust the stack.
  bool build(const json& j, GameObject* parent, const std::string& parentPath, GameObject*& out) {
    // The 257th level is refused. An instance entry takes two levels, its own and that of the
    // object it expands to.
    if (depth_ >= kMaxDepth)
      return fail("object '" + parentPath + "'", "objects nested more than " + std::to_string(kMaxDepth) + " deep");
    ++depth_;
    bool ok = buildObject(j, parent, parentPath, out);
    --depth_;
    return ok;
  }

  // Makes the object, applies its keys, adds its components, then goes down to the children.
  // Component field values are not read here; built_ notes where they are for setFields. out is
  // set as soon as the object exists, so the caller can discard a tree that fails halfway.
  bool buildObject(const json& j, GameObject* parent, const std::string& parentPath, GameObject*& out) {
    if (!j.is_object()) return fail(parentPath.empty() ? "objects" : "object '" + parentPath + "'", "expected an object");
    if (j.contains("instance")) return buildInstance(j, parent, parentPath, out);
    if (!j.contains("name") || !j["name"].is_string())
      return fail(parentPath.empty() ? "objects" : "object '" + parentPath + "'", "an object without a \"name\"");
    std::string name = j["name"].get<std::string>();
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    std::string where = "object '" + path + "'";
    // The top object is made as a template and children hang below it, so nothing is in the scene
    // and no component is called yet, even for objects marked active.
    GameObject* o = parent ? scene_.createObject(name, parent) : scene_.createTemplate(name);
    out = o;
    for (auto& [key, value] : j.items()) {
      reader_.error.clear();
      if (key == "name" || key == "components" || key == "children") continue;
      if (key == "id") {
        if (!value.is_string()) return fail(where, "\"id\" must be a string");
        // The ids form one set for the whole load, objects expanded from instances included.
        if (!ids_.emplace(value.get<std::string>(), o->id()).second)
          return fail(where, "id '" + value.get<std::string>() + "' used twice");
      } else if (key == "tag") {
        if (!value.is_string()) return fail(where, "\"tag\" must be a string");
        o->setTag(value.get<std::string>());
      } else if (key == "layer") {
        int layer = value.is_string() ? layerFromName(value.get<std::string>())
                                      : value.is_number_integer() ? value.get<int>() : -1;
        if (layer < 0 || layer >= kLayerCount) return fail(where, "unknown layer " + value.dump());
        o->setLayer(layer);
      } else if (key == "active") {
        if (!value.is_boolean()) return fail(where, "\"active\" must be true or false");
        o->setActive(value.get<bool>());
      } else if (key == "persistent") {
        if (!value.is_boolean()) return fail(where, "\"persistent\" must be true or false");
        o->setPersistent(value.get<bool>());
      } else if (key == "position" || key == "scale") {
        Vec3 v;
        if (!FieldCodec<Vec3>::read(value, v, reader_)) return fail(where, "\"" + key + "\": " + reader_.error);
        key == "position" ? o->transform().setLocalPosition(v) : o->transform().setLocalScale(v);
      } else if (key == "rotation") {
        Quat q;
        if (!FieldCodec<Quat>::read(value, q, reader_)) return fail(where, "\"rotation\": " + reader_.error);
        o->transform().setLocalRotation(q);
      } else {
        // Unknown keys are errors, so a misspelt one shows up instead of being silently dropped.
        return fail(where, "unknown key '" + key + "'");
      }
    }
    if (j.contains("components")) {
      const json& list = j["components"];
      if (!list.is_array()) return fail(where, "\"components\" must be a list");
      for (const json& c : list) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
          return fail(where, "a component without a \"type\"");
        for (auto& [key, value] : c.items())
          if (key != "type" && key != "fields") return fail(where, "component: unknown key '" + key + "'");
        std::string type = c["type"].get<std::string>();
        std::unique_ptr<Component> comp = engine_.registry().create(type);
        if (!comp) return fail(where, "unknown component '" + type + "'");
        // Order matters: setFields pairs entry i of this list with component i on the object, so
        // each entry must give exactly one component.
        o->addComponent(std::move(comp));
      }
    }
    // Keeps the address of the JSON node, so the document must outlive setFields.
    built_.push_back({o, &j, path, instancing_.empty() ? std::string() : instancing_.back()});
    if (j.contains("children")) {
      const json& list = j["children"];
      if (!list.is_array()) return fail(where, "\"children\" must be a list");
      for (const json& c : list) {
        GameObject* child = nullptr;
        if (!build(c, o, path, child)) return false;
      }
    }
    return true;
  }

  // Runs once everything is built, since a field of the first object may refer to the last one. It
  // goes through built_ in the order of building, parents before their children, and stops at the
  // first error.
  bool setFields() {
    for (const Built& b : built_) {
      if (!b.node->contains("components")) continue;
      const json& list = (*b.node)["components"];
      for (std::size_t i = 0; i < list.size(); ++i) {
        Component& c = *b.object->components()[i];
        std::string where = "object '" + b.path + "'" + (b.instance.empty() ? "" : " (in instance '" + b.instance + "')") +
                            ": component '" + std::string(c.typeName()) + "'";
        if (!list[i].contains("fields")) continue;
        const json& fields = list[i]["fields"];
        if (!fields.is_object()) return fail(where, "\"fields\" must be an object");
        for (auto& [key, value] : fields.items()) {
          const FieldInfo* f = c.info()->findField(key);
          if (!f) return fail(where, "unknown field '" + key + "'");
          reader_.owner = b.object;
          reader_.error.clear();
          if (!f->read(c, value, reader_)) return fail(where + ": field '" + key + "'", reader_.error);
        }
      }
    }
    return true;
  }

  // Destroying a root takes its subtree along. Nothing built here has had onCreate yet, so
  // destroyNow makes no onDestroy calls. The lists are emptied, so a second call does nothing.
  void discard() {
    for (GameObject* o : roots) scene_.destroyImmediate(o);
    for (GameObject* o : templates) scene_.destroyImmediate(o);
    roots.clear();
    templates.clear();
  }

  // Keeps the first error, the one nearest the cause, and returns false so callers can fail and
  // return in one statement.
  bool fail(const std::string& where, const std::string& what) {
    if (error_.empty()) error_ = file_ + ": " + where + ": " + what;
    return false;
  }

  void nameTemplate(const std::string& name, GameObject* o) { templateNames_[name] = o->id(); }

 private:
  static constexpr int kMaxDepth = 256;  // deepest object nesting a file may have
  int depth_ = 0;

  struct Built {
    GameObject* object;
    const json* node;
    std::string path;
    std::string instance;  // the instance entry it came from, for messages ("" none)
  };

  // {"instance": "UI/PlayCanvas", "name": ..., overrides}: the template file's object built here in
  // place, under the entry's name, with the entry's object keys replacing the template's.
  bool buildInstance(const json& j, GameObject* parent, const std::string& parentPath, GameObject*& out) {
    const std::string where = parentPath.empty() ? "objects" : "object '" + parentPath + "'";
    const json& ref = j["instance"];
    if (!ref.is_string()) return fail(where, "\"instance\" must be a resource path");
    const std::string path = ref.get<std::string>();
    // The list holds the instances open above this one, not those already finished, so the same
    // template may appear side by side but not inside itself.
    for (const std::string& open : instancing_)
      if (open == path) return fail(where, "instance '" + path + "' contains itself");
    std::filesystem::path file = engine_.resources().fileFor<ObjectTemplate>(path);
    if (file.empty()) file = engine_.resources().root() / (path + ".json");
    auto text = readText(file);
    if (!text) return fail(where, "instance '" + path + "': no template file " + file.string());
    std::string error;
    std::optional<json> doc = parse(*text, file.string(), error);
    if (!doc) return fail(where, "instance '" + path + "': " + error);
    if (!doc->is_object()) return fail(where, "instance '" + path + "': expected an object");
    // Overrides are written into the parsed copy: a file with the name "PlayCanvas" and an entry
    // with the name "Hud" build an object called "Hud". The entry's own "instance" key is passed
    // over; one in the template file stays and is expanded in turn.
    for (auto& [key, value] : j.items()) {
      if (key == "instance") continue;
      if (key == "components" || key == "children")
        return fail(where, "instance '" + path + "': \"" + key + "\" cannot be overridden");
      (*doc)[key] = value;  // checked by the build like any object key
    }
    // A deque keeps its elements in place as it grows at the end, which the node pointers in
    // built_ rely on; doc itself ends with this call.
    instanced_.push_back(std::move(*doc));
    instancing_.push_back(path);
    bool ok = build(instanced_.back(), parent, parentPath, out);
    instancing_.pop_back();
    // The innermost instance being expanded is the one named: if A holds B and an object in B
    // fails, the message mentions B alone.
    if (!ok && error_.find("(in instance") == std::string::npos) error_ += " (in instance '" + path + "')";
    return ok;
  }

  GameObject* byPath(std::string_view path) {
    if (path.empty()) return nullptr;
    // A leading dot makes the path relative to the object whose field is being read; without such
    // an object there is no starting point.
    if (path[0] == '.') {
      if (!reader_.owner) return nullptr;
      path.remove_prefix(1);
      return reader_.owner->findPath(path);
    }
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // This file's roots are searched first, then its templates, then the live scene, so a name in
    // the file wins over the same name already loaded. The first match decides, even if the rest
    // of the path is not found below it.
    for (const std::vector<GameObject*>* list : std::initializer_list<const std::vector<GameObject*>*>{&roots, &templates, &scene_.roots()})
      for (GameObject* r : *list)
        if (r->name() == first) return r->findPath(rest);
    return nullptr;
  }

  bool resolve(const json& j, ObjectId& out, std::string& err) {
    if (!j.is_object() || j.size() != 1) {
      err = "expected a reference {\"ref\": path}, {\"id\": name}, {\"template\": name} or {\"resource\": path}";
      return false;
    }
    const std::string kind = j.begin().key();
    const json& value = j.begin().value();
    if (!value.is_string()) return err = "the reference must be a string", false;
    std::string name = value.get<std::string>();
    if (kind == "ref") {
      GameObject* o = byPath(name);
      if (!o) return err = "no object at '" + name + "'", false;
      out = o->id();
    } else if (kind == "id") {
      auto it = ids_.find(name);
      if (it == ids_.end()) return err = "no object with id '" + name + "'", false;
      out = it->second;
    } else if (kind == "template") {
      auto it = templateNames_.find(name);
      if (it == templateNames_.end()) return err = "no template '" + name + "'", false;
      out = it->second;
    } else if (kind == "resource") {
      auto t = engine_.resources().load<ObjectTemplate>(name);
      if (t) {
        out = t->root;
      } else if (!engine_.resources().fileFor<ObjectTemplate>(name).empty()) {
        return err = "template resource '" + name + "' is broken: " + lastTemplateError, false;
      } else {
        out = {};  // missing: logged; the object goes on without it
      }
    } else {
      return err = "unknown reference kind '" + kind + "'", false;
    }
    return true;
  }

  Engine& engine_;
  Scene& scene_;
  std::string file_;
  FieldReader reader_;
  std::string error_;
  std::vector<Built> built_;
  std::deque<json> instanced_;            // expanded instance entries (built_ points into them)
  std::vector<std::string> instancing_;   // instance paths being expanded (cycle guard)
  std::map<std::string, ObjectId, std::less<>> ids_;
  std::map<std::string, ObjectId, std::less<>> templateNames_;
};

LoadResult loadParsed(Engine& engine, const json& doc, const std::string& name, bool replace) {
  Loader loader(engine, name);
  auto failWith = [&](std::string error) {
    loader.discard();
    return LoadResult{false, std::move(error)};
  };
  if (!doc.is_object()) return failWith(name + ": expected an object with \"objects\"");
  for (auto& [key, value] : doc.items())
    if (key != "objects" && key != "templates" && key != "name")
      return failWith(name + ": unknown key '" + key + "'");
  for (const char* key : {"templates", "objects"}) {
    if (!doc.contains(key)) continue;
    const json& list = doc[key];
    if (!list.is_array()) return failWith(name + ": \"" + key + "\" must be a list");
    bool isTemplate = std::string_view(key) == "templates";
    for (const json& j : list) {
      GameObject* o = nullptr;
      bool ok = loader.build(j, nullptr, "", o);
      // Recorded even when the build failed, since failWith discards only what is in these lists.
      if (o) (isTemplate ? loader.templates : loader.roots).push_back(o);
      if (!ok) return failWith(loader.error());
      if (isTemplate) loader.nameTemplate(o->name(), o);
    }
  }
  // The last step that can fail; the old scene is not cleared before it has succeeded.
  if (!loader.setFields()) return failWith(loader.error());
  if (replace) {
    std::vector<std::pair<GameObject*, bool>> flags;
    for (auto* list : {&loader.roots, &loader.templates})
      for (GameObject* o : *list) {
        // clearForSceneChange also destroys detached objects that are not persistent, and the new
        // ones are still detached. They are marked persistent for the length of that call and get
        // the file's own values back after it: a root loaded as false goes false, true, false.
        flags.emplace_back(o, o->persistent());
        o->setPersistent(true);
      }
    engine.scene().clearForSceneChange();
    for (auto& [o, p] : flags) o->setPersistent(p);
  }
  // Creation calls start here, with every field set. Templates are left out and stay detached.
  engine.scene().addRoots(loader.roots);
  return {true, {}};
}

}  // namespace

// name is used only in messages. With replace false, the loaded roots join those already in the
// scene.
LoadResult loadSceneText(Engine& engine, const std::string& text, const std::string& name, bool replace) {
  std::string error;
  auto doc = parse(text, name, error);
  if (!doc) return {false, error};
  return loadParsed(engine, *doc, name, replace);
}

LoadResult loadSceneFile(Engine& engine, const std::filesystem::path& file, bool replace) {
  auto text = readText(file);
  if (!text) return {false, file.string() + ": cannot be read"};
  return loadSceneText(engine, *text, file.string(), replace);
}

void registerTemplateLoader(Engine& engine) {
  engine.resources().keepAlways<ObjectTemplate>();
  // The lambda holds the engine by reference, so the engine must outlive its use.
  engine.resources().registerLoader<ObjectTemplate>(
      {".json"}, [&engine](const ResourceRequest& r) -> std::shared_ptr<ObjectTemplate> {
        lastTemplateError.clear();
        std::string name = r.file.string();
        auto text = readText(r.file);
        std::string error;
        std::optional<json> doc = text ? parse(*text, name, error) : std::nullopt;
        if (!text) error = name + ": cannot be read";
        if (doc) {
          Loader loader(engine, name);
          GameObject* o = nullptr;
          bool ok = loader.build(*doc, nullptr, "", o);
          if (o) loader.templates.push_back(o);
          if (ok && loader.setFields()) {
            // Lets the template survive clearForSceneChange, so the id kept in the resource still
            // resolves after a scene change. It overrides whatever the file says under
            // "persistent".
            o->setPersistent(true);
            return std::make_shared<ObjectTemplate>(ObjectTemplate{o->id()});
          }
          error = loader.error();
          loader.discard();
        }
        lastTemplateError = error;
        log::errorf("Object template '{}' not loaded: {}", r.path, error);
        return nullptr;
      });
}

}  // namespace engine
