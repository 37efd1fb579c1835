#pragma once
// The house-ad provider: an advertising provider that works offline and shows only the toy's own
// content. Interstitials are cards of a catalogue slime the player has not unlocked yet; rewarded
// videos are a short showcase of a built-in slime being played by the onboarding finger, with a
// countdown; banners are strips at the bottom that cycle catalogue slimes. Nothing leaves the machine.
//
// Availability follows a small inventory seeded by the run's seed that refills over real time, so
// "no video right now" happens. The views are one persistent canvas ("HouseAds") that the provider
// puts into the attached engine's scene; its update drives countdowns and delivers completions, so
// every completion handler runs on the main thread during a frame.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object_id.h"
#include "engine/services/services.h"

namespace engine {
class Engine;
class GameObject;
class Texture;
}  // namespace engine

namespace game {

/// One slime a house ad can show.
struct HouseAdSlime {
  std::string name;            // slime name ("rainbow-foam")
  std::string title;           // shown ("Rainbow Foam")
  std::int32_t price = 0;      // credits; 0 = free
  std::filesystem::path icon;  // its icon file (JPEG); a plain disc when unreadable
};

/// A stock of ready ads that refills one ad at a time.
struct AdStock {
  int capacity = 2;             // ads ready at most
  double refillSeconds = 40;    // mean real seconds until the next ad is ready
  int ready = 0;                // ads ready now
  double nextRefill = 0;        // real time at which the next ad is ready
};

/// How the house provider starts.
struct HouseAdDesc {
  std::uint64_t seed = 0;                 // the inventory's draws
  AdStock videos{2, 40};                  // rewarded videos
  AdStock interstitials{3, 20};           // interstitials
  double interstitialCloseDelay = 2;      // real seconds before an interstitial can be closed
  double showcaseSeconds = 5;             // real seconds a showcase must play to earn its reward
  double bannerCycleSeconds = 4;          // real seconds each banner slime stays
  /// Catalogue slimes the player has not unlocked yet (interstitials and banners).
  std::function<std::vector<HouseAdSlime>()> lockedSlimes;
  /// Free built-in slimes (the showcase, and banners when everything is unlocked).
  std::function<std::vector<HouseAdSlime>()> builtinSlimes;
};

/// The player's choice of advertising provider ("house", "none" or "unavailable"), read at start.
inline constexpr std::string_view ADS_SETTING_KEY = "AdsProvider";

/// Reference units of the 1080-wide canvas per density-independent pixel (a 411 dp wide phone).
inline constexpr float kReferencePerDp = 1080.0f / 411.0f;

class HouseAdOverlay;

/// The offline house-ad provider ("house").
class HouseAdProvider final : public engine::AdProvider {
 public:
  explicit HouseAdProvider(HouseAdDesc desc);
  ~HouseAdProvider() override;

  /// The engine whose scene shows the ads; detach (null) while the old engine still lives: the
  /// views go, and an open showcase is dropped with a log line, its handler not called (it may
  /// point into the scene that goes).
  void attach(engine::Engine* engine);

  void showInterstitial() override;
  void showRewardedVideo(engine::RewardedHandler onClosed) override;
  bool isRewardedVideoAvailable() override;
  engine::BannerId createBanner(std::string_view adUnitId, engine::BannerSize size,
                                engine::BannerPosition position) override;
  void loadBanner(engine::BannerId banner) override;
  void showBanner(engine::BannerId banner) override;
  void hideBanner(engine::BannerId banner) override;
  void destroyBanner(engine::BannerId banner) override;
  std::string_view name() const override { return "house"; }

  /// What is on screen (tests).
  bool interstitialShown() const { return interstitial_.active; }
  bool showcaseShown() const { return showcase_.active; }
  /// Seconds of the open showcase still to play (0 when none).
  double showcaseRemaining() const;
  /// Closes the open interstitial (when it may be closed) or the open showcase, as its close button does.
  void closeNow();
  /// The number of live banners and whether a banner is on screen.
  std::size_t bannerCount() const { return banners_.size(); }
  bool bannerVisible(engine::BannerId banner) const;
  /// The overlay's root, or null when nothing was shown yet.
  engine::GameObject* overlayRoot() const;

  /// One frame of the views (the overlay's update calls it).
  void frame();
  /// True once the player asked for no ads from an interstitial (the overlay then installs "none").
  bool noAdsRequested() const { return noAdsRequested_; }

 protected:
  void start() override;

 private:
  struct Interstitial {
    bool active = false;
    double openedAt = 0;
    engine::ObjectId view;
  };
  struct Showcase {
    bool active = false;
    bool earned = false;
    double openedAt = 0;
    engine::RewardedHandler onClosed;
    engine::ObjectId view;
  };
  struct Banner {
    engine::BannerSize size;
    engine::BannerPosition position = engine::BannerPosition::Bottom;
    bool loaded = false;
    bool visible = false;
    int slimeIndex = -1;
    double shownAt = 0;
    engine::ObjectId view;
  };

  double now() const;
  bool takeFromStock(AdStock& stock);
  void refill(AdStock& stock);
  engine::GameObject* overlay();
  std::shared_ptr<engine::Texture> iconOf(const HouseAdSlime& slime);
  void closeInterstitial();
  void closeShowcase();
  void animateShowcase(double elapsed);
  void cycleBanner(Banner& banner, bool force);
  engine::GameObject* resolve(engine::ObjectId id) const;
  engine::GameObject* buildInterstitial(const HouseAdSlime& slime);
  engine::GameObject* buildShowcase(const HouseAdSlime& slime);
  void warmUp();

  HouseAdDesc desc_;
  std::mt19937_64 rng_;
  engine::Engine* engine_ = nullptr;
  engine::ObjectId overlay_;
  bool warmUpPending_ = false;
  bool noAdsRequested_ = false;
  Interstitial interstitial_;
  Showcase showcase_;
  std::map<std::uint32_t, Banner> banners_;
  std::uint32_t lastBanner_ = 0;
  std::vector<HouseAdSlime> bannerSlimes_;
  std::map<std::string, std::shared_ptr<engine::Texture>> icons_;
};

/// The catalogue slimes for the house ads: priced entries of the list whose usage value says
/// they are not bought yet, and the free entries.
std::vector<HouseAdSlime> LockedCatalogueSlimes();
std::vector<HouseAdSlime> FreeCatalogueSlimes();
/// "rainbow-foam" -> "Rainbow Foam".
std::string SlimeTitle(std::string_view name);

/// Installs the provider the --ads option names ("house", "none" or "unavailable") with the
/// matching reachability; false for an unknown name. The house provider attaches to the engine.
bool InstallAdProvider(std::string_view name, engine::Engine& engine, std::uint64_t seed);

}  // namespace game
