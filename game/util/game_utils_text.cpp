// Text and file utilities of the GameUtils set.
#include <algorithm>
#include <charconv>
#include <ctime>
#include <locale>
#include <system_error>

#include "engine/services/files.h"
#include "engine/services/folders.h"
#include "engine/services/services.h"
#include "game/util/game_utils.h"

namespace game {
namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerDay = kTicksPerSecond * 86'400;
constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;
// The low 62 bits of a serial hold the ticks; the two bits above them hold the kind.
constexpr std::uint64_t kTicksMask = 0x3FFF'FFFF'FFFF'FFFFull;
// 2^62, one more than the largest value that fits the tick bits.
constexpr std::int64_t kTicksCeiling = 0x4000'0000'0000'0000ll;

// Days from 1970-01-01 to the civil date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day falls at the very end.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted by 399 first to round down; year
  // -1 then lands in era -1 and yoe stays in 0..399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year, starting at 0: 1 March gives (0 + 2) / 5 + 0 = 0, and 1 January
  // gives 1532 / 5 = 306.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days, and 719468 is the day count from 0000-03-01 to
  // 1970-01-01. For 1970-01-01 itself, era 4 and doe 135080 give 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The local time zone's offset from UTC at the instant, in ticks.
std::int64_t localOffsetTicks(std::int64_t utcTicks) {
  const std::time_t secs = static_cast<std::time_t>((utcTicks - kUnixEpochTicks) / kTicksPerSecond);
  std::tm tm{};
  // When the system cannot convert the instant, the offset is 0 and the time is treated as UTC.
  if (!localtime_r(&secs, &tm)) return 0;
  return static_cast<std::int64_t>(tm.tm_gmtoff) * kTicksPerSecond;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The result is a view into the caller's characters, so it must not outlive them.
std::string_view trim(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Replaces each ill-formed UTF-8 subsequence with U+FFFD (maximal subparts, as decoders do).
std::string sanitizeUtf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const auto c = static_cast<unsigned char>(in[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    std::size_t len = 0;
    // These limits apply to the second byte only. The narrower ranges set below for E0, ED, F0 and
    // F4 shut out overlong forms, surrogates and code points above U+10FFFF.
    unsigned lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c == 0xE0) { len = 3; lo = 0xA0; }
    else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) len = 3;
    else if (c == 0xED) { len = 3; hi = 0x9F; }
    else if (c == 0xF0) { len = 4; lo = 0x90; }
    else if (c >= 0xF1 && c <= 0xF3) len = 4;
    else if (c == 0xF4) { len = 4; hi = 0x8F; }
    // Counts the bytes accepted so far, lead byte included. With an invalid lead byte len stays 0,
    // the loop is skipped, and exactly one byte gets replaced.
    std::size_t j = 1;
    for (; len && j < len && i + j < in.size(); ++j) {
      const auto b = static_cast<unsigned char>(in[i + j]);
      if (b < lo || b > hi) break;
      // From the third byte on, the full continuation range applies again.
      lo = 0x80;
      hi = 0xBF;
    }
    if (len && j == len) {
      out.append(in.substr(i, len));
      i += len;
    } else {
      out.append("\xEF\xBF\xBD");
      // Only the bytes that fitted are skipped, so the one that broke the sequence is examined
      // afresh: E2 82 41 becomes one U+FFFD followed by "A". j is at least 1, so the loop moves on
      // each time.
      i += j;
    }
  }
  return out;
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives 0..63, or -1 for a character outside the alphabet, "=" included.
int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind) {
  const std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  // The day count is relative to 1970, so the epoch's own ticks are added to move the origin to
  // year 1. The fields are not range-checked here.
  const std::int64_t ticks = (days * kTicksPerDay + kUnixEpochTicks) +
                             (std::int64_t{hour} * 3600 + minute * 60 + second) * kTicksPerSecond;
  return {ticks, kind};
}

std::string_view UrlLoadResult::text() const {
  std::string_view t = bytes;
  // The mark is removed from the view only; bytes keeps it. The view points into this object and
  // is valid only as long as bytes is unchanged.
  if (startsWith(t, "\xEF\xBB\xBF")) t.remove_prefix(3);
  return t;
}

namespace GameUtils {

std::string CleanObjName(std::string_view name) {
  // Without a "(" find returns npos, and substr then takes the whole name.
  return std::string(trim(name.substr(0, name.find('('))));
}

std::string DateToStr(const DateTime& date) {
  std::int64_t ticks = date.ticks;
  std::uint64_t kindBits = static_cast<std::uint64_t>(date.kind);
  if (date.kind == DateTimeKind::Local) {
    // A local time is stored as UTC: at an offset of +2 hours, 12:00 is written as 10:00.
    // StrToDate adds the offset when reading.
    ticks -= localOffsetTicks(ticks);
    // Near year 1 a positive offset can push the ticks below zero; adding 2^62 wraps them into the
    // 62 tick bits.
    if (ticks < 0) ticks += kTicksCeiling;
  }
  const std::uint64_t serial = (static_cast<std::uint64_t>(ticks) & kTicksMask) | (kindBits << 62);
  // Kind Local is 2 and sets bit 63, so local dates come out as negative numbers. Ticks 0 give "0"
  // when Unspecified and "4611686018427387904" when Utc.
  return std::to_string(static_cast<std::int64_t>(serial));
}

std::optional<DateTime> StrToDate(std::string_view text) {
  text = trim(text);
  // from_chars does not accept a leading plus sign, so it is taken off here.
  if (startsWith(text, "+")) text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number has to use up the whole text; trailing characters, a value beyond 64 bits and an
  // empty text all give none.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  const auto serial = static_cast<std::uint64_t>(value);
  const auto ticks = static_cast<std::int64_t>(serial & kTicksMask);
  const unsigned kind = static_cast<unsigned>(serial >> 62);
  // Kinds 0 and 1 carry their ticks unchanged. The two remaining bit patterns, 2 and 3, both go on
  // as local dates.
  if (kind < 2) {
    if (ticks > kMaxTicks) return std::nullopt;
    return DateTime{ticks, static_cast<DateTimeKind>(kind)};
  }
  // Local dates are stored as UTC ticks.
  const std::int64_t local = ticks + localOffsetTicks(ticks);
  // The range is checked after the offset is added, since that step can carry a date past either
  // end of the calendar.
  if (local < 0 || local > kMaxTicks) return std::nullopt;
  return DateTime{local, DateTimeKind::Local};
}

std::string Base64Encode(std::string_view text) {
  std::string out;
  // Four characters for each started group of three bytes: 4 bytes reserve 6 / 3 * 4 = 8.
  out.reserve((text.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < text.size(); i += 3) {
    const std::uint32_t n = static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])) << 16 |
                            static_cast<std::uint32_t>(static_cast<unsigned char>(text[i + 1])) << 8 |
                            static_cast<unsigned char>(text[i + 2]);
    // Three bytes form one 24-bit number that is cut into four 6-bit indexes, highest first: "Man"
    // becomes "TWFu".
    out += {kBase64[n >> 18], kBase64[(n >> 12) & 63], kBase64[(n >> 6) & 63], kBase64[n & 63]};
  }
  // One or two bytes may be left over. They fill the top of the 24 bits and "=" makes up the
  // group: "M" gives "TQ==" and "Ma" gives "TWE=".
  if (const std::size_t rest = text.size() - i; rest > 0) {
    std::uint32_t n = static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])) << 16;
    if (rest == 2) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[i + 1])) << 8;
    out += {kBase64[n >> 18], kBase64[(n >> 12) & 63], rest == 2 ? kBase64[(n >> 6) & 63] : '=', '='};
  }
  return out;
}

