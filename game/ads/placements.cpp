/*
 * Turns button clicks and panel showings into requests for interstitials, rewarded videos and
 * banners, and turns finished videos into stored rewards. Click placements hook their button in
 * start, while the others act in onEnable, so showing the object is itself the request. A video
 * request passes a handler carrying an object id; on completion it calls CompleteMethod on the
 * component it finds, or else writes the reward straight to the preferences. Coins and unlocks are
 * kept in the preferences, and the scene's text and lock marker are updated to match.
 */
#include "game/ads/placements.h"

#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/gfx/texture.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"

namespace game {

namespace ui = engine::ui;

namespace {

// Looked up at the moment of use, so no placement holds a reference to the provider between calls.
engine::AdProvider& ads() { return engine::services().ads(); }
engine::Preferences& prefs() { return engine::services().preferences(); }

/// Our own event for each placement: which one, and what came of it.
void report(std::string_view placement, std::string_view result) {
  const engine::AnalyticsResult r = engine::services().analytics().send(
      AD_PLACEMENT_EVENT, {{"placement", std::string(placement)}, {"result", std::string(result)}});
  if (r != engine::AnalyticsResult::Success)
    engine::log::warningf("Analytics event failed for '{}'. Result: {}", AD_PLACEMENT_EVENT, engine::analyticsResultName(r));
}

/// The first object of this name anywhere in the scene (hidden objects too), or null.
engine::GameObject* findInScene(engine::Scene& scene, std::string_view name) {
  // Roots are searched in order and the first hit ends the search, so when a name occurs twice
  // only one object is found.
  for (engine::GameObject* root : scene.roots())
    if (engine::GameObject* found = root->findDeep(name)) return found;
  return nullptr;
}

void setShown(engine::Scene& scene, std::string_view name, bool shown) {
  if (engine::GameObject* o = findInScene(scene, name))
    o->setActive(shown);
  else
    engine::log::warningf("video notice: no \"{}\" in the scene", name);
}

/// The name of a texture as the item's key: the picture's texture name, else its file name.
std::string textureName(const ui::Image& image) {
  // The sprite path wins over the texture's own name: "icons/rainbow-foam.jpg" gives
  // "rainbow-foam", without folder or extension. The result is a preference key, so renaming the
  // picture file makes a stored unlock unreachable.
  if (!image.sprite.empty()) return std::filesystem::path(image.sprite).stem().string();
  if (std::shared_ptr<engine::Texture> t = const_cast<ui::Image&>(image).texture()) return t->name();
  return {};
}

}  // namespace

// The steps are independent: a missing object is logged and the remaining ones are still switched.
void ShowVideoNotAvailable(engine::Scene& scene) {
  setShown(scene, "VideoNotAvailable", true);
  setShown(scene, "OnboardPanel", false);
  setShown(scene, "RecPanel", true);
}

// ---- interstitials -------------------------------------------------------------------------------

void ShowInterstitialAd::start() {
  if (auto* button = gameObject().getComponent<ui::Button>())
    button->addListener([this] { ShowAd(); });
}

void ShowInterstitialAd::ShowAd() {
  report("ButtonInterstitial", "requested");
  ads().showInterstitial();
}

void ShowInterstitialAd::describe(engine::ComponentInfo& info) { info.operation("ShowAd", &ShowInterstitialAd::ShowAd); }

void ShowIntersialAddOnComplete::onEnable() {
  engine::log::info("Add Show");
  report("PanelInterstitial", "requested");
  ads().showInterstitial();
}

// ---- coin video ---------------------------------------------------------------------------------

void ShowRewardedOnComplete::onEnable() {
  report("CoinVideo", "requested");
  engine::Scene* scene = &this->scene();
  // The handler may run many frames later, so it captures the id and looks the component up again
  // instead of capturing this. The scene is held as a plain pointer and must still exist when the
  // handler runs.
  ads().showRewardedVideo([scene, id = gameObject().id()](bool rewarded) {
    engine::GameObject* owner = scene->resolve(id);
    if (auto* self = owner ? owner->getComponent<ShowRewardedOnComplete>() : nullptr) {
      self->CompleteMethod(rewarded);
    } else if (rewarded) {
      engine::log::info("coin video finished after its panel went; the coins are paid all the same");
      report("CoinVideo", "rewarded");
      GrantCoins(*scene);
    }
  });
}

void ShowRewardedOnComplete::CompleteMethod(bool rewarded) {
  report("CoinVideo", rewarded ? "rewarded" : "closed");
  if (rewarded) GrantCoins(scene());
}

// Static, so the handler can pay without a live component. The total is stored before the text is
// looked up, so a scene without "CoinsText" still pays: a stored 120 becomes 170, and a missing
// key counts as 0 and becomes 50.
int ShowRewardedOnComplete::GrantCoins(engine::Scene& scene) {
  const int total = prefs().getInt(TOTAL_COINS_KEY, 0) + COIN_VIDEO_REWARD;
  prefs().setInt(TOTAL_COINS_KEY, total);
  if (engine::GameObject* o = findInScene(scene, "CoinsText"))
    if (auto* text = o->getComponent<ui::Text>()) text->setText(std::to_string(total));
  return total;
}

void ShowRewardedOnComplete::describe(engine::ComponentInfo& info) {
  info.operation("CompleteMethod", &ShowRewardedOnComplete::CompleteMethod);
}

// ---- item unlock --------------------------------------------------------------------------------

engine::GameObject* UnlockBaseOnRewardedVideo::lockMarker() const { return gameObject().child(2); }

void UnlockBaseOnRewardedVideo::start() {
  engine::GameObject* picture = gameObject().child(0);
  auto* image = picture ? picture->getComponent<ui::Image>() : nullptr;
  name = image ? textureName(*image) : std::string();
  engine::log::info("icon Name" + name);
  if (name.empty() || !lockMarker()) {
    engine::log::warningf("{}: an item unlocked by video needs a picture with a texture (child 0) and a lock marker (child 2)",
                          gameObject().path());
    return;
  }
  // A stored 0 or no entry means locked; any other value, such as the 2 written after a video,
  // hides the marker.
  lockMarker()->setActive(prefs().getInt(name, 0) == 0);
  if (auto* button = gameObject().getComponent<ui::Button>())
    button->addListener([this] { ShowRewardedVideo(); });
}

void UnlockBaseOnRewardedVideo::ShowRewardedVideo() {
  engine::GameObject* lock = lockMarker();
  if (name.empty() || !lock) return;
  const bool locked = lock->activeSelf();
  // The marker's own active flag serves as the lock state here; the preference is not read again.
  // Availability is tested before the lock, so an unlocked item also brings up the notice when no
  // video is ready, and does nothing when one is.
  if ((engine::deviceHasNoNetwork() && locked) || !ads().isRewardedVideoAvailable()) {
    report("ItemUnlockVideo", "notice");
    ShowVideoNotAvailable(scene());
    return;
  }
  if (!locked) return;
  report("ItemUnlockVideo", "requested");
  engine::Scene* scene = &this->scene();
  ads().showRewardedVideo([scene, id = gameObject().id(), key = name](bool rewarded) {
    engine::GameObject* owner = scene->resolve(id);
    if (auto* self = owner ? owner->getComponent<UnlockBaseOnRewardedVideo>() : nullptr) {
      self->CompleteMethod(rewarded);
    } else if (rewarded) {
      engine::log::infof("unlock video for {} finished after its item went; stored as unlocked", key);
      report("ItemUnlockVideo", "rewarded");
      // The same value CompleteMethod stores, under the copied key, so the item's next start finds
      // it and hides the marker.
      prefs().setInt(key, 2);
    }
  });
}

void UnlockBaseOnRewardedVideo::CompleteMethod(bool rewarded) {
  report("ItemUnlockVideo", rewarded ? "rewarded" : "closed");
  if (!rewarded || name.empty()) return;
  prefs().setInt(name, 2);
  if (engine::GameObject* lock = lockMarker()) lock->setActive(false);
}

void UnlockBaseOnRewardedVideo::describe(engine::ComponentInfo& info) {
  info.field("name", &UnlockBaseOnRewardedVideo::name)
      .operation("ShowRewardedVideo", &UnlockBaseOnRewardedVideo::ShowRewardedVideo)
      .operation("CompleteMethod", &UnlockBaseOnRewardedVideo::CompleteMethod);
}

// ---- banner ---------------------------------------------------------------------------------------

void NativeBannerAdd::onEnable() { startSequence(ShowAfterWait()); }

engine::Sequence NativeBannerAdd::ShowAfterWait() {
  co_await engine::waitSeconds(0.1);
  // DestroyBanner may have run during the wait; without this test a banner could be shown or
  // requested after its destruction.
  if (destroyed_) co_return;
  if (bannerView) {
    ads().showBanner(bannerView);
  } else {
    RequestBanner();
    // The object now owns a banner, and staying alive across scene changes keeps bannerView
    // available for the next showing.
    gameObject().setPersistent(true);
  }
}

void NativeBannerAdd::onDisable() {
  if (bannerView) ads().hideBanner(bannerView);
}

void NativeBannerAdd::onDestroy() { DestroyBanner(); }

void NativeBannerAdd::RequestBanner() {
  if (destroyed_) return;
  if (bannerView) ads().destroyBanner(bannerView);  // a second request replaces the first
  // The || binds tighter than the ?:, so either condition selects the standard size. Inside the
  // class the plain name BannerSize is the field, which is why the type is written with engine::.
  const engine::BannerSize size = IsSimpleBanner || BannerSize == Size::Banner ? engine::BannerSize::standard()
                                                                               : engine::BannerSize::mediumRectangle();
  bannerView = ads().createBanner(adUnitId, size, bannerPos);
  ads().loadBanner(bannerView);
  report(IsSimpleBanner ? "Banner" : "MediumRectangle", "requested");
}

// The flag is set before the early return, so a call made before any banner exists still stops a
// waiting ShowAfterWait. Clearing bannerView turns a second call, or a later onDisable, into a
// no-op.
void NativeBannerAdd::DestroyBanner() {
  destroyed_ = true;
  if (!bannerView) return;
  ads().destroyBanner(bannerView);
  bannerView = {};
}

// The names for BannerSize follow the declaration order of Size; keep both in step when adding a
// size. bannerView and destroyed_ are run-time state and are not listed.
void NativeBannerAdd::describe(engine::ComponentInfo& info) {
  info.field("IsSimpleBanner", &NativeBannerAdd::IsSimpleBanner)
      .enumField("bannerPos", &NativeBannerAdd::bannerPos, {"Top", "Bottom", "TopLeft", "TopRight", "BottomLeft", "BottomRight", "Center"})
      .enumField("BannerSize", &NativeBannerAdd::BannerSize, {"Banner", "MediumRectangle"})
      .field("adUnitId", &NativeBannerAdd::adUnitId)
      .operation("RequestBanner", &NativeBannerAdd::RequestBanner)
      .operation("DestroyBanner", &NativeBannerAdd::DestroyBanner);
}

// ---- debug and helpers ----------------------------------------------------------------------------

void test::TestInterstitial() {
  if (engine::GameObject* o = scene().resolve(adCaller)) o->setActive(!o->activeSelf());
}

void test::describe(engine::ComponentInfo& info) {
  info.field("adCaller", &test::adCaller).operation("TestInterstitial", &test::TestInterstitial).operation("Nothing", &test::Nothing);
}

// Activating an object that is already active would not count as a new showing, so it is hidden
// first. On an object with ShowRewardedOnComplete, one call therefore makes one new video request.
void ShowAgain::Show() {
  gameObject().setActive(false);
  gameObject().setActive(true);
}

void ShowAgain::Hide() { gameObject().setActive(false); }

void ShowAgain::describe(engine::ComponentInfo& info) {
  info.operation("Show", &ShowAgain::Show).operation("Hide", &ShowAgain::Hide);
}

// The registered strings repeat the class names letter for letter, so renaming a class means
// deciding whether its string changes too.
void RegisterAdComponents(engine::Registry& registry) {
  registry.add<ShowInterstitialAd>("ShowInterstitialAd");
  registry.add<ShowIntersialAddOnComplete>("ShowIntersialAddOnComplete");
  registry.add<ShowRewardedOnComplete>("ShowRewardedOnComplete");
  registry.add<UnlockBaseOnRewardedVideo>("UnlockBaseOnRewardedVideo");
  registry.add<NativeBannerAdd>("NativeBannerAdd");
  registry.add<test>("test");
  registry.add<ShowAgain>("ShowAgain");
}

}  // namespace game
