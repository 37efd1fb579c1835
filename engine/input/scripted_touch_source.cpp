/*
 * Reads a script of JSON lines into input frames, one per line, and plays them back one per poll.
 * The whole text is checked before a source is made, so a bad line yields an error with its number
 * and no source. While parsing, ScriptState carries the held touches and keys from line to line;
 * touches are checked against it, and the listed keys are turned into down and up changes by
 * comparing with it. Lines therefore have to be read in order.
 */
#include "engine/input/scripted_touch_source.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/input/keyboard.h"

namespace engine {
namespace {

using nlohmann::json;

constexpr int kMaxTouchIndex = 1'000'000;
constexpr int kReservedIndex = 99;  // the game's own synthetic touch
// Also bounds the memory used, since a blank line costs a frame too.
constexpr std::size_t kMaxLines = 10'000'000;

// Thrown by the reading helpers without any location; parse catches it and adds the script name
// and line number.
struct LineError {
  std::string message;
};

// False has two meanings: with why empty the field is absent, otherwise it has the wrong type.
// Callers must look at why before trusting the result. In both cases out is left as it was.
bool readNumber(const json& j, const char* field, float& out, std::string& why) {
  auto it = j.find(field);
  if (it == j.end()) return false;
  if (!it->is_number()) {
    why = fmt::format("\"{}\" must be a number", field);
    return false;
  }
  out = it->get<float>();
  return true;
}

// Names are checked but returned as written; readLine brings them to canonical form.
std::vector<std::string> readNames(const json& j, const char* field) {
  if (!j.is_array()) throw LineError{fmt::format("\"{}\" must be an array of key names", field)};
  std::vector<std::string> names;
  for (const json& k : j) {
    if (!k.is_string() || k.get_ref<const std::string&>().empty())
      throw LineError{fmt::format("\"{}\" must hold non-empty key names", field)};
    if (!isKnownKeyName(k.get_ref<const std::string&>()))
      throw LineError{fmt::format("\"{}\" names an unknown key \"{}\"", field, k.get<std::string>())};
    names.push_back(k.get<std::string>());
  }
  return names;
}

// Per-script state while reading: which touches are held, where, and which keys are held.
struct ScriptState {
  // Last known position by touch index: a down adds the entry, later phases refresh it, and an up
  // removes it.
  std::map<int, Vec2> held;
  std::set<std::string> keys;  // canonical names
};

// Checks one touch entry and updates the held touches at once, so the order of entries on a line
// counts. A down followed by an up of the same index is accepted on one line, while an up followed
// by a down is refused through liftedThisLine.
TouchEvent readTouch(const json& t, ScriptState& state, std::set<int>& liftedThisLine) {
  if (!t.is_object()) throw LineError{"each entry of \"touches\" must be an object"};
  for (auto it = t.begin(); it != t.end(); ++it) {
    const std::string& k = it.key();
    if (k != "index" && k != "phase" && k != "x" && k != "y")
      throw LineError{fmt::format("unknown touch field \"{}\"", k)};
  }
  auto idx = t.find("index");
  // The range check comes before the cast to int below, so the index always fits.
  if (idx == t.end() || !idx->is_number_integer() || idx->get<long long>() < 0 ||
      idx->get<long long>() > kMaxTouchIndex)
    throw LineError{fmt::format("a touch needs an integer \"index\" from 0 to {}", kMaxTouchIndex)};
  auto ph = t.find("phase");
  if (ph == t.end() || !ph->is_string())
    throw LineError{"a touch needs a \"phase\": down, moved, stationary or up"};
  const std::string& p = ph->get_ref<const std::string&>();
  TouchEvent e{.index = int(idx->get<long long>())};
  if (e.index == kReservedIndex) throw LineError{"index 99 is kept for the game's own synthetic touch"};
  if (p == "down") e.phase = TouchPhase::Down;
  else if (p == "moved") e.phase = TouchPhase::Moved;
  else if (p == "stationary") e.phase = TouchPhase::Stationary;
  else if (p == "up") e.phase = TouchPhase::Up;
  else throw LineError{fmt::format("unknown phase \"{}\" (down, moved, stationary or up)", p)};

  std::string why;
  Vec2 pos;
  bool hasX = readNumber(t, "x", pos.x, why);
  if (!why.empty()) throw LineError{why};
  bool hasY = readNumber(t, "y", pos.y, why);
  if (!why.empty()) throw LineError{why};
  if (hasX != hasY) throw LineError{"a touch position needs both \"x\" and \"y\""};

  auto heldIt = state.held.find(e.index);
  bool isHeld = heldIt != state.held.end();
  if (e.phase == TouchPhase::Down) {
    if (isHeld) throw LineError{fmt::format("touch {} goes down but is already down", e.index)};
    if (liftedThisLine.count(e.index))
      throw LineError{fmt::format("touch {} went up on this line; put it down again on a later line", e.index)};
    if (!hasX) throw LineError{"a touch going down needs \"x\" and \"y\""};
    state.held[e.index] = pos;
  } else {
    if (!isHeld) throw LineError{fmt::format("touch {} is not down", e.index)};
    if (e.phase == TouchPhase::Moved && !hasX) throw LineError{"a moved touch needs \"x\" and \"y\""};
    // A stationary touch keeps its old place even if the line gives another, and an up may leave
    // the position out. After a down at (10, 20), an up without x and y is reported at (10, 20).
    if (!hasX || e.phase == TouchPhase::Stationary) pos = heldIt->second;
    heldIt->second = pos;
    if (e.phase == TouchPhase::Up) {
      state.held.erase(heldIt);
      liftedThisLine.insert(e.index);
    }
  }
  e.position = pos;
  return e;
}

WheelEvent readWheel(const json& w) {
  if (!w.is_object()) throw LineError{"\"wheel\" must be an object"};
  for (auto it = w.begin(); it != w.end(); ++it) {
    const std::string& k = it.key();
    if (k != "x" && k != "y" && k != "dx" && k != "dy") throw LineError{fmt::format("unknown wheel field \"{}\"", k)};
  }
  WheelEvent e;
  std::string why;
  bool hasX = readNumber(w, "x", e.position.x, why);
  if (why.empty()) {
    bool hasY = readNumber(w, "y", e.position.y, why);
    if (why.empty() && !(hasX && hasY)) why = "a wheel turn needs \"x\" and \"y\"";
  }
  // The turn amounts are optional; one that is absent keeps the default of WheelEvent. Each step
  // runs only while why is empty, so the first problem is the one reported.
  if (why.empty()) readNumber(w, "dx", e.delta.x, why);
  if (why.empty()) readNumber(w, "dy", e.delta.y, why);
  if (!why.empty()) throw LineError{why};
  return e;
}

// Key lists are gathered in the loop and handled after it, so the result does not depend on where
// "keys" and "pressed" stand in the line.
InputFrame readLine(const json& j, ScriptState& state) {
  if (!j.is_object()) throw LineError{"a line must be a JSON object"};
  InputFrame frame;
  std::set<int> liftedThisLine;
  bool hasKeys = false;
  std::vector<std::string> keysHeld, pressed;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const json& v = it.value();
    if (k == "touches") {
      if (!v.is_array()) throw LineError{"\"touches\" must be an array"};
      for (const json& t : v) frame.touches.push_back(readTouch(t, state, liftedThisLine));
    } else if (k == "acceleration") {
      if (!v.is_array() || v.size() != 3 || !std::all_of(v.begin(), v.end(), [](const json& c) { return c.is_number(); }))
        throw LineError{"\"acceleration\" must be [x, y, z] in g"};
      frame.acceleration = Vec3{v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    } else if (k == "keys") {
      keysHeld = readNames(v, "keys");
      hasKeys = true;
    } else if (k == "pressed") {
      pressed = readNames(v, "pressed");
    } else if (k == "wheel") {
      frame.wheel.push_back(readWheel(v));
    } else if (k == "text") {
      if (!v.is_string()) throw LineError{"\"text\" must be a string"};
      frame.text = v.get<std::string>();
    } else {
      throw LineError{fmt::format("unknown field \"{}\"", k)};
    }
  }
  // The "keys" field lists everything held, not changes. If A was held and the line says ["B"],
  // the frame gets A up and B down. An empty array releases all keys, while a line without the
  // field leaves them as they are.
  if (hasKeys) {
    std::set<std::string> now;
    // Canonical names in a set merge spellings, so "LeftCtrl" and "LeftControl" count as one key.
    for (const std::string& n : keysHeld) now.insert(canonicalKeyName(n));
    for (const std::string& k : state.keys)
      if (!now.count(k)) frame.keys.push_back({k, false});
    for (const std::string& k : now)
      if (!state.keys.count(k)) frame.keys.push_back({k, true});
    state.keys = std::move(now);
  }
  for (const std::string& n : pressed) {
    std::string k = canonicalKeyName(n);
    if (state.keys.count(k)) continue;  // already held: pressing it again changes nothing
    // A tap puts down and up in the same frame and is not added to state.keys.
    // Keyboard::beginFrame delays the release, so the key still reads as held for this frame.
    frame.keys.push_back({k, true});
    frame.keys.push_back({k, false});
  }
  return frame;
}

}  // namespace

TouchScriptResult ScriptedTouchSource::parse(std::string_view text, std::string_view name) {
  std::vector<InputFrame> frames;
  ScriptState state;
  std::size_t start = 0;
  int lineNo = 0;
  // A final newline adds no extra frame, because start then equals the text size. "{}\n\n{}\n"
  // gives three frames, the middle one blank.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    // Accepts Windows line endings, which reach this point because load reads in binary mode.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (frames.size() >= kMaxLines) {
      return {nullptr, fmt::format("touch script '{}' line {}: more than {} lines", name, lineNo, kMaxLines), lineNo};
    }
    if (line.find_first_not_of(" \t") == std::string_view::npos) {
      frames.emplace_back();  // a blank line is a frame without changes
      continue;
    }
    try {
      // A throw may leave state half updated; that does no harm, as both handlers abandon the
      // script.
      frames.push_back(readLine(json::parse(line), state));
    } catch (const json::exception& e) {
      return {nullptr, fmt::format("touch script '{}' line {}: {}", name, lineNo, e.what()), lineNo};
    } catch (const LineError& e) {
      return {nullptr, fmt::format("touch script '{}' line {}: {}", name, lineNo, e.message), lineNo};
    }
  }
  return {std::unique_ptr<ScriptedTouchSource>(new ScriptedTouchSource(std::move(frames))), {}, 0};
}

TouchScriptResult ScriptedTouchSource::load(const std::filesystem::path& path) {
  std::error_code ec;
  // Tested first because opening a folder as a stream succeeds on some platforms. A missing path
  // is not a directory and falls through to the open error.
  if (std::filesystem::is_directory(path, ec))
    return {nullptr, fmt::format("touch script '{}': is a folder, not a file", path.string()), 0};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {nullptr, fmt::format("touch script '{}': cannot be opened", path.string()), 0};
  std::ostringstream ss;
  ss << in.rdbuf();
  // Only a read error counts as failure here; an empty file passes and gives a source with no
  // frames.
  if (in.bad()) return {nullptr, fmt::format("touch script '{}': cannot be read", path.string()), 0};
  return parse(ss.str(), path.string());
}

// Moves the frame out, so each is delivered once and cannot be replayed. Past the end it keeps
// returning empty frames.
InputFrame ScriptedTouchSource::poll() {
  if (next_ >= frames_.size()) return {};
  return std::move(frames_[next_++]);
}

}  // namespace engine
