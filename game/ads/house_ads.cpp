/*
 * Serves offline ads made from the toy's own catalogue slimes: timed full-screen cards, rewarded
 * showcases and rotating banners, with views built in code under one persistent overlay object.
 * The overlay's component calls frame() on the installed provider, and that call advances
 * countdowns, rewards, banner rotation and the one-off warm-up. Views are held by object id and
 * resolved again at each use, so a view destroyed elsewhere shows up as null instead of a dangling
 * pointer. Full-screen ads draw on stocks that refill with time, while banners do not. An engine
 * must be attached before anything can be shown, and attaching a different one discards the
 * current views.
 */
#include "game/ads/house_ads.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/components/camera.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/gfx/image.h"
#include "engine/gfx/texture.h"
#include "engine/services/files.h"
#include "engine/services/folders.h"
#include "engine/text/icons.h"
#include "engine/text/utf8.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/layout.h"
#include "engine/ui/palette.h"
#include "engine/ui/rect_transform.h"
#include "game/collection/catalogue.h"
#include "game/collection/catalogue_list.h"
#include "game/collection/slime_ui_element.h"

namespace game {

namespace ui = engine::ui;
namespace pal = engine::ui::palette;

/// Drives the house provider's views once a frame; lives on the overlay root.
class HouseAdOverlay final : public engine::Component {
 public:
  // The provider is looked up anew each frame because it can be replaced at run time; with another
  // kind installed the cast gives null and nothing happens. The opt-out is checked after frame(),
  // so the provider is not replaced while its own frame code is running. Once setAds has run,
  // house must not be used again.
  void update() override {
    auto* house = dynamic_cast<HouseAdProvider*>(&engine::services().ads());
    if (!house) return;
    house->frame();
    if (house->noAdsRequested()) {
      // The player turned ads off: stored for later runs, and no ads from now on.
      engine::services().preferences().setString(ADS_SETTING_KEY, "none");
      auto none = std::make_unique<engine::NoAdProvider>();
      none->initialize();
      engine::services().setAds(std::move(none));  // the house views go with their provider
      engine::log::info("ads: turned off by the player");
    }
  }
};

namespace {

constexpr char32_t kIconTouch = 0xE913;  // touch_app: the onboarding finger
constexpr int kOverlaySortOrder = 1000;  // over every panel of the scenes
constexpr ColorRGBA kDimColor{0.176f, 0.161f, 0.247f, 0.62f};
constexpr ColorRGBA kGold{0.965f, 0.725f, 0.231f, 1};

// ---- building views in code ------------------------------------------------------------------

/// A rectangle: anchors (min x, min y, max x, max y), pivot, position and size in reference units.
struct Box {
  // The defaults describe a centred 100 x 100 box, so designated initialisers need to name only
  // what differs. When the two anchors of an axis are apart, w or h is added to the parent's size
  // on that axis, which is why stretched boxes use negative sizes.
  float ax0 = 0.5f, ay0 = 0.5f, ax1 = 0.5f, ay1 = 0.5f;
  float px = 0.5f, py = 0.5f;
  float x = 0, y = 0, w = 100, h = 100;
};
Box centred(float x, float y, float w, float h) { return {.x = x, .y = y, .w = w, .h = h}; }
// Stretches over the whole parent, less inset on each side: an inset of 10 gives a size delta of
// -20, so a 100 wide parent holds an 80 wide child.
Box filling(float inset = 0) { return {0, 0, 1, 1, 0.5f, 0.5f, 0, 0, -2 * inset, -2 * inset}; }

// The shape, label and icon helpers all end up here. The object's name matters, since later code
// finds parts of a view by name or path, such as "Card/CloseButton".
engine::GameObject* node(engine::GameObject& parent, std::string name, Box b) {
  engine::GameObject* o = parent.scene().createObject(std::move(name), &parent);
  auto* rt = o->addComponent<ui::RectTransform>();
  rt->anchorMin = {b.ax0, b.ay0};
  rt->anchorMax = {b.ax1, b.ay1};
  rt->pivot = {b.px, b.py};
  rt->anchoredPosition = {b.x, b.y};
  rt->sizeDelta = {b.w, b.h};
  return o;
}

ui::Image* shape(engine::GameObject& parent, std::string name, Box b, ColorRGBA color, float radius,
                 float shadow = 0) {
  auto* img = node(parent, std::move(name), b)->addComponent<ui::Image>();
  img->color = color;
  img->cornerRadius = radius;
  img->shadowSize = shadow;
  // The shadow falls below the shape in proportion to its size, as y grows upwards: a size of 40
  // gives an offset of -16.
  img->shadowOffset = {0, -shadow * 0.4f};
  return img;
}

ui::Text* label(engine::GameObject& parent, std::string name, Box b, std::string text, float size,
                ColorRGBA color = pal::kInk, bool bold = false) {
  auto* t = node(parent, std::move(name), b)->addComponent<ui::Text>();
  t->setText(std::move(text));
  t->fontSize = size;
  t->color = color;
  t->font = bold ? ui::FontChoice::Bold : ui::FontChoice::Regular;
  t->wrap = false;
  return t;
}

ui::Text* icon(engine::GameObject& parent, std::string name, Box b, char32_t codePoint, float size, ColorRGBA color) {
  std::string glyph;
  engine::text::appendUtf8(glyph, codePoint);
  ui::Text* t = label(parent, std::move(name), b, std::move(glyph), size, color);
  // label() has already picked the regular font, so the icon font has to be set after it for the
  // code point to draw as an icon.
  t->font = ui::FontChoice::Icons;
  return t;
}

/// A full-screen layer that catches every touch, so nothing below reacts while an ad is up.
engine::GameObject* blocker(engine::GameObject& parent, std::string name, ColorRGBA dim) {
  // The layer blocks touches through raycastTarget, not through its colour, so it must stay set
  // even for an opaque background.
  ui::Image* img = shape(parent, std::move(name), filling(), dim, 0);
  img->raycastTarget = true;
  return &img->gameObject();
}

ui::Button* closeButton(engine::GameObject& parent, Box b, std::function<void()> onClick) {
  // A corner radius of half the width turns the square box into a disc, so callers pass equal
  // width and height. The names "CloseButton" and "Icon" are used by buildInterstitial() and
  // frame() to swap the cross with the countdown.
  ui::Image* disc = shape(parent, "CloseButton", b, pal::kSurface, b.w * 0.5f, 12);
  disc->raycastTarget = true;
  auto* button = disc->gameObject().addComponent<ui::Button>();
  button->targetGraphic = disc->gameObject().id();
  button->addListener(std::move(onClick));
  icon(disc->gameObject(), "Icon", filling(), engine::text::icons::kClose, b.w * 0.55f, pal::kInk);
  return button;
}

/// The "Ad" tag every house ad carries, so no one takes it for the toy's own panel.
void adTag(engine::GameObject& parent, Box b) {
  ui::Image* tag = shape(parent, "AdTag", b, kGold, b.h * 0.5f);
  label(tag->gameObject(), "Text", filling(), "Ad", b.h * 0.6f, pal::kInk, true);
}

// A missing root, path or text component is passed over silently, so a renamed object simply stops
// updating.
void setText(engine::GameObject* root, std::string_view path, std::string text) {
  if (!root) return;
  if (engine::GameObject* o = root->findPath(path))
    if (auto* t = o->getComponent<ui::Text>()) t->setText(std::move(text));
}

std::string countdownText(double remaining) {
  // Rounds up, so the last second reads "1" until time is up: 2.1 gives "3", 0.2 gives "1", and
  // zero or a negative rest gives "0".
  return std::to_string(static_cast<int>(std::ceil(std::max(0.0, remaining))));
}

// Returns either the priced slimes the player does not own or the free ones. An unreadable list
// gives an empty result and a warning, which callers treat as having nothing to show. The list is
// read again on each call, so purchases made in the meantime count.
std::vector<HouseAdSlime> catalogueSlimes(bool lockedOnly) {
  std::vector<HouseAdSlime> out;
  const auto& appFiles = engine::folders().appFiles;
  CatalogueListText text = ReadCatalogueList(appFiles / SLIME_LIST_FILE);
  if (!text) {
    engine::log::warningf("ads: no catalogue slimes to show ({})", text.error);
    return out;
  }
  engine::Preferences& prefs = engine::services().preferences();
  // Only the ordinary lines are walked; the development lines that the split keeps apart are not
  // advertised.
  for (const std::string& line : SplitCatalogueList(text.text).lines) {
    CatalogueItem item = ParseCatalogueItem(line);
    if (item.kind != CatalogueItemKind::Entry || item.name.empty() || !item.error.empty()) continue;
    // The default of -1 stands for no stored purchase, so a slime priced 500 without an entry is
    // locked, while a stored value of 0 or more counts as owned.
    const bool locked = item.price > 0 && prefs.getInt(std::string(PURCHASE_KEY_PREFIX) + item.name, -1) < 0;
    // In the free case a slime with a price is skipped even when the player owns it; the test is
    // price 0, not ownership.
    if (lockedOnly ? !locked : item.price != 0) continue;
    out.push_back({item.name, SlimeTitle(item.name), item.price, appFiles / "Icons" / (item.name + ".jpg")});
  }
  return out;
}

}  // namespace

// Turns a file-style name into a title: "pink_glitter--slime" becomes "Pink Glitter Slime". Runs
// of separators give one space, and leading or trailing ones give none.
std::string SlimeTitle(std::string_view name) {
  std::string out;
  bool start = true;
  for (char c : name) {
    if (c == '-' || c == '_') {
      if (!out.empty() && out.back() != ' ') out += ' ';
      start = true;
      continue;
    }
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // plain char can hold for bytes outside ASCII.
    out += start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    start = false;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::vector<HouseAdSlime> LockedCatalogueSlimes() { return catalogueSlimes(true); }
std::vector<HouseAdSlime> FreeCatalogueSlimes() { return catalogueSlimes(false); }

// ---- the provider ------------------------------------------------------------------------------

HouseAdProvider::HouseAdProvider(HouseAdDesc desc) : desc_(std::move(desc)), rng_(desc_.seed ^ 0x5A11Eu) {}

// Detaching destroys the overlay through the engine, so an attached engine must still be alive
// here, or attach(nullptr) must have been called earlier.
HouseAdProvider::~HouseAdProvider() { attach(nullptr); }

void HouseAdProvider::start() {
  // Each stock starts with half to all of its ads (at least one), drawn from the seed.
  for (AdStock* stock : {&desc_.videos, &desc_.interstitials}) {
    // With a capacity of 3, low is 2 and the remainder adds 0 or 1, giving 2 or 3 ads. The inner
    // max keeps the divisor above zero when the capacity is 0.
    const int low = std::max(1, (stock->capacity + 1) / 2);
    stock->ready = low + static_cast<int>(rng_() % static_cast<std::uint64_t>(std::max(1, stock->capacity - low + 1)));
    // Zero means that no refill is scheduled, so the refill() call that follows draws the first
    // time.
    stock->nextRefill = 0;
    refill(*stock);
  }
  warmUpPending_ = true;
  overlay();  // its update runs the warm-up in the next frame
  engine::log::info("ads: house ads ready (offline, the toy's own slimes)");
}

// Moves the provider to another engine, or to none with null. The old overlay is destroyed through
// engine_, so that must happen before the pointer changes. Banner records survive without a view
// and need loadBanner() again to appear in the new scene.
void HouseAdProvider::attach(engine::Engine* engine) {
  if (engine == engine_) return;
  if (showcase_.active) {
    // The scene goes with its engine, and the handler may point into it: dropped, not called.
    engine::log::info("ads: showcase dropped with its scene");
    showcase_ = {};
  }
  interstitial_ = {};
  for (auto& [id, banner] : banners_) banner.view = {};
  if (engine::GameObject* root = resolve(overlay_)) engine_->scene().destroy(root);
  overlay_ = {};
  engine_ = engine;
}

// Without an engine the time is 0. Times come from the attached engine's clock, so they are
// comparable only while the same engine stays attached.
double HouseAdProvider::now() const { return engine_ ? engine_->time().realTime() : 0.0; }

// Brings a stock up to date whenever it is asked about, so no timer is needed. A nextRefill of 0
// means the clock is stopped, and the first call then only schedules a time.
void HouseAdProvider::refill(AdStock& stock) {
  const double t = now();
  if (stock.nextRefill == 0) {
    // The wait varies by a quarter either way: a refillSeconds of 60 gives between 45 and 75
    // seconds.
    stock.nextRefill = t + stock.refillSeconds * (0.75 + 0.5 * std::uniform_real_distribution<double>(0, 1)(rng_));
    return;
  }
  while (stock.ready < stock.capacity && t >= stock.nextRefill) {
    ++stock.ready;
    // The next time counts from the previous due time, not from now, so a long gap between calls
    // yields every ad that fell due in it, up to the capacity.
    stock.nextRefill += stock.refillSeconds * (0.75 + 0.5 * std::uniform_real_distribution<double>(0, 1)(rng_));
  }
  // A full stock drops an overdue time; otherwise time spent full would count towards the next ad.
  if (stock.ready >= stock.capacity && t >= stock.nextRefill) stock.nextRefill = 0;
}

// Takes one ad, or returns false and leaves the count alone when there is none. The first refill
// credits ads already due; the second starts the clock if it was just stopped.
bool HouseAdProvider::takeFromStock(AdStock& stock) {
  refill(stock);
  if (stock.ready <= 0) return false;
  if (stock.ready == stock.capacity) stock.nextRefill = 0;  // the refill clock starts when one is used
  --stock.ready;
  refill(stock);
  return true;
}

// The answer is also false while a showcase runs, so showRewardedVideo() refuses a second one
// without touching the first one's handler. Asking refills the stock but uses nothing up.
bool HouseAdProvider::isRewardedVideoAvailable() {
  if (!initialized() || !engine_ || showcase_.active) return false;
  refill(desc_.videos);
  return desc_.videos.ready > 0;
}

engine::GameObject* HouseAdProvider::resolve(engine::ObjectId id) const {
  return engine_ && id ? engine_->scene().resolve(id) : nullptr;
}

engine::GameObject* HouseAdProvider::overlayRoot() const { return resolve(overlay_); }

// Returns the overlay root, creating it on first use or after it was destroyed, and null without
// an engine. Callers that dereference the result must check for an engine first.
engine::GameObject* HouseAdProvider::overlay() {
  if (engine::GameObject* root = resolve(overlay_)) return root;
  if (!engine_) return nullptr;
  engine::GameObject* root = engine_->scene().createObject("HouseAds");
  root->setPersistent(true);
  auto* canvas = root->addComponent<ui::Canvas>();
  canvas->sortOrder = kOverlaySortOrder;
  root->addComponent<ui::RectTransform>();
  root->addComponent<HouseAdOverlay>();
  overlay_ = root->id();
  return root;
}

// Loads each icon once per name. A failed load is stored as a null texture, so a missing file is
// warned about once and not read again for each ad.
std::shared_ptr<engine::Texture> HouseAdProvider::iconOf(const HouseAdSlime& slime) {
  auto found = icons_.find(slime.name);
  if (found != icons_.end()) return found->second;
  std::shared_ptr<engine::Texture> texture;
  if (std::optional<engine::Image> img = engine::loadImageFile(slime.icon))
    texture = engine::Texture::fromImage(std::move(*img), slime.name);
  else
    engine::log::warningf("ads: no icon for {} at {}", slime.name, slime.icon.string());
  icons_.emplace(slime.name, texture);
  return texture;
}

/// The picture of a slime: its icon in a soft disc (a tinted disc when the icon is missing).
static ui::Image* slimePicture(engine::GameObject& parent, std::string name, Box b,
                               const std::shared_ptr<engine::Texture>& texture) {
  ui::Image* plate = shape(parent, std::move(name), b, pal::kAccentSoft, b.w * 0.5f, 24);
  // The inset and radius together make the picture round: on a 560 plate the inset is 22.4,
  // leaving a side of 515.2, and the radius of 257.6 is exactly half of it.
  ui::Image* pic = shape(plate->gameObject(), "Icon", filling(b.w * 0.04f), pal::kSurface, b.w * 0.46f);
  if (texture) pic->setTexture(texture);
  return pic;
}

// Only builds the view; interstitial_ is left for showInterstitial() to fill in. That lets
// warmUp() build one without starting an ad or using stock. An overlay must be available.
engine::GameObject* HouseAdProvider::buildInterstitial(const HouseAdSlime& slime) {
  engine::GameObject* root = overlay();
  engine::GameObject* view = blocker(*root, "Interstitial", kDimColor);
  engine::GameObject& card = shape(*view, "Card", centred(0, 0, 900, 1280), pal::kSurface, 64, 40)->gameObject();
  adTag(card, {.ax0 = 0, .ay0 = 1, .ax1 = 0, .ay1 = 1, .x = 100, .y = -80, .w = 100, .h = 56});
  label(card, "Kicker", centred(0, 520, 700, 60), "Waiting for you in the shop", 40, pal::kInkSoft);
  slimePicture(card, "Picture", centred(0, 160, 560, 560), iconOf(slime));
  label(card, "Title", centred(0, -200, 800, 100), slime.title, 72, pal::kInk, true);
  ui::Image* price = shape(card, "Price", centred(0, -330, 420, 110), pal::kSurfaceAlt, 55);
  icon(price->gameObject(), "Coin", {0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 70, 0, 80, 80}, engine::text::icons::kCoins, 70, kGold);
  label(price->gameObject(), "Text", {0, 0, 1, 1, 0.5f, 0.5f, 40, 0, -100, 0}, slime.price > 0 ? FormatCredit(slime.price) : "Free", 52, pal::kInk, true);
  ui::Image* noAds = shape(card, "NoAdsButton", centred(0, -565, 420, 90), pal::kSurfaceAlt, 45);
  noAds->raycastTarget = true;
  // The request is only flagged here. HouseAdOverlay stores it and replaces the provider after
  // frame(), because replacing it at this point would destroy the object whose listener is
  // running.
  noAds->gameObject().addComponent<ui::Button>()->addListener([this] {
    noAdsRequested_ = true;
    closeInterstitial();
  });
  label(noAds->gameObject(), "Label", filling(), "No ads, please", 36, pal::kInkSoft, true);
  label(card, "Hint", centred(0, -445, 800, 60), slime.price > 0 ? "Keep playing to earn coins" : "Free to play in the catalogue",
        38, pal::kInkSoft);
  // The close button counts down first: the card can be closed after the delay.
  closeButton(card, {.ax0 = 1, .ay0 = 1, .ax1 = 1, .ay1 = 1, .x = -80, .y = -80, .w = 110, .h = 110}, [this] { closeNow(); });
  engine::GameObject* close = card.findChild("CloseButton");
  // The countdown takes the place of the cross at first. frame() looks both up by name and swaps
  // them when the delay has passed.
  label(*close, "Countdown", filling(), countdownText(desc_.interstitialCloseDelay), 50, pal::kInk, true);
  close->findChild("Icon")->setActive(false);
  return view;
}

// Does nothing while another full-screen ad is up. Locked slimes come first and free ones are the
// fallback; the stock is tried last, so an ad is not used up when there is no slime to show.
void HouseAdProvider::showInterstitial() {
  if (!initialized() || !engine_ || interstitial_.active || showcase_.active) return;
  std::vector<HouseAdSlime> slimes = desc_.lockedSlimes ? desc_.lockedSlimes() : std::vector<HouseAdSlime>{};
  if (slimes.empty() && desc_.builtinSlimes) slimes = desc_.builtinSlimes();
  if (slimes.empty() || !takeFromStock(desc_.interstitials)) {
    engine::log::info("ads: no interstitial ready");
    return;
  }
  const HouseAdSlime& slime = slimes[rng_() % slimes.size()];
  engine::GameObject* view = buildInterstitial(slime);
  interstitial_ = {.active = true, .openedAt = now(), .view = view->id()};
  engine::log::infof("ads: house interstitial of {}", slime.name);
}

// Like buildInterstitial(), this leaves the ad state alone. frame() and animateShowcase() find the
// parts by the names given here, so the names must change together.
engine::GameObject* HouseAdProvider::buildShowcase(const HouseAdSlime& slime) {
  engine::GameObject* root = overlay();
  engine::GameObject* view = blocker(*root, "Showcase", ColorRGBA{0.965f, 0.957f, 0.984f, 1});
  adTag(*view, {.ax0 = 0, .ay0 = 1, .ax1 = 0, .ay1 = 1, .x = 100, .y = -90, .w = 100, .h = 56});
  label(*view, "Title", {.ax0 = 0.5f, .ay0 = 1, .ax1 = 0.5f, .ay1 = 1, .y = -300, .w = 900, .h = 110}, slime.title, 84, pal::kInk, true);
  label(*view, "Subtitle", {.ax0 = 0.5f, .ay0 = 1, .ax1 = 0.5f, .ay1 = 1, .y = -400, .w = 900, .h = 60},
        "Press it, poke it, stretch it", 44, pal::kInkSoft);
  slimePicture(*view, "Slime", centred(0, 40, 760, 760), iconOf(slime));
  // The dent starts fully transparent and is added after the slime and before the finger;
  // animateShowcase() raises its alpha with each press.
  shape(*view, "Dent", centred(0, 40, 160, 160), ColorRGBA{1, 1, 1, 0}, 80, 0);
  icon(*view, "Finger", centred(120, -120, 240, 240), kIconTouch, 220, ColorRGBA{0.176f, 0.161f, 0.247f, 0.9f});
  label(*view, "Free", {.ax0 = 0.5f, .ay0 = 0, .ax1 = 0.5f, .ay1 = 0, .y = 480, .w = 900, .h = 60},
        "Free to play in the catalogue", 40, pal::kInkSoft);
  ui::Image* pill = shape(*view, "Countdown", {.ax0 = 0.5f, .ay0 = 0, .ax1 = 0.5f, .ay1 = 0, .y = 300, .w = 640, .h = 130}, pal::kAccent, 65, 20);
  label(pill->gameObject(), "Text", filling(), "Reward in " + countdownText(desc_.showcaseSeconds), 50, pal::kOnAccent, true);
  closeButton(*view, {.ax0 = 1, .ay0 = 1, .ax1 = 1, .ay1 = 1, .x = -100, .y = -100, .w = 120, .h = 120}, [this] { closeNow(); });
  return view;
}

// When no ad can be shown the handler is called at once with false. Otherwise it is kept and
// called when the showcase closes, unless attach() drops it with its scene.
void HouseAdProvider::showRewardedVideo(engine::RewardedHandler onClosed) {
  if (!isRewardedVideoAvailable() || !takeFromStock(desc_.videos)) {
    engine::log::info("ads: no rewarded video ready");
    if (onClosed) onClosed(false);
    return;
  }
  if (interstitial_.active) closeInterstitial();
  std::vector<HouseAdSlime> builtins = desc_.builtinSlimes ? desc_.builtinSlimes() : std::vector<HouseAdSlime>{};
  HouseAdSlime slime = builtins.empty() ? HouseAdSlime{"classic", "Classic", 0, {}} : builtins[rng_() % builtins.size()];

  engine::GameObject* view = buildShowcase(slime);
  showcase_ = {.active = true, .earned = false, .openedAt = now(), .onClosed = std::move(onClosed), .view = view->id()};
  engine::log::infof("ads: house showcase of {}", slime.name);
}

double HouseAdProvider::showcaseRemaining() const {
  return showcase_.active ? std::max(0.0, desc_.showcaseSeconds - (now() - showcase_.openedAt)) : 0.0;
}

// Shared by both close buttons. A showcase can be closed at any moment, and the earned flag
// decides the reward; an interstitial ignores the tap until its delay has passed.
void HouseAdProvider::closeNow() {
  if (showcase_.active) {
    closeShowcase();
  } else if (interstitial_.active && now() - interstitial_.openedAt >= desc_.interstitialCloseDelay) {
    closeInterstitial();
  }
}

void HouseAdProvider::closeInterstitial() {
  if (engine::GameObject* v = resolve(interstitial_.view)) engine_->scene().destroy(v);
  interstitial_ = {};
}

void HouseAdProvider::closeShowcase() {
  if (engine::GameObject* v = resolve(showcase_.view)) engine_->scene().destroy(v);
  const bool earned = showcase_.earned;
  // The handler is moved out and the state cleared before the call, so a handler that asks for
  // another video finds no active showcase and the new state is not wiped afterwards.
  engine::RewardedHandler handler = std::move(showcase_.onClosed);
  showcase_ = {};
  engine::log::infof("ads: showcase closed ({})", earned ? "watched to the end" : "closed early");
  if (handler) handler(earned);
}

// Sets the whole pose from the elapsed time without keeping any animation state, so uneven frame
// times do not build up an error.
void HouseAdProvider::animateShowcase(double elapsed) {
  engine::GameObject* view = resolve(showcase_.view);
  if (!view) return;
  // The finger presses the slime in a slow loop: down, drag, lift; the slime squashes under it.
  const double period = 1.6;
  const double phase = std::fmod(elapsed, period) / period;
  // Half a sine wave per period: at 0.4 s the phase is 0.25 and press about 0.71, at 0.8 s press
  // peaks at 1, and at 1.6 s it is back to 0.
  const float press = static_cast<float>(std::sin(phase * 3.14159265358979));  // 0 -> 1 -> 0
  const float sweep = static_cast<float>(std::sin(elapsed * 1.7));
  // The sweep has its own period of about 3.7 s, so successive presses land in different places.
  // The tip moves between x -240 and 200, and between y 40 when lifted and -50 when pressed.
  const Vec2 tip{-20 + 220 * sweep, 40 - 90 * press};  // where the fingertip touches the slime
  if (engine::GameObject* finger = view->findChild("Finger")) {
    // The offset places the icon's centre to the lower right of the tip, so the drawn finger
    // points at the dent and does not cover it.
    finger->getComponent<ui::RectTransform>()->anchoredPosition = {tip.x + 30, tip.y - 100};
    finger->transform().setLocalScale({1 - 0.12f * press, 1 - 0.12f * press, 1});
  }
  if (engine::GameObject* dent = view->findChild("Dent")) {
    dent->getComponent<ui::RectTransform>()->anchoredPosition = tip;
    dent->transform().setLocalScale({0.6f + 0.6f * press, 0.6f + 0.6f * press, 1});
    dent->getComponent<ui::Image>()->color.a = 0.45f * press;
  }
  if (engine::GameObject* slime = view->findChild("Slime"))
    slime->transform().setLocalScale({1 + 0.06f * press, 1 - 0.07f * press, 1});
}

void HouseAdProvider::warmUp() {
  // Cleared before the early return, so the warm-up is tried once and is skipped for good if the
  // screen has no size at that time.
  warmUpPending_ = false;
  engine::GameObject* root = overlay();
  const engine::PixelSize screen = engine::components::Camera::screenSize();
  if (!root || screen.width <= 0 || screen.height <= 0) return;
  // One of each view, laid out off screen and dropped: the glyphs of their sizes and the first
  // icon are ready before the first real ad, so showing one stays a short frame.
  std::vector<HouseAdSlime> slimes = desc_.builtinSlimes ? desc_.builtinSlimes() : std::vector<HouseAdSlime>{};
  const HouseAdSlime slime = slimes.empty() ? HouseAdSlime{"classic", "Classic", 0, {}} : slimes.front();
  engine::GameObject* views[] = {buildInterstitial(slime), buildShowcase(slime)};
  // The layout must come first, since the loop reads each text's resulting rectangle.
  ui::layoutCanvas(*root, screen);
  const float cs = root->getComponent<ui::Canvas>()->scaleFactor(screen);
  for (engine::GameObject* view : views) {
    view->visit([cs](engine::GameObject& o) {
      auto* t = o.getComponent<ui::Text>();
      auto* rt = o.getComponent<ui::RectTransform>();
      // Texts are laid out at their pixel size: with a scale of 0.5, an 800 wide label is prepared
      // at 400 pixels, as a real ad would need it.
      if (t && rt) t->layoutFor(rt->rect().width * cs, rt->rect().height * cs, cs);
      return true;
    });
    view->setActive(false);  // never drawn
    engine_->scene().destroy(view);
  }
}

// Advances everything by comparing one reading of the clock with stored start times. The warm-up
// waits until no full-screen ad is active.
void HouseAdProvider::frame() {
  if (warmUpPending_ && !interstitial_.active && !showcase_.active) warmUp();
  const double t = now();
  if (interstitial_.active) {
    const double remaining = desc_.interstitialCloseDelay - (t - interstitial_.openedAt);
    if (engine::GameObject* v = resolve(interstitial_.view)) {
      engine::GameObject* close = v->findPath("Card/CloseButton");
      // The countdown's own active flag records whether the swap is still to be done, so it
      // happens once and later frames leave the button alone.
      if (close && remaining <= 0 && close->findChild("Countdown")->activeSelf()) {
        close->findChild("Countdown")->setActive(false);
        close->findChild("Icon")->setActive(true);
      } else if (close && remaining > 0) {
        setText(close, "Countdown", countdownText(remaining));
      }
    } else {
      interstitial_ = {};  // its view went with the scene
    }
  }
  if (showcase_.active) {
    const double elapsed = t - showcase_.openedAt;
    if (!resolve(showcase_.view)) {
      // Going through closeShowcase() instead of just clearing the state makes sure the waiting
      // handler gets its answer.
      closeShowcase();  // its view was destroyed from outside: closed early
    } else if (!showcase_.earned && elapsed >= desc_.showcaseSeconds) {
      // From here on, closing by hand also reports true. With a showcaseSeconds of 15, the reward
      // comes at 15 s and the view closes itself at 15.8 s.
      showcase_.earned = true;
      engine::GameObject* v = resolve(showcase_.view);
      setText(v, "Countdown/Text", "Reward earned!");
      if (auto* pill = v->findChild("Countdown")->getComponent<ui::Image>()) pill->color = pal::kMint;
    } else if (showcase_.earned && elapsed >= desc_.showcaseSeconds + 0.8) {
      closeShowcase();  // closes by itself shortly after the reward
    } else {
      if (!showcase_.earned) setText(resolve(showcase_.view), "Countdown/Text", "Reward in " + countdownText(desc_.showcaseSeconds - elapsed));
      animateShowcase(elapsed);
    }
  }
  // Runs after closeShowcase(), so banners that a reward handler creates or destroys do not
  // disturb this iteration. Hidden banners are not advanced.
  for (auto& [id, banner] : banners_)
    if (banner.loaded && banner.visible && t - banner.shownAt >= desc_.bannerCycleSeconds) cycleBanner(banner, false);
}

// ---- banners -----------------------------------------------------------------------------------

engine::BannerId HouseAdProvider::createBanner(std::string_view adUnitId, engine::BannerSize size,
                                               engine::BannerPosition position) {
  // The counter is raised before use and not lowered when a banner is destroyed, so an old id does
  // not come to mean a newer banner. The entry has no view until loadBanner().
  const engine::BannerId id{++lastBanner_};
  banners_[id.value] = Banner{.size = size, .position = position};
  engine::log::infof("ads: house banner {} ({}x{} dp) for {}", id.value, size.width, size.height, adUnitId);
  return id;
}

// The pivot equals the anchor, so a zero offset puts the banner flush with its edge or corner:
// TopRight gives (1, 1), Bottom (0.5, 0) and Center (0.5, 0.5). Sizes are converted from dp to
// reference units.
static Box bannerBox(engine::BannerSize size, engine::BannerPosition position) {
  const float w = size.width * kReferencePerDp, h = size.height * kReferencePerDp;
  using P = engine::BannerPosition;
  const bool top = position == P::Top || position == P::TopLeft || position == P::TopRight;
  const bool centre = position == P::Center;
  const float ax = (position == P::TopLeft || position == P::BottomLeft) ? 0.0f
                   : (position == P::TopRight || position == P::BottomRight) ? 1.0f : 0.5f;
  const float ay = centre ? 0.5f : top ? 1.0f : 0.0f;
  return {.ax0 = ax, .ay0 = ay, .ax1 = ax, .ay1 = ay, .px = ax, .py = ay, .x = 0, .y = 0, .w = w, .h = h};
}

// Builds the view with empty texts and lets cycleBanner() fill them in. Loading again replaces the
// old view and makes a hidden banner visible. An unknown id or no engine leaves everything as it
// was.
void HouseAdProvider::loadBanner(engine::BannerId id) {
  auto found = banners_.find(id.value);
  if (found == banners_.end() || !engine_) return;
  Banner& banner = found->second;
  // One list serves all banners and is kept once it has entries; while it is empty, each load
  // tries the locked slimes and then the free ones.
  if (bannerSlimes_.empty()) {
    if (desc_.lockedSlimes) bannerSlimes_ = desc_.lockedSlimes();
    if (bannerSlimes_.empty() && desc_.builtinSlimes) bannerSlimes_ = desc_.builtinSlimes();
  }
  if (engine::GameObject* old = resolve(banner.view)) engine_->scene().destroy(old);
  const Box box = bannerBox(banner.size, banner.position);
  // The ratio decides the layout: 50 / 320 is about 0.16 and gives a strip, 250 / 300 is about
  // 0.83 and gives a card.
  const bool strip = box.h < box.w * 0.4f;  // 320 x 50: one line; 300 x 250: a card
  ui::Image* plate = shape(*overlay(), "Banner" + std::to_string(id.value), box, pal::kSurface, strip ? 28 : 48, 24);
  plate->raycastTarget = true;
  plate->outlineWidth = 3;
  plate->outlineColor = pal::kOutline;
  engine::GameObject& b = plate->gameObject();
  if (strip) {
    const float s = box.h;
    shape(b, "Picture", {0, 0.5f, 0, 0.5f, 0, 0.5f, s * 0.4f, 0, s * 0.76f, s * 0.76f}, pal::kAccentSoft, s * 0.38f);
    // For a height s of 100 the title runs from 130 to 210 short of the right edge. The picture
    // ends at 116 and the price starts 204 from the right, so a long title has a space of its own.
    label(b, "Title", {0, 0.5f, 1, 0.5f, 0, 0.5f, s * 1.3f, 0, -s * 1.3f - s * 2.1f, s * 0.8f}, "", s * 0.32f, pal::kInk, true)
        ->alignment = ui::TextAnchor::Left;
    ui::Image* price = shape(b, "Price", {1, 0.5f, 1, 0.5f, 1, 0.5f, -s * 0.14f, 0, s * 1.9f, s * 0.6f}, pal::kSurfaceAlt, s * 0.3f);
    icon(price->gameObject(), "Coin", {0, 0.5f, 0, 0.5f, 0.5f, 0.5f, s * 0.3f, 0, s * 0.46f, s * 0.46f}, engine::text::icons::kCoins, s * 0.38f, kGold);
    // For s = 100 the coin covers 7 to 53 of the 190 wide pill and the text box runs from 54 to
    // 188, so the two do not overlap.
    label(price->gameObject(), "Text", {0, 0, 1, 1, 0.5f, 0.5f, s * 0.26f, 0, -s * 0.56f, 0}, "", s * 0.28f, pal::kInk, true);
    adTag(b, {0, 1, 0, 1, 0, 1, 10, -8, s * 0.5f, s * 0.3f});
  } else {
    const float w = box.w, h = box.h;
    adTag(b, {0, 1, 0, 1, 0, 1, 20, -20, 80, 44});
    // The width leaves 120 free on each side, which clears the tag at 20 to 100 from the left.
    label(b, "Kicker", {0.5f, 1, 0.5f, 1, 0.5f, 1, 0, -28, w - 240, 50}, "New in the shop", 36, pal::kInkSoft);
    shape(b, "Picture", {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0, h * 0.06f, h * 0.48f, h * 0.48f}, pal::kAccentSoft, h * 0.24f, 16);
    label(b, "Title", {0.5f, 0, 0.5f, 0, 0.5f, 0, 0, h * 0.14f, w - 60, 70}, "", 52, pal::kInk, true);
    ui::Image* price = shape(b, "Price", {0.5f, 0, 0.5f, 0, 0.5f, 0, 0, 24, 300, 70}, pal::kSurfaceAlt, 35);
    icon(price->gameObject(), "Coin", {0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 44, 0, 56, 56}, engine::text::icons::kCoins, 48, kGold);
    label(price->gameObject(), "Text", {0, 0, 1, 1, 0.5f, 0.5f, 30, 0, -70, 0}, "", 38, pal::kInk, true);
  }
  banner.view = b.id();
  banner.loaded = true;
  banner.visible = true;  // a loaded banner shows itself
  // Must come after banner.view is set, because cycleBanner() resolves it. Forcing matters when a
  // list of one slime is loaded again: the index stays the same, yet the new view still needs its
  // texts.
  cycleBanner(banner, true);
}

void HouseAdProvider::cycleBanner(Banner& banner, bool force) {
  engine::GameObject* view = resolve(banner.view);
  if (!view || bannerSlimes_.empty()) return;
  const int next = (banner.slimeIndex + 1) % static_cast<int>(bannerSlimes_.size());
  // Set before the early return, so a banner with a single slime waits a full cycle again and is
  // not retried on every frame.
  banner.shownAt = now();
  if (next == banner.slimeIndex && !force) return;
  banner.slimeIndex = next;
  const HouseAdSlime& slime = bannerSlimes_[static_cast<std::size_t>(next)];
  setText(view, "Title", slime.title);
  setText(view, "Price/Text", slime.price > 0 ? FormatCredit(slime.price) : "Free");
  if (engine::GameObject* pic = view->findChild("Picture")) {
    ui::Image* img = pic->getComponent<ui::Image>();
    if (std::shared_ptr<engine::Texture> tex = iconOf(slime)) {
      img->setTexture(tex);
      img->color = pal::kSurface;
    }
  }
}

// Has no effect before loadBanner(). Restarting the clock gives the current slime a full cycle
// after the banner returns.
void HouseAdProvider::showBanner(engine::BannerId id) {
  auto found = banners_.find(id.value);
  if (found == banners_.end() || !found->second.loaded) return;
  found->second.visible = true;
  found->second.shownAt = now();
  if (engine::GameObject* v = resolve(found->second.view)) v->setActive(true);
}

// The view is kept and only deactivated, so showBanner() can bring it back without building it
// again.
void HouseAdProvider::hideBanner(engine::BannerId id) {
  auto found = banners_.find(id.value);
  if (found == banners_.end()) return;
  found->second.visible = false;
  if (engine::GameObject* v = resolve(found->second.view)) v->setActive(false);
}

void HouseAdProvider::destroyBanner(engine::BannerId id) {
  auto found = banners_.find(id.value);
  if (found == banners_.end()) return;
  if (engine::GameObject* v = resolve(found->second.view)) engine_->scene().destroy(v);
  banners_.erase(found);
  engine::log::infof("ads: house banner {} destroyed", id.value);
}

// The wish to be visible is not enough: the view must still exist and be active along with its
// parents, so the result is false after a change of engine until the next load.
bool HouseAdProvider::bannerVisible(engine::BannerId id) const {
  auto found = banners_.find(id.value);
  if (found == banners_.end() || !found->second.visible) return false;
  engine::GameObject* v = resolve(found->second.view);
  return v && v->activeInHierarchy();
}

// ---- choosing the provider -----------------------------------------------------------------------

bool InstallAdProvider(std::string_view name, engine::Engine& engine, std::uint64_t seed) {
  engine::Services& s = engine::services();
  if (name == "house") {
    auto house = std::make_unique<HouseAdProvider>(HouseAdDesc{
        .seed = seed, .lockedSlimes = LockedCatalogueSlimes, .builtinSlimes = FreeCatalogueSlimes});
    // Attached before it is handed over, since the unique_ptr is empty after the move.
    house->attach(&engine);
    s.setAds(std::move(house));
    s.setReachability(std::make_unique<engine::FixedReachability>(engine::Reachability::ViaLocalArea));
  } else if (name == "none") {
    s.setAds(std::make_unique<engine::NoAdProvider>());
    s.setReachability(std::make_unique<engine::FixedReachability>(engine::Reachability::ViaLocalArea));
  } else if (name == "unavailable") {
    // A phone without network: no ads, and the device says it cannot reach anything.
    s.setAds(std::make_unique<engine::NoAdProvider>());
    s.setReachability(std::make_unique<engine::FixedReachability>(engine::Reachability::NotReachable));
  } else {
    return false;
  }
  return true;
}

}  // namespace game
