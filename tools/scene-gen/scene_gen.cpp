/*
 * Builds the interface scenes as JSON trees: the play canvas, the recording canvas and the launch
 * scene. Small helpers turn a rectangle and a look into a Node that holds one object with its
 * components, and panel functions nest these nodes by moving children into parents. Behaviour is
 * attached as data: bindings and references name their targets by path, so an object's name and
 * its place in the tree are part of its contract. Some callers patch a finished node by component
 * or child index, so the order in which helpers append matters as well. The public functions
 * return finished trees, and fileText turns one into the text to write.
 */
#include "tools/scene-gen/scene_gen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace scenegen {
namespace {

// ---- Palette (the interface palette's colours as scene text) --------------------------------
constexpr const char* kBackground = "#F6F4FB";
constexpr const char* kSurface = "#FFFFFF";
constexpr const char* kSurfaceAlt = "#EFECF8";
constexpr const char* kAccent = "#7D64E2";
constexpr const char* kAccentSoft = "#D5CCF9";
constexpr const char* kMint = "#7ED3B8";
constexpr const char* kPeach = "#FEB59C";
constexpr const char* kSky = "#76B1F5";
constexpr const char* kDanger = "#ED6B7A";
constexpr const char* kInk = "#2D293F";
constexpr const char* kInkSoft = "#7A758E";
constexpr const char* kOnAccent = "#FFFFFF";
constexpr const char* kOutline = "#D8D3EA";
constexpr const char* kGold = "#F6B93B";
// Eight digits carry an alpha pair at the end: this is the ink colour with 0x80, 128 of 255, so
// about half of what lies behind a dialog still shows.
constexpr const char* kDim = "#2D293F80";       // behind dialogs
// White with alpha 0xE6, 230 of 255, about 90 % opaque, so the slime shimmers through slightly.
constexpr const char* kGlass = "#FFFFFFE6";     // plates over the slime

// ---- Icon code points of the icon font ------------------------------------------------------
constexpr char32_t kIconAdd = 0xE145, kIconApps = 0xE5C3, kIconArrowBack = 0xE5C4, kIconArrowForward = 0xE5C8,
                   kIconBrush = 0xE3AE, kIconCamera = 0xE412, kIconCategory = 0xE574, kIconCheck = 0xE5CA,
                   kIconClose = 0xE5CD, kIconCoins = 0xE263, kIconDelete = 0xE872, kIconEdit = 0xE3C9,
                   kIconFavorite = 0xE87D, kIconFullscreen = 0xE5D0, kIconHome = 0xE88A, kIconHourglass = 0xE88B,
                   kIconImage = 0xE3F4, kIconLock = 0xE897, kIconLockOpen = 0xE898, kIconMenu = 0xE5D2,
                   kIconPalette = 0xE40A, kIconPlay = 0xE037, kIconPolicy = 0xEA17, kIconRecord = 0xE061,
                   kIconSave = 0xE161, kIconSend = 0xE163, kIconSettings = 0xE8B8, kIconShare = 0xE80D,
                   kIconStar = 0xE838, kIconThumbUp = 0xE8DC, kIconTouch = 0xE913, kIconVibration = 0xE62D,
                   kIconVideo = 0xE04B, kIconVideoLibrary = 0xE04A, kIconVolumeOff = 0xE04F, kIconVolumeUp = 0xE050,
                   kIconExit = 0xE879, kIconFolder = 0xE2C8, kIconBubbles = 0xE6DD, kIconAddPhoto = 0xE43E;

// Encodes one code point as UTF-8, taking the shortest of the four forms that holds it. The icon
// code points used here lie between 0xE000 and 0xEFFF, so they take the three-byte branch: 0xE145
// becomes EE 85 85. The value is not checked, so pass a valid code point.
std::string utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += char(c);
  } else if (c < 0x800) {
    s += char(0xC0 | (c >> 6));
    s += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // The lead byte carries the top four bits and the two bytes after it six each. For 0xE145 that
    // is 0xE, 5 and 5, giving 0xEE, 0x85 and 0x85.
    s += char(0xE0 | (c >> 12));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
  } else {
    s += char(0xF0 | (c >> 18));
    s += char(0x80 | ((c >> 12) & 0x3F));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
  }
  return s;
}

Json v2(float x, float y) { return Json::array({x, y}); }
Json v3(float x, float y, float z) { return Json::array({x, y, z}); }

// ---- Rectangles -------------------------------------------------------------------------------

/// A RectTransform's values, reference units.
struct Box {
  // Both anchors are fractions of the parent, 0 at its left or bottom edge and 1 at its right or
  // top. With the defaults they meet in the centre, which gives a 100 x 100 box in the middle of
  // the parent.
  float aminX = 0.5f, aminY = 0.5f, amaxX = 0.5f, amaxY = 0.5f;
  // The point of the box itself that lands on (x, y), in fractions of the box. A pivotY of 1 makes
  // y the position of the top edge, 0 that of the bottom edge.
  float pivotX = 0.5f, pivotY = 0.5f;
  // w and h are added to the span between the anchors. Where the anchors meet they are the plain
  // size; where the anchors stretch, 0 means the full span and a negative value shrinks it. y
  // grows upwards, so things hung from the top edge have a negative y.
  float x = 0, y = 0, w = 100, h = 100;
};

/// A w x h box whose pivot sits at (x, y) from the anchor point (ax, ay) of the parent.
Box at(float ax, float ay, float x, float y, float w, float h, float px = 0.5f, float py = 0.5f) {
  // Both anchors are the same point, so w and h are real sizes. For example at(1, 1, -110, -110,
  // 136, 136) puts the centre 110 in from the top right corner, which leaves 110 - 68 = 42 free to
  // each edge.
  return {ax, ay, ax, ay, px, py, x, y, w, h};
}
/// Centred in the parent.
Box centre(float x, float y, float w, float h) { return at(0.5f, 0.5f, x, y, w, h); }
/// The whole parent, shrunk by an inset on every side.
Box fill(float inset = 0) { return {0, 0, 1, 1, 0.5f, 0.5f, 0, 0, -2 * inset, -2 * inset}; }
/// A band across the parent's width at anchor height ay, h high, margin on both sides.
Box band(float ay, float y, float h, float margin = 0, float py = 0.5f) {
  // The anchors span the width but share one height, so the width follows the parent while h is
  // fixed. band(0, 40, 250, 40, 0) has its bottom edge 40 above the parent's, is 250 high and, in
  // a parent 1080 wide, 1080 - 80 = 1000 wide.
  return {0, ay, 1, ay, 0.5f, py, 0, y, -2 * margin, h};
}

// ---- Objects ----------------------------------------------------------------------------------

/// One object of a scene file under construction.
struct Node {
  // The object as it will stand in the file. It is public because a few builders patch a finished
  // node in place; they index into "components" and "children", so they depend on the order in
  // which comp and add were called.
  Json j;
  // Puts the RectTransform in first, so it has index 0 and whatever comp adds next has index 1.
  // Code that patches a node by index counts on this.
  explicit Node(const std::string& name, const Box& b) {
    j["name"] = name;
    j["components"] = Json::array();
    comp("RectTransform", {{"anchorMin", v2(b.aminX, b.aminY)},
                           {"anchorMax", v2(b.amaxX, b.amaxY)},
                           {"pivot", v2(b.pivotX, b.pivotY)},
                           {"anchoredPosition", v2(b.x, b.y)},
                           {"sizeDelta", v2(b.w, b.h)}});
  }
  // Marks the object inactive by rebuilding it with the new key in second place. Components and
  // children added before are carried over, and more can be added afterwards, so it may be called
  // at any point while a node is built. A second call changes nothing.
  Node& hidden() {
    // "active" sits right after the name, as scene files write it.
    Json k;
    k["name"] = j["name"];
    k["active"] = false;
    for (auto& [key, value] : j.items())
      if (key != "name") k[key] = value;
    // The rebuilt object replaces the old one only after the loop has copied the remaining keys
    // out of it.
    j = std::move(k);
    return *this;
  }
  // Appends a component; its index is the number of components added before it. The type is a
  // plain string that the compiler cannot check, so it has to be spelled exactly as the component
  // is registered.
  Node& comp(const std::string& type, Json fields = Json::object()) {
    Json c;
    c["type"] = type;
    // A component without fields is written with its type alone. Code that sets a field later
    // therefore may have to create the "fields" object, which assigning through the key does.
    if (!fields.empty()) c["fields"] = std::move(fields);
    j["components"].push_back(std::move(c));
    return *this;
  }
  // Takes the child by value and moves its JSON out, so a child passed with std::move must be
  // complete: changes made to it afterwards do not reach the parent. The "children" key comes into
  // being with the first child, so leaves have none.
  Node& add(Node c) {
    j["children"].push_back(std::move(c.j));
    return *this;
  }
  // Adds a group of siblings in list order, which is also their drawing order. Helpers that return
  // a vector of nodes go through here and add no container of their own, so their names sit
  // directly below the parent in paths.
  Node& add(std::vector<Node> cs) {
    for (auto& c : cs) add(std::move(c));
    return *this;
  }
};

/// Image fields of a rounded shape.
struct Look {
  std::string color = kSurface;
  // In reference units; 0 leaves square corners. Half the shorter side gives a circle or fully
  // rounded ends, which is why many callers pass exactly that.
  float radius = 0;
  float shadow = 0;            // blur size; 0 none
  // Line width; at 0 no outline keys are written and outlineColor has no effect.
  float outline = 0;
  std::string outlineColor = kOutline;
  // Off unless asked for, so decoration lying over a button or over the slime does not take its
  // touches.
  bool raycast = false;
};

// Writes the colour each time and the other keys only when they are in use, which keeps the file
// short. Since "color" is present for every look, later code can overwrite it without checking.
Json imageFields(const Look& l) {
  Json f = {{"color", l.color}};
  if (l.raycast) f["raycastTarget"] = true;
  if (l.radius > 0) f["cornerRadius"] = l.radius;
  if (l.outline > 0) {
    f["outlineWidth"] = l.outline;
    f["outlineColor"] = l.outlineColor;
  }
  if (l.shadow > 0) {
    f["shadowSize"] = l.shadow;
    // The shadow drops by 0.4 of its blur size, so bigger shadows also look further from the
    // surface: a blur of 30 is moved 12 down.
    f["shadowOffset"] = v2(0, -l.shadow * 0.4f);
    // One shadow colour for every shape, given as fractions from 0 to 1: a dark violet at 20 %
    // alpha.
    f["shadowColor"] = Json::array({0.227, 0.18, 0.392, 0.2});
  }
  return f;
}

/// A plain shape (never a raycast target unless the look says so).
Node shape(const std::string& name, const Box& b, const Look& l) {
  // The Image follows the RectTransform and so has index 1. The mode buttons and the share buttons
  // recolour their plates through that index.
  Node n(name, b);
  n.comp("Image", imageFields(l));
  return n;
}

/// A full-screen container with nothing drawn: never catches touches.
Node layer(const std::string& name) { return Node(name, fill()); }

/// A text label.
struct TextStyle {
  float size = 40;
  std::string color = kInk;
  bool bold = false;
  std::string align = "Center";
  // True adds no key to the file; only switching it off is written.
  bool wrap = true;
};

// Bold selects another font by name instead of setting a weight. A label with an empty text is
// still written in full, so that its size, colour and alignment are in place when the text is set
// at run time.
Node label(const std::string& name, const Box& b, const std::string& text, const TextStyle& s = {}) {
  Node n(name, b);
  Json f = {{"text", text}, {"fontSize", s.size}, {"color", s.color}, {"font", s.bold ? "Bold" : "Regular"},
            {"alignment", s.align}};
  if (!s.wrap) f["wrap"] = false;
  n.comp("Text", f);
  return n;
}

// An icon is a Text with a single glyph of the icon font, so it is coloured and sized like text.
// The box only places it: size is the font size, and callers often hand over the box of the disc
// behind it so that both share a centre.
Node icon(const std::string& name, const Box& b, char32_t cp, float size, const std::string& color) {
  Node n(name, b);
  n.comp("Text", {{"text", utf8(cp)}, {"fontSize", size}, {"color", color}, {"font", "Icons"},
                  {"alignment", "Center"}, {"wrap", false}});
  return n;
}

/// How a button looks.
enum class Style { Primary, Soft, Plain, Danger, Mint, Dark };
/// Where its icon and label go.
enum class Shape { Icon, Pill, Tile };

// The plate's colour and the colour of what is drawn on it. Both point at string constants, so the
// struct can be copied freely.
struct Colors {
  const char* fill;
  const char* ink;
};
// The switch has no default case, so a compiler can point out a new style that was given no
// colours. The return after it covers a value outside the enum.
Colors colorsOf(Style s) {
  switch (s) {
    case Style::Primary: return {kAccent, kOnAccent};
    case Style::Soft: return {kSurfaceAlt, kAccent};
    case Style::Plain: return {kSurface, kAccent};
    case Style::Danger: return {kDanger, kOnAccent};
    case Style::Mint: return {kMint, kOnAccent};
    case Style::Dark: return {kInk, kOnAccent};
  }
  return {kSurface, kInk};
}

/// A button: a rounded, shadowed plate that catches touches, an icon and a label. Buttons whose
/// operation does not exist yet get no binding, so pressing them logs that they are not wired.
Node button(const std::string& name, const Box& b, Style style, Shape form, char32_t ic, const std::string& text,
            Json onClick = Json::array()) {
  // The finished node has a fixed layout that callers rely on: component 0 is the RectTransform, 1
  // the Image with the plate and 2 the Button. Anything a caller adds, such as an ad component or
  // an animator, comes after these.
  Colors c = colorsOf(style);
  Look l;
  l.color = c.fill;
  // Half the shorter side turns a square into a circle and a wide plate into a pill: 136 x 136
  // gets 68 and 840 x 150 gets 75. This and the sizes below use w and h as real lengths, so a
  // button needs a box with point anchors, not a stretched one whose values are zero or negative.
  l.radius = form == Shape::Tile ? 40 : std::min(b.w, b.h) * 0.5f;
  l.shadow = style == Style::Soft ? 0 : 18;
  l.raycast = true;
  Node n = shape(name, b, l);
  Json bf = Json::object();
  // Without a handler bf stays empty and comp then leaves out "fields" altogether.
  if (!onClick.empty()) bf["onClick"] = std::move(onClick);
  n.comp("Button", bf);
  const float h = b.h;
  if (form == Shape::Icon) {
    // An icon code of 0 means no icon. This form ignores the text, so a caption has to be added by
    // the caller, as the bottom bar does.
    if (ic) n.add(icon("Icon", fill(), ic, h * 0.5f, c.ink));
  } else if (form == Shape::Pill) {
    if (ic && !text.empty()) {
      // Positions scale with the height. For a pill 150 high the icon's centre is 93 from the left
      // edge and the glyph is 66, so it covers about 60 to 126.
      n.add(icon("Icon", at(0, 0.5f, h * 0.62f, 0, h * 0.7f, h * 0.7f), ic, h * 0.44f, c.ink));
      // Stretched, then moved right to clear the icon: the text runs from 0.9 h after the left
      // edge to 0.3 h before the right one. In an 840 x 150 pill that is 135 to 795, and the font
      // size is min(45, 44) = 44.
      n.add(label("Label", {0, 0, 1, 1, 0.5f, 0.5f, h * 0.3f, 0, -h * 1.2f, 0}, text,
                  {.size = std::min(h * 0.3f, 44.0f), .color = c.ink, .bold = true, .wrap = false}));
    } else if (ic) {
      n.add(icon("Icon", fill(), ic, h * 0.46f, c.ink));
    } else {
      // Also reached with neither icon nor text. The empty label does no harm there; the sound
      // button uses this to get a bare plate and puts its own icons on it.
      n.add(label("Label", fill(12), text, {.size = std::min(h * 0.3f, 44.0f), .color = c.ink, .bold = true, .wrap = false}));
    }
  } else {
    // The icon takes the upper 65 % and the label the lower 38 %, so the two boxes overlap
    // slightly while their centred contents stay apart. Unlike the other forms this one does not
    // test ic, so a tile needs a real icon code.
    n.add(icon("Icon", {0, 0.35f, 1, 1, 0.5f, 0.5f, 0, 0, 0, 0}, ic, h * 0.36f, c.ink));
    n.add(label("Label", {0, 0, 1, 0.38f, 0.5f, 0.5f, 0, 8, -20, 0}, text,
                {.size = std::min(40.0f, h * 0.15f), .color = c.ink, .bold = true, .wrap = false}));
  }
  return n;
}