std::optional<std::string> Base64Decode(std::string_view base64) {
  std::string chars;
  chars.reserve(base64.size());
  for (char c : base64)
    if (!isSpace(c)) chars.push_back(c);
  // Only complete groups of four are accepted, so missing padding gives none. An empty or
  // all-blank text passes and decodes to an empty string.
  if (chars.size() % 4 != 0) return std::nullopt;
  // No more than two "=" count as padding; a third one reaches the loop below and is refused
  // there.
  std::size_t padding = 0;
  while (padding < 2 && padding < chars.size() && chars[chars.size() - 1 - padding] == '=') ++padding;
  std::string bytes;
  bytes.reserve(chars.size() / 4 * 3);
  std::uint32_t acc = 0;
  int bits = 0;
  for (std::size_t i = 0; i < chars.size() - padding; ++i) {
    const int v = base64Value(chars[i]);
    if (v < 0) return std::nullopt;  // includes "=" before the end
    // Older bits may run off the top of acc without harm, because only the newest ones, counted by
    // bits, are read.
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    // A byte is taken as soon as eight bits are waiting. Bits left at the end are dropped: "TQ=="
    // supplies 12 bits, which make one byte and leave 4 unused.
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  return sanitizeUtf8(bytes);
}

std::string FileUrlToPath(std::string_view url) {
  // The longer prefix must be tried first, as "file:" also matches it and would leave the two
  // slashes in the path.
  if (startsWith(url, "file://")) return std::string(url.substr(7));
  if (startsWith(url, "file:")) return std::string(url.substr(5));
  return std::string(url);
}

std::string FileAddress(std::string_view nameOrUrl) {
  if (startsWith(nameOrUrl, "File:") || startsWith(nameOrUrl, "jar:")) return std::string(nameOrUrl);
  return "File://" + std::string(nameOrUrl);
}

UrlLoadResult ReadFromFile(std::string_view nameOrUrl) {
  const std::string address = FileAddress(nameOrUrl);
  UrlLoadResult result;
  if (startsWith(address, "jar:")) {
    result.error = "cannot read " + address + ": there is no app package on this platform";
    return result;
  }
  std::string_view path = std::string_view(address).substr(5);  // after "File:"
  if (startsWith(path, "//")) path.remove_prefix(2);
  engine::FileBytes read = engine::readFile(std::string(path));
  if (read) result.bytes = std::move(read.bytes);
  else result.error = std::move(read.error);
  return result;
}

std::vector<std::string> GetFileList(const std::filesystem::path& folder, const std::vector<std::string>& extensions,
                                     int sort) {
  namespace fs = std::filesystem;
  std::vector<std::string> out;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return out;
  // One listing, filtered once per extension; the listing's own order is kept within a pass.
  std::vector<fs::path> files;
  // The error-code forms keep the walk from throwing; an error ends it and the files gathered so
  // far are still used.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // In the folder branch has_extension() has to come before substr(1), which throws on an empty
    // string.
    if (it->is_regular_file(ec)) {
      files.push_back(it->path());
    } else if (it->is_directory(ec) && it->path().has_extension() &&
               std::find(extensions.begin(), extensions.end(), it->path().extension().string().substr(1)) != extensions.end()) {
      engine::log::warningf("{} is a folder named like a file; skipped", it->path().string());
    }
  }
  for (const std::string& ext : extensions) {
    // An empty extension makes an empty suffix, which fits every name. The comparison is on the
    // end of the name and case-sensitive, so "gz" and "tar.gz" both match "a.tar.gz".
    const std::string suffix = ext.empty() ? std::string() : "." + ext;
    for (const fs::path& file : files) {
      const std::string name = file.filename().string();
      if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        out.push_back(file.string());
    }
  }
  // Names are ordered by the global locale's collation, with only the last extension removed. The
  // sort is stable, so files with equal stems stay in the order the passes above produced.
  if (sort == 0 || sort == 1) {
    const auto& collate = std::use_facet<std::collate<char>>(std::locale());
    auto key = [](const std::string& p) { return fs::path(p).stem().string(); };
    std::stable_sort(out.begin(), out.end(), [&](const std::string& a, const std::string& b) {
      const std::string ka = key(a), kb = key(b);
      const int c = collate.compare(ka.data(), ka.data() + ka.size(), kb.data(), kb.data() + kb.size());
      return sort == 1 ? c < 0 : c > 0;
    });
  }
  return out;
}

