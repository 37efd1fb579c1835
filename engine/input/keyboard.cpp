/*
 * Turns key changes into per-frame held, down and up lists, with names reduced to one canonical
 * form both when stored and when asked for. beginFrame must run once per frame even without
 * events, since it clears the last frame's changes and carries out postponed releases.
 */
#include "engine/input/keyboard.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace engine {

std::string canonicalKeyName(std::string_view name) {
  std::string s;
  s.reserve(name.size());
  for (char c : name) {
    // Hyphens go too, so "Left-Shift" becomes "leftshift"; a name made only of these characters
    // ends up empty.
    if (c == ' ' || c == '_' || c == '-') continue;
    s.push_back(char(std::tolower(static_cast<unsigned char>(c))));
  }
  static constexpr std::pair<std::string_view, std::string_view> kAliases[] = {
      {"leftctrl", "leftcontrol"}, {"lctrl", "leftcontrol"},   {"rightctrl", "rightcontrol"},
      {"rctrl", "rightcontrol"},   {"lshift", "leftshift"},    {"rshift", "rightshift"},
      {"lalt", "leftalt"},         {"ralt", "rightalt"},       {"return", "enter"},
      {"esc", "escape"},           {"leftgui", "leftmeta"},    {"rightgui", "rightmeta"},
      {"leftwindows", "leftmeta"}, {"rightwindows", "rightmeta"},
  };
  for (auto [alias, canonical] : kAliases)
    if (s == alias) return std::string(canonical);
  return s;
}

bool isKnownKeyName(std::string_view name) {
  const std::string k = canonicalKeyName(name);
  if (k.size() == 1 && std::isalnum(static_cast<unsigned char>(k[0]))) return true;
  // At most two digits reach stoi, so it cannot overflow. "F24" passes; "F0" and "F25" do not.
  if (k.size() >= 2 && k.size() <= 3 && k[0] == 'f' && std::all_of(k.begin() + 1, k.end(), ::isdigit)) {
    const int n = std::stoi(k.substr(1));
    return n >= 1 && n <= 24;
  }
  static constexpr std::string_view kNamed[] = {
      "leftshift", "rightshift", "leftcontrol", "rightcontrol", "leftalt", "rightalt", "leftmeta", "rightmeta",
      "tab", "enter", "escape", "space", "backspace", "delete", "insert", "home", "end", "pageup", "pagedown",
      "up", "down", "left", "right", "minus", "equals", "comma", "period", "slash", "capslock",
  };
  return std::find(std::begin(kNamed), std::end(kNamed), k) != std::end(kNamed);
}

bool Keyboard::has(const std::vector<std::string>& set, std::string_view canonical) {
  return std::find(set.begin(), set.end(), canonical) != set.end();
}

void Keyboard::beginFrame(std::span<const KeyEvent> events) {
  down_.clear();
  up_.clear();
  // Postponed releases come before the new events, so a key pressed again now counts as both up
  // and down this frame.
  for (const std::string& k : releaseNextFrame_) {
    std::erase(held_, k);
    up_.push_back(k);
  }
  releaseNextFrame_.clear();
  for (const KeyEvent& e : events) {
    std::string k = canonicalKeyName(e.name);
    if (k.empty()) continue;
    if (e.down) {
      // A repeated down for a held key is not a new press.
      if (has(held_, k)) continue;
      held_.push_back(k);
      down_.push_back(k);
    } else if (has(held_, k)) {
      // Releasing at once would hide a short tap from held(). Down and up in frame 1 leave the key
      // held there, and the up is reported in frame 2.
      if (has(down_, k)) {
        if (!has(releaseNextFrame_, k)) releaseNextFrame_.push_back(k);
      } else {
        std::erase(held_, k);
        up_.push_back(k);
      }
    }
  }
}

bool Keyboard::held(std::string_view name) const { return has(held_, canonicalKeyName(name)); }
bool Keyboard::wentDown(std::string_view name) const { return has(down_, canonicalKeyName(name)); }
bool Keyboard::wentUp(std::string_view name) const { return has(up_, canonicalKeyName(name)); }

void Keyboard::clear() {
  held_.clear();
  down_.clear();
  up_.clear();
  releaseNextFrame_.clear();
}

}  // namespace engine
