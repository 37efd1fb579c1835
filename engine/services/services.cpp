/*
 * Supplies the program's replaceable platform services and tries to keep progress saved. Each
 * service sits in an owning slot that falls back to a default, for example one that only logs, so
 * callers need no null checks. At start, installFileServices points analytics and preferences at
 * the data folder; a damaged store is moved aside and replaced, and one that still cannot be
 * opened is replaced by a store in memory. A SavingRetry built afterwards is ticked to get values
 * held in memory into the file.
 */
#include "engine/services/services.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/services/files.h"

namespace engine {

std::string_view analyticsResultName(AnalyticsResult result) {
  switch (result) {
    case AnalyticsResult::Success: return "Success";
    case AnalyticsResult::NotInitialized: return "NotInitialized";
    case AnalyticsResult::Disabled: return "Disabled";
    case AnalyticsResult::InvalidEvent: return "InvalidEvent";
    case AnalyticsResult::WriteFailed: return "WriteFailed";
  }
  return "Unknown";
}

namespace {

using Json = nlohmann::ordered_json;

Json fieldsToJson(const AnalyticsFields& fields) {
  Json out = Json::object();
  for (const auto& field : fields) {
    const std::string& key = field.first;
    const auto& value = field.second;
    if (const auto* f = std::get_if<float>(&value)) {
      // Through the float's shortest decimal form, so 0.1f is written 0.1, not 0.10000000149.
      double d = static_cast<double>(*f);
      // Infinity and NaN skip the trip through text and reach the JSON library as they are, which
      // writes them as null.
      if (std::isfinite(*f)) {
        const std::string text = fmt::format("{}", *f);
        std::from_chars(text.data(), text.data() + text.size(), d);
      }
      out[key] = d;
    } else {
      std::visit([&out, &key](const auto& v) { out[key] = v; }, value);
    }
  }
  return out;
}

// Dumps with invalid UTF-8 replaced rather than thrown.
std::string dumpJson(const Json& j) {
  // Indent -1 puts the whole value on one line, and line breaks inside strings are escaped, which
  // keeps one event per line in the analytics file.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

AnalyticsResult LoggingAnalytics::send(std::string_view name, const AnalyticsFields& fields) {
  log::infof("analytics event {} {}", name, dumpJson(fieldsToJson(fields)));
  return AnalyticsResult::Success;
}

std::string JsonLinesAnalytics::formatLine(std::string_view name, const AnalyticsFields& fields,
                                           std::string_view time) {
  Json j = Json::object();
  j["name"] = std::string(name);
  j["fields"] = fieldsToJson(fields);
  j["time"] = std::string(time);
  return dumpJson(j);
}

// Seconds and milliseconds come from the same clock reading, so they cannot disagree across a
// second boundary. 1500 ms after the epoch gives 1970-01-01T00:00:01.500Z.
std::string JsonLinesAnalytics::nowUtc() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&secs, &tm);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", tm.tm_year + 1900, tm.tm_mon + 1,
                     tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
}

AnalyticsResult JsonLinesAnalytics::send(std::string_view name, const AnalyticsFields& fields) {
  if (name.empty()) return AnalyticsResult::InvalidEvent;
  FileStatus s = appendLine(file_, formatLine(name, fields, nowUtc()));
  if (!s) {
    log::errorf("analytics: {}", s.error);
    return AnalyticsResult::WriteFailed;
  }
  return AnalyticsResult::Success;
}

// May be called again: while consent is missing, initialized_ stays false and a later call checks
// once more. A consent key that is absent or holds another kind reads as 0 and so counts as not
// accepted.
void AdProvider::initialize() {
  if (initialized_) return;
  if (sendsData() && services().preferences().getInt(kConsentKey, 0) != 1) {
    log::infof("ads: {} waits for the privacy policy to be accepted", name());
    return;
  }
  // Set before start(), so a call to initialize from inside start returns at once.
  initialized_ = true;
  start();
}

void NoAdProvider::start() { log::info("ads: initialise (no advertising)"); }
void NoAdProvider::showInterstitial() { log::info("ads: interstitial not available"); }
// Answers false inside the call itself, so a caller waiting for the video to close goes on without
// a reward.
void NoAdProvider::showRewardedVideo(RewardedHandler onClosed) {
  log::info("ads: rewarded video not available");
  if (onClosed) onClosed(false);
}
BannerId NoAdProvider::createBanner(std::string_view adUnitId, BannerSize size, BannerPosition position) {
  log::infof("ads: create banner {} {}x{} at position {} (no advertising)", adUnitId, size.width, size.height,
             static_cast<int>(position));
  return BannerId{++lastBanner_};
}
void NoAdProvider::loadBanner(BannerId banner) { log::infof("ads: load banner {} (nothing to load)", banner.value); }
void NoAdProvider::destroyBanner(BannerId banner) { log::infof("ads: destroy banner {}", banner.value); }

std::string_view cameraPermissionName(CameraPermission permission) {
  switch (permission) {
    case CameraPermission::Denied: return "Denied";
    case CameraPermission::Granted: return "Granted";
    case CameraPermission::ShouldAsk: return "ShouldAsk";
  }
  return "Denied";
}

// The handler is dropped without being called; the caller learns the outcome from Denied alone.
CameraPermission LoggingPhotoSource::takePicture(std::function<void(std::optional<std::filesystem::path>)>,
                                                 int maxSize) {
  log::infof("camera: take picture (max size {}): no camera on this platform", maxSize);
  return CameraPermission::Denied;
}

std::optional<PhotoImage> LoggingPhotoSource::loadImage(const std::filesystem::path& file, int maxSize) {
  log::warningf("camera: cannot load {} (max size {}): no picture loader installed", file.string(), maxSize);
  return std::nullopt;
}

void LoggingVibrator::vibrate(std::int64_t milliseconds) { log::infof("vibrate {} ms", milliseconds); }
void LoggingVibrator::vibrate(const std::vector<std::int64_t>& pattern, int repeat) {
  log::infof("vibrate pattern [{}] repeat {}", fmt::join(pattern, ", "), repeat);
}
void LoggingVibrator::cancel() { log::info("vibrate cancel"); }

bool LoggingWebBrowser::openUrl(std::string_view url) {
  log::infof("open URL {} (no browser installed)", url);
  return false;
}

// Counts each request but logs just the first, so repeated requests do not fill the log.
void LoggingMemoryReclaimer::requestReclaim() {
  if (requests_++ == 0) log::info("memory reclaim requested (nothing to do on this platform)");
}

void FlagAppQuitter::requestQuit() {
  if (!requested_) log::info("quit requested");
  requested_ = true;
}

std::string IdentityTextReorderer::toVisual(std::string_view logical) {
  if (!warned_) {
    warned_ = true;
    log::warning("no bidirectional text reorderer installed; text is shown in logical order");
  }
  return std::string(logical);
}

Services::Services() { resetToDefaults(); }
Services::~Services() = default;

// Null selects a new D, which keeps the slot filled. Assigning destroys the previous service, so
// references to it taken earlier must not be used afterwards.
template <typename T, typename D>
static void replace(std::unique_ptr<T>& slot, std::unique_ptr<T> s) {
  slot = s ? std::move(s) : std::unique_ptr<T>(std::make_unique<D>());
}

void Services::setAnalytics(std::unique_ptr<AnalyticsSink> s) { replace<AnalyticsSink, LoggingAnalytics>(analytics_, std::move(s)); }
void Services::setAds(std::unique_ptr<AdProvider> s) { replace<AdProvider, NoAdProvider>(ads_, std::move(s)); }
void Services::setPhotos(std::unique_ptr<PhotoSource> s) { replace<PhotoSource, LoggingPhotoSource>(photos_, std::move(s)); }
void Services::setVibrator(std::unique_ptr<Vibrator> s) { replace<Vibrator, LoggingVibrator>(vibrator_, std::move(s)); }
void Services::setBrowser(std::unique_ptr<WebBrowser> s) { replace<WebBrowser, LoggingWebBrowser>(browser_, std::move(s)); }
void Services::setReachability(std::unique_ptr<ReachabilitySource> s) { replace<ReachabilitySource, FixedReachability>(reachability_, std::move(s)); }
void Services::setMemory(std::unique_ptr<MemoryReclaimer> s) { replace<MemoryReclaimer, LoggingMemoryReclaimer>(memory_, std::move(s)); }
void Services::setQuitter(std::unique_ptr<AppQuitter> s) { replace<AppQuitter, FlagAppQuitter>(quitter_, std::move(s)); }
void Services::setReorderer(std::unique_ptr<TextReorderer> s) { replace<TextReorderer, IdentityTextReorderer>(reorderer_, std::move(s)); }
// The constructor of Preferences is private, so the fallback comes from its own factory rather
// than from replace. The earlier store is destroyed, and with it any values held only in memory.
void Services::setPreferences(std::unique_ptr<Preferences> s) { preferences_ = s ? std::move(s) : Preferences::inMemory(); }

void Services::setLauncher(std::unique_ptr<Launcher> s) { replace<Launcher, LoggingLauncher>(launcher_, std::move(s)); }
void Services::setClipboard(std::unique_ptr<Clipboard> s) { replace<Clipboard, MemoryClipboard>(clipboard_, std::move(s)); }
void Services::setShare(std::unique_ptr<ShareService> s) { replace<ShareService, DesktopShareService>(share_, std::move(s)); }
void Services::setSoftKeyboard(std::unique_ptr<SoftKeyboard> s) { replace<SoftKeyboard, NoSoftKeyboard>(softKeyboard_, std::move(s)); }

void Services::resetToDefaults() {
  setAnalytics(nullptr);
  setAds(nullptr);
  setPhotos(nullptr);
  setVibrator(nullptr);
  setBrowser(nullptr);
  setReachability(nullptr);
  setMemory(nullptr);
  setQuitter(nullptr);
  setReorderer(nullptr);
  setPreferences(nullptr);
  setLauncher(nullptr);
  setClipboard(nullptr);
  setShare(nullptr);
  setSoftKeyboard(nullptr);
}

// Built on the first call, which runs resetToDefaults. The constructor of a default service must
// not call services(), because re-entering the initialisation of a local static is undefined.
Services& services() {
  static Services instance;
  return instance;
}

bool deviceHasNoNetwork() { return services().reachability().reachability() == Reachability::NotReachable; }

namespace {

// Only decides whether a warning is logged; the file is opened whatever its size.
constexpr std::uintmax_t kSqliteHeaderBytes = 100;

// "prefs.damaged-20261230-051800.sqlite" beside the store; its WAL sidecars keep their suffixes.
std::filesystem::path damagedName(const std::filesystem::path& file) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  std::filesystem::path aside = file.parent_path() / (file.stem().string() + ".damaged-" + stamp + ".sqlite");
  // Two stores set aside within the same second would share a name, so the second gets "-2", as in
  // prefs.damaged-20261230-051800-2.sqlite.
  for (int n = 2; std::filesystem::exists(aside); ++n)
    aside = file.parent_path() / (file.stem().string() + ".damaged-" + stamp + "-" + std::to_string(n) + ".sqlite");
  return aside;
}

// The database moves first; if that fails, its sidecars stay with it. Otherwise they should
// follow, since SQLite finds a log by the database's name and would meet the old one beside the
// fresh store. Failure to move a sidecar is ignored.
bool setAside(const std::filesystem::path& file, const std::filesystem::path& aside) {
  std::error_code ec;
  std::filesystem::rename(file, aside, ec);
  if (ec) {
    log::errorf("cannot set the damaged preferences {} aside: {}", file.string(), ec.message());
    return false;
  }
  for (const char* sidecar : {"-wal", "-shm"}) {
    std::filesystem::path from = file;
    from += sidecar;
    std::filesystem::path to = aside;
    to += sidecar;
    std::error_code ignored;
    if (std::filesystem::exists(from, ignored)) std::filesystem::rename(from, to, ignored);
  }
  return true;
}

}  // namespace

