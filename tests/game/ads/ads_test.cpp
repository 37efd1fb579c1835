// The advertising placements on the house-ad provider, through the real play scene headless
// (fresh data folder, file-backed preferences), and the provider's own rules.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/services/services.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/ads/house_ads.h"
#include "game/ads/placements.h"
#include "tests/support/play_scene.h"

namespace game {
namespace {

using engine::GameObject;
// Length of a frame in seconds. Seconds() turns time into a frame count with it, so it has to
// match the step that scene.FrameWith() takes.
constexpr float kDt = 0.025f;

/// The play scene headless with the house ads (a deep video stock unless told otherwise).
struct Play {
  // Declared first, so it is built before eng refers into it and destroyed after the destructor
  // body has removed the ad provider.
  support::PlayScene scene{{.seed = 5, .dataFolder = true}};
  engine::Engine& eng = scene.eng;
  // Not owned: the services hold the provider. Null when another kind of ads was asked for, and
  // stale once the provider is replaced.
  HouseAdProvider* house = nullptr;

  // The house provider is built by hand so that the test keeps a typed pointer to it and chooses
  // its stock; other names go through InstallAdProvider. Nine videos are more than any test here
  // plays.
  explicit Play(std::string_view ads = "house", int videos = 9) {
    if (ads == "house") {
      auto provider = std::make_unique<HouseAdProvider>(HouseAdDesc{.seed = 5,
                                                                    .videos = {videos, 1000},
                                                                    .lockedSlimes = LockedCatalogueSlimes,
                                                                    .builtinSlimes = FreeCatalogueSlimes});
      // Taken before the move below, which leaves the unique_ptr empty.
      house = provider.get();
      provider->attach(&eng);
      engine::services().setAds(std::move(provider));
    } else {
      EXPECT_TRUE(InstallAdProvider(ads, eng, 5));
    }
    // The house provider offers no video until it is initialised.
    engine::services().ads().initialize();
  }
  ~Play() { engine::services().setAds(nullptr); }
  // A failed ASSERT leaves only this helper, not the calling test; the same goes for Show() and
  // Tap().
  void Load() { ASSERT_TRUE(scene.Load()) << scene.loadError; Frame(); }
  void Frame(std::vector<engine::TouchEvent> touches = {}) { scene.FrameWith(std::move(touches)); }
  std::filesystem::path Data() const { return scene.data; }
  void Seconds(double s) {
    // Adding 0.5 rounds to the nearest frame. 2.1 s divided by the float 0.025 comes out just
    // under 84, which plain truncation would turn into 83 frames.
    for (int i = 0; i < static_cast<int>(s / kDt + 0.5); ++i) Frame();
  }
  GameObject* Find(std::string_view name) { return scene.Find(name); }
  /// Shows a panel and its parents, as the flow that opens it would.
  void Show(std::string_view name) {
    GameObject* o = Find(name);
    ASSERT_NE(o, nullptr) << name;
    for (GameObject* p = o; p; p = p->parent()) p->setActive(true);
    Frame();
  }
  /// Taps the centre of a shown object through the real input path.
  void Tap(GameObject* o) {
    // The target must be active but need not be on top: whatever covers its centre gets the touch
    // instead. Down and up take a frame each, so the interface sees them as separate changes.
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(o->activeInHierarchy()) << o->path();
    Vec2 c = o->getComponent<engine::ui::RectTransform>()->screenRect().center();
    Frame({{.index = 0, .phase = engine::TouchPhase::Down, .position = c}});
    Frame({{.index = 0, .phase = engine::TouchPhase::Up, .position = c}});
  }
  // Reads the stored total rather than the label, with 0 when nothing has been stored yet;
  // CoinText() checks what the player sees.
  int Coins() { return engine::services().preferences().getInt(TOTAL_COINS_KEY, 0); }
  std::string CoinText() { return Find("StirIngredients")->findDeep("CoinsText")->getComponent<engine::ui::Text>()->text; }
  bool Shown(std::string_view name) { return Find(name)->activeInHierarchy(); }
  // The third child of an item is the badge shown while the item is locked; its first child is the
  // picture.
  GameObject* Badge(std::string_view proto) { return Find(proto)->child(2); }
};

TEST(AdPlacements, CoinVideosPayFiftyEachOnlyWhenWatchedToTheEnd) {
  Play p;
  p.Load();
  p.Show("StirSlimePanel");
  GameObject* button = p.Find("CoinVideoButton");

  p.Tap(button);
  ASSERT_TRUE(p.house->showcaseShown());
  // Presses during the countdown land on the showcase, not on anything below it.
  p.Tap(button);
  // Long enough for the showcase to run out and close by itself, which is what earns the coins.
  p.Seconds(7);
  EXPECT_FALSE(p.house->showcaseShown());
  EXPECT_EQ(p.Coins(), 50);
  p.Tap(button);
  p.Seconds(7);
  EXPECT_EQ(p.Coins(), 100);
  EXPECT_EQ(p.CoinText(), "100");

  // Closed early: nothing.
  p.Tap(button);
  p.Seconds(2);
  p.house->closeNow();
  // Gives a late payment time to show up before the total is checked again.
  p.Seconds(0.5);
  EXPECT_EQ(p.Coins(), 100);
}

TEST(AdPlacements, ItemUnlockFollowsTheStoredKeyReachabilityAndAvailability) {
  struct Case {
    const char* what;
    const char* ads;
    int stored;             // stored under "Slime_Fluffy"
    const char* item;       // the button tapped
    bool noticeExpected;
    bool videoExpected;
  };
  // Between them the rows show that a ready video plays only for a locked item, and that the
  // notice appears when there is no video, even for an item that is already unlocked.
  const Case cases[] = {
      {"locked with a video: the video", "house", 0, "ProtoFluffy", false, true},
      {"stored 2 starts unlocked; with a video nothing happens", "house", 2, "ProtoFluffy", false, false},
      {"unlocked with no video: the notice", "none", 2, "ProtoFluffy", true, false},
      {"locked offline: the notice", "unavailable", 0, "ProtoMilky", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Play p(c.ads);
    // Stored before loading, because an item's locked state comes from the key when the scene
    // starts.
    engine::services().preferences().setInt("Slime_Fluffy", c.stored);
    p.Load();
    p.Show("CreateProtoPanel");
    EXPECT_EQ(p.Badge("ProtoFluffy")->activeSelf(), c.stored == 0);
    EXPECT_TRUE(p.Badge("ProtoMilky")->activeSelf());
    p.Tap(p.Find(c.item));
    EXPECT_EQ(p.Shown("VideoNotAvailable"), c.noticeExpected);
    // house is null for the "none" and "unavailable" rows, where no showcase can be expected.
    EXPECT_EQ(p.house && p.house->showcaseShown(), c.videoExpected);
  }
}

TEST(AdPlacements, LockedOfflineShowsTheNoticeEvenWithAVideoReady) {
  Play p;
  // Only the network is reported as gone. The check below that a video is ready proves that the
  // notice comes from reachability and not from an empty stock.
  engine::services().setReachability(std::make_unique<engine::FixedReachability>(engine::Reachability::NotReachable));
  p.Load();
  p.Show("CreateProtoPanel");
  ASSERT_TRUE(engine::services().ads().isRewardedVideoAvailable());
  p.Tap(p.Find("ProtoMilky"));
  EXPECT_TRUE(p.Shown("VideoNotAvailable"));
  EXPECT_FALSE(p.house->showcaseShown());
}

TEST(AdPlacements, AWatchedUnlockVideoStoresTwoAndItemsSharingATextureShareTheKey) {
  {
    // The inner block destroys this scene before the next is made, since both install their
    // provider in the same shared services.
    Play p;
    p.Load();
    p.Show("CreateProtoPanel");
    p.Tap(p.Find("ProtoFluffy"));
    p.Seconds(7);
    EXPECT_EQ(engine::services().preferences().getInt("Slime_Fluffy", 0), 2);
    EXPECT_FALSE(p.Badge("ProtoFluffy")->activeSelf());
  }
  // A second item whose picture uses the same texture starts unlocked at the next scene start.
  Play p;
  engine::services().preferences().setInt("Slime_Fluffy", 2);
  p.Load();
  GameObject* milky = p.Find("ProtoMilky");
  // Changed before the panel is first shown, so the item takes its key from the new picture: the
  // last part of "Textures/Slime_Fluffy" becomes its name.
  milky->child(0)->getComponent<engine::ui::Image>()->sprite = "Textures/Slime_Fluffy";
  p.Show("CreateProtoPanel");
  EXPECT_EQ(milky->getComponent<UnlockBaseOnRewardedVideo>()->name, "Slime_Fluffy");
  EXPECT_FALSE(p.Badge("ProtoMilky")->activeSelf());
}

TEST(AdPlacements, ACompletionAfterThePlacementWentIsPaidWithoutTouchingIt) {
  Play p;
  p.Load();
  p.Show("StirSlimePanel");
  p.Tap(p.Find("CoinVideoButton"));
  ASSERT_TRUE(p.house->showcaseShown());
  engine::log::Capture capture;
  // The object goes while its video is still playing, so the reward callback later finds no
  // placement. It must still pay the 50 coins and log that the panel had gone.
  p.eng.scene().destroy(p.Find("CoinVideo"));
  p.Seconds(7);
  EXPECT_EQ(p.Coins(), 50);
  EXPECT_TRUE(capture.contains("after its panel went"));
}

TEST(AdPlacements, InterstitialsOnAButtonAndOnAPanel) {
  Play p;
  engine::log::Capture capture;
  p.Load();
  p.Show("SlimeSelectPanel");
  p.Tap(p.Find("SelectCloseButton"));
  EXPECT_FALSE(p.Shown("SlimeSelectPanel")) << "the button's own handler still runs";
  EXPECT_TRUE(p.house->interstitialShown());
  // Too early on purpose: the interstitial has just opened, so this call must leave it up.
  p.house->closeNow();
  EXPECT_TRUE(p.house->interstitialShown()) << "closable only after 2 s";
  p.Seconds(2.1);
  p.house->closeNow();
  EXPECT_FALSE(p.house->interstitialShown());

  // Showing this panel is enough to open an interstitial, with no tap. The check above that the
  // first one has closed is what makes the last expectation here mean something.
  p.Show("CreateDonePanel");
  EXPECT_TRUE(capture.contains("Add Show"));
  EXPECT_TRUE(p.house->interstitialShown());
}

TEST(AdPlacements, APlayerCanTurnAdsOffFromAnInterstitial) {
  Play p;
  p.Load();
  p.Show("SlimeSelectPanel");
  // Eight frames, past the 0.1 s a banner waits before its request, so there is a house banner on
  // screen to be removed.
  p.Seconds(0.2);
  ASSERT_EQ(p.house->bannerCount(), 1u);
  p.Tap(p.Find("SelectCloseButton"));
  ASSERT_TRUE(p.house->interstitialShown());
  p.Frame();  // laid out
  p.Tap(p.house->overlayRoot()->findDeep("NoAdsButton"));
  // One more frame lets the change of provider take effect before it is checked.
  p.Frame();
  EXPECT_EQ(engine::services().ads().name(), "none");
  EXPECT_EQ(engine::services().preferences().getString(ADS_SETTING_KEY), "none");
  EXPECT_EQ(p.Find("HouseAds"), nullptr) << "the house views went with their provider";
  // The provider behind this pointer has been replaced, so it must not be used again.
  p.house = nullptr;
  p.Show("SlimeSelectPanel");
  p.Seconds(0.5);  // the placements carry on without ads
}

TEST(AdPlacements, BannerIsRequestedOnceReusedHiddenAndNeverBackAfterDestroy) {
  Play p;
  p.Load();
  GameObject* holder = p.Find("SelectBanner");
  // Kept through the scene reload below, which works only because the holder is persistent.
  auto* banner = holder->getComponent<NativeBannerAdd>();
  p.Show("SlimeSelectPanel");
  EXPECT_FALSE(banner->bannerView) << "the request waits 0.1 s";
  p.Seconds(0.15);
  ASSERT_TRUE(banner->bannerView);
  const engine::BannerId first = banner->bannerView;
  EXPECT_TRUE(p.house->bannerVisible(first));
  EXPECT_TRUE(holder->persistent());

  p.Find("SlimeSelectPanel")->setActive(false);
  p.Frame();
  EXPECT_FALSE(p.house->bannerVisible(first));
  p.Show("SlimeSelectPanel");
  p.Seconds(0.15);
  // The same id and a count of one show that the old banner was shown again rather than a second
  // one requested.
  EXPECT_EQ(banner->bannerView, first);
  EXPECT_TRUE(p.house->bannerVisible(first));
  EXPECT_EQ(p.house->bannerCount(), 1u);

  // It lives across a scene change with its banner.
  p.Load();
  // The id must still lead to the same object; otherwise the holder and banner pointers used below
  // would be stale.
  ASSERT_EQ(p.eng.scene().resolve(holder->id()), holder);
  EXPECT_EQ(banner->bannerView, first);
  EXPECT_EQ(p.house->bannerCount(), 1u);

  banner->DestroyBanner();
  EXPECT_EQ(p.house->bannerCount(), 0u);
  // Switching the holder off and on would normally start a request. After 0.3 s, three times the
  // wait, there must still be none, because the banner was destroyed for good.
  holder->setActive(false);
  holder->setActive(true);
  p.Seconds(0.3);
  EXPECT_FALSE(banner->bannerView);
  EXPECT_EQ(p.house->bannerCount(), 0u);

  // The medium rectangle is the default size.
  p.Show("SlimeLockedPanel");
  p.Seconds(0.15);
  EXPECT_EQ(p.house->bannerCount(), 1u);
}

TEST(AdPlacements, WithNoAdsEveryPlacementTakesItsNoAdPath) {
  Play p("none");
  p.Load();
  p.Show("StirSlimePanel");
  p.Tap(p.Find("CoinVideoButton"));
  // Leaves time for a payment that must not come when there is no video to watch.
  p.Seconds(1);
  EXPECT_EQ(p.Coins(), 0);
  p.Find("StirSlimePanel")->setActive(false);
  p.Show("CreateProtoPanel");
  p.Tap(p.Find("ProtoFluffy"));
  EXPECT_TRUE(p.Shown("VideoNotAvailable"));
  // The notice's backdrop takes every touch while it is up: it goes before the grid is tapped.
  p.Find("VideoNotAvailable")->setActive(false);
  p.Show("SlimeSelectPanel");
  p.Seconds(0.2);
  p.Tap(p.Find("SelectCloseButton"));
  EXPECT_FALSE(p.Shown("SlimeSelectPanel"));
  p.Seconds(1);  // and the toy keeps running

  // Every placement also reports an event of ours, with no identifiers.
  std::ifstream lines(p.Data() / "analytics.jsonl");
  std::string line;
  int ours = 0;
  while (std::getline(lines, line)) {
    nlohmann::json j = nlohmann::json::parse(line);
    // The file holds one JSON object per line, and events other than the placements' own are
    // passed over.
    if (j["name"] != AD_PLACEMENT_EVENT) continue;
    ++ours;
    EXPECT_EQ(j["fields"].size(), 2u) << line;
  }
  // The coin button, the locked item and the closing button were each tapped once, hence at least
  // three.
  EXPECT_GE(ours, 3);
}

// ---- the provider alone ----------------------------------------------------------------------------

TEST(HouseAdProvider, InventoryRunsOutAndRefillsOverTime) {
  engine::Engine eng;
  // A stock of one video, so a single showing empties it. The provider is used directly here,
  // without the play scene or the services, and eng.frame() alone moves its time on.
  HouseAdProvider house({.seed = 1, .videos = {1, 10}});
  house.attach(&eng);
  EXPECT_FALSE(house.isRewardedVideoAvailable()) << "nothing before initialise";
  house.initialize();
  ASSERT_TRUE(house.isRewardedVideoAvailable());
  // Collects the result of each callback in order, so the length also tells how many showings have
  // ended.
  std::vector<bool> closes;
  house.showRewardedVideo([&](bool r) { closes.push_back(r); });
  EXPECT_FALSE(house.isRewardedVideoAvailable()) << "one at a time";
  for (int i = 0; i < 40; ++i) eng.frame(kDt);
  // Closed after 40 frames, or 1 s. The callback runs inside this call with false, and the video
  // counts as used although it earned nothing.
  house.closeNow();
  EXPECT_EQ(closes, std::vector<bool>{false}) << "closed early";
  // With nothing left the callback runs before this call returns; no frame passes before the
  // check.
  house.showRewardedVideo([&](bool r) { closes.push_back(r); });
  EXPECT_EQ(closes, (std::vector<bool>{false, false})) << "the stock is empty: closed at once";
  // At most 600 frames of 0.025 s, which is 15 s; the loop stops as soon as a video is back.
  for (int i = 0; i < 600 && !house.isRewardedVideoAvailable(); ++i) eng.frame(kDt);
  EXPECT_TRUE(house.isRewardedVideoAvailable()) << "refilled within 15 s";
  // The provider is detached before the scene it was attached to is cleared.
  house.attach(nullptr);
  eng.scene().clearAll();
}

}  // namespace
}  // namespace game