/// A horizontal slider: track, fill and handle; a raycast target only when interactable.
Node slider(const std::string& name, const Box& b, float minV, float maxV, float value, bool whole, bool interactable,
            Json onChange = Json::array(), const char* fillColor = kAccent) {
  // The Slider component finds its parts by the relative names "./Fill" and "./Handle", so the
  // children added below have to keep those names.
  Node n(name, b);
  Json f = {{"minValue", minV}, {"maxValue", maxV}, {"value", value}, {"fillRect", {{"ref", "./Fill"}}}};
  if (whole) f["wholeNumbers"] = true;
  if (!interactable) f["interactable"] = false;
  // The reference is written under the same condition as the Handle child further down. The two
  // must go together, or the component would point at an object that does not exist.
  if (interactable) f["handleRect"] = {{"ref", "./Handle"}};
  if (!onChange.empty()) f["onValueChanged"] = std::move(onChange);
  const float h = b.h;
  // Track, fill and handle are added in that order so that each is drawn over the one before.
  n.add(shape("Track", fill(), {.color = kSurfaceAlt, .radius = h * 0.5f, .outline = 2}));
  // Anchored to the left end of the track. The file gives it half the track's length whatever the
  // starting value is.
  n.add(shape("Fill", {0, 0, 0.5f, 1, 0, 0.5f, 0, 0, 0, 0}, {.color = fillColor, .radius = h * 0.5f}));
  if (interactable)
    n.add(shape("Handle", {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0, 0, h * 1.6f, h * 1.6f},
                {.color = kSurface, .radius = h * 0.8f, .shadow = 12, .outline = 4, .outlineColor = fillColor}));
  n.comp("Slider", f);
  return n;
}

/// A one-line text field with a placeholder.
Node inputField(const std::string& name, const Box& b, const std::string& placeholder, Json onEndEdit = Json::array(),
                Json onChanged = Json::array()) {
  // The plate is the part that takes the touch; the two labels on it are not raycast targets. The
  // component refers to them by name, and the limit of 24 characters holds for each field made
  // here.
  Node n = shape(name, b, {.color = kSurfaceAlt, .radius = 28, .outline = 3, .raycast = true});
  Json f = {{"textComponent", {{"ref", "./Text"}}}, {"placeholder", {{"ref", "./Placeholder"}}}, {"characterLimit", 24}};
  if (!onEndEdit.empty()) f["onEndEdit"] = std::move(onEndEdit);
  if (!onChanged.empty()) f["onValueChanged"] = std::move(onChanged);
  n.comp("InputField", f);
  // Placeholder and text share the same box and differ in colour, so the typed text appears
  // exactly where the hint stood.
  n.add(label("Placeholder", fill(28), placeholder, {.size = 42, .color = kInkSoft, .align = "Left", .wrap = false}));
  n.add(label("Text", fill(28), "", {.size = 42, .align = "Left", .wrap = false}));
  return n;
}

/// A dialog: a full-screen dim layer (drawn, and catching every touch) whose first child is the
/// card; the content goes directly below the panel, placed over the card from the screen centre.
Node dialog(const std::string& name, float w, float h, float cy = 0) {
  // Callers lay out the content from the screen centre, not from the card, so they need the card's
  // edges: with h = 900 and cy = 0 the top edge is at y = 450 and the bottom at -450. Moving the
  // card with cy does not move the content.
  Node n(name, fill());
  n.comp("Image", imageFields({.color = kDim, .raycast = true}));  // the backdrop takes every touch
  n.comp("PanelTransition", {{"duration", 0.2}, {"slide", 40}});
  // Dialogs start closed; whatever opens one has to activate it.
  n.hidden();
  // The card is child 0, so everything added later is drawn over it.
  n.add(shape("Card", centre(0, cy, w, h), {.color = kSurface, .radius = 56, .shadow = 40, .raycast = true}));
  return n;
}

/// A dialog title with an icon in a soft disc above it.
std::vector<Node> dialogHead(float cardTop, char32_t ic, const std::string& title, const char* tint = kAccent) {
  // cardTop is the y of the card's upper edge, half the card's height for a dialog whose card is
  // centred. With 450 the disc lies between 265 and 415 and the title between 170 and 250, so
  // further content belongs below cardTop - 280.
  std::vector<Node> v;
  v.push_back(shape("HeadDisc", centre(0, cardTop - 110, 150, 150), {.color = kAccentSoft, .radius = 75}));
  v.push_back(icon("HeadIcon", centre(0, cardTop - 110, 150, 150), ic, 84, tint));
  v.push_back(label("Title", centre(0, cardTop - 240, 760, 80), title, {.size = 54, .bold = true, .wrap = false}));
  return v;
}

// Returns an array with one binding, because an event holds a list of them. The target is the path
// of an object, starting at its root. passValue is set here for sliders, text fields and the
// demo's scroll view; button bindings leave it off.
Json bind(const std::string& target, const std::string& component, const std::string& op, bool passValue = false) {
  Json b = {{"target", {{"ref", target}}}, {"component", component}, {"operation", op}};
  if (passValue) b["passValue"] = true;
  return Json::array({b});
}

/// A binding that passes a fixed argument.
Json bindArg(const std::string& target, const std::string& component, const std::string& op, Json arg) {
  // Relies on bind returning exactly one entry. The argument may be a string, a number or a
  // {"ref": path} object that stands for another object of the scene.
  Json b = bind(target, component, op);
  b[0]["arg"] = std::move(arg);
  return b;
}

// A keyframe is the pair [time, value]. The value is itself an array, also for properties with a
// single number, which is why alpha, rotation and active keys wrap theirs in Json::array.
Json key(float t, Json v) { return Json::array({t, std::move(v)}); }

// The path is relative to the object that carries the animator, and an empty path means that
// object itself. Key times have to rise from one key to the next.
Json track(const std::string& path, const std::string& property, Json keys) {
  return {{"path", path}, {"property", property}, {"keys", std::move(keys)}};
}

// A one-shot state can name the state that follows it; without a name the key is left out. Here
// "Pop" and "In" lead back to "Idle", while "Exit" names no successor.
Json state(const std::string& name, bool loop, Json tracks, const std::string& next = "") {
  Json s = {{"name", name}, {"loop", loop}, {"tracks", std::move(tracks)}};
  if (!next.empty()) s["next"] = next;
  return s;
}

/// A pulse of the scale between 1 and s over a period (seconds).
Json pulse(const std::string& path, float s, float period) {
  // The last key repeats the first, so a looping state starts over without a jump. pulse("",
  // 1.08f, 1.2f) gives scale 1 at 0 s, 1.08 at 0.6 s and 1 again at 1.2 s.
  return track(path, "scale",
               Json::array({key(0, v3(1, 1, 1)), key(period * 0.5f, v3(s, s, 1)), key(period, v3(1, 1, 1))}));
}

// ---- The play scene's panels --------------------------------------------------------------------

const char* kSlime = "Slime";  // the scene object that carries the slime controller

// ---- Advertising placements ------------------------------------------------------------------

/// A button that also shows an interstitial when clicked.
Node withInterstitial(Node button) {
  // Appended behind the Button, so the indices of the plate and the button do not change.
  button.comp("ShowInterstitialAd");
  return button;
}

/// A panel that shows an interstitial each time it is shown.
Node withPanelInterstitial(Node panel) {
  // The type name stands here exactly as the component uses it, spelling included.
  panel.comp("ShowIntersialAddOnComplete");
  return panel;
}

/// A base-slime button unlocked by a rewarded video: its picture (child 0) shows the texture whose
/// name is the item's key; its lock badge is child 2.
Node withVideoUnlock(Node b, const std::string& texture) {
  // Needs a button whose picture is already in place as the first child, as protoButton builds it.
  // It searches that child for its Image instead of assuming an index.
  for (Json& c : b.j["children"][0]["components"])
    if (c["type"] == "Image") {
      c["fields"]["sprite"] = texture;
      // White replaces the flat placeholder colour, which would otherwise tint the picture.
      c["fields"]["color"] = kSurface;
    }
  b.comp("UnlockBaseOnRewardedVideo");
  return b;
}

/// A banner shown with its parent panel (the provider draws it at the bottom of the screen).
Node banner(const std::string& name, bool simple) {
  Node n(name, fill());
  n.comp("NativeBannerAdd", {{"IsSimpleBanner", simple}, {"BannerSize", "MediumRectangle"}, {"bannerPos", "Bottom"}});
  return n;
}

/// The coin video: a video button beside the stir panel's coin total, and the hidden placement it
/// shows again at each click (a video starts each time the placement is shown).
std::vector<Node> coinVideo() {
  std::vector<Node> v;
  Node holder("CoinVideo", fill());
  // It starts hidden because showing it is what starts a video; it must not be active when the
  // stir panel opens.
  holder.hidden();
  holder.comp("ShowRewardedOnComplete");
  holder.comp("ShowAgain");
  v.push_back(std::move(holder));
  // Sits left of the coin total: the button covers 425 to 235 from the right edge and the total
  // 220 to 20, which leaves a gap of 15. The binding spells out the whole path, so these nodes
  // have to stay directly below "StirIngredients".
  v.push_back(button("CoinVideoButton", at(1, 1, -330, 40, 190, 80), Style::Primary, Shape::Pill, kIconVideo, "+50",
                     bind("Canvas/CreatePanel/StirSlimePanel/StirIngredients/CoinVideo", "ShowAgain", "Show")));
  return v;
}

/// The play controls: top corners, the bottom bar with the record button.
Node recPanel() {
  Node p = layer("RecPanel");
  // The corner buttons are placed from their corners, the second row 146 below the first. On the
  // right the upper button ends 178 below the top edge and the lower one starts at 194.
  p.add(button("MenuButton", at(0, 1, 110, -110, 136, 136), Style::Plain, Shape::Icon, kIconHome, "",
               bind(kSlime, "SlimeShell", "SlimeQuit")));
  p.add(button("SettingsButton", at(1, 1, -110, -110, 136, 136), Style::Plain, Shape::Icon, kIconSettings, "",
               bind("Canvas/SettingsPanel", "SettingManager", "Show")));
  p.add(button("GamesButton", at(1, 1, -110, -256, 124, 124), Style::Plain, Shape::Icon, kIconAddPhoto, "",
               bind(kSlime, "GamesManager", "ShowGamesPanel")));
  p.add(button("ScreenShotButton", at(0, 1, 110, -256, 112, 112), Style::Plain, Shape::Icon, kIconCamera, "",
               bind(kSlime, "GeneralScript", "OnScreenShotButton")));

  // Its pivot is at the bottom, so it stands 40 above the screen's lower edge and would grow
  // upwards if its height were raised.
  Node bar("BottomBar", band(0, 40, 250, 40, 0));
  // First child of the bar, so the buttons are drawn on it.
  bar.add(shape("BarPlate", fill(), {.color = kGlass, .radius = 72, .shadow = 30}));
  struct B {
    const char* name;
    char32_t ic;
    const char* text;
    float x;
  };
  // The gap between -190 and 190 belongs to the record button: the inner buttons end at 128 from
  // the centre and the record button at 88, which leaves 40 on each side.
  for (B b : {B{"SlimesButton", kIconApps, "Slimes", -380}, B{"CreateSlimeButton", kIconBrush, "Create", -190},
              B{"NextSlimeButton", kIconArrowForward, "Next", 190}, B{"QuitButton", kIconHome, "Menu", 380}}) {
    // A std::string, so that the comparisons below compare the text and not the pointers.
    const std::string n = b.name;
    // Each name in the table above has a branch here. A button added to the table without one
    // would get the empty array and so no handler.
    Json click = n == "SlimesButton"      ? bind(kSlime, "SlimeCollection", "ShowSlimeSelection")
                 : n == "NextSlimeButton" ? bind(kSlime, "SlimeCollection", "ChangeTexture")
                 : n == "QuitButton"      ? bind(kSlime, "SlimeShell", "SlimeQuit")
                 : n == "CreateSlimeButton" ? bind(kSlime, "SlimeCreate", "OnCreateStart")
                                          : Json::array();
    Node btn = button(b.name, centre(b.x, 22, 124, 124), Style::Soft, Shape::Icon, b.ic, "", click);
    // Hung 34 below the button's lower edge as a child, so it moves with the button. The button
    // stands from 85 to 209 above the bar's bottom and the caption from 29 to 73, so both stay on
    // the plate.
    btn.add(label("Caption", at(0.5f, 0, 0, -34, 200, 44), b.text, {.size = 30, .color = kInkSoft, .bold = true, .wrap = false}));
    bar.add(std::move(btn));
  }
  // The record button: its animator shows when a recording is ready to share.
  Node rec = button("RecButton", centre(0, 40, 176, 176), Style::Danger, Shape::Icon, kIconVideo, "",
                    bind(kSlime, "Slimer", "OnShowShare"));
  // Hidden in the file, and the "Idle" state holds it at 0 as well, so the dot does not flash
  // before the animator has run.
  rec.add(shape("ReadyDot", at(1, 1, -22, -22, 44, 44), {.color = kMint, .radius = 22, .outline = 5, .outlineColor = kSurface}).hidden());
  // One bool switches between two looping states and needs a transition for each direction.
  // "Ready" pulses the button itself (empty path) and shows the dot; "Idle" has to switch the dot
  // off again, since leaving "Ready" does not by itself undo what that state set.
  rec.comp("Animator",
           {{"defaultState", "Idle"},
            {"parameters", Json::array({{{"name", "Enabled"}, {"type", "bool"}}})},
            {"states", Json::array({state("Idle", true, Json::array({track("ReadyDot", "active", Json::array({key(0, Json::array({0}))}))})),
                                    state("Ready", true,
                                          Json::array({pulse("", 1.08f, 1.2f),
                                                       track("ReadyDot", "active", Json::array({key(0, Json::array({1}))}))}))})},
            {"transitions", Json::array({{{"from", "Idle"}, {"to", "Ready"}, {"bool", "Enabled"}, {"value", true}},
                                         {{"from", "Ready"}, {"to", "Idle"}, {"bool", "Enabled"}, {"value", false}}})}});
  // Moved in after the animator and the dot are complete, and last of the bar's children, so that
  // the larger button lies on top.
  bar.add(std::move(rec));
  p.add(std::move(bar));
  return p;
}

/// The credit counter, always on screen in play.
Node infoPanel() {
  Node p = shape("InfoPanel", at(0.5f, 1, 0, -110, 420, 124), {.color = kSurface, .radius = 62, .shadow = 24});
  p.add(shape("CoinDisc", at(0, 0.5f, 66, 0, 92, 92), {.color = "#FFF3D6", .radius = 46}));
  p.add(icon("CoinIcon", at(0, 0.5f, 66, 0, 92, 92), kIconCoins, 72, kGold));
  // Leaves room for the coin: in the 420 wide plate the text runs from 125 to 395, while the disc
  // ends at 112.
  p.add(label("CreditText", {0, 0, 1, 1, 0.5f, 0.5f, 50, 0, -150, -20}, "0",
              {.size = 56, .bold = true, .align = "Center", .wrap = false}));
  // "Pop" can start from any state ("*"), runs once for 0.32 s on the whole plate and goes on to
  // "Idle". From there the transition on IsActive leads to "Active" again if the flag is still
  // set. "Active" pulses only the coin, so the number stays steady.
  p.comp("Animator",
         {{"defaultState", "Idle"},
          {"parameters", Json::array({{{"name", "IsActive"}, {"type", "bool"}}, {{"name", "Pop"}, {"type", "trigger"}}})},
          {"states", Json::array({state("Idle", true, Json::array()), state("Active", true, Json::array({pulse("CoinIcon", 1.12f, 0.9f)})),
                                  state("Pop", false,
                                        Json::array({track("", "scale", Json::array({key(0, v3(1, 1, 1)), key(0.12f, v3(1.15f, 1.15f, 1)),
                                                                                      key(0.32f, v3(1, 1, 1))}))}),
                                        "Idle")})},
          {"transitions", Json::array({{{"from", "*"}, {"to", "Pop"}, {"trigger", "Pop"}},
                                       {{"from", "Idle"}, {"to", "Active"}, {"bool", "IsActive"}, {"value", true}},
                                       {{"from", "Active"}, {"to", "Idle"}, {"bool", "IsActive"}, {"value", false}}})}});
  return p;
}

