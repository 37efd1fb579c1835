#pragma once
// An engine with the rendering and sound components registered, resources below a fresh folder,
// and (for GL tests) one headless context per test binary.
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/components/components.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_file.h"
#include "engine/platform/platform.h"
#include "tests/support/headless_platform.h"
#include "tests/engine/services/temp_folder.h"

namespace comptest {

inline engine::Platform* glPlatform() { return support::HeadlessPlatform(); }

class SceneTest : public ::testing::Test {
 protected:
  SceneTest() : engine_({.resourceRoot = folder_.path()}) { engine::components::registerAll(engine_); }

  /// Loads scene JSON text into the engine; fails the test with the loader's message.
  void load(const std::string& text) {
    auto r = engine::loadSceneText(engine_, text, "test-scene");
    ASSERT_TRUE(r.ok) << r.error;
  }
  /// Writes a file below the resource folder.
  void write(const std::string& relative, const std::string& bytes) {
    std::filesystem::create_directories((folder_ / relative).parent_path());
    std::ofstream(folder_ / relative, std::ios::binary) << bytes;
  }
  engine::GameObject* find(const char* name) { return engine_.scene().find(name); }

  engine::testing::TempFolder folder_;
  engine::Engine engine_;
};

}  // namespace comptest
