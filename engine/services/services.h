#pragma once
// The platform services the toy reaches (analytics, advertising, camera, vibration, browser,
// reachability, memory, quit, text reordering, preferences), each behind an interface with a
// default that logs what was asked and reports "not available" where an answer is needed.
// Everything runs on the main thread; replace implementations at start or in tests only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/services/preferences.h"
#include "engine/services/share.h"

namespace engine {

// ---- Analytics ---------------------------------------------------------------------------

/// Result code of an analytics report; 0 is success.
enum class AnalyticsResult : int {
  Success = 0,
  NotInitialized = 1,  // the service was not started
  Disabled = 2,        // the player or the build turned analytics off
  InvalidEvent = 3,    // empty event name
  WriteFailed = 4,     // the event could not be stored
};
/// The code's name ("Success", "WriteFailed", ...).
std::string_view analyticsResultName(AnalyticsResult result);

/// One field value: text, 32-bit integer or single-precision number.
using AnalyticsValue = std::variant<std::string, std::int32_t, float>;
/// An event's flat map of fields.
using AnalyticsFields = std::map<std::string, AnalyticsValue, std::less<>>;

/// Receives named usage events.
class AnalyticsSink {
 public:
  virtual ~AnalyticsSink() = default;
  /// Reports one event; answers with a result code.
  virtual AnalyticsResult send(std::string_view name, const AnalyticsFields& fields) = 0;
};

/// Default sink: writes each event to the log and answers Success.
class LoggingAnalytics final : public AnalyticsSink {
 public:
  AnalyticsResult send(std::string_view name, const AnalyticsFields& fields) override;
};

/// Appends one JSON line per event, {"name","fields","time"} (time: UTC, ISO 8601 with ms), to a
/// file through the crash-safe append; answers WriteFailed when the file cannot be written.
class JsonLinesAnalytics final : public AnalyticsSink {
 public:
  /// The file, normally "analytics.jsonl" in the data folder.
  explicit JsonLinesAnalytics(std::filesystem::path file) : file_(std::move(file)) {}
  AnalyticsResult send(std::string_view name, const AnalyticsFields& fields) override;
  /// The JSON line written for an event at the given time (no newline).
  static std::string formatLine(std::string_view name, const AnalyticsFields& fields, std::string_view time);
  /// The current time as "YYYY-MM-DDTHH:MM:SS.mmmZ".
  static std::string nowUtc();
 private:
  std::filesystem::path file_;
};

// ---- Advertising -------------------------------------------------------------------------

/// Banner size in density-independent pixels.
struct BannerSize {
  int width = 320;  // dp
  int height = 50;  // dp
  static constexpr BannerSize standard() { return {320, 50}; }
  static constexpr BannerSize mediumRectangle() { return {300, 250}; }
  bool operator==(const BannerSize&) const = default;
};
/// Where a banner sits on the screen.
enum class BannerPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

/// One banner of a provider; the empty id is "no banner". Ids are never reused, so a destroyed
/// banner's id stays dead.
struct BannerId {
  std::uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const BannerId&) const = default;
};

/// Called once when a rewarded video has closed: true when it was watched to the end.
using RewardedHandler = std::function<void(bool rewarded)>;

/// The advertising SDK. One process-wide instance (services().ads()) outlives scene changes.
/// Every call is made on the main thread and every completion handler runs on the main thread,
/// either inside the call (a provider that answers at once) or from a later frame.
class AdProvider {
 public:
  virtual ~AdProvider() = default;
  /// Starts the SDK on the first call of a run; later calls do nothing; never blocks. A provider
  /// that sends data off the machine is not started before the player accepted the privacy
  /// policy (the "Policy" preference is 1); a later call after consent starts it.
  void initialize();
  /// True for a provider that sends anything off the machine (none of this toy's do).
  virtual bool sendsData() const { return false; }
  /// Whether initialize() was called.
  bool initialized() const { return initialized_; }
  /// Shows a full-screen ad if one is ready; nothing comes back.
  virtual void showInterstitial() = 0;
  /// Shows a rewarded video; onClosed runs exactly once, on the main thread, when it has closed
  /// (false at once when there is no video to show).
  virtual void showRewardedVideo(RewardedHandler onClosed) = 0;
  /// True when a rewarded video can be shown now.
  virtual bool isRewardedVideoAvailable() = 0;
  /// Creates a banner (nothing loaded yet).
  virtual BannerId createBanner(std::string_view adUnitId, BannerSize size, BannerPosition position) = 0;
  /// Loads the banner with a default request (no targeting); it shows itself once loaded.
  virtual void loadBanner(BannerId banner) = 0;
  virtual void showBanner(BannerId banner) = 0;     ///< Shows a loaded banner.
  virtual void hideBanner(BannerId banner) = 0;     ///< Hides the banner.
  virtual void destroyBanner(BannerId banner) = 0;  ///< Removes and frees the banner; its id is dead.
  /// The preference that records the player's consent to the privacy policy.
  static constexpr const char* kConsentKey = "Policy";
  /// The provider's name as the --ads option spells it ("none", "house", ...).
  virtual std::string_view name() const = 0;