/// The hand-gesture hint. Its animator moves "DemoFinger" over the slime; while the finger's scale
/// is below 0.9 it counts as pressing.
Node onboardPanel() {
  Node p = layer("OnboardPanel");
  p.hidden();
  // Hangs from the top edge below the credit counter, which ends 172 from the top; the card begins
  // at 240.
  Node hint = shape("HintCard", at(0.5f, 1, 0, -300, 760, 120), {.color = kGlass, .radius = 60, .shadow = 20});
  hint.add(icon("HintIcon", at(0, 0.5f, 70, 0, 90, 90), kIconTouch, 60, kAccent));
  hint.add(label("HintText", {0, 0, 1, 1, 0.5f, 0.5f, 40, 0, -160, 0}, "Press and drag the slime",
                 {.size = 42, .bold = true, .wrap = false}));
  p.add(std::move(hint));
  // The finger's pivot is its fingertip: the touch point.
  Node finger("DemoFinger", centre(0, 0, 200, 200));
  finger.add(shape("Ripple", centre(0, 0, 130, 130), {.color = "#7D64E240", .radius = 65, .outline = 6, .outlineColor = kAccent}));
  // Shifted 18 right and 78 down against the node, so that the tip of the drawn finger falls on
  // the node's origin, where the ripple is centred and the touch is made.
  finger.add(icon("Hand", centre(18, -78, 240, 240), kIconTouch, 230, "#2D293FE6"));
  p.add(std::move(finger));
  // Scale keys for one press that lasts from down to up within a loop of end seconds. It takes
  // 0.15 s to reach 0.8, which is below the 0.9 that counts as pressing, and as long to come back.
  // down must be above 0.15 and up + 0.15 below end, or the key times would no longer rise: (1.0,
  // 2.0, 3.4) gives 0, 0.85, 1, 2, 2.15 and 3.4.
  auto pressKeys = [](float down, float up, float end) {
    return Json::array({key(0, v3(1, 1, 1)), key(down - 0.15f, v3(1, 1, 1)), key(down, v3(0.8f, 0.8f, 0.8f)),
                        key(up, v3(0.8f, 0.8f, 0.8f)), key(up + 0.15f, v3(1, 1, 1)), key(end, v3(1, 1, 1))});
  };
  // Position, scale and ripple share one timeline: the finger arrives at 0.7 s, is down at 1.0 s,
  // drags until 2.0 s and then lifts and travels back by 3.4 s. Change the times in all three
  // tracks together, or the finger would press while it is still on its way.
  Json demo = state("DemoFinger1", true,
                    Json::array({track("DemoFinger", "position",
                                       Json::array({key(0, v2(160, -460)), key(0.7f, v2(60, -140)), key(1.0f, v2(60, -140)),
                                                    key(2.0f, v2(-140, 180)), key(2.4f, v2(-140, 180)), key(3.4f, v2(160, -460))})),
                                 track("DemoFinger", "scale", pressKeys(1.0f, 2.0f, 3.4f)),
                                 track("DemoFinger/Ripple", "alpha",
                                       Json::array({key(0, Json::array({0})), key(0.9f, Json::array({0})), key(1.0f, Json::array({1})),
                                                    key(2.0f, Json::array({1})), key(2.1f, Json::array({0}))}))}));
  // The same pattern for a sideways stroke: down at 0.5 s on the left, drag to the right until 1.6
  // s, rest until 2.0 s and return lifted by 2.8 s, where the loop closes on its first position.
  Json swipe = state("FingerSwipe", true,
                     Json::array({track("DemoFinger", "position",
                                        Json::array({key(0, v2(-260, -80)), key(0.5f, v2(-260, -80)), key(1.6f, v2(260, 80)),
                                                     key(2.0f, v2(260, 80)), key(2.8f, v2(-260, -80))})),
                                  track("DemoFinger", "scale", pressKeys(0.5f, 1.6f, 2.8f)),
                                  track("DemoFinger/Ripple", "alpha",
                                        Json::array({key(0, Json::array({0})), key(0.4f, Json::array({0})), key(0.5f, Json::array({1})),
                                                     key(1.6f, Json::array({1})), key(1.7f, Json::array({0}))}))}));
  // There are no parameters or transitions between the two, so the swipe runs by default and
  // "DemoFinger1" has to be started by its name.
  p.comp("Animator", {{"defaultState", "FingerSwipe"}, {"states", Json::array({demo, swipe})}});
  return p;
}

/// The main menu: a sheet over the lower screen, the slime above it.
Node menu() {
  Node p = layer("Menu");
  // The card reaches 60 below the screen, which tucks its lower rounded corners (radius 64) out of
  // sight. Of its 940 height 880 is visible, and its content is placed from the top edge so that
  // it does not depend on this.
  Node card = shape("MenuCard", band(0, -60, 940, 0, 0), {.color = kSurface, .radius = 64, .shadow = 40, .raycast = true});
  card.add(shape("Grabber", at(0.5f, 1, 0, -34, 120, 12), {.color = kOutline, .radius = 6}));
  card.add(label("MenuTitle", at(0.5f, 1, 0, -120, 900, 90), "Slime Studio", {.size = 76, .bold = true, .wrap = false}));
  card.add(label("MenuSubtitle", at(0.5f, 1, 0, -200, 900, 60), "Squish it, stretch it, make your own",
                 {.size = 38, .color = kInkSoft, .wrap = false}));
  card.add(button("PlayButton", at(0.5f, 1, 0, -330, 840, 150), Style::Primary, Shape::Pill, kIconPlay, "Play",
                  bind(kSlime, "SlimeShell", "PlayCurrentSlime")));
  // Three tiles of 260 at -290, 0 and 290 leave gaps of 30 and span 840 together, the same width
  // as the play button above.
  card.add(button("MenuSlimesButton", at(0.5f, 1, -290, -560, 260, 230), Style::Soft, Shape::Tile, kIconApps, "Slimes",
                  bind(kSlime, "SlimeCollection", "ShowSlimeSelection")));
  card.add(button("MenuCreateButton", at(0.5f, 1, 0, -560, 260, 230), Style::Soft, Shape::Tile, kIconBrush, "Create",
                  bind(kSlime, "SlimeCreate", "OnCreateStart")));
  card.add(button("ModesButton", at(0.5f, 1, 290, -560, 260, 230), Style::Soft, Shape::Tile, kIconCategory, "Modes",
                  bind("Canvas/MenuShell", "SlimeSelectionScript", "ShowModes")));
  // The footer bar slides with its animator.
  Node footer("FooterBar", at(0.5f, 1, 0, -780, 840, 120));
  footer.add(button("FullScreenButton", centre(-300, 0, 110, 110), Style::Plain, Shape::Icon, kIconFullscreen, "",
                    bind("Canvas/MenuShell", "MenuManager", "ManageFullScreen")));
  footer.add(button("MenuVideoButton", centre(-100, 0, 110, 110), Style::Plain, Shape::Icon, kIconVideoLibrary, "",
                    bind("Canvas/MenuShell", "MenuManager", "ShowVideoPage")));
  footer.add(button("MenuShareButton", centre(100, 0, 110, 110), Style::Plain, Shape::Icon, kIconShare, "",
                    bind(kSlime, "Slimer", "OnShowShare")));
  footer.add(button("MenuSettingsButton", centre(300, 0, 110, 110), Style::Plain, Shape::Icon, kIconSettings, "",
                    bind("Canvas/SettingsPanel", "SettingManager", "Show")));
  // The keys repeat the y of -780 the bar was built with, so a change of its place has to be made
  // in each of the three states too. At -1000 the bar's upper edge is at -940, the height of the
  // card, so it has slid out below it completely. "In" and "Exit" take 0.3 s each.
  footer.comp("Animator",
              {{"defaultState", "Idle"},
               {"states", Json::array({state("Idle", true, Json::array({track("", "position", Json::array({key(0, v2(0, -780))}))})),
                                       state("In", false, Json::array({track("", "position", Json::array({key(0, v2(0, -1000)), key(0.3f, v2(0, -780))}))}), "Idle"),
                                       state("Exit", false, Json::array({track("", "position", Json::array({key(0, v2(0, -780)), key(0.3f, v2(0, -1000))}))}))})}});
  card.add(std::move(footer));
  p.add(std::move(card));
  return p;
}

/// The twelve modes, in the order of the mode operations.
constexpr const char* kModeNames[] = {"ClassicMode", "SatysfyingMode", "YakhiSlimeMode", "TextileSlimeMode",
                                      "BlueMode", "GreenSlimeMode", "YellowSlimeMode", "SilverSlimeMode",
                                      "IceCreamSlimeMode", "ColorSlimeMode", "FurSlimeMode", "FaceSlimeMode"};

/// An idle animation: a size pulse between two scales, optionally turning.
Json idle(float from, float to, float speed, float rate, float spin = 0) {
  // Scales x and y together and leaves z at 1. The speed and rate differ between callers so that
  // neighbouring shapes do not breathe in step.
  Json f = {{"isAnimated", true}, {"isScaling", true}, {"startScale", v3(from, from, 1)}, {"endScale", v3(to, to, 1)},
            {"scaleSpeed", speed}, {"scaleRate", rate}};
  // The rotation keys are written only for shapes that turn. The angle has just a z part, so the
  // turn stays in the plane of the screen.
  if (spin != 0) {
    f["isRotating"] = true;
    f["rotationAngle"] = v3(0, 0, 1);
    f["rotationSpeed"] = spin;
  }
  return f;
}

/// A glossy slime blob: body, a soft shade and two highlights, breathing with its own rhythm.
Node blob(const std::string& name, const Box& b, const std::string& color, const std::string& shade, Json anim) {
  // Half the shorter side, so a 720 x 620 blob gets 310: its short sides become half circles.
  const float r = std::min(b.w, b.h) * 0.5f;
  Node n = shape(name, b, {.color = color, .radius = r, .shadow = 40});
  // Covers 6 % to 42 % of the body's height and is 22 % narrower, so it stays inside the rounded
  // outline. "80" is appended as alpha, half transparent.
  n.add(shape("Shade", {0, 0.06f, 1, 0.42f, 0.5f, 0, 0, 0, -b.w * 0.22f, 0}, {.color = shade + "80", .radius = r * 0.6f}));
  n.add(shape("Gloss", at(0.28f, 0.78f, 0, 0, b.w * 0.22f, b.h * 0.12f), {.color = "#FFFFFFB0", .radius = b.h * 0.06f}));
  // Both sides are taken from the width to keep it a circle; for a 720 wide body it is 43.2
  // across. The highlights are children and anchored by fractions, so they follow the body as it
  // pulses.
  n.add(shape("Glint", at(0.42f, 0.84f, 0, 0, b.w * 0.06f, b.w * 0.06f), {.color = "#FFFFFFE0", .radius = b.w * 0.03f}));
  n.comp("AnimationScript", std::move(anim));
  return n;
}

/// One mode: a little scene of its own over the whole screen, with a way back to the choice.
struct ModeLook {
  // The first two strings are shown on the screen, title above line.
  const char* title;
  const char* line;
  const char* background;
  const char* body;
  // Body and shade need six hex digits without alpha, because blob adds an alpha pair to the
  // shade.
  const char* shade;
};

// The index ties three lists together: the node takes its name from kModeNames[i], its texts and
// colours from the caller's table and its content from the case below. A mode that is added or
// moved has to change in each of them.
Node modeScene(int i, const ModeLook& m) {
  // The background fills the screen and takes touches, so they do not get through to the play view
  // behind it.
  Node n = shape(kModeNames[i], fill(), {.color = m.background, .raycast = true});
  n.hidden();
  n.add(label("ModeTitle", at(0.5f, 1, 0, -200, 900, 100), m.title, {.size = 70, .bold = true, .wrap = false}));
  n.add(label("ModeLine", at(0.5f, 1, 0, -290, 900, 60), m.line, {.size = 38, .color = kInkSoft, .wrap = false}));
  n.add(button("ModeBackButton", at(0, 1, 110, -110, 136, 136), Style::Plain, Shape::Icon, kIconArrowBack, "",
               bind("Canvas/MenuShell", "SlimeSelectionScript", "ShowModes")));
  // Stretched, but 480 shorter than the screen and moved down by 120: it starts 360 from the top
  // and ends 120 from the bottom at any height. The line of text above ends at 320.
  Node stage("Stage", {0, 0, 1, 1, 0.5f, 0.5f, 0, -120, 0, -480});
  // A circle of diameter d with its own animation; shared by the droplets, bubbles, tufts and the
  // shine.
  auto dot = [](const std::string& name, float x, float y, float d, const std::string& c, Json anim) {
    Node o = shape(name, centre(x, y, d, d), {.color = c, .radius = d * 0.5f});
    o.comp("AnimationScript", std::move(anim));
    return o;
  };
  switch (i) {
    case 0:  // classic: one round slime breathing gently
      stage.add(blob("Slime", centre(0, 0, 720, 620), m.body, m.shade, idle(0.96f, 1.04f, 2, 1.4f)));
      break;
    case 1:  // a slow, heavy slime that squashes and settles
      stage.add(blob("Slime", centre(0, -120, 900, 460), m.body, m.shade, idle(0.9f, 1.05f, 0.8f, 2.6f)));
      break;
    case 2:  // a fast, watery wobble with droplets
      stage.add(blob("Slime", centre(0, 0, 680, 640), m.body, m.shade, idle(0.94f, 1.06f, 9, 0.25f)));
      // Five drops from x = -320 to 320, at heights 420 and 360 in turn. Each one's rate is 0.05
      // above its neighbour's, so they drift out of step.
      for (int k = 0; k < 5; ++k)
        stage.add(dot("Drop" + std::to_string(k), -320.0f + 160 * k, 420.0f - 60 * (k % 2), 60, "#FFFFFFC0", idle(0.6f, 1.2f, 6, 0.3f + 0.05f * k)));
      break;
    case 3:  // woven stripes across the body
      stage.add(blob("Slime", centre(0, 0, 760, 640), m.body, m.shade, idle(0.97f, 1.03f, 2, 1.6f)));
      // The stripes lie at -200, -100, 0, 100 and 200. They are siblings of the blob, not
      // children, and have no animation, so the body breathes beneath them while they keep still.
      for (int k = 0; k < 5; ++k)
        stage.add(shape("Thread" + std::to_string(k), centre(0, -200.0f + 100 * k, 640, 26), {.color = "#FFFFFF70", .radius = 13}));
      break;
    case 4:  // giant bubbles rising over a blue slime
      stage.add(blob("Slime", centre(0, -200, 820, 480), m.body, m.shade, idle(0.97f, 1.03f, 2, 1.8f)));
      // Heights alternate between 160 and 250 and diameters run 150, 190, 230, 150, so that the
      // row looks irregular without any random numbers and the file comes out the same on each
      // run.
      for (int k = 0; k < 4; ++k)
        stage.add(Node(dot("Bubble" + std::to_string(k), -300.0f + 200 * k, 160.0f + 90 * (k % 2), 150.0f + 40 * (k % 3), "#FFFFFF55",
                           idle(0.7f, 1.15f, 1.5f, 1.2f + 0.3f * k))));
      break;
    case 5:  // a green slime with slow drips
      stage.add(blob("Slime", centre(0, 60, 760, 560), m.body, m.shade, idle(0.97f, 1.03f, 2, 1.5f)));
      for (int k = 0; k < 3; ++k) {
        // The blob's lower edge is at -220 and the drips reach from -165 to -315, so their tops
        // are joined to the body and 95 hangs free. They use the body colour to look like part of
        // it.
        Node drip = shape("Drip" + std::to_string(k), centre(-200.0f + 200 * k, -240, 70, 150), {.color = m.body, .radius = 35});
        drip.comp("AnimationScript", idle(0.85f, 1.1f, 1.2f, 1.0f + 0.4f * k));
        stage.add(std::move(drip));
      }
      break;
    case 6:  // a glitter storm
      stage.add(blob("Slime", centre(0, 0, 700, 600), m.body, m.shade, idle(0.97f, 1.03f, 2, 1.4f)));
      // x steps by 70 from -380 to 390. (k * 7) % 5 runs through 0, 2, 4, 1, 3, so the heights
      // become -360, 0, 360, -180, 180 and repeat: scattered to the eye, yet fixed.
      for (int k = 0; k < 12; ++k) {
        Node star = icon("Glitter" + std::to_string(k), centre(-380.0f + 70 * k, 360.0f * ((k * 7) % 5 - 2) / 2.0f, 80, 80), kIconStar,
                         36.0f + 10 * (k % 3), k % 2 ? "#FFFFFFE0" : kGold);
        // The last argument makes each star turn as well, from 90 for the first up to 310 for the
        // twelfth.
        star.comp("AnimationScript", idle(0.5f, 1.3f, 5, 0.4f + 0.07f * k, 90.0f + 20 * k));
        stage.add(std::move(star));
      }
      break;
    case 7:  // polished silver with a turning shine
      stage.add(blob("Slime", centre(0, 0, 720, 620), m.body, m.shade, idle(0.98f, 1.02f, 2, 1.6f)));
      stage.add(dot("Shine", 0, 0, 520, "#FFFFFF30", idle(0.6f, 1.1f, 1.5f, 1.2f, 30)));
      break;
    case 8:  // three scoops of ice cream
      // Built from the bottom up, and each scoop overlaps the one below by 70: mint ends at -90
      // and pink begins at -160, pink ends at 160 and vanilla begins at 90. Only the middle scoop
      // uses the mode's own colours.
      stage.add(blob("ScoopMint", centre(0, -260, 560, 340), "#BFEBD9", "#9AD9C2", idle(0.98f, 1.02f, 2, 1.3f)));
      stage.add(blob("ScoopPink", centre(0, 0, 520, 320), m.body, m.shade, idle(0.97f, 1.03f, 2, 1.1f)));
      stage.add(blob("ScoopVanilla", centre(0, 240, 460, 300), "#FFF4D6", "#F4E2B5", idle(0.97f, 1.03f, 2, 1.5f)));
      break;
    case 9:  // a colour wheel of little slimes
      for (int k = 0; k < 6; ++k) {
        const char* colors[] = {"#FF9AA2", "#FFDAC1", "#FFF1A8", "#B5EAD7", "#A0CED9", "#C7B8EA"};
        // 1.0472 is a sixth of a full turn in radians. Six drops on a circle of radius 260 are
        // also 260 from one another, so with a diameter of 280 neighbours overlap by 20 and the
        // ring is closed.
        const float a = k * 1.0472f;
        stage.add(blob("Drop" + std::to_string(k), centre(260 * std::cos(a), 260 * std::sin(a), 280, 280), colors[k], "#FFFFFF",
                       idle(0.9f, 1.08f, 3, 0.6f + 0.1f * k)));
      }
      break;
    case 10:  // fluffy fur around the body
      for (int k = 0; k < 14; ++k) {
        // 0.4488 is a fourteenth of a full turn in radians.
        const float a = k * 0.4488f;
        // The tufts' centres lie 10 inside the body's edge, on an ellipse of 330 by 290 against
        // its 340 by 300, so at the sides 65 of each tuft sticks out.
        stage.add(dot("Tuft" + std::to_string(k), 330 * std::cos(a), 290 * std::sin(a), 150, m.shade, idle(0.85f, 1.1f, 2, 0.8f + 0.05f * k)));
      }
      // Added after the tufts so that it covers their inner halves and just the fringe shows.
      stage.add(blob("Slime", centre(0, 0, 680, 600), m.body, m.shade, idle(0.97f, 1.03f, 2, 1.4f)));
      break;
    default: {  // a slime with a face
      Node face = blob("Slime", centre(0, 0, 740, 640), m.body, m.shade, idle(0.96f, 1.04f, 2, 1.2f));
      // The features are children of the blob, so the face grows and shrinks with it; added after
      // blob has put in the shade and highlights, they are drawn over these.
      face.add(shape("EyeLeft", centre(-140, 60, 90, 110), {.color = kInk, .radius = 45}));
      face.add(shape("EyeRight", centre(140, 60, 90, 110), {.color = kInk, .radius = 45}));
      face.add(shape("CheekLeft", centre(-230, -40, 110, 70), {.color = "#FF9AA270", .radius = 35}));
      face.add(shape("CheekRight", centre(230, -40, 110, 70), {.color = "#FF9AA270", .radius = 35}));
      face.add(shape("Smile", centre(0, -110, 160, 40), {.color = kInk, .radius = 20}));
      stage.add(std::move(face));
    }
  }
  n.add(std::move(stage));
  return n;
}

