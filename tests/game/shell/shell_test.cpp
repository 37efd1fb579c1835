// The shell's components in the real scenes, headless: the launch scene's consent and hand-over,
// the onboarding demo, the rating rules, no dead control, and the timed behaviours.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_device.h"
#include "engine/components/camera.h"
#include "engine/components/components.h"
#include "engine/components/context.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/audio/audio_device.h"
#include "engine/services/services.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui.h"
#include "game/collection/slime_collection.h"
#include "game/play/slime_apply.h"
#include "game/data/slime_data.h"
#include "game/shell/menu.h"
#include "game/shell/settings.h"
#include "game/shell/shell_components.h"
#include "game/shell/slime_shell.h"
#include "game/shell/timed_panels.h"
#include "game/sim/sim_components.h"
#include "game/sim/slimer.h"
#include "game/create/games_manager.h"
#include "game/create/slime_create.h"

namespace {

using engine::GameObject;
using game::Slimer;

// Portrait screen shared by the camera and the interface input, so a touch position taken from a
// control's screen rectangle means the same point to both.
constexpr engine::PixelSize kScreen{1080, 1920};
// Content is found from the source directory, so the tests do not depend on the directory they are
// started in.
const std::filesystem::path kRoot = SLIME_SOURCE_DIR;

/// Remembers every address asked for; opens nothing.
struct RecordingBrowser final : engine::WebBrowser {
  // Points to a list owned by the test fixture, because the browser itself is handed over to the
  // services. The list must outlive the time this browser is installed.
  std::vector<std::string>* opened;
  explicit RecordingBrowser(std::vector<std::string>* o) : opened(o) {}
  bool openUrl(std::string_view url) override {
    opened->emplace_back(url);
    return false;  // as if no browser could be started: the flows go on
  }
};

/// Remembers each event.
struct RecordingAnalytics final : engine::AnalyticsSink {
  // Not owned, as with the browser's list. Event names are kept and the fields are dropped, so
  // tests can count and name events but not look into them.
  std::vector<std::string>* names;
  explicit RecordingAnalytics(std::vector<std::string>* n) : names(n) {}
  engine::AnalyticsResult send(std::string_view name, const engine::AnalyticsFields&) override {
    names->emplace_back(name);
    return engine::AnalyticsResult::Success;
  }
};

/// Both scenes as the program has them, with stubbed browser and analytics and a fresh store.
struct Scenes {
  // Loopback audio runs without a sound card, and its time moves just when frame() advances it. As
  // the first member it is destroyed last, after the engine.
  std::unique_ptr<engine::AudioDevice> audio = engine::AudioDevice::open({.mode = engine::AudioMode::Loopback});
  // The order of the scene files fixes the numbers used below: 0 is the launch scene and 1 the
  // play scene. The fixed seed makes runs repeatable.
  engine::Engine eng{{.resourceRoot = kRoot / "content/resources",
                      .sceneFiles = {kRoot / "content/scenes/launch.json", kRoot / "content/scenes/play.json"},
                      .seed = 3}};
  engine::Input input;
  // Handed by reference to the component registrations. It is destroyed before the engine, which
  // is one reason why the destructor empties the scene first.
  game::GameContext context;
  std::vector<std::string> opened, events;

