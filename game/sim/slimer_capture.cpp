// The slime controller's recording and sharing: the after-frame capture of the recording ring,
// the share panel with the recording playing, the hand-over of "share.gif" to the share service
// and the bookkeeping of share results.
#include <algorithm>
#include <cctype>
#include <cmath>

#include <fmt/format.h>

#include "engine/components/camera.h"
#include "engine/components/context.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/services/folders.h"
#include "engine/services/services.h"
#include "engine/ui/animator.h"
#include "engine/ui/graphics.h"
#include "game/sim/slimer.h"
#include "game/util/scene_utils.h"

namespace game {

using engine::GameObject;
using engine::components::Camera;

namespace {

constexpr float kCaptureInterval = Slimer::GIF_FRAME_DELAY_MS / 1000.f;  // seconds
constexpr float kClockSlack = 0.001f;                                      // seconds
constexpr float kBurstIdleSeconds = 5;
constexpr int kRecordSize = 400;                                           // pixels

/// A finger that counts for the recording: down, and not started over the interface.
bool RecordsFinger(const engine::Touch& t) { return t.held && !t.startedOverUI; }

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

void SendEvent(std::string_view name, const engine::AnalyticsFields& fields) {
  const engine::AnalyticsResult code = engine::services().analytics().send(name, fields);
  if (code != engine::AnalyticsResult::Success)
    engine::log::warningf("Analytics event failed for '{}'. Result: {}", name, engine::analyticsResultName(code));
}

/// What the player reads of a share result.
std::string StatusOf(const std::string& message) {
  std::string lower(message);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (message.rfind("Cancel:", 0) == 0) return "Not shared:" + message.substr(7);
  if (EndsWith(lower, "savetodevice") || EndsWith(lower, "savetocameraroll")) return "Saved to your Pictures folder";
  return "Shared!";
}

}  // namespace

std::filesystem::path Slimer::GetShareImagePath() { return engine::folders().data / "share.gif"; }

void Slimer::lateUpdate() {
  PollShare();
  RecordFrame();
}

void Slimer::RecordFrame() {
  // 1, 2.
  if (!isPlayMode()) return;
  const float now = static_cast<float>(time().gameTime());
  // Within a millisecond counts as due: float clock rounding would otherwise skip a frame now
  // and then, and the animation would not keep its 200 ms pace.
  if (now - lastframeCaptureTime < kCaptureInterval - kClockSlack) return;

  // 3, 4.
  const std::vector<engine::Touch>& touches = engine::components::input().touches().touches();
  const bool fingerActive = std::any_of(touches.begin(), touches.end(), RecordsFinger);
  if (fingerActive) lastRecordActiveTime = now;
  if (now - lastRecordActiveTime > kBurstIdleSeconds) framesCaptured = 0;

  // 5.
  GameObject* recButton = Obj(RecButtonAnim);
  auto setEnabled = [recButton](bool on) {
    if (recButton && recButton->activeInHierarchy())
      if (auto* anim = recButton->getComponent<engine::ui::Animator>()) anim->SetBool("Enabled", on);
  };
  if (framesCaptured == 0 && !fingerActive) {
    setEnabled(false);
    return;
  }

  // 6, 7.
  const int n = ++framesCaptured;
  if (fingerActive) lastRecordFigerActiveFrame = n;
  if (n < MAX_RENDER_FRAMES) lastRecordActiveTime = now;
  else setEnabled(true);

  // 8. Capture while a finger is active, 2 checks after it, and at least up to the 22nd.
  if (!fingerActive && n >= std::max(lastRecordFigerActiveFrame, MAX_RENDER_FRAMES) + 3) return;

  // 9. A new record until the ring is full, then the oldest one again (turned to the back in
  // place: the ring allocates nothing once full).
  if (static_cast<int>(captureFrames.size()) >= MAX_RENDER_FRAMES) {
    std::rotate(captureFrames.begin(), captureFrames.begin() + 1, captureFrames.end());
  } else {
    captureFrames.emplace_back();
  }
  SlimeCaptureFrame& frame = captureFrames.back();

  // 10.
  GameObject* camObject = Obj(RecCamera);
  Camera* cam = camObject ? camObject->getComponent<Camera>() : nullptr;
  if (camObject) camObject->setActive(true);
  if (cam) {
    static const std::vector<std::string> kLayers{"Default"};
    if (auto tx = GameUtils::RenderToTexture(*cam, kRecordSize, kRecordSize, &kLayers, frame.tx)) frame.tx = std::move(tx);
  }

  // 11.
  frame.fingers.clear();
  if (Camera* main = mainCamera())
    for (const engine::Touch& t : touches)
      if (RecordsFinger(t)) frame.fingers.push_back(main->screenToWorldPoint({t.position.x, t.position.y, 0}));

  // 12.
  if (camObject) camObject->setActive(false);
  lastframeCaptureTime = now;
}

// ---------------------------------------------------------------------------------------------
// The share panel

void Slimer::OnShowShare() {
  const bool haveFrames = std::any_of(captureFrames.begin(), captureFrames.end(), [](const SlimeCaptureFrame& f) {
    return f.tx && !f.tx->image().empty();
  });
  if (!haveFrames) {
    engine::log::info("Share: nothing recorded yet; play with the slime first");
    return;
  }
  if (GameObject* panel = Obj(SharePanel)) panel->setActive(true);
  sharedSincePanelShown_ = false;
  pendingShareTarget_.clear();
  // The ring plays in the preview at once; the frames with their finger marks replace it once
  // the animation is made.
  shareImages.clear();
  for (const SlimeCaptureFrame& f : captureFrames)
    if (f.tx) shareImages.push_back(f.tx);
  StartShareEncoding();
}

void Slimer::StartShareEncoding() {
  if (shareEncoder_.busy()) return;  // the running one finishes first; its result is shown
  shareReady_ = false;
  GameObject* camObject = Obj(RecCamera);
  Camera* cam = camObject ? camObject->getComponent<Camera>() : nullptr;
  std::vector<RecordedFrame> frames;
  for (const SlimeCaptureFrame& f : captureFrames) {
    if (!f.tx || f.tx->image().empty()) continue;
    RecordedFrame r;
    r.image = f.tx->image();  // a copy: the ring and the body may change while the worker runs
    if (cam)
      for (Vec3 w : f.fingers) {
        const Vec3 v = cam->worldToViewportPoint(w);
        r.fingers.push_back({v.x * r.image.width, (1 - v.y) * r.image.height});
      }
    frames.push_back(std::move(r));
  }
  if (frames.empty() || !shareEncoder_.start(std::move(frames), GetShareImagePath(), GIF_FRAME_DELAY_MS / 10)) {
    ShowShareStatus("Nothing to share yet");
    return;
  }
  ShowShareStatus("Making your animation...");
}

void Slimer::PollShare() {
  if (std::optional<ShareResult> r = shareEncoder_.take()) {
    if (!r->ok) {
      engine::log::errorf("Share: {}", r->error);
      ShowShareStatus("The animation could not be saved. Try again.");
      pendingShareTarget_.clear();
      return;
    }
    engine::log::infof("Share animation written: {} ({} frames)", r->file.string(), r->frames.size());
    shareReady_ = true;
    shareImages.clear();
    for (engine::Image& img : r->frames) shareImages.push_back(engine::Texture::fromImage(std::move(img), "ShareFrame"));
    ShowShareStatus("Ready to share");
    if (!pendingShareTarget_.empty()) {
      const std::string target = std::move(pendingShareTarget_);
      pendingShareTarget_.clear();
      HandOverShare(target);
    }
  } else if (shareEncoder_.busy()) {
    const int percent = static_cast<int>(shareEncoder_.progress() * 100);
    ShowShareStatus(percent < 100 ? fmt::format("Making your animation... {}%", percent) : "Almost ready...");
  }
}

void Slimer::FinishPendingShare() {
  // A share pressed while its animation was being made is still handed over when the scene ends.
  destroying_ = true;
  if (pendingShareTarget_.empty()) return;
  shareEncoder_.wait();
  PollShare();
}

void Slimer::ShowShareStatus(const std::string& text) {
  if (destroying_) return;
  GameObject* label = GameUtils::FindDeepChild(Obj(SharePanel), "ShareStatus");
  if (auto* t = label ? label->getComponent<engine::ui::Text>() : nullptr; t && t->text != text) t->setText(text);
}

void Slimer::OnShareRecording(std::string shareType) {
  lastShareButtonClicked = shareType;
  if (engine::folders().authoring) {
    engine::log::info("Sending a debug share message...");
    RecordShareHandler("EditorDebug");
    return;
  }
  if (!shareReady_) {
    // One encoding at a time: the press waits for the running one (or a new try after a failure).
    pendingShareTarget_ = shareType;
    StartShareEncoding();
    return;
  }
  HandOverShare(shareType);
}

void Slimer::HandOverShare(const std::string& shareType) {
  engine::services().share().share(GetShareImagePath(), shareType,
                                   [this](std::string message) { RecordShareHandler(std::move(message)); });
}

void Slimer::RecordShareHandler(std::string message) {
  engine::log::infof("Record share finished: {}", message);
  ShowShareStatus(StatusOf(message));
  if (message.rfind("Cancel:", 0) == 0) return;
  sharedSincePanelShown_ = true;
  engine::Preferences& prefs = engine::services().preferences();
  const int shareCount = prefs.getInt("ShareCount", 0) + 1;
  prefs.setInt("ShareCount", shareCount);
  std::string lower(message);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const bool toAnotherApp = !EndsWith(lower, "savetocameraroll") && !EndsWith(lower, "savetodevice");
  int shareExCount = prefs.getInt("ShareExCount", 0);
  if (toAnotherApp) prefs.setInt("ShareExCount", ++shareExCount);
  const engine::AnalyticsFields fields{{"slime", slimeName},
                                       {"ShareButtonType", lastShareButtonClicked},
                                       {"shareTarget", message},
                                       {"shareCount", shareCount},
                                       {"shareExCount", shareExCount}};
  SendEvent("Share", fields);
  if (toAnotherApp) SendEvent("shareEx", fields);
}

void Slimer::OnShareClose() {
  if (GameObject* panel = Obj(SharePanel)) panel->setActive(false);
  pendingShareTarget_.clear();
  if (!sharedSincePanelShown_) RecordShareHandler("Cancel: the share panel was closed");
  sharedSincePanelShown_ = true;  // one report per showing
}

}  // namespace game