Node modeScenes() {
  // One row per mode in the order of kModeNames; the loop below pairs them by index.
  const ModeLook looks[] = {
      {"Classic", "The original squish", "#EEE9FB", "#B9A8F2", "#A18DE8"},
      {"Satisfying", "Slow, heavy and calm", "#FFF1EA", "#FFB79C", "#F39F82"},
      {"Yakhi", "Fast and watery", "#E8F8F2", "#8FDCC4", "#73CBB0"},
      {"Textile", "Soft woven stripes", "#F2EFFA", "#C9C0EA", "#B4A9E0"},
      {"Blue", "Giant bubbles", "#E7F1FD", "#8DBEF6", "#73ACEF"},
      {"Green", "Gooey drips", "#E9F7EC", "#8FD8A0", "#76C98A"},
      {"Yellow", "A glitter storm", "#FFF8E0", "#FFD45C", "#F2C142"},
      {"Silver", "Polished metal", "#F1F1F5", "#C9CAD6", "#B1B3C2"},
      {"Ice cream", "Three scoops", "#FDF0F5", "#F7B6CF", "#EE9EBD"},
      {"Colour", "Every colour at once", "#F8F1FC", "#E0C4F5", "#D0ADEE"},
      {"Fur", "Fluffy and warm", "#FAF2EA", "#E8CDB0", "#DDBB98"},
      {"Face", "It smiles back", "#FFF2E6", "#FFC999", "#F6B37B"},
  };
  Node modes = layer("SlimeModes");
  // The count is written out, so it has to match the number of rows here and the number of names.
  for (int i = 0; i < 12; ++i) modes.add(modeScene(i, looks[i]));
  return modes;
}

/// The menu layer's controllers: menu or demo at start, the demo sequencer and the mode choice.
Node menuShell() {
  Node n = layer("MenuShell");
  // These references reach into panels built by other functions. Nothing checks them while the
  // file is made, so renaming or moving a panel, the footer bar or the full-screen button's icon
  // means changing the path here too. The two glyph strings are for that icon, which is a text.
  n.comp("MenuManager", {{"loading", {{"ref", "Canvas/Loading"}}},
                         {"DemoSlime", {{"ref", "Canvas/DemoSlime"}}},
                         {"VideoPanel", {{"ref", "Canvas/VideoPanel"}}},
                         {"Menu", {{"ref", "Canvas/Menu"}}},
                         {"demoManager", {{"ref", "Canvas/MenuShell"}}},
                         {"FullScreen", utf8(kIconFullscreen)},
                         {"ExitFullScreen", utf8(0xE5D1)},
                         {"ButtonFS", {{"ref", "Canvas/Menu/MenuCard/FooterBar/FullScreenButton/Icon"}}},
                         {"FooterAnim", {{"ref", "Canvas/Menu/MenuCard/FooterBar"}}}});
  Json dots = Json::array();
  // Gives "Dot1" to "Dot5", the names under which menuPages creates them. There are as many dots
  // as entries in SlimeIndexes below.
  for (int i = 0; i < 5; ++i) dots.push_back({{"ref", "Canvas/SlimePlayPanel/Dots/Dot" + std::to_string(i + 1)}});
  n.comp("DemoManager", {{"GetStarted", {{"ref", "Canvas/DemoSlime/GetStartedButton"}}},
                         {"SlimeDemo", {{"ref", "Canvas/DemoSlime"}}},
                         {"BackButton", {{"ref", "Canvas/SlimePlayPanel/DemoBackButton"}}},
                         {"SlimePlayPanel", {{"ref", "Canvas/SlimePlayPanel"}}},
                         {"SlimeIndexes", Json::array({0, 3, 7, 12, 16})},
                         {"Dots", dots},
                         {"SlimeManager", {{"ref", kSlime}}}});
  Json modes = Json::array();
  for (const char* m : kModeNames) modes.push_back({{"ref", std::string("Canvas/SlimeModes/") + m}});
  // The mode references keep the order of kModeNames.
  n.comp("SlimeSelectionScript", {{"slimesModes", modes}, {"modesSlectionScreen", {{"ref", "Canvas/ModesScreen"}}}});
  return n;
}

/// The menu's video page, the demo overlay and closing page, the mode choice and the mode holders.
std::vector<Node> menuPages() {
  std::vector<Node> v;
  {
    Node d = dialog("VideoPanel", 900, 1100);
    d.comp("ManageVideoAudio", {{"MuteBTN", Json::array({{{"ref", "./MuteButton"}}})}, {"UnMuteBTN", Json::array({{{"ref", "./UnMuteButton"}}})}});
    d.comp("ShowObjectAfterDelay", {{"ObjectToShow", {{"ref", "./VideoCloseButton"}}}, {"delayInterval", 1.5}});
    // 550 is half the card's height of 1100, the upper edge that dialogHead expects.
    d.add(dialogHead(550, kIconVideoLibrary, "Slime videos"));
    d.add(shape("VideoFrame", centre(0, -40, 780, 440), {.color = kInk, .radius = 36}));
    d.add(icon("VideoPlayIcon", centre(0, -40, 200, 200), kIconPlay, 140, "#FFFFFFCC"));
    // This button and the next share one place, and the second starts hidden. They are a pair for
    // the two sound states, so just one should be visible at a time.
    d.add(button("MuteButton", centre(-110, -380, 140, 140), Style::Soft, Shape::Icon, kIconVolumeUp, "",
                 bind("Canvas/VideoPanel", "ManageVideoAudio", "MuteNow")));
    d.add(button("UnMuteButton", centre(-110, -380, 140, 140), Style::Soft, Shape::Icon, kIconVolumeOff, "",
                 bind("Canvas/VideoPanel", "ManageVideoAudio", "UnMuteNow")).hidden());
    d.add(button("VideoCloseButton", centre(110, -380, 140, 140), Style::Primary, Shape::Icon, kIconClose, "",
                 bind("Canvas/MenuShell", "MenuManager", "OnCrossAYS")));
    v.push_back(std::move(d));
  }
  {
    // The demo's closing page: a scrolling story that ends in the get-started button.
    Node page = shape("DemoSlime", fill(), {.color = kBackground});
    page.hidden();
    page.add(label("DemoTitle", at(0.5f, 1, 0, -170, 900, 100), "You're a slime pro!", {.size = 70, .bold = true, .wrap = false}));
    // Leaves 400 free at the top and 160 at the bottom of the screen whatever its height, and 40
    // at each side.
    Node scroll("DemoScroll", {0, 0, 1, 1, 0.5f, 0.5f, 0, -120, -80, -560});
    scroll.comp("ScrollView", {{"content", {{"ref", "./DemoContent"}}}, {"vertical", true},
                               {"onValueChanged", bind("Canvas/MenuShell", "DemoManager", "OnChangeValue", true)}});
    // Pivot and anchors are at the top, so the content hangs from the upper edge of the scroll
    // view. The height is fixed: four tips end 1200 below the top, and the remaining 300 lets the
    // last one be scrolled clear of the button over the lower end.
    Node content("DemoContent", {0, 1, 1, 1, 0.5f, 1, 0, 0, 0, 1500});
    struct Tip {
      char32_t ic;
      const char* text;
    };
    // Each tip is 260 high and the step is 300, so 40 stays between them. The upper edges lie at
    // -40, -340, -640 and -940.
    float y = -40;
    for (Tip t : {Tip{kIconTouch, "Press, poke and drag the slime with one or more fingers"},
                  Tip{kIconBubbles, "Pop the sticky bubbles for extra coins"},
                  Tip{kIconCoins, "Playing earns coins: unlock new slimes with them"},
                  Tip{kIconBrush, "Create your own slime: base, colour, sparkles and a name"}}) {
      Node tip = shape("Tip", at(0.5f, 1, 0, y, 920, 260, 0.5f, 1), {.color = kSurface, .radius = 48, .shadow = 20});
      tip.add(shape("TipDisc", at(0, 0.5f, 130, 0, 150, 150), {.color = kAccentSoft, .radius = 75}));
      tip.add(icon("TipIcon", at(0, 0.5f, 130, 0, 150, 150), t.ic, 84, kAccent));
      tip.add(label("TipText", {0, 0, 1, 1, 0.5f, 0.5f, 110, 0, -300, -40}, t.text, {.size = 40, .align = "Left"}));
      content.add(std::move(tip));
      y -= 300;
    }
    scroll.add(std::move(content));
    page.add(std::move(scroll));
    page.add(button("GetStartedButton", at(0.5f, 0, 0, 180, 840, 150), Style::Primary, Shape::Pill, kIconArrowForward, "Get started",
                    bind("Canvas/MenuShell", "MenuManager", "GetStarted")).hidden());
    v.push_back(std::move(page));
  }
  {
    // The demo overlay: back, next and the page dots.
    Node ov = layer("SlimePlayPanel");
    ov.hidden();
    // Starts hidden, as the demo opens on its first page and there is none to go back to.
    ov.add(button("DemoBackButton", at(0, 0, 140, 380, 150, 150), Style::Plain, Shape::Icon, kIconArrowBack, "",
                  bind("Canvas/MenuShell", "DemoManager", "LoadPreviousSlime")).hidden());
    ov.add(button("DemoNextButton", at(1, 0, -140, 380, 150, 150), Style::Primary, Shape::Icon, kIconArrowForward, "",
                  bind("Canvas/MenuShell", "DemoManager", "LoadNextSlime")));
    Node dots("Dots", at(0.5f, 0, 0, 380, 400, 60));
    for (int i = 0; i < 5; ++i) {
      // Named from 1 because the paths in menuShell count from 1. The centres run from -160 to 160
      // in steps of 80.
      Node d = shape("Dot" + std::to_string(i + 1), centre(-160.0f + 80.0f * i, 0, 40, 40), {.color = kGlass, .radius = 20, .shadow = 8});
      // The filled centre of a dot; hidden in each of them until one is marked as the current
      // page.
      d.add(shape("Mark", centre(0, 0, 24, 24), {.color = kAccent, .radius = 12}).hidden());
      dots.add(std::move(d));
    }
    ov.add(std::move(dots));
    v.push_back(std::move(ov));
  }
  {
    Node screen = shape("ModesScreen", fill(), {.color = kBackground});
    screen.hidden();
    screen.add(label("ModesTitle", at(0.5f, 1, 0, -170, 900, 100), "Choose a mode", {.size = 70, .bold = true, .wrap = false}));
    screen.add(button("ModesCloseButton", at(1, 1, -110, -110, 136, 136), Style::Plain, Shape::Icon, kIconClose, "",
                      bind("Canvas/MenuShell", "SlimeSelectionScript", "CloseModes")));
    Node grid("ModeGrid", {0, 1, 1, 1, 0.5f, 1, 0, -300, -80, 1400});
    // Three cells of 300 with two gaps of 30 make 960, which fits the 1000 the grid has on a 1080
    // wide screen. Twelve modes fill four rows, 1290 of the 1400 height.
    grid.comp("GridLayoutGroup", {{"cellSize", v2(300, 300)}, {"spacing", v2(30, 30)}, {"columns", 3}, {"childAlignment", "UpperCenter"}});
    struct Mode {
      const char* name;
      const char* text;
      const char* color;
    };
    for (Mode m : {Mode{"ClassicMode", "Classic", kAccentSoft}, Mode{"SatysfyingMode", "Satisfying", "#FFD9CC"},
                   Mode{"YakhiSlimeMode", "Yakhi", "#D7F2E9"}, Mode{"TextileSlimeMode", "Textile", "#E4E0F5"},
                   Mode{"BlueMode", "Blue", "#D6E7FC"}, Mode{"GreenSlimeMode", "Green", "#D3F1D8"},
                   Mode{"YellowSlimeMode", "Yellow", "#FFF1C2"}, Mode{"SilverSlimeMode", "Silver", "#E6E6EE"},
                   Mode{"IceCreamSlimeMode", "Ice cream", "#FCE0EC"}, Mode{"ColorSlimeMode", "Colour", "#F1DDFB"},
                   Mode{"FurSlimeMode", "Fur", "#F4E6D8"}, Mode{"FaceSlimeMode", "Face", "#FFE4C9"}}) {
      // The mode's name is also the name of the operation to call, so an entry here must match an
      // operation exactly. The position passed is of no consequence, as the grid places its cells.
      Node b = button(std::string(m.name) + "Button", centre(0, 0, 300, 300), Style::Plain, Shape::Tile, kIconBubbles, m.text,
                      bind("Canvas/MenuShell", "SlimeSelectionScript", m.name));
      // Component 1 is the plate's Image. Overwriting its colour here gives each tile its own tint
      // while the ink of the plain style stays.
      b.j["components"][1]["fields"]["color"] = m.color;
      grid.add(std::move(b));
    }
    screen.add(std::move(grid));
    v.push_back(std::move(screen));
  }
  {
    // One prepared little scene per mode, shown by the mode choice.
    v.push_back(modeScenes());
  }
  return v;
}

