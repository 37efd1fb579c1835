#include "game/shell/load_scene.h"

#include "engine/core/binding.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services/services.h"
#include "game/shell/shell_util.h"

namespace game {

namespace {
// A call of an operation by name after a delay; dropped with the component's scene.
engine::Sequence InvokeLater(engine::Component& c, std::string op, double seconds) {
  co_await engine::waitSeconds(seconds);
  engine::callOperation(c, op);
}
}  // namespace

void LoadScene::start() {
  if (engine::services().preferences().getInt("Policy", 0) == 0) {
    LoadNow();  // the panel stays as the scene shows it
  } else {
    shell::Show(scene(), PrivacyPanel, false);
    shell::Show(scene(), Loading, true);
    LoadNow();
    startSequence(InvokeLater(*this, "LoadNow", kSecondLoadDelay));
  }
  engine::services().ads().initialize();  // once per run; a provider that sends data waits for consent
}

void LoadScene::LoadNow() { engine().requestScene(kPlayScene); }

void LoadScene::AcceptPolicy() {
  engine::services().preferences().setInt("Policy", 1);
  shell::Show(scene(), PrivacyPanel, false);
  shell::Show(scene(), Loading, true);
  LoadNow();
  engine::services().ads().initialize();  // a provider held back for consent starts now
}

void LoadScene::VisitWebsite() {
  shell::OpenPage(privacyPolicyUrl, "privacy policy page");
  AcceptPolicy();
}

void LoadScene::describe(engine::ComponentInfo& info) {
  info.field("Loading", &LoadScene::Loading)
      .field("PrivacyPanel", &LoadScene::PrivacyPanel)
      .field("privacyPolicyUrl", &LoadScene::privacyPolicyUrl)
      .operation("LoadNow", &LoadScene::LoadNow)
      .operation("AcceptPolicy", &LoadScene::AcceptPolicy)
      .operation("VisitWebsite", &LoadScene::VisitWebsite);
}

}  // namespace game