 protected:
  /// The provider's own start, run by the first initialize().
  virtual void start() {}

 private:
  bool initialized_ = false;
};

/// The "none" provider: never has an ad; a rewarded video asked for anyway closes at once,
/// unrewarded; banners are ids that show nothing. Logs what was asked.
class NoAdProvider final : public AdProvider {
 public:
  void showInterstitial() override;
  void showRewardedVideo(RewardedHandler onClosed) override;
  bool isRewardedVideoAvailable() override { return false; }
  BannerId createBanner(std::string_view adUnitId, BannerSize size, BannerPosition position) override;
  void loadBanner(BannerId banner) override;
  void showBanner(BannerId) override {}
  void hideBanner(BannerId) override {}
  void destroyBanner(BannerId banner) override;
  std::string_view name() const override { return "none"; }

 protected:
  void start() override;

 private:
  std::uint32_t lastBanner_ = 0;
};

// ---- Camera ------------------------------------------------------------------------------

/// Answer of the camera to a picture request.
enum class CameraPermission { Denied = 0, Granted = 1, ShouldAsk = 2 };
/// "Denied", "Granted" or "ShouldAsk".
std::string_view cameraPermissionName(CameraPermission permission);

/// A decoded picture: 8-bit RGBA rows, top row first.
struct PhotoImage {
  int width = 0;                    // pixels
  int height = 0;                   // pixels
  std::vector<std::uint8_t> rgba;   // width * height * 4 bytes
};

/// The device camera and picture loader.
class PhotoSource {
 public:
  virtual ~PhotoSource() = default;
  /// Asks for a picture saved as JPEG (longer edge at most maxSize); returns at once with the
  /// permission; onDone runs later with the file, or with none when the player cancelled.
  virtual CameraPermission takePicture(std::function<void(std::optional<std::filesystem::path>)> onDone,
                                       int maxSize) = 0;
  /// Loads a picture file, scaled so its longer edge is at most maxSize; none when unreadable.
  virtual std::optional<PhotoImage> loadImage(const std::filesystem::path& file, int maxSize) = 0;
  /// Why the last loadImage gave none, as a sentence for the player (empty: no reason known).
  virtual std::string lastError() const { return {}; }
  /// Runs the completion handlers that are due; the play scene calls it once per frame.
  virtual void poll() {}
};

/// Default source: no camera (Denied, the handler is never called) and no loader (none); logs.
class LoggingPhotoSource final : public PhotoSource {
 public:
  CameraPermission takePicture(std::function<void(std::optional<std::filesystem::path>)> onDone,
                               int maxSize) override;
  std::optional<PhotoImage> loadImage(const std::filesystem::path& file, int maxSize) override;
};

// ---- Small device services ---------------------------------------------------------------

/// The device vibrator.
class Vibrator {
 public:
  virtual ~Vibrator() = default;
  virtual void vibrate(std::int64_t milliseconds) = 0;  ///< One pulse.
  /// Alternating off/on durations in ms; repeat is the index to loop from, or -1 for once.
  virtual void vibrate(const std::vector<std::int64_t>& pattern, int repeat) = 0;
  virtual void cancel() = 0;              ///< Stops vibrating.
  virtual bool hasVibrator() const = 0;   ///< Whether the device can vibrate.
};