/// A grid entry template: the root's image shows the icon; overlays for the four display states.
Node entryTemplate(const std::string& name, float size) {
  // Sizes inside are fractions of the entry, so the template can be built at another size without
  // changes. At 300 the name plate is 260 x 60 and the "NEW" badge 102 x 42.
  Node e = shape(name, centre(0, 0, size, size), {.color = kSurface, .radius = 44, .shadow = 20, .raycast = true});
  e.comp("Button");
  const float s = size;
  Node plate = shape("LabelBackground", at(0.5f, 0, 0, s * 0.1f, s - 40, s * 0.2f, 0.5f, 0), {.color = kGlass, .radius = s * 0.1f});
  plate.hidden();
  plate.add(label("SlimeLabel", fill(10), "", {.size = s * 0.09f, .bold = true, .wrap = false}));
  e.add(std::move(plate));
  Node fresh = shape("NewPanel", at(0, 1, 24, -24, s * 0.34f, s * 0.14f, 0, 1), {.color = kPeach, .radius = s * 0.07f});
  fresh.hidden();
  fresh.add(label("NewText", fill(), "NEW", {.size = s * 0.08f, .color = kOnAccent, .bold = true, .wrap = false}));
  e.add(std::move(fresh));
  // Covers the whole entry, takes touches and has a Button of its own, so a press on a locked
  // entry lands here and not on the entry's button below. The available panel works the same way.
  Node locked = shape("LockedPanel", fill(), {.color = "#2D293FA6", .radius = 44, .raycast = true});
  locked.comp("Button");
  locked.hidden();
  locked.add(icon("LockIcon", centre(0, s * 0.12f, s * 0.3f, s * 0.3f), kIconLock, s * 0.22f, kOnAccent));
  // The coin and a price of up to "60,000" side by side, roughly centred.
  locked.add(icon("PriceCoin", centre(-s * 0.24f, -s * 0.12f, s * 0.14f, s * 0.14f), kIconCoins, s * 0.1f, kGold));
  // At 300 the coin covers -93 to -51 and the text -48 to 120. Left alignment keeps the first
  // digit next to the coin however long the price is.
  locked.add(label("PriceText", centre(s * 0.12f, -s * 0.12f, s * 0.56f, s * 0.14f), "0",
                   {.size = s * 0.1f, .color = kOnAccent, .bold = true, .align = "Left", .wrap = false}));
  // A progress bar, not a control: it is not interactable, so it has no handle, and it runs from 0
  // to 1.
  locked.add(slider("CreditSlider", at(0.5f, 0, 0, s * 0.12f, s * 0.7f, s * 0.06f), 0, 1, 0, false, false, Json::array(), kGold));
  e.add(std::move(locked));
  // Uses the names PriceCoin and PriceText again, as in the locked panel. They are told apart by
  // their parents, so look them up below the panel and not below the entry.
  Node avail = shape("AvailablePanel", fill(), {.color = "#7ED3B8B3", .radius = 44, .raycast = true});
  avail.comp("Button");
  avail.hidden();
  avail.add(icon("UnlockIcon", centre(0, s * 0.12f, s * 0.3f, s * 0.3f), kIconLockOpen, s * 0.22f, kOnAccent));
  avail.add(icon("PriceCoin", centre(-s * 0.24f, -s * 0.12f, s * 0.14f, s * 0.14f), kIconCoins, s * 0.1f, kGold));
  avail.add(label("PriceText", centre(s * 0.12f, -s * 0.12f, s * 0.56f, s * 0.14f), "0",
                  {.size = s * 0.1f, .color = kOnAccent, .bold = true, .align = "Left", .wrap = false}));
  e.add(std::move(avail));
  // Added last so that it is drawn over the panels that cover the entry and can still be reached.
  e.add(button("DeleteButton", at(1, 1, -s * 0.12f, -s * 0.12f, s * 0.18f, s * 0.18f), Style::Danger, Shape::Icon, kIconDelete, "").hidden());
  return e;
}

/// The selection screen: header, category tabs, the scrolling grid, the photo grid and the templates.
Node slimeSelectPanel() {
  Node p = shape("SlimeSelectPanel", fill(), {.color = kBackground});
  p.hidden();
  p.add(label("SelectTitle", at(0, 1, 210, -110, 520, 100, 0, 0.5f), "Choose a slime", {.size = 58, .bold = true, .align = "Left", .wrap = false}));
  p.add(withInterstitial(button("SelectCloseButton", at(0, 1, 110, -110, 136, 136), Style::Plain, Shape::Icon, kIconArrowBack, "",
                                bind(kSlime, "SlimeCollection", "HideSlimeSelection"))));
  p.add(banner("SelectBanner", true));
  // The reference in the argument names the page to open. It is a child of this panel, created
  // further down, so the path has to follow if either is renamed.
  p.add(button("PhotoListButton", at(1, 1, -110, -110, 136, 136), Style::Plain, Shape::Icon, kIconImage, "",
               bindArg(kSlime, "SlimeShell", "ShowPanel", {{"ref", "Canvas/SlimeSelectPanel/PhotoPage"}})));
  {
    Node train = button("TrainSlimeButton", at(1, 1, -270, -110, 136, 136), Style::Plain, Shape::Icon, kIconLockOpen, "",
                        bind(kSlime, "SlimeCollection", "OnTrainSlimeAvailableClick"));
    // Set on the corner of the button, 10 in from its top right, so that it sticks out over the
    // rim. The outline in the plate's colour separates the two.
    Node badge = shape("SlimeAvailBadge", at(1, 1, -10, -10, 64, 64), {.color = kDanger, .radius = 32, .outline = 4, .outlineColor = kSurface});
    badge.hidden();
    badge.add(label("SlimeAvailableCountText", fill(), "1", {.size = 34, .color = kOnAccent, .bold = true, .wrap = false}));
    train.add(std::move(badge));
    p.add(std::move(train));
  }
  // Category tabs in a sideways scroller.
  Node tabs("CategoryTabs", band(1, -240, 110, 0));
  tabs.comp("ScrollView", {{"content", {{"ref", "./SelectionRow"}}}, {"horizontal", true}, {"vertical", false}});
  Node row("SelectionRow", {0, 0, 0, 1, 0, 0.5f, 0, 0, 2060, 0});
  row.comp("GridLayoutGroup", {{"padding", Json::array({40, 40, 10, 10})}, {"cellSize", v2(210, 90)}, {"spacing", v2(20, 0)}, {"columns", 9}});
  for (const char* c : {"My Slimes", "New", "Classic", "Clear", "Fluffy", "Glitter", "Galaxy", "Fruity", "Cute"}) {
    std::string n = c;
    // Object names go without spaces while the caption and the argument keep them: "My Slimes"
    // becomes "CategoryMySlimes" but is passed on as "My Slimes".
    std::erase(n, ' ');
    row.add(button("Category" + n, centre(0, 0, 210, 90), Style::Plain, Shape::Pill, 0, c,
                   bindArg(kSlime, "SlimeCollection", "OnChangeCategory", c)));
  }
  tabs.add(std::move(row));
  p.add(std::move(tabs));
  // The grid: headers and the create button on rows of their own, entries three to a row (960 wide inside).
  Node scroll("SlimeScroll", {0, 0, 1, 1, 0.5f, 1, 0, -310, 0, -310});
  // The view hangs by its top edge 310 below the screen's top and reaches down to the bottom edge.
  // The category tabs end at 295, so 15 stays free between them.
  scroll.comp("ScrollView", {{"content", {{"ref", "./SlimeGrid"}}}, {"vertical", true}});
  Node grid("SlimeGrid", {0, 1, 1, 1, 0.5f, 1, 0, 0, 0, 400});
  // With 60 at each side of a 1080 wide screen, 960 is left: exactly three entries of 300 with two
  // gaps of 30. A header is 960 wide, and the create button's 720 leaves no room for an entry next
  // to it, so each of them gets a row. The 200 at the bottom lets the last row scroll clear of the
  // lower edge.
  grid.comp("VerticalLayoutGroup", {{"padding", Json::array({60, 60, 20, 200})}, {"spacing", 30}, {"childControlWidth", false},
                                    {"childAlignment", "UpperCenter"}, {"wrap", true}});
  // The height of 400 above is just a start; the fitter sets it to what the rows need, so the
  // scroll range follows the number of entries.
  grid.comp("ContentSizeFitter", {{"verticalFit", "PreferredSize"}});
  scroll.add(std::move(grid));
  p.add(std::move(scroll));
  // The photo slimes' grid, on its own page.
  Node photos = shape("PhotoPage", fill(), {.color = kBackground});
  photos.hidden();
  photos.add(label("PhotoTitle", at(0, 1, 210, -110, 520, 100, 0, 0.5f), "Photo slimes", {.size = 58, .bold = true, .align = "Left", .wrap = false}));
  // Icon and text for an empty page are written visible, and they come before the scroll view, so
  // photo entries are drawn over them.
  photos.add(icon("PhotoEmptyIcon", centre(0, 120, 200, 200), kIconImage, 160, kOutline));
  photos.add(label("PhotoEmptyText", centre(0, -40, 800, 120), "Photo slimes you make show up here", {.size = 40, .color = kInkSoft}));
  photos.add(button("PhotoCloseButton", at(0, 1, 110, -110, 136, 136), Style::Plain, Shape::Icon, kIconArrowBack, "",
                    bindArg(kSlime, "SlimeShell", "HidePanel", {{"ref", "Canvas/SlimeSelectPanel/PhotoPage"}})));
  Node pscroll("PhotoScroll", {0, 0, 1, 1, 0.5f, 1, 0, -220, 0, -220});
  pscroll.comp("ScrollView", {{"content", {{"ref", "./PhotoGrid"}}}, {"vertical", true}});
  Node pgrid("PhotoGrid", {0, 1, 1, 1, 0.5f, 1, 0, 0, 0, 400});
  pgrid.comp("GridLayoutGroup", {{"padding", Json::array({40, 40, 20, 200})}, {"cellSize", v2(300, 300)}, {"spacing", v2(30, 30)},
                                 {"columns", 3}, {"childAlignment", "UpperCenter"}});
  pgrid.comp("ContentSizeFitter", {{"verticalFit", "PreferredSize"}});
  pscroll.add(std::move(pgrid));
  photos.add(std::move(pscroll));
  p.add(std::move(photos));
  // Templates the grid builders copy; kept out of the grids, in a hidden holder.
  Node templates = layer("Templates");
  // Hiding the holder hides the templates in it, so each of them can stay active in itself and a
  // copy placed in a grid needs no extra step to show.
  templates.hidden();
  {
    Node header("SelectionHeader", centre(0, 0, 960, 110));
    // Left-aligned over the full 960, with a 4 high rule along the bottom edge below it.
    header.add(label("HeaderTitle", fill(), "Category", {.size = 50, .bold = true, .align = "Left", .wrap = false}));
    header.add(shape("HeaderRule", {0, 0, 1, 0, 0.5f, 0, 0, 0, 0, 4}, {.color = kOutline, .radius = 2}));
    templates.add(std::move(header));
  }
  templates.add(button("CreateButton", centre(0, 0, 720, 150), Style::Primary, Shape::Pill, kIconAdd, "Create a slime",
                       bind(kSlime, "SlimeCreate", "OnCreateStart")));
  templates.add(entryTemplate("ListButton", 300));
  // The same layout as for list entries, under a second name for the photo grid.
  templates.add(entryTemplate("ListPhoto", 300));
  p.add(std::move(templates));
  // The sticky-blue offer.
  Node train = dialog("TrainSelectSlimePanel", 880, 820);
  // Half of the card's 820 height.
  train.add(dialogHead(410, kIconLockOpen, "A slime for you"));
  train.add(label("TrainText", centre(0, -60, 740, 160), "Keep playing to unlock the sticky blue slime", {.size = 40, .color = kInkSoft}));
  train.add(button("TrainOkButton", centre(0, -280, 600, 140), Style::Primary, Shape::Pill, kIconCheck, "OK",
                   bindArg(kSlime, "SlimeShell", "HidePanel", {{"ref", "Canvas/SlimeSelectPanel/TrainSelectSlimePanel"}})));
  // Added last, so the dialog lies over the grids and the header of this screen.
  p.add(std::move(train));
  return p;
}

/// One base-slime choice: child 0 its picture, child 1 its name, child 2 the lock badge.
Node protoButton(const std::string& name, float x, const char* color, const std::string& text, bool locked) {
  Node b = shape("Proto" + name, centre(x, 0, 180, 250), {.color = kSurfaceAlt, .radius = 40, .raycast = true});
  // The argument is the bare base name, without the "Proto" prefix of the object's name.
  b.comp("Button", {{"onClick", bindArg(kSlime, "SlimeCreate", "OnCreateProto", name)}});
  b.add(shape("Picture", at(0.5f, 1, 0, -90, 130, 130), {.color = color, .radius = 65, .shadow = 10}));
  b.add(label("Label", at(0.5f, 0, 0, 44, 170, 56), text, {.size = 34, .bold = true, .wrap = false}));
  Node badge = shape("LockBadge", at(1, 1, -30, -30, 64, 64), {.color = kInk, .radius = 32});
  badge.add(icon("LockIcon", fill(), kIconLock, 40, kOnAccent));
  // An unlocked base keeps its badge, only hidden, so the child indices are the same for every
  // choice.
  if (!locked) badge.hidden();
  b.add(std::move(badge));
  return b;
}

/// A bottom sheet of the create workflow with a title.
Node sheet(const std::string& name, const std::string& title, float h) {
  // Its lower edge stands 170 above the bottom of the screen with 30 free at each side, so on a
  // 1080 wide screen it is 1020 wide. A taller sheet grows upwards.
  Node s = shape(name, band(0, 170, h, 30, 0), {.color = kSurface, .radius = 56, .shadow = 36, .raycast = true});
  s.hidden();
  s.add(label("SheetTitle", at(0.5f, 1, 0, -70, 900, 70), title, {.size = 50, .bold = true, .wrap = false}));
  return s;
}

