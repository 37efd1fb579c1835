#pragma once
// Code points of the Material Design icon font (MaterialIcons-Regular.ttf). An icon is drawn by
// putting its code point in a label; layout falls back to the icon face for these.
#include <optional>
#include <string>
#include <string_view>

namespace engine::text::icons {

inline constexpr char32_t kAdd = 0xE145;
inline constexpr char32_t kArrowBack = 0xE5C4;
inline constexpr char32_t kArrowForward = 0xE5C8;
inline constexpr char32_t kBrush = 0xE3AE;
inline constexpr char32_t kCamera = 0xE412;        // photo_camera
inline constexpr char32_t kCheck = 0xE5CA;
inline constexpr char32_t kClose = 0xE5CD;
inline constexpr char32_t kCoins = 0xE263;         // monetization_on: the credit symbol
inline constexpr char32_t kDelete = 0xE872;
inline constexpr char32_t kEdit = 0xE3C9;
inline constexpr char32_t kFavorite = 0xE87D;
inline constexpr char32_t kHome = 0xE88A;
inline constexpr char32_t kImage = 0xE3F4;
inline constexpr char32_t kInfo = 0xE88E;
inline constexpr char32_t kLock = 0xE897;
inline constexpr char32_t kLockOpen = 0xE898;
inline constexpr char32_t kMenu = 0xE5D2;
inline constexpr char32_t kPalette = 0xE40A;
inline constexpr char32_t kPause = 0xE034;
inline constexpr char32_t kPlay = 0xE037;          // play_arrow
inline constexpr char32_t kPolicy = 0xEA17;
inline constexpr char32_t kRecord = 0xE061;        // fiber_manual_record
inline constexpr char32_t kRefresh = 0xE5D5;
inline constexpr char32_t kReplay = 0xE042;
inline constexpr char32_t kSave = 0xE161;
inline constexpr char32_t kSettings = 0xE8B8;
inline constexpr char32_t kShare = 0xE80D;
inline constexpr char32_t kStar = 0xE838;
inline constexpr char32_t kStarBorder = 0xE83A;
inline constexpr char32_t kStop = 0xE047;
inline constexpr char32_t kThumbUp = 0xE8DC;
inline constexpr char32_t kVibration = 0xE62D;
inline constexpr char32_t kVideo = 0xE04B;         // videocam
inline constexpr char32_t kVideoLibrary = 0xE04A;
inline constexpr char32_t kVolumeOff = 0xE04F;
inline constexpr char32_t kVolumeUp = 0xE050;

/// One named icon (names as in the icon font: "settings", "photo_camera", ...).
struct NamedIcon {
  std::string_view name;
  char32_t codepoint;
};

/// Every icon above with its font name, for scene files that name icons.
inline constexpr NamedIcon kAll[] = {
    {"add", kAdd}, {"arrow_back", kArrowBack}, {"arrow_forward", kArrowForward}, {"brush", kBrush},
    {"photo_camera", kCamera}, {"check", kCheck}, {"close", kClose}, {"monetization_on", kCoins},
    {"delete", kDelete}, {"edit", kEdit}, {"favorite", kFavorite}, {"home", kHome}, {"image", kImage},
    {"info", kInfo}, {"lock", kLock}, {"lock_open", kLockOpen}, {"menu", kMenu}, {"palette", kPalette},
    {"pause", kPause}, {"play_arrow", kPlay}, {"policy", kPolicy}, {"fiber_manual_record", kRecord},
    {"refresh", kRefresh}, {"replay", kReplay}, {"save", kSave}, {"settings", kSettings},
    {"share", kShare}, {"star", kStar}, {"star_border", kStarBorder}, {"stop", kStop},
    {"thumb_up", kThumbUp}, {"vibration", kVibration}, {"videocam", kVideo},
    {"video_library", kVideoLibrary}, {"volume_off", kVolumeOff}, {"volume_up", kVolumeUp},
};

/// The code point of a named icon.
constexpr std::optional<char32_t> byName(std::string_view name) {
  for (const auto& icon : kAll)
    if (icon.name == name) return icon.codepoint;
  return std::nullopt;
}

/// The icon as a UTF-8 string, ready to be a label.
std::string utf8(char32_t icon);

}  // namespace engine::text::icons