/// Default vibrator: logs; reports that it has a vibrator, as the device wrapper does.
class LoggingVibrator final : public Vibrator {
 public:
  void vibrate(std::int64_t milliseconds) override;
  void vibrate(const std::vector<std::int64_t>& pattern, int repeat) override;
  void cancel() override;
  bool hasVibrator() const override { return true; }
};

/// The system web browser.
class WebBrowser {
 public:
  virtual ~WebBrowser() = default;
  /// Opens the address; false when it could not be handed to a browser.
  virtual bool openUrl(std::string_view url) = 0;
};

/// Default browser: logs the address and answers false.
class LoggingWebBrowser final : public WebBrowser {
 public:
  bool openUrl(std::string_view url) override;
};

/// The on-screen keyboard of a touch device: a text field asks for it while it is edited.
class SoftKeyboard {
 public:
  virtual ~SoftKeyboard() = default;
  virtual void show() = 0;  ///< A field started editing.
  virtual void hide() = 0;  ///< Editing ended.
};

/// Default: a device with a real keyboard, nothing to show.
class NoSoftKeyboard final : public SoftKeyboard {
 public:
  void show() override {}
  void hide() override {}
};

/// Internet reachability as the device reports it.
enum class Reachability { NotReachable, ViaCarrier, ViaLocalArea };

/// Asks the device about its network (the advertising placements ask it beside the provider).
class ReachabilitySource {
 public:
  virtual ~ReachabilitySource() = default;
  virtual Reachability reachability() = 0;  ///< The current state.
};

/// Default: a desktop on a local network (ViaLocalArea); settable for tests.
class FixedReachability final : public ReachabilitySource {
 public:
  explicit FixedReachability(Reachability state = Reachability::ViaLocalArea) : state_(state) {}
  Reachability reachability() override { return state_; }
  void set(Reachability state) { state_ = state; }  ///< Changes the answer.
 private:
  Reachability state_;
};

/// Reclaims unreferenced memory on request.
class MemoryReclaimer {
 public:
  virtual ~MemoryReclaimer() = default;
  virtual void requestReclaim() = 0;  ///< Asks for memory to be reclaimed now.
};

/// Default: nothing to reclaim on this platform; logs the first request only (it repeats every few seconds).
class LoggingMemoryReclaimer final : public MemoryReclaimer {
 public:
  void requestReclaim() override;
  int requests() const { return requests_; }  ///< Requests seen so far.
 private:
  int requests_ = 0;
};

/// Ends the application.
class AppQuitter {
 public:
  virtual ~AppQuitter() = default;
  virtual void requestQuit() = 0;            ///< Asks the app to end after this frame.
  virtual bool quitRequested() const = 0;    ///< Whether a quit was asked for.
};

/// Default: logs and raises a flag the frame loop polls.
class FlagAppQuitter final : public AppQuitter {
 public:
  void requestQuit() override;
  bool quitRequested() const override { return requested_; }
 private:
  bool requested_ = false;
};

/// Reorders text from logical to visual order (Unicode Bidirectional Algorithm).
class TextReorderer {
 public:
  virtual ~TextReorderer() = default;
  /// The UTF-8 text in visual order.
  virtual std::string toVisual(std::string_view logical) = 0;
};

/// Default: gives the text unchanged (right-to-left labels then read back to front); logs once.
class IdentityTextReorderer final : public TextReorderer {
 public:
  std::string toVisual(std::string_view logical) override;
 private:
  bool warned_ = false;
};

// ---- The gathering point -----------------------------------------------------------------

/// One implementation of each service; starts with the defaults above and an in-memory
/// preferences store until the app installs the file-backed one.
class Services {
 public:
  Services();
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  AnalyticsSink& analytics() { return *analytics_; }
  AdProvider& ads() { return *ads_; }
  PhotoSource& photos() { return *photos_; }
  Vibrator& vibrator() { return *vibrator_; }
  WebBrowser& browser() { return *browser_; }
  ReachabilitySource& reachability() { return *reachability_; }
  MemoryReclaimer& memory() { return *memory_; }
  AppQuitter& quitter() { return *quitter_; }
  TextReorderer& reorderer() { return *reorderer_; }
  Preferences& preferences() { return *preferences_; }
  Launcher& launcher() { return *launcher_; }
  Clipboard& clipboard() { return *clipboard_; }
  ShareService& share() { return *share_; }
  SoftKeyboard& softKeyboard() { return *softKeyboard_; }