/// The create workflow.
Node createPanel() {
  Node p = layer("CreatePanel");
  // The sheets inside start hidden too, so showing this panel alone brings up just the cancel
  // button; the step to show has to be activated as well.
  p.hidden();
  // The finished slime's label (first "LabelBackground" below this panel).
  Node plate = shape("LabelBackground", at(0.5f, 1, 0, -280, 640, 110), {.color = kGlass, .radius = 55, .shadow = 16});
  plate.hidden();
  plate.add(label("LabelText", fill(16), "", {.size = 50, .bold = true, .wrap = false}));
  p.add(std::move(plate));
  p.add(button("CreateCancelButton", at(0, 1, 110, -110, 136, 136), Style::Plain, Shape::Icon, kIconClose, "",
               bind(kSlime, "SlimeCreate", "OnCreateCancelAsk")));
  // Kept for the bowl's framing; start-up scales it to the screen's shape.
  p.add(layer("BowlBlockers"));
  {
    Node s = sheet("CreateProtoPanel", "Pick a base", 560);
    // Five choices of 180 at steps of 196 leave gaps of 16 and span -482 to 482 in a row 1000
    // wide.
    Node row("ProtoRow", at(0.5f, 1, 0, -290, 1000, 250));
    row.add(protoButton("Classic", -392, "#B8A8F0", "Classic", false));
    row.add(protoButton("Clear", -196, "#CFE8F7", "Clear", false));
    // The wrapper patches the picture and the component list of a finished choice, so protoButton
    // has to run first. The badge starts visible because these bases are locked.
    row.add(withVideoUnlock(protoButton("Fluffy", 0, "#FBD3E2", "Fluffy", true), "Textures/Slime_Fluffy"));
    row.add(withVideoUnlock(protoButton("Milky", 196, "#F4EFE6", "Milky", true), "Textures/Slime_Milky"));
    Node photo = button("GreenscreenButton", centre(392, 0, 180, 250), Style::Soft, Shape::Tile, kIconCamera, "Photo",
                        bind(kSlime, "PhotoSlimes", "OnCreateGreenscreen"));
    row.add(std::move(photo));
    s.add(std::move(row));
    p.add(std::move(s));
  }
  {
    Node s = sheet("CreateColorPanel", "Stir in a colour", 560);
    Node grid("Swatches", at(0.5f, 1, 0, -150, 920, 360, 0.5f, 1));
    // Four cells of 170 with gaps of 40 make 800 of the 920 width, and two rows with a gap of 20
    // fill the 360 height exactly.
    grid.comp("GridLayoutGroup", {{"cellSize", v2(170, 170)}, {"spacing", v2(40, 20)}, {"columns", 4}, {"childAlignment", "UpperCenter"}});
    struct Sw {
      const char* name;
      const char* color;
    };
    for (Sw sw : {Sw{"SwatchNone", "#FFFFFF"}, Sw{"SwatchPink", "#F7A1C4"}, Sw{"SwatchPurple", "#B18CF2"}, Sw{"SwatchBlue", "#7DB7F5"},
                  Sw{"SwatchMint", "#7ED3B8"}, Sw{"SwatchYellow", "#F9D86B"}, Sw{"SwatchOrange", "#FBA46B"}, Sw{"SwatchRed", "#EE6F6F"}}) {
      Node b = shape(sw.name, centre(0, 0, 170, 170), {.color = sw.color, .radius = 85, .shadow = 14, .outline = 4, .raycast = true});
      // The reference "." is the swatch itself, so the operation is handed the pressed object and
      // no list of colours has to be kept elsewhere.
      b.comp("Button", {{"onClick", bindArg(kSlime, "SlimeCreate", "OnCreateColor", {{"ref", "."}})}});
      // White alone would read as one more colour, so the first swatch gets a cross to mark it as
      // "no colour".
      if (std::string(sw.name) == "SwatchNone") b.add(icon("NoneIcon", fill(), kIconClose, 70, kInkSoft));
      grid.add(std::move(b));
    }
    s.add(std::move(grid));
    p.add(std::move(s));
  }
  {
    Node s = sheet("CreateChildrenPanel", "Add some sparkle", 700);
    Node grid("Kinds", at(0.5f, 1, 0, -150, 980, 380, 0.5f, 1));
    // Five cells of 172 with gaps of 20 make 940 of 980 across; the ten kinds fill two rows, 364
    // of 380.
    grid.comp("GridLayoutGroup", {{"cellSize", v2(172, 172)}, {"spacing", v2(20, 20)}, {"columns", 5}, {"childAlignment", "UpperCenter"}});
    struct K {
      const char* name;
      const char* text;
      char32_t ic;
    };
    // The first column serves as the object's name and as the argument, the second is the caption.
    // They differ where the kind's name would read badly, as with "Star3D" and "Big stars".
    for (K k : {K{"None", "None", kIconClose}, K{"Beads", "Beads", 0xE3EA}, K{"Hearts", "Hearts", kIconFavorite},
                K{"Stars", "Stars", kIconStar}, K{"Glitter", "Glitter", 0xE3E4}, K{"Pearls", "Pearls", 0xE3FA},
                K{"Sprinkles", "Sprinkles", 0xE3A5}, K{"FruitSlices", "Fruit", 0xE545}, K{"FoamBalls", "Foam", kIconBubbles},
                K{"Star3D", "Big stars", 0xE8D0}}) {
      // "No objects" is passed on as an empty string, while the button itself still needs a name
      // of its own.
      const std::string kind = std::string(k.name) == "None" ? "" : k.name;
      grid.add(button(std::string("Child") + k.name, centre(0, 0, 172, 172), Style::Soft, Shape::Tile, k.ic, k.text,
                      bindArg(kSlime, "SlimeCreate", "OnCreateChildren", kind)));
    }
    s.add(std::move(grid));
    s.add(label("AmountLabel", at(0, 0, 60, 90, 220, 60, 0, 0.5f), "Amount", {.size = 38, .color = kInkSoft, .bold = true, .align = "Left"}));
    // On a sheet 1020 wide the slider covers 340 to 940, clear of the label that ends at 280. It
    // takes whole numbers from 50 to 1000 and starts at 300.
    s.add(slider("ChildCountSlider", {0, 0, 1, 0, 0.5f, 0.5f, 130, 90, -420, 36}, 50, 1000, 300, true, true,
                 bind(kSlime, "SlimeCreate", "SetChildCount", true)));
    p.add(std::move(s));
  }
  {
    Node s = sheet("CreateLabelPanel", "Name your slime", 600);
    // Two separate bindings: the first fires when editing ends, the second on each change while
    // typing.
    s.add(inputField("LabelInput", at(0.5f, 1, 0, -200, 880, 120), "Type a name", bind(kSlime, "SlimeCreate", "OnChangeCreateLabel", true),
                     bind(kSlime, "SlimeCreate", "OnChangeLabelText", true)));
    s.add(label("DisplayText", at(0.5f, 1, 0, -320, 880, 70), "", {.size = 40, .color = kInkSoft, .wrap = false}));
    // Shares its place with the skip button below and calls the same operation. It starts hidden
    // because there is no name yet, and only one of the two should be visible.
    s.add(button("CreateLabelOkButton", at(0.5f, 0, 0, 110, 600, 140), Style::Primary, Shape::Pill, kIconCheck, "OK",
                 bind(kSlime, "SlimeCreate", "OnCreateLabelComplete")).hidden());
    s.add(button("CreateLabelSkipButton", at(0.5f, 0, 0, 110, 600, 140), Style::Soft, Shape::Pill, kIconArrowForward, "Skip",
                 bind(kSlime, "SlimeCreate", "OnCreateLabelComplete")));
    p.add(std::move(s));
  }
  {
    // The wrapper puts its component on the sheet itself, so the ad belongs to this panel being
    // shown and not to its button.
    Node s = withPanelInterstitial(sheet("CreateDonePanel", "Your slime is ready!", 420));
    s.add(button("CreateDoneButton", at(0.5f, 0, 0, 120, 700, 150), Style::Primary, Shape::Pill, kIconSave, "Save it",
                 bind(kSlime, "SlimeCreate", "OnCreateDone")));
    s.add(label("CreateDoneMessage", at(0.5f, 1, 0, -150, 900, 90), "", {.size = 34, .color = kDanger, .bold = true}).hidden());
    p.add(std::move(s));
  }
  {
    // Shown while a stir runs: its title, the progress of the stir and the ingredients.
    Node s = layer("StirSlimePanel");
    s.hidden();
    Node titles("Titles", at(0.5f, 1, 0, -430, 900, 100));
    // Three titles in one box, one for each kind of stir. The first starts visible, so exactly one
    // should be active at any time or the texts would lie over each other.
    titles.add(label("TextProto", fill(), "Stir the slime!", {.size = 58, .bold = true, .wrap = false}));
    titles.add(label("TextColor", fill(), "Stir in the colour!", {.size = 58, .bold = true, .wrap = false}).hidden());
    titles.add(label("TextChildren", fill(), "Stir in the sparkles!", {.size = 58, .bold = true, .wrap = false}).hidden());
    s.add(std::move(titles));
    Node ing = shape("StirIngredients", band(0, 200, 300, 40, 0), {.color = kGlass, .radius = 56, .shadow = 30});
    ing.add(shape("StirBackground", fill(18), {.color = kSurfaceAlt, .radius = 40}));
    // The bar ticks the recipe and fills the row of dots above the slime.
    Json onStir = bind(kSlime, "ManageStirIngredients", "OnValuechange", true);
    // One event calls two operations. bind returns an array, so [0] takes the binding out; pushing
    // the whole array would nest a list inside the list.
    onStir.push_back(bind(kSlime, "SlimeCollection", "SetProgressBar", true)[0]);
    // Driven by the program, not by touch: it has no handle. The marks below use the same band, so
    // their fractions refer to the same length as the bar.
    ing.add(slider("StirSlider", band(1, -60, 36, 70), 0, 1, 0, false, false, onStir));
    Node four("FourChild", band(1, -60, 36, 70));
    // Four marks at 0.2, 0.4, 0.6 and 0.8, which split the bar into five equal parts, for the
    // recipes with four ingredients.
    for (int i = 0; i < 4; ++i)
      four.add(shape("Mark" + std::to_string(i + 1), {0.2f * (i + 1), 0.5f, 0.2f * (i + 1), 0.5f, 0.5f, 0.5f, 0, 0, 16, 56}, {.color = kInk, .radius = 8}).hidden());
    ing.add(std::move(four));
    Node five("FiveChild", band(1, -60, 36, 70));
    five.hidden();
    // Five marks at 1/6 to 5/6, for the recipes with five ingredients. This set starts hidden, the
    // other one shown; the marks themselves are hidden in both.
    for (int i = 0; i < 5; ++i)
      five.add(shape("Mark" + std::to_string(i + 1), {i / 6.0f + 1 / 6.0f, 0.5f, i / 6.0f + 1 / 6.0f, 0.5f, 0.5f, 0.5f, 0, 0, 16, 56}, {.color = kInk, .radius = 8}).hidden());
    ing.add(std::move(five));
    Node pics("Ingredients", band(0, 30, 160, 60, 0));
    struct I {
      const char* name;
      char32_t ic;
      const char* color;
    };
    struct R {
      const char* base;
      std::vector<I> items;
    };
    const I glue{"Glue", kIconBubbles, "#D6E7FC"}, water{"Water", kIconBubbles, "#CFE8F7"}, activator{"Activator", kIconBrush, "#D3F1D8"},
        foam{"Foam", kIconBubbles, "#FCE0EC"}, lotion{"Lotion", kIconFavorite, "#FFF1C2"}, glitter{"Glitter", kIconStar, "#FFE7A3"},
        milk{"Milk", kIconFavorite, "#F4EFE6"};
    // The number of items decides which set of marks fits: Classic and Clear have four, Fluffy and
    // Milky five. The order in the list is the order in which they go in.
    for (const R& r : {R{"Classic", {glue, water, activator, glitter}}, R{"Clear", {glue, water, activator, water}},
                       R{"Fluffy", {glue, foam, water, lotion, activator}}, R{"Milky", {glue, milk, water, lotion, activator}}}) {
      // The suffix is the base name that the choice of the base passes on, so a recipe can be
      // found from it.
      Node row(std::string("Recipe") + r.base, fill());
      for (size_t k = 0; k < r.items.size(); ++k) {
        const I& in = r.items[k];
        // The position number is part of the name, which keeps it unique when an ingredient comes
        // twice: Clear has "Water2" and "Water4". The pictures of a recipe share one place and
        // start hidden, to be shown in turn.
        Node pic = shape(std::string(in.name) + std::to_string(k + 1), centre(-330, 0, 140, 140), {.color = in.color, .radius = 70, .shadow = 10});
        pic.hidden();
        pic.add(icon("Icon", fill(), in.ic, 72, kAccent));
        // Anchored to the picture's right edge, so it starts 20 beside it and is 420 wide although
        // the picture is just 140.
        pic.add(label("Name", {1, 0, 1, 1, 0, 0.5f, 20, 0, 420, 0}, in.name, {.size = 40, .bold = true, .align = "Left", .wrap = false}));
        // The bool starts the pulse and stops it again. It does not make the picture visible; that
        // is up to the object's active flag.
        pic.comp("Animator", {{"defaultState", "Idle"},
                              {"parameters", Json::array({{{"name", "Show"}, {"type", "bool"}}})},
                              {"states", Json::array({state("Idle", true, Json::array()), state("Shown", true, Json::array({pulse("", 1.15f, 0.8f)}))})},
                              {"transitions", Json::array({{{"from", "Idle"}, {"to", "Shown"}, {"bool", "Show"}, {"value", true}},
                                                           {{"from", "Shown"}, {"to", "Idle"}, {"bool", "Show"}, {"value", false}}})}});
        row.add(std::move(pic));
      }
      pics.add(std::move(row));
    }
    ing.add(std::move(pics));
    Node coins = shape("CoinsPill", at(1, 1, -120, 40, 200, 80), {.color = kSurface, .radius = 40, .shadow = 12});
    coins.add(icon("CoinIcon", at(0, 0.5f, 40, 0, 60, 60), kIconCoins, 48, kGold));
    coins.add(label("CoinsText", {0, 0, 1, 1, 0.5f, 0.5f, 30, 0, -70, 0}, "0", {.size = 40, .bold = true, .wrap = false}));
    ing.add(std::move(coins));
    // Must be added to this node: the button's binding names its target by a path through
    // "StirIngredients".
    ing.add(coinVideo());
    s.add(std::move(ing));
    // Progress dots of the stir.
    Node bar("ProgressBar", at(0.5f, 1, 0, -530, 660, 40));
    // Ten dots at steps of 66, from -297 to 297 and named "Step1" to "Step10". With their width of
    // 40 they take up 634 of the 660.
    for (int i = 0; i < 10; ++i)
      bar.add(shape("Step" + std::to_string(i + 1), centre(-297.0f + 66.0f * i, 0, 40, 40), {.color = kAccent, .radius = 20, .outline = 4, .outlineColor = kSurface}));
    s.add(std::move(bar));
    p.add(std::move(s));
  }
  {
    // The confirmation of the cancel button (its own panel: "SlimeQuitPanel" is the menu's).
    Node d = dialog("CreateQuitPanel", 900, 700);
    // 350 is half the card's height of 700.
    d.add(dialogHead(350, kIconClose, "Leave without saving?"));
    d.add(label("CreateQuitText", centre(0, -10, 760, 120), "Your slime so far will be lost", {.size = 40, .color = kInkSoft}));
    d.add(button("CreateQuitYesButton", centre(0, -160, 700, 130), Style::Danger, Shape::Pill, kIconClose, "Leave",
                 bind(kSlime, "SlimeCreate", "OnCreateCancel")));
    d.add(button("CreateQuitNoButton", centre(0, -290, 700, 110), Style::Soft, Shape::Pill, 0, "Keep making it",
                 bind(kSlime, "SlimeCreate", "OnCreateCancelKeep")));
    p.add(std::move(d));
  }
  return p;
}

/// The stir hint shown when a stir starts.
Node stirExample() {
  Node p = layer("CreateStirExamplePanel");
  p.hidden();
  Node card = shape("StirHintCard", at(0.5f, 1, 0, -640, 820, 120), {.color = kGlass, .radius = 60, .shadow = 20});
  card.add(label("StirHintText", fill(20), "Move your finger in circles to stir", {.size = 40, .bold = true, .wrap = false}));
  p.add(std::move(card));
  // The first key puts the hand at (0, 100), so the position given here is the centre of its path
  // and not where the movement starts.
  Node hand("StirHand", centre(0, -100, 220, 220));
  hand.add(icon("Hand", fill(), kIconTouch, 200, "#2D293FE6"));
  p.add(std::move(hand));
  // Four points at a distance of 200 from (0, -100): top, right, bottom and left, half a second
  // apart, then the top again. The hand goes round clockwise in 2 s and the loop closes without a
  // jump.
  p.comp("Animator", {{"defaultState", "Stir"},
                      {"states", Json::array({state("Stir", true, Json::array({track("StirHand", "position",
                                                                                    Json::array({key(0, v2(0, 100)), key(0.5f, v2(200, -100)), key(1.0f, v2(0, -300)),
                                                                                                 key(1.5f, v2(-200, -100)), key(2.0f, v2(0, 100))}))}))})}});
  return p;
}

std::vector<Node> createDialogs() {
  std::vector<Node> v;
  {
    Node d = dialog("GreenScreenOnboardPanel", 900, 900);
    d.add(dialogHead(450, kIconCamera, "Photo slime"));
    d.add(label("GreenScreenText", centre(0, -10, 760, 200), "Pick a photo and it becomes the texture of your slime",
                {.size = 40, .color = kInkSoft}));
    d.add(button("GreenScreenGoButton", centre(0, -240, 700, 140), Style::Primary, Shape::Pill, kIconCamera, "Pick a photo",
                 bind(kSlime, "PhotoSlimes", "OnGreenscreenLoad")));
    d.add(button("GreenScreenBackButton", centre(0, -380, 700, 110), Style::Soft, Shape::Pill, 0, "Back",
                 bind(kSlime, "PhotoSlimes", "OnGreenscreenCancel")));
    v.push_back(std::move(d));
  }
  {
    Node d = dialog("GamesPanel", 900, 960);
    d.add(dialogHead(480, kIconImage, "Slime from a photo"));
    d.add(label("GamesText", centre(0, 10, 760, 140), "Use the camera, or watch a short video to pick from the gallery",
                {.size = 40, .color = kInkSoft}));
    d.add(button("CameraButton", centre(-190, -250, 340, 240), Style::Primary, Shape::Tile, kIconCamera, "Camera",
                 bind(kSlime, "GamesManager", "TakePicture")));
    Node gallery = button("GalleryButton", centre(190, -250, 340, 240), Style::Soft, Shape::Tile, kIconImage, "Gallery",
                          bind(kSlime, "GamesManager", "RewardedAddOpenGallery"));
    // The badge and its icon mark that a video comes before the gallery. They are children of the
    // button but not raycast targets, so a press on them still counts for the button.
    gallery.add(shape("VideoBadge", at(1, 1, -30, -30, 70, 70), {.color = kPeach, .radius = 35}));
    gallery.add(icon("VideoBadgeIcon", at(1, 1, -30, -30, 70, 70), kIconVideo, 44, kOnAccent));
    d.add(std::move(gallery));
    // In the card's upper right corner: the card reaches 450 to the side and 480 up, the button
    // 415 and 445, so 35 stays free both ways.
    d.add(button("GamesCloseButton", centre(360, 390, 110, 110), Style::Soft, Shape::Icon, kIconClose, "",
                 bind(kSlime, "GamesManager", "HideGamesPanel")));
    v.push_back(std::move(d));
  }
  return v;
}

