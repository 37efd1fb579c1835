// Writes the interface scene files into a content folder:
//   slime-scene-gen <content>   ->  resources/UI/PlayCanvas.json, resources/UI/RecordCutoutCanvas.json,
//                                   scenes/launch.json
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/scene-gen/scene_gen.h"

namespace {

// Written beside the target and renamed over it once closed and checked, so an interrupted run
// leaves the committed file as it was.
bool write(const std::filesystem::path& file, const scenegen::Json& j) {
  std::filesystem::path temp = file;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary);
    out << scenegen::fileText(j);
    out.close();
    if (!out) {
      std::fprintf(stderr, "slime-scene-gen: cannot write %s\n", temp.string().c_str());
      std::filesystem::remove(temp);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    std::fprintf(stderr, "slime-scene-gen: cannot replace %s: %s\n", file.string().c_str(), ec.message().c_str());
    std::filesystem::remove(temp, ec);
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
