#pragma once
// Small scene test components shared by the core tests and the scene-file fuzzer: a recorder of
// component calls and a component with one field of every kind a scene file can set.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace coretest {

/// Writes every call it gets into a journal as "<object name>.<call>".
struct Recorder : engine::Component {
  static inline std::vector<std::string>* sink = nullptr;  // journal of new recorders
  std::vector<std::string>* journal = sink;
  void note(const char* call) {
    if (journal) journal->push_back(gameObject().name() + "." + call);
  }
  void onCreate() override { note("create"); }
  void onEnable() override { note("enable"); }
  void start() override { note("start"); }
  void update() override { note("update"); }
  void lateUpdate() override { note("late"); }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }
};

enum class Quality { Low, High };

/// A component with one field of every kind a scene file can set.
struct Everything : engine::Component {
  int count = 0;
  float speed = 0;
  double precise = 0;
  bool flag = false;
  std::string label;
  Vec2 size{};
  Vec3 offset{};
  Quat turn{};
  ColorRGBA tint{};
  engine::ObjectId target;
  std::vector<int> numbers;
  std::vector<engine::ObjectId> targets;
  Quality quality = Quality::Low;
  std::vector<engine::Binding> onClick;
  // Operations.
  int lastInt = -1;
  float lastFloat = -1;
  std::string lastText;
  engine::GameObject* lastObject = nullptr;
  bool lastFlag = false;
  Vec2 lastSize{};
  int pokes = 0;
  /// When set, every Everything created and not yet destroyed is listed here.
  static inline std::vector<Everything*>* live = nullptr;
  void onCreate() override {
    if (live) live->push_back(this);
  }
  void onDestroy() override {
    if (live) std::erase(*live, this);
  }
  void Poke() { ++pokes; }
  void SetCount(int n) { lastInt = n; }
  void SetSpeed(float s) { lastFloat = s; }
  void SetLabel(const std::string& s) { lastText = s; }
  void SetFlag(bool b) { lastFlag = b; }
  void SetSize(Vec2 v) { lastSize = v; }
  void Pick(engine::GameObject* o) { lastObject = o; }
  static void describe(engine::ComponentInfo& info) {
    info.field("count", &Everything::count)
        .field("speed", &Everything::speed)
        .field("precise", &Everything::precise)
        .field("flag", &Everything::flag)
        .field("label", &Everything::label)
        .field("size", &Everything::size)
        .field("offset", &Everything::offset)
        .field("turn", &Everything::turn)
        .field("tint", &Everything::tint)
        .field("target", &Everything::target)
        .field("numbers", &Everything::numbers)
        .field("targets", &Everything::targets)
        .enumField("quality", &Everything::quality, {"Low", "High"})
        .field("onClick", &Everything::onClick)
        .operation("Poke", &Everything::Poke)
        .operation("SetCount", &Everything::SetCount)
        .operation("SetSpeed", &Everything::SetSpeed)
        .operation("SetLabel", &Everything::SetLabel)
        .operation("SetFlag", &Everything::SetFlag)
        .operation("SetSize", &Everything::SetSize)
        .operation("Pick", &Everything::Pick);
  }
};

inline void registerTestComponents(engine::Registry& r) {
  r.add<Recorder>("Recorder");
  r.add<Everything>("Everything");
}

}  // namespace coretest