/// The picture picker (a grid of the pictures folder's thumbnails) and the photo error notice.
std::vector<Node> photoPanels() {
  std::vector<Node> v;
  {
    Node d = dialog("PhotoPickerPanel", 980, 1640);
    d.add(dialogHead(820, kIconImage, "Pick a photo"));
    d.add(button("PickerCloseButton", centre(400, 730, 110, 110), Style::Soft, Shape::Icon, kIconClose, ""));
    // Newest first, three to a row, scrolled by dragging.
    Node scroll("PickerScroll", centre(0, -110, 920, 1330));
    scroll.comp("ScrollView", {{"content", {{"ref", "./PickerGrid"}}}, {"vertical", true}});
    Node grid("PickerGrid", {0, 1, 1, 1, 0.5f, 1, 0, 0, 0, 400});
    // Three cells of 280 and two gaps of 30 make 900, exactly the 920 of the view less 10 padding
    // at each side.
    grid.comp("GridLayoutGroup", {{"padding", Json::array({10, 10, 10, 40})}, {"cellSize", v2(280, 280)}, {"spacing", v2(30, 30)},
                                  {"columns", 3}, {"childAlignment", "UpperCenter"}});
    grid.comp("ContentSizeFitter", {{"verticalFit", "PreferredSize"}});
    scroll.add(std::move(grid));
    d.add(std::move(scroll));
    d.add(label("PickerNoteText", centre(0, 300, 820, 200), "", {.size = 38, .color = kInkSoft}).hidden());
    // One entry per picture; the thumbnail arrives when it is decoded.
    Node entry = shape("PickerEntry", centre(0, 0, 280, 280), {.color = kSurfaceAlt, .radius = 28, .raycast = true});
    entry.comp("Button");
    entry.add(icon("PickerEntryIcon", fill(), kIconImage, 90, kOutline));
    // Fully transparent and drawn over the placeholder icon, so the icon shows through until there
    // is a picture to put here.
    entry.add(shape("Thumbnail", fill(10), {.color = "#FFFFFF00", .radius = 20}));
    // This entry is a template. It sits beside the grid and not in it, so it takes up no cell, and
    // a copy has to be activated.
    entry.hidden();
    d.add(std::move(entry));
    v.push_back(std::move(d));
  }
  {
    Node d = dialog("PhotoErrorPanel", 860, 700);
    // The danger colour tints the icon only; the disc behind it keeps the soft accent.
    d.add(dialogHead(350, kIconImage, "That photo didn't work", kDanger));
    d.add(label("PhotoErrorText", centre(0, -30, 740, 160), "", {.size = 40, .color = kInkSoft}));
    d.add(button("PhotoErrorOkButton", centre(0, -230, 560, 130), Style::Primary, Shape::Pill, kIconCheck, "OK",
                 bind(kSlime, "PhotoSlimes", "OnPhotoErrorClose")));
    v.push_back(std::move(d));
  }
  return v;
}

/// The share page and its first-time hint.
std::vector<Node> sharePanels() {
  std::vector<Node> v;
  Node p = shape("SharePanel", fill(), {.color = kBackground});
  p.hidden();
  p.add(label("ShareTitle", at(0.5f, 1, 0, -110, 700, 100), "Share your slime", {.size = 64, .bold = true, .wrap = false}));
  p.add(button("ShareCloseButton", at(0, 1, 110, -110, 136, 136), Style::Plain, Shape::Icon, kIconClose, "",
               bind(kSlime, "Slimer", "OnShareClose")));
  // The frame is 60 larger than the picture on the same centre, which leaves a white border of 30.
  p.add(shape("ShareFrame", centre(0, 160, 860, 860), {.color = kSurface, .radius = 56, .shadow = 36}));
  p.add(shape("ShareImage", centre(0, 160, 800, 800), {.color = kSurface, .radius = 36}));
  p.add(label("ShareStatus", at(0.5f, 0, 0, 600, 900, 70), "", {.size = 40, .color = kInkSoft, .bold = true, .wrap = false}));
  // Desktop share targets; the argument names the target for the share service.
  struct S {
    const char* name;
    const char* text;
    const char* target;
    char32_t ic;
    const char* color;
    float x;
  };
  for (S s : {S{"ShareSaveButton", "Save", "SaveToDevice", kIconSave, kMint, -300},
              S{"ShareCopyButton", "Copy", "Copy", 0xE14D, kSky, 0},
              S{"ShareOpenButton", "Open", "Open", kIconFolder, kAccent, 300}}) {
    // Built with the primary style for its white ink; the plate's own colour is set just below.
    Node b = button(s.name, at(0.5f, 0, s.x, 320, 260, 200), Style::Primary, Shape::Tile, s.ic, s.text,
                    bindArg(kSlime, "Slimer", "OnShareRecording", s.target));
    // Index 1 is the Image that button has added through shape.
    b.j["components"][1]["fields"]["color"] = s.color;
    p.add(std::move(b));
  }
  v.push_back(std::move(p));
  // A separate panel next to the share page, not a part of it, so the hint can appear while the
  // page is closed.
  Node hint = layer("ShareOnboardPanel");
  hint.hidden();
  Node card = shape("ShareHintCard", at(0.5f, 0, 0, 430, 900, 130), {.color = kInk, .radius = 40, .shadow = 20});
  card.add(icon("ShareHintIcon", at(0, 0.5f, 70, 0, 90, 90), kIconShare, 56, kOnAccent));
  card.add(label("ShareHintText", {0, 0, 1, 1, 0.5f, 0.5f, 40, 0, -160, 0}, "Your recording is ready to share",
                 {.size = 36, .color = kOnAccent, .bold = true, .wrap = false}));
  hint.add(std::move(card));
  v.push_back(std::move(hint));
  return v;
}

/// The confirmation of a saved screenshot, with a button that shows the file.
Node screenShotToast() {
  Node t = layer("ScreenShotToast");
  t.hidden();
  Node card = shape("ScreenShotToastCard", at(0.5f, 0, 0, 420, 940, 140), {.color = kInk, .radius = 44, .shadow = 20});
  card.add(icon("ScreenShotToastIcon", at(0, 0.5f, 76, 0, 90, 90), kIconImage, 56, kOnAccent));
  // On the 940 wide card the text runs from 160 to 700, between the icon, whose box ends at 121,
  // and the button, which begins at 720.
  card.add(label("ScreenShotToastText", {0, 0, 1, 1, 0.5f, 0.5f, -40, 0, -400, 0}, "Screenshot saved",
                 {.size = 34, .color = kOnAccent, .bold = true, .align = "Left", .wrap = false}));
  Node show = button("ScreenShotShowButton", at(1, 0.5f, -120, 0, 200, 96), Style::Mint, Shape::Pill, 0, "Show",
                     bind(kSlime, "GeneralScript", "OnShowScreenShot"));
  card.add(std::move(show));
  t.add(std::move(card));
  return t;
}

/// The locked, available and delete dialogs of a grid entry.
std::vector<Node> slimeDialogs() {
  std::vector<Node> v;
  {
    Node d = dialog("SlimeLockedPanel", 880, 900);
    d.add(dialogHead(450, kIconLock, "Locked slime"));
    d.add(icon("PriceCoin", centre(-130, -20, 90, 90), kIconCoins, 72, kGold));
    d.add(label("PriceText", centre(110, -20, 360, 90), "0", {.size = 64, .bold = true, .align = "Left", .wrap = false}));
    // The same kind of read-only bar as in a grid entry, under the same name.
    d.add(slider("CreditSlider", centre(0, -140, 680, 40), 0, 1, 0, false, false, Json::array(), kGold));
    d.add(label("LockedHint", centre(0, -230, 740, 70), "Keep playing to earn coins", {.size = 38, .color = kInkSoft, .wrap = false}));
    d.add(button("LockedCloseButton", centre(0, -350, 600, 130), Style::Primary, Shape::Pill, kIconCheck, "OK",
                 bind(kSlime, "SlimeCollection", "OnLockedPanelClose")));
    d.add(banner("LockedBanner", false));
    v.push_back(std::move(d));
  }
  {
    Node d = dialog("SlimeAvailablePanel", 880, 1080);
    // No dialogHead here: the picture of the slime takes the place of the disc, so the title moves
    // up to 440 on a card that ends at 540.
    d.add(label("AvailableTitle", centre(0, 440, 760, 80), "Unlock this slime?", {.size = 54, .bold = true, .wrap = false}));
    d.add(shape("AvailableImage", centre(0, 140, 420, 420), {.color = kSurfaceAlt, .radius = 44, .shadow = 16}));
    d.add(icon("PriceCoin", centre(-130, -150, 90, 90), kIconCoins, 72, kGold));
    d.add(label("PriceText", centre(110, -150, 360, 90), "0", {.size = 64, .bold = true, .align = "Left", .wrap = false}));
    d.add(button("BuyButton", centre(0, -290, 640, 140), Style::Mint, Shape::Pill, kIconLockOpen, "Unlock"));
    d.add(button("AvailableCloseButton", centre(0, -430, 640, 100), Style::Soft, Shape::Pill, 0, "Not now",
                 bind(kSlime, "SlimeCollection", "OnAvailablePanelClose")));
    v.push_back(std::move(d));
  }
  {
    Node d = dialog("SlimeDeletePanel", 880, 1000);
    d.add(label("DeleteTitle", centre(0, 400, 760, 80), "Delete this slime?", {.size = 54, .bold = true, .wrap = false}));
    d.add(shape("DeleteImage", centre(0, 110, 400, 400), {.color = kSurfaceAlt, .radius = 44, .shadow = 16}));
    d.add(button("YesButton", centre(-190, -260, 360, 140), Style::Danger, Shape::Pill, kIconDelete, "Delete"));
    d.add(button("NoButton", centre(190, -260, 360, 140), Style::Soft, Shape::Pill, 0, "Keep",
                 bind(kSlime, "SlimeCollection", "OnDeleteDecline")));
    v.push_back(std::move(d));
  }
  return v;
}

/// The rating dialog: the star page, the feedback page and the thanks page.
Node ratePanel() {
  Node d = dialog("RatePanel", 920, 1000);
  // The three pages are full-size layers in one dialog and share its card. This one starts visible
  // and the other two hidden, so changing the page means hiding one and showing another.
  Node stars = layer("RateStarPanel");
  stars.add(dialogHead(500, kIconThumbUp, "Enjoying the slimes?"));
  stars.add(label("RateText", centre(0, 140, 760, 70), "Tap a star to rate", {.size = 40, .color = kInkSoft, .wrap = false}));
  Node row("RateStars", centre(0, 0, 800, 150));
  for (int i = 0; i < 5; ++i) {
    Node star("Star" + std::to_string(i + 1), centre(-320.0f + 160.0f * i, 0, 150, 150));
    // The star's own image is transparent but takes touches, which makes the whole 150 x 150
    // square sensitive and not just the glyph.
    star.comp("Image", {{"color", "#FFFFFF00"}, {"raycastTarget", true}});
    // White, so that the button's state colours below come out as they are given when they tint
    // it.
    star.add(icon("Icon", fill(), kIconStar, 130, "#FFFFFF"));
    // The tint goes to the icon and not to the button's own image, which is invisible. Stars count
    // from 1, so the operation receives 1 to 5.
    star.comp("Button", {{"onClick", bindArg(kSlime, "SlimeShell", "OnRate", i + 1)},
                         {"targetGraphic", {{"ref", "./Icon"}}},
                         {"normalColor", "#D8D3EA"},
                         {"highlightedColor", kGold},
                         {"pressedColor", "#E0A82E"},
                         {"disabledColor", "#D8D3EA"}});
    row.add(std::move(star));
  }
  stars.add(std::move(row));
  Node done = button("RateDoneButton", centre(0, -200, 640, 140), Style::Primary, Shape::Pill, kIconCheck, "Rate",
                     bind(kSlime, "SlimeShell", "OnRateDone"));
  // Component 2 is the Button, whose fields already hold the handler; this adds to them. The
  // button starts disabled because no star has been chosen yet.
  done.j["components"][2]["fields"]["interactable"] = false;
  stars.add(std::move(done));
  stars.add(button("RateLaterButton", centre(-170, -350, 300, 100), Style::Soft, Shape::Pill, 0, "Later",
                   bind(kSlime, "SlimeShell", "OnRateLater")));
  stars.add(button("RateFeedbackLink", centre(170, -350, 300, 100), Style::Soft, Shape::Pill, 0, "Feedback",
                   bind(kSlime, "SlimeShell", "OnRateFeedbackPage")));
  d.add(std::move(stars));
  Node fb = layer("RateFeedbackPanel");
  fb.hidden();
  fb.add(dialogHead(500, kIconEdit, "Tell us more"));
  fb.add(inputField("FeedbackInput", centre(0, 40, 780, 120), "What could be better?"));
  fb.add(button("FeedbackSendButton", centre(0, -200, 640, 140), Style::Primary, Shape::Pill, kIconSend, "Send",
                bind(kSlime, "SlimeShell", "OnRateFeedback")));
  fb.add(button("FeedbackBackButton", centre(0, -350, 300, 100), Style::Soft, Shape::Pill, 0, "Later",
                bind(kSlime, "SlimeShell", "OnRateLater")));
  d.add(std::move(fb));
  Node thanks = layer("RateThanksPanel");
  thanks.hidden();
  // Both references are relative to this page, so the two holders below have to stay its direct
  // children.
  thanks.comp("RateAnimationHandler", {{"RealStars", {{"ref", "./RealStars"}}}, {"StarParticles", {{"ref", "./StarParticles"}}}});
  thanks.add(label("ThanksTitle", centre(0, 280, 760, 90), "Thank you!", {.size = 64, .bold = true, .wrap = false}));
  Node real("RealStars", centre(0, 60, 800, 150));
  Node particles("StarParticles", centre(0, 60, 800, 150));
  for (int i = 0; i < 5; ++i) {
    real.add(icon("Star" + std::to_string(i + 1), centre(-320.0f + 160.0f * i, 0, 150, 150), kIconStar, 130, kGold));
    // A sparkle for each star at the same place, hidden until it is wanted; its glow is 170 wide,
    // so it shows around the 130 star.
    Node spark("Sparkle" + std::to_string(i + 1), centre(-320.0f + 160.0f * i, 0, 150, 150));
    spark.add(shape("Glow", centre(0, 0, 170, 170), {.color = "#F6B93B40", .radius = 85}));
    particles.add(std::move(spark.hidden()));
  }
  // Added before the stars, so the glow lies behind them.
  thanks.add(std::move(particles));
  thanks.add(std::move(real));
  thanks.add(label("ThanksText", centre(0, -120, 760, 120), "Your rating helps other slime fans find us", {.size = 40, .color = kInkSoft}));
  thanks.add(button("ThanksCloseButton", centre(0, -300, 600, 130), Style::Primary, Shape::Pill, kIconCheck, "OK",
                    bind(kSlime, "SlimeShell", "OnRateLater")));
  d.add(std::move(thanks));
  return d;
}

