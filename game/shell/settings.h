#pragma once
// The settings panel and the small controls beside it: sound, rate, privacy, quit, back to the
// launch scene, our render-quality choice, the video-not-available notice; the vibration tester;
// the sound toggle of a video page; and the camera fitter for known screen shapes.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "game/shell/shell_util.h"

namespace game {

/// Preference key of our render-quality choice (1 high, 0 low; default high).
inline constexpr const char* kRenderQualityKey = "RenderQualityHigh";

/// Applies the stored sound and quality choices (at program start, before the slime is built).
void ApplyStoredSettings(GameContext& context);

class SettingManager : public ShellComponent {
 public:
  static inline SettingManager* instance = nullptr;  // the first time the panel is active

  engine::ObjectId on, off;            // the sound button's two looks
  engine::ObjectId VideoNotAvailable;  // notice: no rewarded video now
  engine::ObjectId onBoardpanel;       // the hint panel, hidden with the notice
  engine::ObjectId playPanel;          // the play controls, shown with the notice
  engine::ObjectId qualityText;        // ours: the quality button's label
  std::string privacyPolicyUrl;        // this panel's policy page (an app setting)
  std::string storeDetailsPrefix;      // the store's app-details address, before the package id
  std::string packageId;               // the app's package identifier

  void AudioStatus();
  void RateGame();
  void Policy();
  void QuitGame();
  void Show();
  void Hide();
  void Home();
  /// Ours: flips the render quality between high and low and stores the choice.
  void ToggleRenderQuality();
  /// Shows the video-not-available notice (over the play controls, the hint hidden).
  void ShowVideoNotAvailable();
  void HideVideoNotAvailable();
  /// The sound button's look from the stored "Audio" flag.
  void RefreshAudioButton();

  void onCreate() override;
  void onEnable() override;
  void onDestroy() override;
  static void describe(engine::ComponentInfo& info);

 private:
  void RefreshQualityText();
};

/// The vibration tester: a strength slider and a hold-to-vibrate button.
class HandleVibration : public engine::Component {
 public:
  bool KeepPlaying = false;
  int VibAmount = 10;            // milliseconds per pulse
  engine::ObjectId VibText;      // Text showing the slider value

  void DownNow();
  void UpNow();
  void OnSliderValuChange(float value);

  static void describe(engine::ComponentInfo& info);
};

/// The sound toggle of a panel that plays a video (this toy's video pages have no player).
class ManageVideoAudio : public engine::Component {
 public:
  std::vector<engine::ObjectId> MuteBTN;    // shown while the sound is on
  std::vector<engine::ObjectId> UnMuteBTN;  // shown while the sound is off
  bool videoMuted = false;                  // the first audio track's mute (no player: unused)

  void MuteNow();
  void UnMuteNow();
  void start() override;
  static void describe(engine::ComponentInfo& info);
};

/// The camera fitter: the main camera's size by screen ratio, before any scene start.
class MultiRez : public engine::Component {
 public:
  /// The table's sizes are in units of a camera whose 9:16 size is 1.1; the scene sets how many
  /// of its own units one of those is.
  float sizeScale = 1;

  /// The ratio rounded as the fitter rounds it (2 decimals, ties to even).
  static float RoundedRatio(int width, int height);
  /// The table's size for a rounded ratio, or none (size unchanged) as 0.
  static float SizeForRatio(float rounded);

  void onCreate() override;
  static void describe(engine::ComponentInfo& info);
};

}  // namespace game
