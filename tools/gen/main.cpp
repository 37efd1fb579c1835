// slime-gen: regenerates the toy's procedural content into a folder.
//   slime-gen --resources DIR [--size 1024] textures meshes materials sounds
//   slime-gen --source builtin-source.json --definitions builtin.json definitions
//   slime-gen --previews DIR preview        (flat pictures of the built-in slimes)
#include <CLI/CLI.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "tools/gen/definitions.h"
#include "tools/gen/materials.h"
#include "tools/gen/meshes.h"
#include "tools/gen/preview.h"
#include "tools/gen/sounds.h"
#include "tools/gen/textures.h"

// Parses the options, runs the requested generators in a fixed order whatever order they were
// typed in, and returns 0 only if the ones that ran succeeded. The default paths are relative, so
// without options the tool has to be started from the folder that holds content/.
int main(int argc, char** argv) {
  CLI::App app{"Generates slime textures, meshes, materials, sounds and built-in definitions"};
  std::string resources = "content/resources", source = "content/definitions/builtin-source.json",
              definitions = "content/definitions/builtin.json";
  std::string previews;
  int size = 1024;
  std::vector<std::string> what;
  app.add_option("--resources", resources, "resource root (Textures/, Meshes/, Materials/, Sounds/, UI/)");
  app.add_option("--source", source, "definition source file");
  app.add_option("--definitions", definitions, "built-in definitions file to write");
  app.add_option("--previews", previews, "folder for flat previews of the built-in slimes (what: preview)");
  app.add_option("--size", size, "body texture size in pixels")->check(CLI::Range(16, 4096));
  app.add_option("what", what, "textures meshes materials sounds definitions preview, or all")
      ->required()
      ->check(CLI::IsMember({"textures", "meshes", "materials", "sounds", "definitions", "preview", "all"}));
  // The macro returns from main on a parse error or a help request, so nothing is generated in
  // those cases.
  CLI11_PARSE(app, argc, argv);

  auto wants = [&](const char* k) {
    for (const auto& w : what)
      if (w == k || w == "all") return true;
    return false;
  };
  bool ok = true;
  // The writer stands to the left of && on purpose: with ok first, one failure would short-circuit
  // the later steps. This way each requested step runs and a failure is still remembered.
  if (wants("textures")) ok = gen::writeTextures(resources, size) && ok;
  if (wants("meshes")) ok = gen::writeMeshes(resources) && ok;
  if (wants("materials")) ok = gen::writeMaterials(resources) && ok;
  if (wants("sounds")) ok = gen::writeSounds(resources) && ok;
  if (wants("definitions")) ok = gen::writeDefinitions(source, definitions) && ok;
  // Looks for the word itself instead of using wants(), so "all" does not include previews. It
  // runs last, so that a preview requested together with other outputs is made after they have
  // been rewritten.
  if (std::find(what.begin(), what.end(), "preview") != what.end())
    ok = gen::writePreviews(definitions, resources, previews.empty() ? "build/previews" : previews) && ok;
  if (!ok) engine::log::error("slime-gen: some outputs could not be made");
  return ok ? 0 : 1;
}
