// Writes the interface scene files into a content folder:
//   slime-scene-gen <content>   ->  resources/UI/PlayCanvas.json, resources/UI/RecordCutoutCanvas.json,
//                                   scenes/launch.json
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/scene-gen/scene_gen.h"

namespace {

bool write(const std::filesystem::path& file, const scenegen::Json& j) {
  std::ofstream out(file, std::ios::binary);
  out << scenegen::fileText(j);
  if (!out) {
    std::fprintf(stderr, "slime-scene-gen: cannot write %s\n", file.string().c_str());
    return false;
  }
  std::printf("%s\n", file.string().c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: slime-scene-gen <content folder>\n");
    return 2;
  }
  const std::filesystem::path content = argv[1];
  bool ok = write(content / "resources/UI/PlayCanvas.json", scenegen::playCanvas());
  ok = write(content / "resources/UI/RecordCutoutCanvas.json", scenegen::recordCutoutCanvas()) && ok;
  ok = write(content / "scenes/launch.json", scenegen::launchScene()) && ok;
  return ok ? 0 : 1;
}
