/*
 * Carries out the settings panel, the vibration tester, a pair of mute controls and a camera fit
 * by screen ratio. Sound and render quality act through the audio listener and the game context
 * and are mirrored in the preferences, from which ApplyStoredSettings restores them. The settings
 * panel redraws its sound button and quality label when it is enabled and after a toggle, the
 * button from the stored flag and the label from the context. The vibration tester runs a sequence
 * that its button starts and a flag ends, while the camera fit happens once, at creation.
 */
#include "game/shell/settings.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/audio/audio_device.h"
#include "engine/components/camera.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/services/services.h"
#include "engine/ui/graphics.h"
#include "game/shell/shell_util.h"
#include "game/sim/slimer.h"

namespace game {

namespace {
engine::Preferences& Prefs() { return engine::services().preferences(); }

void SetText(engine::Scene& scene, engine::ObjectId id, std::string text) {
  if (engine::GameObject* o = id ? scene.resolve(id) : nullptr)
    if (auto* t = o->getComponent<engine::ui::Text>()) t->setText(std::move(text));
}
}  // namespace

// The "Audio" flag is stored inverted: 1 means muted. A missing key reads as 0 and so gives full
// volume. A missing quality key falls back to the context's default, so with a default of Low and
// nothing stored the result is Low. Neither fallback is written back to the preferences.
void ApplyStoredSettings(GameContext& context) {
  engine::AudioListener::setVolume(Prefs().getInt("Audio", 0) != 0 ? 0.f : 1.f);
  const int high = context.defaultRenderQuality == RenderQuality::High ? 1 : 0;
  context.renderQuality = Prefs().getInt(kRenderQualityKey, high) != 0 ? RenderQuality::High : RenderQuality::Low;
}

// ---- SettingManager --------------------------------------------------------------------------

void SettingManager::onCreate() {
  // The first panel created keeps the pointer; a later one leaves it alone.
  if (!instance) instance = this;
}

void SettingManager::onDestroy() {
  // Only the registered panel clears the pointer, so destroying a second one does not unregister
  // the first.
  if (instance == this) instance = nullptr;
}

void SettingManager::onEnable() {
  RefreshAudioButton();
  RefreshQualityText();
}

void SettingManager::RefreshAudioButton() {
  const bool muted = Prefs().getInt("Audio", 0) != 0;
  shell::Show(scene(), on, !muted);
  shell::Show(scene(), off, muted);
}

void SettingManager::AudioStatus() {
  // The toggle starts from the live volume, not from the stored flag, and any volume other than 0
  // counts as on. Turning the sound off gives volume 0 and flag 1; turning it on gives volume 1
  // and flag 0.
  const bool wasOn = engine::AudioListener::volume() != 0;
  engine::AudioListener::setVolume(wasOn ? 0.f : 1.f);
  Prefs().setInt("Audio", wasOn ? 1 : 0);
  // Comes after the flag is stored, because the refresh reads the preference and would otherwise
  // show the old look.
  RefreshAudioButton();
}

void SettingManager::RateGame() { shell::OpenPage(storeDetailsPrefix + packageId, "store's app page"); }

void SettingManager::Policy() {
  // Set before the page is tried, so the flag is stored even when no address is configured or the
  // browser fails.
  Prefs().setInt("Policy", 1);
  shell::OpenPage(privacyPolicyUrl, "privacy policy page");
}

void SettingManager::QuitGame() { engine::services().quitter().requestQuit(); }

void SettingManager::Show() { gameObject().setActive(true); }

void SettingManager::Hide() { gameObject().setActive(false); }

void SettingManager::Home() { engine().requestScene(0); }

void SettingManager::ToggleRenderQuality() {
  // This is the new state, not the present one: it is true when the quality was anything but High.
  // Context and preference must both get it, since the label is drawn from the context and the
  // next ApplyStoredSettings reads the preference.
  const bool high = Ctx().renderQuality != RenderQuality::High;
  Ctx().renderQuality = high ? RenderQuality::High : RenderQuality::Low;
  Prefs().setInt(kRenderQualityKey, high ? 1 : 0);
  RefreshQualityText();
}

void SettingManager::RefreshQualityText() {
  SetText(scene(), qualityText, Ctx().renderQuality == RenderQuality::High ? "High" : "Low");
}

void SettingManager::ShowVideoNotAvailable() {
  shell::Show(scene(), VideoNotAvailable, true);
  shell::Show(scene(), onBoardpanel, false);
  shell::Show(scene(), playPanel, true);
}

// Takes away the notice alone. The hint panel stays hidden and the play controls stay shown, as
// ShowVideoNotAvailable left them.
void SettingManager::HideVideoNotAvailable() { shell::Show(scene(), VideoNotAvailable, false); }

// The strings are the names given to the engine and are separate from the C++ identifiers, so
// renaming a member does not rename its entry here.
void SettingManager::describe(engine::ComponentInfo& info) {
  info.field("on", &SettingManager::on)
      .field("off", &SettingManager::off)
      .field("VideoNotAvailable", &SettingManager::VideoNotAvailable)
      .field("onBoardpanel", &SettingManager::onBoardpanel)
      .field("playPanel", &SettingManager::playPanel)
      .field("qualityText", &SettingManager::qualityText)
      .field("privacyPolicyUrl", &SettingManager::privacyPolicyUrl)
      .field("storeDetailsPrefix", &SettingManager::storeDetailsPrefix)
      .field("packageId", &SettingManager::packageId)
      .operation("AudioStatus", &SettingManager::AudioStatus)
      .operation("RateGame", &SettingManager::RateGame)
      .operation("Policy", &SettingManager::Policy)
      .operation("QuitGame", &SettingManager::QuitGame)
      .operation("Show", &SettingManager::Show)
      .operation("Hide", &SettingManager::Hide)
      .operation("Home", &SettingManager::Home)
      .operation("ToggleRenderQuality", &SettingManager::ToggleRenderQuality)
      .operation("ShowVideoNotAvailable", &SettingManager::ShowVideoNotAvailable)
      .operation("HideVideoNotAvailable", &SettingManager::HideVideoNotAvailable);
}

// ---- HandleVibration -------------------------------------------------------------------------

namespace {
// Sends pulse after pulse while the flag is set. Strength and flag are read again on each turn, so
// a slider move during a hold counts from the next pulse.
engine::Sequence PulseLoop(HandleVibration& h) {
  while (h.KeepPlaying) {
    engine::services().vibrator().vibrate(h.VibAmount);
    // The wait is about one percent shorter than the pulse, so the next one is due before the last
    // has ended and no gap is felt: a pulse of 101 ms is followed by a wait of 0.1 s. The double
    // divisor also keeps the division from truncating to whole seconds.
    co_await engine::waitRealSeconds(h.VibAmount / 1010.0);
  }
}
}  // namespace

void HandleVibration::DownNow() {
  // Must be set before the sequence starts, since the loop tests it before its first pulse.
  KeepPlaying = true;
  startSequence(PulseLoop(*this));
}

// Cancels nothing by itself: a pulse already sent runs out, and the loop ends when it next tests
// the flag.
void HandleVibration::UpNow() { KeepPlaying = false; }

// The label shows the value as it came, while the pulse length drops the fraction: 12.7 is shown
// as 12.7 and vibrates for 12 ms.
void HandleVibration::OnSliderValuChange(float value) {
  SetText(scene(), VibText, fmt::format("{}", value));
  VibAmount = static_cast<int>(value);
}

void HandleVibration::describe(engine::ComponentInfo& info) {
  info.field("KeepPlaying", &HandleVibration::KeepPlaying)
      .field("VibAmount", &HandleVibration::VibAmount)
      .field("VibText", &HandleVibration::VibText)
      .operation("DownNow", &HandleVibration::DownNow)
      .operation("UpNow", &HandleVibration::UpNow)
      .operation("OnSliderValuChange", &HandleVibration::OnSliderValuChange);
}

// ---- ManageVideoAudio ------------------------------------------------------------------------

void ManageVideoAudio::start() {
  // Starts with the look for sound on, which agrees with videoMuted being false by default. The
  // two lists are walked separately, so they need not be of equal length.
  for (engine::ObjectId id : MuteBTN) shell::Show(scene(), id, true);
  for (engine::ObjectId id : UnMuteBTN) shell::Show(scene(), id, false);
}

void ManageVideoAudio::MuteNow() {
  for (engine::ObjectId id : MuteBTN) shell::Show(scene(), id, false);
  for (engine::ObjectId id : UnMuteBTN) shell::Show(scene(), id, true);
  videoMuted = true;
}

void ManageVideoAudio::UnMuteNow() {
  for (engine::ObjectId id : MuteBTN) shell::Show(scene(), id, true);
  for (engine::ObjectId id : UnMuteBTN) shell::Show(scene(), id, false);
  videoMuted = false;
}

void ManageVideoAudio::describe(engine::ComponentInfo& info) {
  info.field("MuteBTN", &ManageVideoAudio::MuteBTN)
      .field("UnMuteBTN", &ManageVideoAudio::UnMuteBTN)
      .operation("MuteNow", &ManageVideoAudio::MuteNow)
      .operation("UnMuteNow", &ManageVideoAudio::UnMuteNow);
}

// ---- MultiRez --------------------------------------------------------------------------------

float MultiRez::RoundedRatio(int width, int height) {
  // A height of zero gives ratio 0, which is in no table row, so the camera keeps its size. A
  // screen of 1080 by 1920 gives 0.5625, then 56.25, rounded to 56, and so 0.56.
  const float ratio = height > 0 ? float(width) / float(height) : 0.f;
  return float(std::nearbyint(double(ratio) * 100.0) / 100.0);  // the default mode: ties to even
}

// The comparison is exact, so the argument must come from RoundedRatio, whose two-decimal results
// narrow to the same floats as the literals in the table. A ratio of 0.5 gives 1.2; 0.45 is in no
// row and gives 0. Rows need the ratio written with at most two decimals, or they can never match.
float MultiRez::SizeForRatio(float r) {
  struct Row {
    float ratio, size;
  };
  constexpr Row kTable[] = {{0.56f, 1.1f}, {0.75f, 1.04f}, {0.47f, 1.3f}, {0.5f, 1.2f}, {0.49f, 4.5f}, {0.6f, 4.5f}};
  for (const Row& row : kTable)
    if (r == row.ratio) return row.size;
  return 0;
}

void MultiRez::onCreate() {
  const engine::PixelSize screen = engine::components::Camera::screenSize();
  const float r = RoundedRatio(screen.width, screen.height);
  engine::log::infof("{}", r);
  auto* cam = gameObject().getComponent<engine::components::Camera>();
  // A camera on this object has precedence; the scene's main camera is only the fallback.
  if (!cam) cam = engine::components::Camera::main(scene());
  // Size 0 means no row matched, and the camera is then left as the scene set it. On a 1080 by
  // 2160 screen the ratio 0.5 gives 1.2, so a sizeScale of 10 sets the size to 12.
  if (const float size = SizeForRatio(r); size > 0 && cam) cam->orthographicSize = size * sizeScale;
}

void MultiRez::describe(engine::ComponentInfo& info) { info.field("sizeScale", &MultiRez::sizeScale); }

}  // namespace game