void ResetApp() {
  namespace fs = std::filesystem;
  const engine::Folders& folders = engine::folders();
  const fs::path& data = folders.data;
  engine::log::warning("Deleting everything from: " + data.string());
  engine::services().preferences().deleteAll();

  std::error_code ec;
  // Takes a full list before anything is deleted, so the removals cannot disturb a running
  // directory walk. The error is cleared so that a folder that cannot be listed leaves no stale
  // code for the caller.
  auto entries = [&ec](const fs::path& dir) {
    std::vector<fs::directory_entry> list;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) list.push_back(*it);
    ec.clear();
    return list;
  };

  // Our own scratch folder, not a "tmp" beside the data folder that other programs share.
  for (const auto& entry : entries(folders.temp)) {
    if (entry.is_directory(ec)) continue;
    // remove() also returns false for a file that is already gone, so ec decides whether it
    // failed. The first real failure ends this pass.
    if (!fs::remove(entry.path(), ec) && ec) {
      engine::log::warning("Unable to to delete files from: " + folders.temp.string() + ", error:" + ec.message());
      break;
    }
  }

  for (const auto& entry : entries(data)) {
    // is_directory follows links, so a link to a folder is passed over here and left to the file
    // pass, which removes the link itself.
    if (!entry.is_directory(ec) || entry.is_symlink(ec)) continue;
    // Unlike the file passes, a failure here is logged and the next folder is still tried.
    fs::remove_all(entry.path(), ec);
    if (ec)
      engine::log::warning("Unable to delete path: " + entry.path().string() + ", error: " + ec.message());
  }

  // The open store's files stay: it was emptied above, and removing them under an open
  // connection would lose every later change.
  const fs::path store = engine::services().preferences().file();
  auto isStoreFile = [&store](const fs::path& p) {
    if (store.empty()) return false;
    const std::string s = store.string();
    // Besides the store itself, the side files that SQLite names after its database are kept.
    return p == store || p == s + "-wal" || p == s + "-shm" || p == s + "-journal";
  };
  // The folder is listed again, since its subfolders have been removed in the meantime.
  for (const auto& entry : entries(data)) {
    if (entry.is_directory(ec) && !entry.is_symlink(ec)) continue;
    if (isStoreFile(entry.path())) continue;
    if (!fs::remove(entry.path(), ec) && ec) {
      engine::log::warning("Unable to delete files from: " + data.string() + ", error: " + ec.message());
      break;
    }
  }
  // Done last: if the temporary folder lies inside the data folder, the subfolder pass has removed
  // it.
  if (auto made = engine::ensureFolder(folders.temp); !made)
    engine::log::warning("Unable to recreate the temporary folder: " + made.error);
}

}  // namespace GameUtils
}  // namespace game