// Empty when the store opened normally, as there is nothing to tell. The notice gives only the
// file name, not its folder.
std::string FileServicesResult::playerNotice() const {
  switch (start) {
    case StoreStart::ReplacedDamaged:
      return "Your saved progress could not be read, so this is a fresh start. The old file is kept as " +
             setAside.filename().string() + ".";
    case StoreStart::InMemory:
      return "Progress is not being saved: the data folder cannot be written right now.";
    case StoreStart::Opened: break;
  }
  return {};
}

FileServicesResult installFileServices(const std::filesystem::path& dataFolder) {
  services().setAnalytics(std::make_unique<JsonLinesAnalytics>(dataFolder / "analytics.jsonl"));
  const std::filesystem::path file = dataFolder / "prefs.sqlite";
  FileServicesResult result;
  result.file = file;
  std::error_code ec;
  if (const auto size = std::filesystem::file_size(file, ec); !ec && size < kSqliteHeaderBytes)
    log::warningf("{} is too short for a store ({} bytes); starting a fresh one", file.string(), size);
  PreferencesOpenResult r = Preferences::open(file);
  // Only damage leads to a move. A locked or unwritable file goes straight to the memory fallback,
  // because its contents may still be good.
  if (!r && r.damaged) {
    log::errorf("{}; setting it aside", r.error);
    const std::filesystem::path aside = damagedName(file);
    if (setAside(file, aside)) {
      // The old path is free now, so this creates an empty store. If it fails too, r carries the
      // new error into the fallback below.
      r = Preferences::open(file);
      if (r) {
        log::warningf("The damaged preferences are kept as {}; a fresh store is in use", aside.string());
        result.start = StoreStart::ReplacedDamaged;
        result.setAside = aside;
      }
    }
  }
  if (!r) {
    log::errorf("{}; preferences are kept in memory for this run and progress is not saved", r.error);
    result.start = StoreStart::InMemory;
    result.error = r.error;
    // What the file holds is played on; SavingRetry writes it back once the folder takes it.
    services().setPreferences(Preferences::inMemoryCopyOf(file));
    return result;
  }
  services().setPreferences(std::move(r.store));
  return result;
}