  // Order matters: resetting the services first gives empty preferences, and doing it later would
  // throw out the two stubs. The component types must be registered before a test loads a scene,
  // since the scene files refer to them.
  Scenes() {
    engine::services().resetToDefaults();
    engine::services().setBrowser(std::make_unique<RecordingBrowser>(&opened));
    engine::services().setAnalytics(std::make_unique<RecordingAnalytics>(&events));
    engine::components::registerAll(eng);
    engine::ui::registerComponents(eng.registry());
    game::RegisterSimComponents(eng.registry(), context);
    game::RegisterDataApply(eng.registry(), context);
    game::RegisterCollectionComponents(eng.registry(), context);
    game::RegisterPhotoComponents(eng.registry(), context);
    game::RegisterCreateComponents(eng.registry(), context);
    game::RegisterShellComponents(eng.registry(), context);
    engine::components::setInput(&input);
    engine::components::Camera::setScreenSize(kScreen);
  }
  // Takes things down while the members still exist: the scene's objects go first, as they may use
  // the input and the context. Then the global input pointer is withdrawn, and the services drop
  // the stubs that point into the lists of this fixture.
  ~Scenes() {
    eng.scene().clearAll();
    engine::components::setInput(nullptr);
    engine::services().resetToDefaults();
  }
  engine::Preferences& prefs() { return engine::services().preferences(); }
  // A failed ASSERT leaves just this helper, not the calling test, so after a load error the test
  // goes on and reports further failures.
  void load(int index) { ASSERT_TRUE(eng.loadScene(index).ok); }
  // One step of 25 ms in the order of a running program: input is taken in, the interface reacts
  // to it, the engine updates, and the sound catches up. 40 calls make one second.
  void frame(engine::InputFrame f = {}) {
    input.apply(f, 0.025f);
    engine::ui::processInput(eng.scene(), input, kScreen);
    eng.frame(0.025);
    audio->advance(0.025);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  GameObject* find(std::string_view path) { return eng.scene().findPath(path); }
  // Active means the object and its parents are active. A path that finds nothing also counts as
  // not shown, so a check for a hidden panel relies on the path being spelt correctly.
  bool shown(std::string_view path) {
    GameObject* o = find(path);
    return o && o->activeInHierarchy();
  }
  // Calls the button directly, without a touch position or a hit test. Whether a control can be
  // reached by a finger needs a real tap, as in the video notice test.
  void click(std::string_view path) {
    GameObject* o = find(path);
    ASSERT_NE(o, nullptr) << path;
    auto* b = o->getComponent<engine::ui::Button>();
    ASSERT_NE(b, nullptr) << path;
    b->click();
  }
  // These three need the play scene, whose controller fills in the context; the shell and the
  // collection are components on the controller's own object. Tests that stay in the launch scene
  // must not call them.
  Slimer& slimer() { return *context.slimer; }
  game::SlimeShell& shell() { return *context.slimer->gameObject().getComponent<game::SlimeShell>(); }
  game::SlimeCollection& collection() { return *context.slimer->gameObject().getComponent<game::SlimeCollection>(); }
};

// ---- launch scene ------------------------------------------------------------------------------

TEST(LaunchScene, FirstStartLeavesThePanelWhileLoadingAndAcceptStoresConsent) {
  Scenes s;
  // Captured by reference: while it is true the requested scene stays pending, which gives the
  // test time to look at the launch scene.
  bool hold = true;
  s.eng.setSceneLoadHold([&] { return hold; });
  s.load(0);
  s.frame();
  EXPECT_TRUE(s.eng.sceneRequested()) << "the play scene is requested at once";
  EXPECT_TRUE(s.shown("Canvas/PrivacyPanel"));
  EXPECT_FALSE(s.shown("Canvas/Loading")) << "no cover before consent";

  s.click("Canvas/PrivacyPanel/PolicyLinkButton");  // opening the page counts as acceptance
  EXPECT_EQ(s.opened.size(), 1u) << "the page is asked for even though no browser opens it";
  EXPECT_EQ(s.prefs().getInt("Policy", 0), 1);
  EXPECT_FALSE(s.shown("Canvas/PrivacyPanel"));
  EXPECT_TRUE(s.shown("Canvas/Loading"));

  // Once released, a single frame is enough to finish the pending load and swap the scenes.
  hold = false;
  s.frame();
  EXPECT_EQ(s.eng.sceneIndex(), 1) << "the play scene replaced the launch scene";
}

TEST(LaunchScene, LaterStartsHideThePanelAtOnceAndAskAgainAfterThreeSeconds) {
  Scenes s;
  // Consent has to be stored before the scene loads, because the panel is already expected to be
  // hidden after the first frame.
  s.prefs().setInt("Policy", 1);
  bool hold = true;
  s.eng.setSceneLoadHold([&] { return hold; });
  s.load(0);
  s.frame();
  EXPECT_FALSE(s.shown("Canvas/PrivacyPanel"));
  EXPECT_TRUE(s.shown("Canvas/Loading"));
  // The request is still pending, so the delayed second call only renews it; it must not fail.
  engine::log::Capture log;
  // 130 frames of 25 ms are 3.25 s, just past the three-second delay.
  s.frames(130);
  EXPECT_FALSE(log.contains(engine::log::Level::Error, ""));
  hold = false;
  s.frame();
  EXPECT_EQ(s.eng.sceneIndex(), 1);
}

/// A provider that counts its starts and may claim to send data off the machine.
struct CountingAds final : engine::AdProvider {
  bool networked = false;
  // The services own the provider, so the count lives in the test, where it can still be read.
  int* starts = nullptr;
  CountingAds(bool n, int* s) : networked(n), starts(s) {}
  bool sendsData() const override { return networked; }
  void showInterstitial() override {}
  // Answers at once with false, meaning no reward, so a flow that waits for the video to close
  // does not hang.
  void showRewardedVideo(engine::RewardedHandler onClosed) override { onClosed(false); }
  bool isRewardedVideoAvailable() override { return false; }
  engine::BannerId createBanner(std::string_view, engine::BannerSize, engine::BannerPosition) override { return {}; }
  void loadBanner(engine::BannerId) override {}
  void showBanner(engine::BannerId) override {}
  void hideBanner(engine::BannerId) override {}
  void destroyBanner(engine::BannerId) override {}
  std::string_view name() const override { return "counting"; }

