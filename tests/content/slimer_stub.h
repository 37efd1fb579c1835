#pragma once
// Stands in for the slime controller in the canvas tests: the canvas binds these operations.
#include <string>

#include "engine/core/registry.h"

namespace contenttest {

struct SlimerStub : engine::Component {
  float physicsSpeed = 1;
  void OnSquishChange(float v) { physicsSpeed = v; }
  void OnShowShare() {}
  void OnShareRecording(std::string) {}
  void OnShareClose() {}
  static void describe(engine::ComponentInfo& info) {
    info.operation("OnSquishChange", &SlimerStub::OnSquishChange)
        .operation("OnShowShare", &SlimerStub::OnShowShare)
        .operation("OnShareRecording", &SlimerStub::OnShareRecording)
        .operation("OnShareClose", &SlimerStub::OnShareClose);
  }
};

}  // namespace contenttest