SavingRetry::SavingRetry(std::filesystem::path file, double intervalSeconds)
    : file_(std::move(file)), interval_(intervalSeconds) {
  // Build this after the store is installed. The state found here is the baseline, so the first
  // tick reports a change and not the state itself.
  const Preferences& p = services().preferences();
  saving_ = !p.file().empty() && !p.hasUnsaved();
}

// Returns true when the state flips in either direction, not whenever saving works. With interval
// 5 and a try at 100, a tick at 103 returns false at once and one at 105 tries again.
bool SavingRetry::tick(double now) {
  if (now - lastTry_ < interval_) return false;
  lastTry_ = now;
  const bool was = saving_;
  // Tried even while saving works, because a set refused since the last try shows up here; with
  // nothing unsaved it costs no write.
  saving_ = attempt();
  if (saving_ && !was) log::infof("Progress is being saved again in {}", file_.string());
  if (!saving_ && was) log::warningf("Progress is not being saved: {} refuses writes", file_.string());
  return saving_ != was;
}

// An empty path means a store in memory, which is moved whole into file_. After that its path is
// set, so later tries write only what is unsaved. With file_ empty too, the answer stays false.
bool SavingRetry::attempt() {
  Preferences& p = services().preferences();
  if (p.file().empty()) return !file_.empty() && p.moveIntoFile(file_);
  return p.writeUnsaved();
}

}  // namespace engine