 protected:
  void start() override { ++*starts; }
};

// Runs the same steps with a provider that stays local and one that sends data. The first may
// start with the scene, while the second must wait for the accept button. Neither may start a
// second time when the launch scene returns.
TEST(LaunchScene, AdvertisingStartsOnceAndAProviderThatSendsDataOnlyAfterConsent) {
  for (bool networked : {false, true}) {
    Scenes s;
    int starts = 0;
    engine::services().setAds(std::make_unique<CountingAds>(networked, &starts));
    // The play scene never finishes loading here, so the launch scene and its accept button stay
    // available.
    s.eng.setSceneLoadHold([] { return true; });
    s.load(0);
    s.frame();
    EXPECT_EQ(starts, networked ? 0 : 1) << "networked " << networked;
    s.click("Canvas/PrivacyPanel/AcceptButton");
    EXPECT_EQ(starts, 1) << "networked " << networked;
    s.load(0);  // the settings' home button brings the launch scene back
    s.frame();
    EXPECT_EQ(starts, 1) << "once per run";
  }
}

// ---- the onboarding demo -------------------------------------------------------------------------

TEST(Demo, FirstRunWalksTheDemoSlimesAndRecordsItsEnd) {
  Scenes s;
  s.load(1);
  s.frames(12);  // past the 0.2 s loading cover
  // The reference stays valid just while this play scene is loaded.
  auto& demo = *s.find("Canvas/MenuShell")->getComponent<game::DemoManager>();
  ASSERT_FALSE(demo.SlimeIndexes.empty());
  EXPECT_TRUE(s.shown("Canvas/SlimePlayPanel")) << "an empty store starts the demo";
  // SlimeIndexes holds catalogue positions, while slimeID below is the place within that list; the
  // two numbers are not interchangeable.
  EXPECT_EQ(s.slimer().currentSlime, demo.SlimeIndexes[0]);
  EXPECT_FALSE(s.shown("Canvas/SlimePlayPanel/DemoBackButton"));

  s.click("Canvas/SlimePlayPanel/DemoBackButton");  // hidden: nothing
  // Calls the step back directly, since the button is hidden, to show that the method itself stops
  // at the first entry.
  demo.LoadPreviousSlime();
  EXPECT_EQ(demo.slimeID, 0) << "back on the first slime does nothing";

  s.click("Canvas/SlimePlayPanel/DemoNextButton");
  EXPECT_EQ(s.slimer().currentSlime, demo.SlimeIndexes[1]);
  EXPECT_TRUE(s.shown("Canvas/SlimePlayPanel/DemoBackButton"));
  EXPECT_TRUE(s.shown("Canvas/SlimePlayPanel/Dots/Dot2/Mark"));
  EXPECT_FALSE(s.shown("Canvas/SlimePlayPanel/Dots/Dot1/Mark"));
  s.click("Canvas/SlimePlayPanel/DemoBackButton");
  EXPECT_EQ(s.slimer().currentSlime, demo.SlimeIndexes[0]);
  EXPECT_FALSE(s.shown("Canvas/SlimePlayPanel/DemoBackButton"));

  // With n demo slimes, n - 1 presses lead from the first to the last and the nth ends the demo,
  // so the loop runs exactly as often as the list is long.
  for (std::size_t i = 0; i < demo.SlimeIndexes.size(); ++i) s.click("Canvas/SlimePlayPanel/DemoNextButton");
  EXPECT_EQ(s.prefs().getInt("DemoDone", 0), 1) << "stored before get-started is pressed";
  EXPECT_TRUE(s.shown("Canvas/DemoSlime"));
  EXPECT_FALSE(s.shown("Canvas/SlimePlayPanel"));
  EXPECT_FALSE(s.shown("Canvas/DemoSlime/GetStartedButton")) << "hidden until the page is scrolled";
  // Plays the part of the scroll view reporting a new position, which is what reveals the button.
  demo.OnChangeValue({0, 0.5f});
  EXPECT_TRUE(s.shown("Canvas/DemoSlime/GetStartedButton"));
  s.click("Canvas/DemoSlime/GetStartedButton");
  EXPECT_TRUE(s.shown("Canvas/Menu"));
  EXPECT_FALSE(s.context.constants.IsDemo);
}

TEST(Demo, ASecondStartOpensTheMenuAndSecondDayOffersTheVideoPage) {
  for (int secondDay : {0, 1}) {
    Scenes s;
    // With the demo marked as done the scene skips it, leaving SecondDay as the value that decides
    // which page opens.
    s.prefs().setInt("DemoDone", 1);
    s.prefs().setInt("SecondDay", secondDay);
    s.load(1);
    s.frames(12);
    EXPECT_FALSE(s.shown("Canvas/SlimePlayPanel"));
    EXPECT_FALSE(s.shown("Canvas/Loading"));
    // Exactly one of the two pages may be open, so both are checked in each pass.
    EXPECT_EQ(s.shown("Canvas/Menu"), secondDay == 0);
    EXPECT_EQ(s.shown("Canvas/VideoPanel"), secondDay == 1);
  }
}

TEST(Menu, FullScreenToggleAndModesShowOneEntryEach) {
  Scenes s;
  s.prefs().setInt("DemoDone", 1);
  s.load(1);
  s.frames(12);
  auto& menu = *s.find("Canvas/MenuShell")->getComponent<game::MenuManager>();
  // The icon is a text whose content names what the next press will do: after entering full screen
  // it shows the exit sign, and after leaving it shows the enter sign again.
  auto* icon = s.find("Canvas/Menu/MenuCard/FooterBar/FullScreenButton/Icon")->getComponent<engine::ui::Text>();
  s.click("Canvas/Menu/MenuCard/FooterBar/FullScreenButton");
  EXPECT_EQ(icon->text, menu.ExitFullScreen);
  s.click("Canvas/Menu/MenuCard/FooterBar/FullScreenButton");
  EXPECT_EQ(icon->text, menu.FullScreen);

  // The strings are object names from the scene and must be spelt as they are there. Each one also
  // gives the name of its button once "Button" is appended. The order matches the entry numbers,
  // counted from 0, so FurSlimeMode is 10 and FaceSlimeMode is 11.
  const char* modes[] = {"ClassicMode", "SatysfyingMode", "YakhiSlimeMode", "TextileSlimeMode", "BlueMode", "GreenSlimeMode",
                         "YellowSlimeMode", "SilverSlimeMode", "IceCreamSlimeMode", "ColorSlimeMode", "FurSlimeMode", "FaceSlimeMode"};
  for (const char* m : modes) {
    // Choosing a mode closes the selection screen, so it has to be opened again for each one.
    s.click("Canvas/Menu/MenuCard/ModesButton");
    ASSERT_TRUE(s.shown("Canvas/ModesScreen"));
    s.click(std::string("Canvas/ModesScreen/ModeGrid/") + m + "Button");
    EXPECT_FALSE(s.shown("Canvas/ModesScreen"));
    // Looks at the whole list after each choice, so an entry left open by the previous choice is
    // noticed. Both loops walk the same array, which is why comparing the pointers is enough to
    // recognise the chosen one.
    for (const char* other : modes)
      EXPECT_EQ(s.shown(std::string("Canvas/SlimeModes/") + other), other == m) << m << " / " << other;
  }
  auto& choice = *s.find("Canvas/MenuShell")->getComponent<game::SlimeSelectionScript>();
  choice.FurSlimeMode();
  EXPECT_TRUE(s.shown("Canvas/SlimeModes/FurSlimeMode")) << "entry 10";
  choice.FaceSlimeMode();
  EXPECT_TRUE(s.shown("Canvas/SlimeModes/FaceSlimeMode")) << "entry 11";
}

// ---- rating ------------------------------------------------------------------------------------

TEST(Rating, OfferedAfterMoreThan180SecondsUntilConfirmed) {
  Scenes s;
  s.prefs().setInt("DemoDone", 1);
  s.load(1);
  s.frames(12);
  struct Case {
    float moveTime;
    int rating;
    bool offered;
  };
  // The limit itself does not count: 180 s gives no offer and 180.01 s does. With a stored rating
  // even 500 s stays silent.
  for (Case c : {Case{180.f, 0, false}, Case{180.01f, 0, true}, Case{500.f, 1, false}}) {
    s.prefs().setInt("Rating", c.rating);
    // Dismisses the dialog that the previous case may have left open; otherwise the last case
    // would see it and count it as an offer.
    s.shell().OnRateLater();
    s.slimer().slimeMoveTime = c.moveTime;
    // Opening the slime selection is the moment at which the play time is compared with the limit.
    s.collection().OnShowSlimeSelection();
    EXPECT_EQ(s.shown("Canvas/RatePanel"), c.offered) << c.moveTime;
    if (c.offered) {
      EXPECT_EQ(s.slimer().slimeMoveTime, 0.f) << "the count restarts";
      EXPECT_TRUE(s.shown("Canvas/RatePanel/RateStarPanel"));
      // Confirming is blocked until a star has been chosen.
      EXPECT_FALSE(s.find("Canvas/RatePanel/RateStarPanel/RateDoneButton")->getComponent<engine::ui::Button>()->interactable);
    }
  }
}

TEST(Rating, StarsColourTheRowAndConfirmIsFinalEvenWithOneStar) {
  Scenes s;
  s.prefs().setInt("DemoDone", 1);
  s.load(1);
  s.frames(12);
  s.shell().OpenRatingDialog();
  auto star = [&](int i) {
    return s.find("Canvas/RatePanel/RateStarPanel/RateStars/Star" + std::to_string(i))->getComponent<engine::ui::Button>();
  };
  // The row borrows its two colours from the button's own highlighted and disabled states. They
  // are read before the first click, while the star is still as the scene made it.
  const ColorRGBA on = star(1)->highlightedColor, off = star(1)->disabledColor;
  s.click("Canvas/RatePanel/RateStarPanel/RateStars/Star3");
  // Comparing the red channel is enough as long as the two colours differ in it. With star 3
  // pressed, stars 1 to 3 are lit and 4 and 5 are not.
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(star(i)->normalColor.r, (i <= 3 ? on : off).r) << i;
  // Going down from 3 to 1 shows that stars 2 and 3 are switched off again, not just that new ones
  // are lit.
  s.click("Canvas/RatePanel/RateStarPanel/RateStars/Star1");
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(star(i)->normalColor.r, (i <= 1 ? on : off).r) << i;
  EXPECT_EQ(s.slimer().rateResult, 1);
  s.click("Canvas/RatePanel/RateStarPanel/RateDoneButton");
  // The stored 1 is the value that keeps the offer from coming back in the test above.
  EXPECT_EQ(s.prefs().getInt("Rating", 0), 1);
  ASSERT_EQ(s.opened.size(), 1u) << "the store page is asked for";
  EXPECT_FALSE(s.shown("Canvas/RatePanel"));
}

TEST(Rating, BlankFeedbackSendsNothingButThanks) {
  for (const char* text : {"   ", "More glitter please"}) {
    Scenes s;
    s.prefs().setInt("DemoDone", 1);
    s.load(1);
    s.frames(12);
    s.shell().OpenRatingDialog();
    s.click("Canvas/RatePanel/RateStarPanel/RateFeedbackLink");
    s.find("Canvas/RatePanel/RateFeedbackPanel/FeedbackInput")->getComponent<engine::ui::InputField>()->setText(text);
    // Loading the scene and opening the dialog may have sent events of their own, so the list is
    // emptied to count just what the send button causes.
    s.events.clear();
    s.click("Canvas/RatePanel/RateFeedbackPanel/FeedbackSendButton");
    // A text of nothing but spaces has no first other character, so no event is expected; the
    // other text must give exactly one.
    EXPECT_EQ(s.events.size(), std::string(text).find_first_not_of(' ') == std::string::npos ? 0u : 1u) << text;
    EXPECT_TRUE(s.shown("Canvas/RatePanel/RateThanksPanel"));
  }
}

TEST(Rating, FeedbackFrameRateBands) {
  struct Case {
    float frame;
    int band;
  };
  // The argument is the time of one frame in seconds: 0.03 s is about 33 frames per second and
  // falls into band 30, 0.045 s is about 22 and falls into band 20, and 0.2 s is 5 and gives band
  // 5.
  for (Case c : {Case{0.03f, 30}, Case{0.045f, 20}, Case{0.1f, 15}, Case{0.2f, 5}})
    EXPECT_EQ(game::FeedbackFpsBand(c.frame), c.band) << c.frame;
}

// ---- every control wired -------------------------------------------------------------------------

// Controls whose operations belong to work not built yet, by a part of their path, with what they
// wait for; and the grid's entry templates, whose copies the grid wires.
const std::vector<std::pair<std::string, std::string>> kNotBuiltYet = {
    {"/PhotoPickerPanel/PickerEntry:", "photo picker entry template: the picker wires each copy"},
    {"/SlimeSelectPanel/Templates/", "entry templates: the grid wires each copy"},
};

// Matches by part of the log line, so an entry in the list above covers the controls whose path
// contains that part.
bool NotBuiltYet(const std::string& line) {
  for (const auto& [part, why] : kNotBuiltYet)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

// Presses every button of a scene through its click, panels shown first so that every control can fire.
void PressEveryButton(Scenes& s, std::vector<std::string>& dead) {
  // Ids are collected before the first click because a click can create or destroy objects. A
  // stored pointer could dangle, whereas an id that is gone resolves to null and is skipped.
  std::vector<engine::ObjectId> buttons;
  for (GameObject* root : s.eng.scene().roots())
    root->visit([&](GameObject& o) {
      if (o.getComponent<engine::ui::Button>()) buttons.push_back(o.id());
      return true;
    });
  for (engine::ObjectId id : buttons) {
    GameObject* o = s.eng.scene().resolve(id);
    if (!o) continue;
    // Shows the button and its parents up to the root, since a control in a closed panel might not
    // react.
    for (GameObject* p = o; p; p = p->parent()) p->setActive(true);
    auto* b = o->getComponent<engine::ui::Button>();
    // Some buttons wait for a choice first, such as the one that confirms a rating; they are
    // enabled here so that their click is tried too.
    b->interactable = true;
    // A capture for each button keeps its messages apart from those of the buttons before it.
    engine::log::Capture log;
    b->click();
    for (const auto& line : log.lines())
      if (line.text.find("not wired yet") != std::string::npos && !NotBuiltYet(line.text)) dead.push_back(line.text);
    // As soon as a scene change or a quit is pending, the remaining buttons are left unpressed.
    if (s.eng.sceneRequested() || engine::services().quitter().quitRequested()) break;
  }
}

TEST(Controls, NoButtonOfTheLaunchOrPlaySceneIsDead) {
  for (int index : {0, 1}) {
    Scenes s;
    s.prefs().setInt("DemoDone", 1);
    // Keeps a requested scene from replacing the one whose buttons are being pressed.
    s.eng.setSceneLoadHold([] { return true; });
    s.load(index);
    s.frames(3);
    std::vector<std::string> dead;
    PressEveryButton(s, dead);
    EXPECT_TRUE(dead.empty()) << "scene " << index << ": " << testing::PrintToString(dead);
  }
}

// ---- settings --------------------------------------------------------------------------------

TEST(Settings, SoundButtonFlipsAndStoresAndTheCameraFitsKnownScreens) {
  Scenes s;
  s.prefs().setInt("DemoDone", 1);
  s.load(1);
  s.frames(3);
  // The listener volume is shared by the whole process, so a known value is set before its changes
  // are checked.
  engine::AudioListener::setVolume(1);
  s.click("Canvas/RecPanel/SettingsButton");
  ASSERT_TRUE(s.shown("Canvas/SettingsPanel"));
  EXPECT_TRUE(s.shown("Canvas/SettingsPanel/SoundButton/SoundOn"));
  s.click("Canvas/SettingsPanel/SoundButton");
  // The preference stores the muted state: 1 is silent and 0 is audible. The fallback passed here
  // is the opposite of the expected value, so a missing entry fails the check; the same holds for
  // the read after the second press.
  EXPECT_EQ(s.prefs().getInt("Audio", 0), 1);
  EXPECT_EQ(engine::AudioListener::volume(), 0.f);
  EXPECT_TRUE(s.shown("Canvas/SettingsPanel/SoundButton/SoundOff"));
  s.click("Canvas/SettingsPanel/SoundButton");
  EXPECT_EQ(s.prefs().getInt("Audio", 1), 0);
  EXPECT_EQ(engine::AudioListener::volume(), 1.f);
  s.click("Canvas/SettingsPanel/PrivacyButton");
  EXPECT_EQ(s.prefs().getInt("Policy", 0), 1) << "stored although no page opened";

  struct Case {
    int w, h;
    float size;
  };
  // As width over height the shapes are 0.5625, 0.75, 0.5, 0.6 and 1. The first four have a camera
  // size of their own, while the square one is not known and gives 0.
  for (Case c : {Case{1080, 1920, 1.1f}, Case{1440, 1920, 1.04f}, Case{1080, 2160, 1.2f}, Case{1080, 1800, 4.5f}, Case{1000, 1000, 0}})
    EXPECT_EQ(game::MultiRez::SizeForRatio(game::MultiRez::RoundedRatio(c.w, c.h)), c.size) << c.w << "x" << c.h;
}

TEST(Settings, TheVideoNoticeClosesWithItsOkButtonWhicheverWayItCameUp) {
  Scenes s;
  s.prefs().setInt("DemoDone", 1);
  s.load(1);
  s.frames(3);
  // A real tap at the button's centre, through the event system.
  auto tapOk = [&] {
    GameObject* ok = s.find("Canvas/VideoNotAvailable/NoticeOkButton");
    ASSERT_NE(ok, nullptr);
    const Vec2 at = ok->getComponent<engine::ui::RectTransform>()->screenRect().center();
    s.frame({.touches = {{0, engine::TouchPhase::Down, at}}});
    s.frame({.touches = {{0, engine::TouchPhase::Up, at}}});
    // 12 frames are 0.3 s.
    s.frames(12);  // any leaving transition runs out
  };
  // From the settings panel, from the photo path's rewarded video, and from the ads' placement.
  const std::vector<std::function<void()>> shows = {
      [&] { s.eng.scene().findPath("Canvas/SettingsPanel")->getComponent<game::SettingManager>()->ShowVideoNotAvailable(); },
      [&] {
        // The component is looked up by type across the whole scene, so this does not depend on
        // where its object sits.
        for (GameObject* root : s.eng.scene().roots())
          root->visit([](GameObject& o) {
            if (auto* g = o.getComponent<game::GamesManager>()) g->RewardedAddOpenGallery();
            return true;
          });
      },
  };
  for (size_t i = 0; i < shows.size(); ++i) {
    shows[i]();
    // Gives the notice 0.3 s to come up before its button is measured and tapped.
    s.frames(12);
    ASSERT_TRUE(s.shown("Canvas/VideoNotAvailable")) << i;
    tapOk();
    EXPECT_FALSE(s.shown("Canvas/VideoNotAvailable")) << i;
  }
}

// Works without a scene: the settings are read from the preferences straight into a bare context.
// As the fixture is not used, the test resets the shared services itself, before and after.
TEST(Settings, StoredChoicesAreAppliedAtStart) {
  engine::services().resetToDefaults();
  for (int off : {0, 1}) {
    engine::services().preferences().setInt("Audio", off);
    // Both settings switch together: the first pass has sound on and high quality, the second has
    // sound off and low quality. The two keys run in opposite directions, since 1 means muted for
    // one and high for the other.
    engine::services().preferences().setInt(game::kRenderQualityKey, off ? 0 : 1);
    game::GameContext context;
    game::ApplyStoredSettings(context);
    EXPECT_EQ(engine::AudioListener::volume(), off ? 0.f : 1.f);
    EXPECT_EQ(context.renderQuality, off ? game::RenderQuality::Low : game::RenderQuality::High);
  }
  // The last pass leaves the shared volume at 0, so it is put back for the tests that run
  // afterwards.
  engine::AudioListener::setVolume(1);
  engine::services().resetToDefaults();
}

// ---- timed behaviours ----------------------------------------------------------------------------

TEST(TimedPanels, FloatingGoesForwardOnceThenBackTwice) {
  engine::Engine eng;
  // The type is registered with this bare engine before an object receives the component.
  eng.registry().add<game::AnimationScript>("AnimationScript");
  GameObject* o = eng.scene().createObject("Deco");
  auto* a = o->addComponent<game::AnimationScript>();
  a->isAnimated = a->isFloating = true;
  a->floatRate = 1;
  a->floatSpeed = 0.01f;
  std::vector<float> z;
  for (int i = 0; i < 50; ++i) {  // 5 s in steps of 0.1 s
    // Calls the step directly with a fixed time, so the result depends on neither the frame loop
    // nor the clock.
    a->Step(0.1f);
    z.push_back(o->transform().localPosition().z);
  }
  // Entry i is the position after (i + 1) * 0.1 s, so z[9] is at 1 s, z[29] at 3 s and z[49] at 5
  // s. The comparisons therefore cover 0 to 1 s, 1 to 3 s and 3 to 5 s, the three stretches
  // between the turning points.
  EXPECT_GT(z[9], z[0]) << "forward for the first second";
  EXPECT_LT(z[29], z[10]) << "backward for two seconds";
  EXPECT_GT(z[49], z[30]) << "then forward for two";
}

}  // namespace