/// The settings panel, the video notice and the quit confirmation.
std::vector<Node> shellDialogs() {
  std::vector<Node> v;
  {
    Node d = dialog("SettingsPanel", 940, 1600);
    const char* self = "Canvas/SettingsPanel";
    // The component sits on the panel itself, so "./" paths lead to its children while the others
    // name panels elsewhere on the canvas. "./QualityButton/Label" is the child that button
    // creates for a pill; without a caption of that name the quality text would have nowhere to
    // go.
    d.comp("SettingManager", {{"on", {{"ref", "./SoundButton/SoundOn"}}},
                              {"off", {{"ref", "./SoundButton/SoundOff"}}},
                              {"VideoNotAvailable", {{"ref", "Canvas/VideoNotAvailable"}}},
                              {"onBoardpanel", {{"ref", "Canvas/OnboardPanel"}}},
                              {"playPanel", {{"ref", "Canvas/RecPanel"}}},
                              {"qualityText", {{"ref", "./QualityButton/Label"}}},
                              {"privacyPolicyUrl", "https://slime-studio.example/privacy"},
                              {"storeDetailsPrefix", "https://slime-studio.example/apps/details?id="},
                              {"packageId", "com.example.slimestudio"}});
    d.comp("HandleVibration", {{"VibText", {{"ref", "./VibText"}}}});
    d.add(label("Title", centre(0, 700, 700, 90), "Settings", {.size = 60, .bold = true, .wrap = false}));
    d.add(button("SettingsCloseButton", centre(380, 700, 110, 110), Style::Soft, Shape::Icon, kIconClose, "",
                 bind(self, "SettingManager", "Hide")));
    // Builds the left part of a settings row: a disc, its icon and a caption that starts at x =
    // -270. The prefix keeps the names apart, as the parts of all rows are direct children of the
    // panel.
    auto rowLabel = [](const std::string& name, float y, char32_t ic, const std::string& text) {
      std::vector<Node> r;
      r.push_back(shape(name + "Disc", centre(-340, y, 100, 100), {.color = kAccentSoft, .radius = 50}));
      r.push_back(icon(name + "Icon", centre(-340, y, 100, 100), ic, 60, kAccent));
      r.push_back(label(name + "Label", at(0.5f, 0.5f, -270, y, 420, 80, 0, 0.5f), text, {.size = 42, .bold = true, .align = "Left", .wrap = false}));
      return r;
    };
    d.add(rowLabel("Sound", 470, kIconVolumeUp, "Sound"));
    Node sound = button("SoundButton", centre(300, 470, 200, 110), Style::Soft, Shape::Pill, 0, "",
                        bind(self, "SettingManager", "AudioStatus"));
    // Two icons in one place for the two states, with "SoundOff" hidden at first. The manager
    // above refers to them by these names.
    sound.add(icon("SoundOn", fill(), kIconVolumeUp, 56, kAccent));
    sound.add(icon("SoundOff", fill(), kIconVolumeOff, 56, kInkSoft).hidden());
    d.add(std::move(sound));
    d.add(rowLabel("Vibration", 320, kIconVibration, "Vibration"));
    d.add(label("VibText", centre(300, 320, 200, 80), "10", {.size = 42, .bold = true, .wrap = false}));
    // The starting value of 10 matches the text in "VibText" above; change both together.
    d.add(slider("VibrationSlider", centre(0, 220, 760, 36), 0, 100, 10, true, true,
                 bind(self, "HandleVibration", "OnSliderValuChange", true)));
    Node vibrate = button("VibrateButton", centre(0, 100, 520, 110), Style::Soft, Shape::Pill, kIconVibration, "Hold to feel");
    // Press and release are bound separately, so the vibration can last as long as the button is
    // held. The button was made without a handler and has no fields yet, so the assignment creates
    // them; on a button with onClick it would throw that away.
    vibrate.j["components"][2]["fields"] = {{"onPointerDown", bind(self, "HandleVibration", "DownNow")},
                                            {"onPointerUp", bind(self, "HandleVibration", "UpNow")}};
    d.add(std::move(vibrate));
    d.add(rowLabel("Squish", -30, kIconTouch, "Squish speed"));
    // Not limited to whole numbers: the range is 0.3 to 1.5 with 1 in the middle ground as the
    // start.
    d.add(slider("SquishSlider", centre(0, -130, 760, 36), 0.3f, 1.5f, 1, false, true, bind(kSlime, "Slimer", "OnSquishChange", true)));
    // Ours: the render quality (multisampling and render scale of the slime).
    d.add(rowLabel("Quality", -260, kIconImage, "Picture quality"));
    d.add(button("QualityButton", centre(300, -260, 200, 110), Style::Soft, Shape::Pill, 0, "High",
                 bind(self, "SettingManager", "ToggleRenderQuality")));
    d.add(button("RateButton", centre(-220, -410, 400, 120), Style::Soft, Shape::Pill, kIconStar, "Rate us",
                 bind(self, "SettingManager", "RateGame")));
    d.add(button("PrivacyButton", centre(220, -410, 400, 120), Style::Soft, Shape::Pill, kIconPolicy, "Privacy",
                 bind(self, "SettingManager", "Policy")));
    d.add(button("HomeButton", centre(-220, -560, 400, 120), Style::Soft, Shape::Pill, kIconHome, "Start",
                 bind(self, "SettingManager", "Home")));
    d.add(button("QuitGameButton", centre(220, -560, 400, 120), Style::Soft, Shape::Pill, kIconExit, "Quit",
                 bind(self, "SettingManager", "QuitGame")));
    d.add(label("VersionText", centre(0, -710, 700, 50), "Slime Studio", {.size = 30, .color = kInkSoft, .wrap = false}));
    v.push_back(std::move(d));
  }
  {
    Node d = dialog("VideoNotAvailable", 820, 700);
    d.add(dialogHead(350, kIconVideo, "No video right now"));
    d.add(label("NoticeText", centre(0, -20, 700, 120), "Please try again in a little while", {.size = 40, .color = kInkSoft}));
    d.add(button("NoticeOkButton", centre(0, -220, 560, 130), Style::Primary, Shape::Pill, kIconCheck, "OK",
                 bind("Canvas/SettingsPanel", "SettingManager", "HideVideoNotAvailable")));
    v.push_back(std::move(d));
  }
  {
    Node d = dialog("SlimeQuitPanel", 860, 760);
    d.add(dialogHead(380, kIconHome, "Back to the menu?"));
    d.add(label("QuitText", centre(0, -20, 720, 100), "Your slime will wait for you", {.size = 40, .color = kInkSoft, .wrap = false}));
    d.add(button("QuitHomeButton", centre(-190, -230, 360, 140), Style::Primary, Shape::Pill, kIconHome, "Menu",
                 bind(kSlime, "SlimeShell", "Home")));
    d.add(button("QuitStayButton", centre(190, -230, 360, 140), Style::Soft, Shape::Pill, 0, "Stay",
                 bind(kSlime, "SlimeShell", "SlimeQuitStay")));
    v.push_back(std::move(d));
  }
  return v;
}

/// A plate at the top that says the saved progress could not be read or is not being saved;
/// the app fills in its text and shows it. It lets touches through to the slime.
Node storageBanner() {
  // Its centre is 505 below the top edge, so it covers 395 to 615 and leaves 70 free at each side.
  Node n = shape("StorageBanner", band(1, -505, 220, 70), {.color = kGlass, .radius = 40, .shadow = 18});
  n.hidden();
  n.add(shape("StorageBannerDisc", at(0, 0.5f, 95, 0, 96, 96), {.color = kPeach, .radius = 48}));
  n.add(icon("StorageBannerIcon", at(0, 0.5f, 95, 0, 96, 96), kIconSave, 56, kInk));
  // Runs from 170 after the left edge, past the disc that ends at 143, to 30 before the right one.
  // Wrapping stays on because the message can take several lines.
  n.add(label("StorageBannerText", {0, 0, 1, 1, 0.5f, 0.5f, 70, 0, -200, -30}, "",
              {.size = 34, .color = kInk, .align = "Left"}));
  return n;
}

/// The authoring save panel (Tab), the wait cover and the loading cover.
std::vector<Node> covers() {
  std::vector<Node> v;
  {
    // The card is raised by 200 and so reaches from -150 to 550. The content below is still placed
    // from the screen centre, which is why its positions look high.
    Node d = dialog("SavePanel", 900, 700, 200);
    d.add(label("Title", centre(0, 470, 700, 80), "Save slime (authoring)", {.size = 48, .bold = true, .wrap = false}));
    d.add(inputField("FileNameInput", centre(0, 330, 780, 120), "File name"));
    d.add(button("SaveButton", centre(-200, 140, 360, 130), Style::Primary, Shape::Pill, kIconSave, "Save",
                 bind(kSlime, "SlimeCollection", "OnSave")));
    d.add(button("LoadButton", centre(200, 140, 360, 130), Style::Soft, Shape::Pill, kIconFolder, "Load",
                 bind(kSlime, "SlimeCollection", "OnLoad")));
    v.push_back(std::move(d));
  }
  {
    Node w = shape("WaitPanel", fill(), {.color = kDim});
    w.hidden();
    Node card = shape("WaitCard", centre(0, 0, 560, 360), {.color = kSurface, .radius = 56, .shadow = 40});
    card.add(icon("WaitIcon", at(0.5f, 1, 0, -120, 140, 140), kIconHourglass, 110, kAccent));
    card.add(label("WaitText", at(0.5f, 0, 0, 80, 480, 70), "Just a moment...", {.size = 42, .bold = true, .wrap = false}));
    w.add(std::move(card));
    // The path leads through the card to the icon, so the card itself stays still. Half a turn
    // takes 1.2 s and the equal key at 1.5 s adds a rest of 0.3 s before the loop starts over.
    w.comp("Animator", {{"defaultState", "Spin"},
                        {"states", Json::array({state("Spin", true, Json::array({track("WaitCard/WaitIcon", "rotation",
                                                                                     Json::array({key(0, Json::array({0})), key(1.2f, Json::array({-180})),
                                                                                                  key(1.5f, Json::array({-180}))}))}))})}});
    v.push_back(std::move(w));
  }
  {
    // "Canvas/Loading" is the path the menu manager refers to, so it has to stay a direct child of
    // the canvas under this name.
    Node l = shape("Loading", fill(), {.color = kBackground});
    l.hidden();
    l.add(shape("LoadingDisc", centre(0, 80, 220, 220), {.color = kAccentSoft, .radius = 110}));
    l.add(icon("LoadingIcon", centre(0, 80, 220, 220), kIconBubbles, 130, kAccent));
    l.add(label("LoadingText", centre(0, -110, 700, 80), "Loading...", {.size = 48, .color = kInkSoft, .bold = true, .wrap = false}));
    // Only the disc breathes; the icon is its sibling and keeps its size.
    l.comp("Animator", {{"defaultState", "Breathe"}, {"states", Json::array({state("Breathe", true, Json::array({pulse("LoadingDisc", 1.1f, 1.2f)}))})}});
    v.push_back(std::move(l));
  }
  return v;
}

}  // namespace

Json playCanvas() {
  Node c("Canvas", fill());
  // Drops the RectTransform that the constructor has put in, so that the root lists its Canvas
  // first and then a RectTransform without values.
  c.j["components"] = Json::array();
  // Every position and size in these functions is in units of this 1080 x 1920 screen. The match
  // of 0.5 weighs width and height equally when scaling, so on another shape of screen the canvas
  // is not exactly 1080 wide; that is why wide parts are stretched with margins.
  c.comp("Canvas", {{"sortOrder", 0}, {"referenceResolution", v2(1080, 1920)}, {"matchWidthOrHeight", 0.5}});
  c.comp("RectTransform");
  // Draw order is child order: the play view first, dialogs and covers last.
  c.add(recPanel());
  // Each panel is added directly to the root, since bindings and references name them as "Canvas/"
  // and the panel's name. Wrapping one in a container would break those paths.
  c.add(infoPanel());
  c.add(onboardPanel());
  c.add(menuShell());
  c.add(menu());
  c.add(menuPages());
  c.add(createPanel());
  c.add(stirExample());
  c.add(slimeSelectPanel());
  c.add(createDialogs());
  c.add(photoPanels());
  c.add(sharePanels());
  c.add(screenShotToast());
  c.add(slimeDialogs());
  c.add(ratePanel());
  c.add(shellDialogs());
  c.add(storageBanner());
  // Last, so the wait and loading covers lie over everything else, open dialogs included.
  c.add(covers());
  return c.j;
}

// Built like the play canvas but as a tree of its own, with sort order 10 against 0, so it ranks
// above it.
Json recordCutoutCanvas() {
  Node c("RecordCutoutCanvas", fill());
  c.j["components"] = Json::array();
  c.comp("Canvas", {{"sortOrder", 10}, {"referenceResolution", v2(1080, 1920)}, {"matchWidthOrHeight", 0.5}});
  c.comp("RectTransform");
  // The frame of a recording (400 x 400): the captured picture, the finger marks over it and the
  // corner borders. Kept hidden; recordings draw it off screen.
  Node frames("RecordFrames", centre(0, 0, 800, 800));
  frames.hidden();
  frames.add(shape("ScreenCap", fill(), {.color = kSurface, .radius = 40}));
  // The finger mark is a holder with the visible disc as its child, so moving the holder moves the
  // mark.
  Node finger("RecordFinger", centre(0, 0, 120, 120));
  finger.add(shape("Mark", fill(), {.color = "#FFFFFF80", .radius = 60, .outline = 6, .outlineColor = kSurface}));
  frames.add(std::move(finger));
  Node poke("RecordFingerPoke", centre(0, 0, 90, 90));
  poke.add(shape("Mark", fill(), {.color = "#7D64E299", .radius = 45}));
  // Starts hidden, unlike the finger mark above.
  frames.add(std::move(poke.hidden()));
  // The pivot is the top right corner too, so the holder and the bars in it sit flush in the
  // frame's corner. Two bars of 120 x 14 share that corner and form an angle.
  Node tr("RecordBorderTR", at(1, 1, 0, 0, 120, 120, 1, 1));
  tr.add(shape("Top", at(1, 1, 0, 0, 120, 14, 1, 1), {.color = kAccent, .radius = 7}));
  tr.add(shape("Right", at(1, 1, 0, 0, 14, 120, 1, 1), {.color = kAccent, .radius = 7}));
  frames.add(std::move(tr));
  // The same angle turned to the opposite corner, with anchors and pivots at 0.
  Node bl("RecordBorderBL", at(0, 0, 0, 0, 120, 120, 0, 0));
  bl.add(shape("Bottom", at(0, 0, 0, 0, 120, 14, 0, 0), {.color = kAccent, .radius = 7}));
  bl.add(shape("Left", at(0, 0, 0, 0, 14, 120, 0, 0), {.color = kAccent, .radius = 7}));
  frames.add(std::move(bl));
  frames.add(label("Watermark", at(0.5f, 0, 0, 40, 500, 50), "Slime Studio", {.size = 34, .color = "#FFFFFFCC", .bold = true, .wrap = false}));
  c.add(std::move(frames));
  return c.j;
}

// The root is called "Canvas" as in the play scene, but the references here lead to this scene's
// own panels. LoadScene sits on the root itself, so the buttons bind to "Canvas".
Json launchScene() {
  Node c("Canvas", fill());
  c.j["components"] = Json::array();
  c.comp("Canvas", {{"sortOrder", 0}, {"referenceResolution", v2(1080, 1920)}, {"matchWidthOrHeight", 0.5}});
  c.comp("RectTransform");
  c.comp("LoadScene", {{"Loading", {{"ref", "Canvas/Loading"}}},
                       {"PrivacyPanel", {{"ref", "Canvas/PrivacyPanel"}}},
                       {"privacyPolicyUrl", "https://slime-studio.example/privacy"}});
  c.add(shape("Background", fill(), {.color = kBackground}));
  Node logo = shape("LogoDisc", at(0.5f, 1, 0, -420, 320, 320), {.color = kAccentSoft, .radius = 160, .shadow = 30});
  logo.comp("AnimationScript", idle(0.95f, 1.05f, 2, 1.2f));
  c.add(std::move(logo));
  // Laid over the disc as a sibling, so the disc breathes behind an icon that keeps its size.
  c.add(icon("LogoIcon", at(0.5f, 1, 0, -420, 320, 320), kIconBubbles, 190, kAccent));
  c.add(label("AppTitle", at(0.5f, 1, 0, -680, 900, 110), "Slime Studio", {.size = 84, .bold = true, .wrap = false}));
  // The consent panel: shown on a first start, hidden once the policy was accepted.
  Node panel = shape("PrivacyPanel", band(0, -60, 1000, 0, 0), {.color = kSurface, .radius = 64, .shadow = 40, .raycast = true});
  // The panel reaches 60 below the screen like the menu card, so its content is placed from the
  // top. It is written visible; hiding it after consent is left to the LoadScene component, which
  // has the reference to it.
  panel.add(icon("PolicyIcon", at(0.5f, 1, 0, -100, 120, 120), kIconPolicy, 96, kAccent));
  panel.add(label("PolicyTitle", at(0.5f, 1, 0, -210, 900, 80), "Your privacy", {.size = 56, .bold = true, .wrap = false}));
  panel.add(label("PolicyText", at(0.5f, 1, 0, -360, 900, 200),
                  "Your slimes, coins and settings stay on this device. "
                  "Tap Accept to agree to our privacy policy.",
                  {.size = 38, .color = kInkSoft}));
  panel.add(button("AcceptButton", at(0.5f, 1, 0, -560, 800, 150), Style::Primary, Shape::Pill, kIconCheck, "Accept",
                   bind("Canvas", "LoadScene", "AcceptPolicy")));
  panel.add(button("PolicyLinkButton", at(0.5f, 1, 0, -720, 800, 110), Style::Soft, Shape::Pill, kIconPolicy, "Read the privacy policy",
                   bind("Canvas", "LoadScene", "VisitWebsite")));
  c.add(std::move(panel));
  // The loading cover: shown once the hand-over to the play scene starts after consent.
  Node cover = shape("Loading", fill(), {.color = kBackground});
  // Hidden at first, because it fills the screen and is drawn over the consent panel.
  cover.hidden();
  cover.add(shape("LoadingDisc", centre(0, 80, 220, 220), {.color = kAccentSoft, .radius = 110}));
  cover.add(icon("LoadingIcon", centre(0, 80, 220, 220), kIconBubbles, 130, kAccent));
  cover.add(label("LoadingText", centre(0, -110, 700, 80), "Loading...", {.size = 48, .color = kInkSoft, .bold = true, .wrap = false}));
  c.add(std::move(cover));

  Json scene;
  // A scene file is a list of root objects, whereas the two canvas functions return a single
  // object. The EventSystem is plain JSON and not a Node, since a Node would give it a
  // RectTransform.
  scene["objects"] = Json::array({c.j, Json{{"name", "EventSystem"}, {"components", Json::array({Json{{"type", "EventSystem"}}})}}});
  return scene;
}

// An indent of one space puts each value on a line of its own, so changes show up line by line
// when two files are compared, and the last line ends with a newline.
std::string fileText(const Json& j) { return j.dump(1) + "\n"; }

}  // namespace scenegen
