#pragma once
// Drawn elements: Image (texture or sprite, tint, 9-slice, rounded rectangle with outline and soft
// shadow) and Text (a string shaped left to right in the order given; never reordered here).
// Both draw in their object's RectTransform; raycastTarget decides whether they catch pointers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/math.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/text/layout.h"
#include "engine/ui/rect_transform.h"

namespace engine {
class Texture;
}

namespace engine::ui {

/// Base of drawn elements: colour and pointer catching.
class Graphic : public Component {
 public:
  ColorRGBA color{1, 1, 1, 1};  // multiplied into the picture / glyphs
  bool raycastTarget = false;   // catches pointers (buttons, sliders, fields, scroll views set it)
  bool enabled = true;          // drawn (and catching pointers) only while set

  /// Tint set by a control's colour states (multiplied into color when drawn).
  ColorRGBA tint() const { return tint_; }
  void setTint(ColorRGBA tint) { tint_ = tint; }
  /// color x tint.
  ColorRGBA drawColor() const;
  /// Sets color.a (the animator's alpha track).
  void setAlpha(float a) { color.a = a; }

 private:
  ColorRGBA tint_{1, 1, 1, 1};
};

/// How an image fills its rectangle.
enum class ImageType { Simple, Sliced };

/// A picture or a shape.
class Image : public Graphic {
 public:
  std::string sprite;                     // texture path ("Textures/Icon"); empty: a plain shape
  std::vector<std::string> sprites;       // alternative pictures for setSpriteIndex (state images)
  ImageType type = ImageType::Simple;     // Sliced uses `border`
  Insets border;                          // 9-slice borders, texture pixels
  float borderScale = 1;                  // reference units per texture pixel of the borders
  bool preserveAspect = false;            // fit the picture inside the rectangle
  float cornerRadius = 0;                 // reference units; > 0 rounds the rectangle
  float outlineWidth = 0;                 // reference units, drawn inside the edge
  ColorRGBA outlineColor{0, 0, 0, 0};
  float shadowSize = 0;                   // reference units of blur; 0: no shadow
  Vec2 shadowOffset{0, -8};               // reference units
  ColorRGBA shadowColor{0.227f, 0.180f, 0.392f, 0.22f};

  /// Shows a texture made in code (replaces `sprite` until setSprite is called).
  void setTexture(std::shared_ptr<Texture> texture);
  /// Shows the texture at a resource path ("" for none).
  void setSprite(std::string path);
  /// Shows sprites[i] (out of range: ignored with a warning).
  void setSpriteIndex(int i);
  /// The texture drawn (loaded on first use from `sprite`), or null for a plain shape.
  std::shared_ptr<Texture> texture();

  static void describe(ComponentInfo& info);

 private:
  std::shared_ptr<Texture> texture_;
  std::string loadedSprite_;
  bool explicitTexture_ = false;
};

/// Which face a text uses first (icons fall back to the icon face from either).
enum class FontChoice { Regular, Bold, Icons };

/// Placement of the text block in its rectangle.
enum class TextAnchor { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

/// A label.
class Text : public Graphic {
 public:
  std::string text;                        // UTF-8, drawn in the order given
  FontChoice font = FontChoice::Regular;
  float fontSize = 40;                     // reference units
  TextAnchor alignment = TextAnchor::Center;
  bool wrap = true;                        // break lines to fit the width
  bool clip = true;                        // nothing drawn outside the rectangle
  bool ellipsis = true;                    // end cut-off text with "…"
  float lineSpacing = 1;                   // multiple of the font's line distance
  int maxLines = 0;                        // 0: as many as fit

  Text() { color = ColorRGBA{0.176f, 0.161f, 0.247f, 1}; }
  /// Sets the string; a change asks for the screen to be drawn again (a later draw lays the
  /// text out again only when it changed).
  void setText(std::string s);
  /// Size the text needs at its current font size, reference units (maxWidth 0: unlimited).
  Vec2 preferredSize(float maxWidth = 0);

  /// The layout in a box of this pixel size with its top-left at (0, 0), y down (cached: redone
  /// only when text, style or size change; the renderer shifts the quads into place).
  const text::TextLayout& layoutFor(float widthPx, float heightPx, float pixelScale);
  /// The style at a pixel scale.
  text::TextStyle style(float pixelScale) const;
  /// Number of layouts computed so far (for tests and benchmarks).
  int layoutCount() const { return layoutCount_; }

  static void describe(ComponentInfo& info);

 private:
  text::TextLayout layout_;
  std::string laidText_;
  text::TextStyle laidStyle_;
  float laidW_ = -1, laidH_ = -1;
  int layoutCount_ = 0;
};

}  // namespace engine::ui