  // Each setter replaces the implementation; a null pointer restores the default.
  void setAnalytics(std::unique_ptr<AnalyticsSink> s);
  void setAds(std::unique_ptr<AdProvider> s);
  void setPhotos(std::unique_ptr<PhotoSource> s);
  void setVibrator(std::unique_ptr<Vibrator> s);
  void setBrowser(std::unique_ptr<WebBrowser> s);
  void setReachability(std::unique_ptr<ReachabilitySource> s);
  void setMemory(std::unique_ptr<MemoryReclaimer> s);
  void setQuitter(std::unique_ptr<AppQuitter> s);
  void setReorderer(std::unique_ptr<TextReorderer> s);
  void setPreferences(std::unique_ptr<Preferences> s);
  void setLauncher(std::unique_ptr<Launcher> s);
  void setClipboard(std::unique_ptr<Clipboard> s);
  void setShare(std::unique_ptr<ShareService> s);
  void setSoftKeyboard(std::unique_ptr<SoftKeyboard> s);

  /// Puts every default back (tests).
  void resetToDefaults();

 private:
  std::unique_ptr<AnalyticsSink> analytics_;
  std::unique_ptr<AdProvider> ads_;
  std::unique_ptr<PhotoSource> photos_;
  std::unique_ptr<Vibrator> vibrator_;
  std::unique_ptr<WebBrowser> browser_;
  std::unique_ptr<ReachabilitySource> reachability_;
  std::unique_ptr<MemoryReclaimer> memory_;
  std::unique_ptr<AppQuitter> quitter_;
  std::unique_ptr<TextReorderer> reorderer_;
  std::unique_ptr<Preferences> preferences_;
  std::unique_ptr<Launcher> launcher_;
  std::unique_ptr<Clipboard> clipboard_;
  std::unique_ptr<ShareService> share_;
  std::unique_ptr<SoftKeyboard> softKeyboard_;
};

/// The program's services.
Services& services();

/// True when the device reports no network at all (the one reachability question the toy asks).
bool deviceHasNoNetwork();

/// How the preferences store started.
enum class StoreStart {
  Opened,             // the file (or a fresh one) is in use
  ReplacedDamaged,    // the file could not be read: it was set aside and a fresh store started
  InMemory,           // the folder cannot hold the store: this run's progress is not saved
};

/// What installFileServices found; true when the preferences live in their file.
struct [[nodiscard]] FileServicesResult {
  StoreStart start = StoreStart::Opened;
  std::filesystem::path setAside;  // where the damaged file now is (ReplacedDamaged)
  std::string error;               // why the store is in memory (InMemory)
  std::filesystem::path file;      // where the store belongs
  explicit operator bool() const { return start != StoreStart::InMemory; }
  /// One sentence for the player, empty when there is nothing to tell.
  std::string playerNotice() const;
};

/// Opens "prefs.sqlite" in the data folder and installs it, plus the JSON-lines analytics in
/// "analytics.jsonl". A damaged file is kept under a dated name beside it and a fresh store
/// started; a file too short to be a store is replaced (logged); when the folder cannot hold a
/// store (read-only, full), logs why and keeps the in-memory one.
[[nodiscard]] FileServicesResult installFileServices(const std::filesystem::path& dataFolder);

/// Keeps trying to save the preferences while their file refuses them: a store that started in
/// memory moves into its file once the folder takes it, and values a full disk refused are
/// written again. Tries at most once an interval of the clock it is given.
class SavingRetry {
 public:
  SavingRetry(std::filesystem::path file, double intervalSeconds = 10.0);
  /// Tries when due; true when saving has just stopped or come back.
  bool tick(double now);
  /// Whether every value set so far is in the file (as of the last try).
  bool saving() const { return saving_; }

 private:
  bool attempt();
  std::filesystem::path file_;
  double interval_;
  double lastTry_ = 0;
  bool saving_;
};

}  // namespace engine
