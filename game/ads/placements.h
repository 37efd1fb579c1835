#pragma once
// The advertising placements: small components on buttons and panels that ask the process-wide
// advertising provider (engine::services().ads()) for interstitials, rewarded videos and banners.
// No timer or play counter asks for ads; only these placements do.
//
// A rewarded completion can arrive after its placement's object was destroyed (a scene change
// during the video): the handler holds the object's id, not the component, and the reward is
// granted from the stored state alone, with a log line.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object_id.h"
#include "engine/core/registry.h"
#include "engine/services/services.h"

namespace game {

/// The preference of the coin videos' total ("TotalCoinsEarned").
inline constexpr std::string_view TOTAL_COINS_KEY = "TotalCoinsEarned";
/// Coins a coin video watched to the end pays.
inline constexpr int COIN_VIDEO_REWARD = 50;
/// The ad unit of the toy's banners (a setting configured with the app).
inline constexpr std::string_view BANNER_AD_UNIT = "slime-house-banner";
/// Analytics event our placements report (fields "placement" and "result"; no identifiers).
inline constexpr std::string_view AD_PLACEMENT_EVENT = "AdPlacement";

/// Shows the video-not-available notice: "VideoNotAvailable" shown, "OnboardPanel" hidden,
/// "PlayPanel" shown, in this order; a missing panel is a warning.
void ShowVideoNotAvailable(engine::Scene& scene);

/// Adds an interstitial to its button's click (beside the button's own handlers).
class ShowInterstitialAd final : public engine::Component {
 public:
  void start() override;
  /// Shows an interstitial.
  void ShowAd();
  static void describe(engine::ComponentInfo& info);
};

/// Shows an interstitial each time its object is shown.
class ShowIntersialAddOnComplete final : public engine::Component {
 public:
  void onEnable() override;
  static void describe(engine::ComponentInfo&) {}
};

/// Shows a coin video each time its object is shown; watched to the end it pays 50 coins into
/// "TotalCoinsEarned" and the stirring panel's coin text.
class ShowRewardedOnComplete final : public engine::Component {
 public:
  void onEnable() override;
  /// The video's completion.
  void CompleteMethod(bool rewarded);
  /// Pays one coin video: the new total, also written into the stirring panel's coin text.
  static int GrantCoins(engine::Scene& scene);
  static void describe(engine::ComponentInfo& info);
};

/// An item unlocked by watching a rewarded video. Its button's child 0 is the item's picture (the
/// texture's name is the item's key) and child 2 the lock marker.
class UnlockBaseOnRewardedVideo final : public engine::Component {
 public:
  std::string name;  // the item's key, set at scene start

  void start() override;
  /// The item's click: the notice when no video can be shown (or offline while locked), else a
  /// video while locked, else nothing.
  void ShowRewardedVideo();
  /// The video's completion: true stores 2 under the key and hides the lock marker.
  void CompleteMethod(bool rewarded);
  static void describe(engine::ComponentInfo& info);

 private:
  engine::GameObject* lockMarker() const;
};

/// A banner shown with its object: requested at the first showing (the object then survives
/// scene changes), reused later, hidden with the object, and gone for good once destroyed.
class NativeBannerAdd final : public engine::Component {
 public:
  /// Banner sizes a scene may choose.
  enum class Size { Banner, MediumRectangle };

  bool IsSimpleBanner = false;                                      // the standard 320 x 50 instead of BannerSize
  engine::BannerId bannerView;                                      // the banner once requested
  engine::BannerPosition bannerPos = engine::BannerPosition::Bottom;
  Size BannerSize = Size::MediumRectangle;                          // 300 x 250 unless IsSimpleBanner
  std::string adUnitId{BANNER_AD_UNIT};

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  /// Creates the banner and loads it.
  void RequestBanner();
  /// Destroys the banner; later showings bring none back.
  void DestroyBanner();
  static void describe(engine::ComponentInfo& info);

 private:
  engine::Sequence ShowAfterWait();
  bool destroyed_ = false;
};

/// Debug panel: TestInterstitial toggles adCaller; the panel's other buttons do nothing.
class test final : public engine::Component {
 public:
  engine::ObjectId adCaller;
  void TestInterstitial();
  void Nothing() {}
  static void describe(engine::ComponentInfo& info);
};

/// Shows its object again (hidden, then shown), so the components that act when it is shown act
/// again; a button's binding uses it to ask for another coin video.
class ShowAgain final : public engine::Component {
 public:
  void Show();
  void Hide();
  static void describe(engine::ComponentInfo& info);
};

/// Registers the placements.
void RegisterAdComponents(engine::Registry& registry);

}  // namespace game
