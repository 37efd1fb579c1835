#pragma once
// The menu layer of the play scene: the menu controller (menu or onboarding demo at start, the
// loading cover, the footer's full-screen toggle, the video page), the demo sequencer (a list of
// catalogue slimes with page dots, next and back) and the mode choice.
#include <string>
#include <vector>

#include "common/math.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "game/shell/shell_util.h"

namespace game {

class DemoManager;

/// Puts a just-loaded play scene (before its first frame) straight into play: the demo marked as
/// seen, no menu and no loading cover. For tools and tests that want the slime alone.
void SkipMenuStart(engine::Scene& scene, GameContext& context);

class MenuManager : public ShellComponent {
 public:
  static constexpr double kLoadingSeconds = 0.2;  // real time before the demo decision

  engine::ObjectId loading;        // cover shown for the short wait before the demo decision
  engine::ObjectId DemoSlime;      // the demo's closing page
  engine::ObjectId VideoPanel;     // offered instead of the demo when "SecondDay" is 1
  engine::ObjectId Menu;           // the main menu panel
  engine::ObjectId demoManager;    // object carrying the scene's DemoManager
  std::string FullScreen;          // the full-screen button's two pictures (icon glyphs)
  std::string ExitFullScreen;
  engine::ObjectId ButtonFS;       // the button's picture (a Text); its glyph is the toggle's state
  engine::ObjectId FooterAnim;     // object carrying the footer's Animator ("Idle", "In", "Exit")

  void ShowVideoPanel();
  void LoadDemo();
  void GetStarted();
  void ManageFullScreen();
  void OnCrossAYS();
  /// Ours (the menu's video button): opens the video page over the menu.
  void ShowVideoPage();

  void onEnable() override;
  static void describe(engine::ComponentInfo& info);

 private:
  DemoManager* Demo() const;
  void PlayFooter(const char* state);
  void SetButtonPicture(const std::string& glyph);
};

class DemoManager : public ShellComponent {
 public:
  engine::ObjectId GetStarted;       // get-started button of the closing page
  engine::ObjectId SlimeDemo;        // the closing page
  engine::ObjectId BackButton;       // the overlay's back button
  engine::ObjectId SlimePlayPanel;   // the overlay: next, back and the page dots
  std::vector<int> SlimeIndexes;     // catalogue indices of the demo slimes, in showing order
  std::vector<engine::ObjectId> Dots;  // one per demo slime; child 0 is its current mark
  engine::ObjectId SlimeManager;     // the slime object
  int slimeID = 0;                   // position in SlimeIndexes of the slime shown

  void LoadFirstSlime();
  void LoadNextSlime();
  void LoadPreviousSlime();
  void LoadSlimeData();
  /// The closing page scrolled (y 1 at the top): the get-started button shows below 0.9.
  void OnChangeValue(Vec2 position);

  void start() override;
  static void describe(engine::ComponentInfo& info);

 private:
  void PlayDemoSlime();
  void MarkDot(int i);
};

class SlimeSelectionScript : public ShellComponent {
 public:
  static constexpr int kModeCount = 12;
  std::vector<engine::ObjectId> slimesModes;  // one prepared set-up per mode, in mode order
  engine::ObjectId modesSlectionScreen;       // the mode choice

  void ClassicMode() { ShowMode(0); }
  void SatysfyingMode() { ShowMode(1); }
  void YakhiSlimeMode() { ShowMode(2); }
  void TextileSlimeMode() { ShowMode(3); }
  void BlueMode() { ShowMode(4); }
  void GreenSlimeMode() { ShowMode(5); }
  void YellowSlimeMode() { ShowMode(6); }
  void SilverSlimeMode() { ShowMode(7); }
  void IceCreamSlimeMode() { ShowMode(8); }
  void ColorSlimeMode() { ShowMode(9); }
  void FurSlimeMode() { ShowMode(10); }
  void FaceSlimeMode() { ShowMode(11); }

  /// Ours: opens the mode choice over the menu (a mode's back button returns here).
  void ShowModes();
  /// Ours: closes the mode choice and every mode, back to the menu.
  void CloseModes();

  static void describe(engine::ComponentInfo& info);

 private:
  void ShowMode(int entry);
  void HideModes();
};

}  // namespace game
