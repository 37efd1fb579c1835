#pragma once
// The slime controller's menu and rating operations, on the slime object beside `Slimer` (as the
// collection's operations are): home, the quit confirmation, the menu and hint panels, the end of
// the onboarding, the rating dialog, and the phone's back button (Escape) over every panel.
#include <string>

#include "engine/core/registry.h"
#include "game/shell/shell_util.h"

namespace game {

class Slimer;

/// The feedback event's frame-rate band of an average frame time (seconds).
int FeedbackFpsBand(float avgFrameDuration);

class SlimeShell : public ShellComponent, public RatingDialog {
 public:
  std::string storePageUrl;  // the store page a confirmed rating opens (an app setting)

  // ---- menu ----
  /// Ends the onboarding: hides the hint panel, clears SlimeIsInMove and IsDemo.
  void StopAnimation();
  /// Back to the menu: closes play's panels, runs the selection-screen entry, shows the menu.
  void Home();
  /// Shows the quit confirmation ("SlimeQuitPanel"); Home closes it again.
  void SlimeQuit();
  /// Closes the quit confirmation and stays in play.
  void SlimeQuitStay();
  void ShowMenu();
  void ShowOnboardPanel();
  /// Ours (the menu's play button): leaves the menu for the slime shown behind it.
  void PlayCurrentSlime();

  // ---- rating dialog ----
  void OpenRatingDialog() override;
  void OnRate(int stars);
  void OnRateDone();
  void OnRateLater();
  /// Leads from the star page to the feedback page.
  void OnRateFeedbackPage();
  void OnRateFeedback();
  void SetRateResult(int stars);
  void SetRateDoneActivation(bool on);

  /// Hides a panel (a dialog's plain close control).
  void HidePanel(engine::ObjectId panel);
  void ShowPanel(engine::ObjectId panel);
  /// The back button: closes the topmost panel or dialog; on the play screen asks to quit.
  void OnBack();

  void onCreate() override;
  void onDestroy() override;
  void update() override;
  static void describe(engine::ComponentInfo& info);

 private:
  engine::GameObject* RatePart(const char* name) const;
};

}  // namespace game
