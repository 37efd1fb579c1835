#pragma once
// Scene files and object-template files (JSON).
//
// A scene file:
//   { "objects":   [ object, ... ],          the scene roots, in order
//     "templates": [ object, ... ] }         inline templates, referenced as {"template": name}
// An object:
//   { "name": "Panel", "id": "panel", "tag": "Untagged", "layer": "UI" or 5, "active": true,
//     "persistent": false, "position": [x, y, z], "rotation": [ex, ey, ez] or [x, y, z, w],
//     "scale": [x, y, z],
//     "components": [ { "type": "Slimer", "fields": { "fingerRadius": 0.5, ... } } ],
//     "children": [ object, ... ] }
// Only "name" is required. References in fields: {"ref": "Root/Child"} (a path from a scene root;
// "." is the object itself and "./A/B" a path below it), {"id": "panel"}, {"template": "Bead"},
// {"resource": "Meshes/Beads"}, or null. An object-template file (content/resources/<path>.json)
// is one object.
//
// An instance entry builds an object-template file in place, as if its object were written there:
//   { "instance": "UI/PlayCanvas", "name": "Canvas", "active": false, ... }
// The entry's other keys (name, id, tag, layer, active, persistent, position, rotation, scale)
// replace the template's; components and children cannot be overridden. The object takes the
// entry's name (the template's when none is given), and its references resolve in the file that
// holds the entry, so a template may point at that file's objects ({"ref": "Slime"}).
//
// Any error (syntax, unknown key, component, field or operation, a value of the wrong kind, a
// reference that names nothing) fails the whole load with a message naming the file, the object
// and the field; nothing of the file stays in the scene.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/object_id.h"

namespace engine {

class Engine;
class Scene;

/// Outcome of a load: ok, or the reason.
struct [[nodiscard]] LoadResult {
  bool ok = false;
  std::string error;  // "<file>: object 'A/B': component 'C': field 'f': expected a number"
  explicit operator bool() const { return ok; }
};

/// An object template loaded by path (resources kind); it lives as long as the engine.
struct ObjectTemplate {
  ObjectId root;  // a template object of the scene (never active)
};

/// Loads a scene file's objects into the engine's scene. With replace, what is not persistent is
/// destroyed first (only once the file has loaded, so a bad file leaves the scene as it was);
/// otherwise the objects are added after the roots already there.
LoadResult loadSceneFile(Engine& engine, const std::filesystem::path& file, bool replace = false);
/// Loads scene JSON text; name is used in error messages.
LoadResult loadSceneText(Engine& engine, const std::string& text, const std::string& name, bool replace = false);

/// Registers the object-template loader (".json") with the engine's resources.
void registerTemplateLoader(Engine& engine);

}  // namespace engine
