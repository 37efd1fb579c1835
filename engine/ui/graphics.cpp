/*
 * Works out what images and labels draw: the tinted colour, the texture and the laid-out text.
 * Textures and layouts are made on demand and kept with the inputs they came from; later calls
 * compare those inputs and redo the work only on a difference. Text fields can therefore be
 * written directly, and the next layoutFor notices. The describe functions register the fields and
 * operations by name.
 */
#include "engine/ui/graphics.h"

#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/gfx/texture.h"
#include "engine/ui/ui.h"

namespace engine::ui {

ColorRGBA Graphic::drawColor() const {
  return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
}

namespace {

/// Textures by path when no texture loader is registered with the engine's resources.
std::shared_ptr<Texture> loadTexture(Component& c, const std::string& path) {
  Resources& res = c.engine().resources();
  if (res.hasLoader<Texture>()) return res.load<Texture>(path);
  // One cache is made for each resource root and kept until the program ends, so the same relative
  // path under two roots does not get mixed up.
  static std::unordered_map<std::string, std::unique_ptr<TextureCache>> caches;  // by resource root
  auto& cache = caches[res.root().string()];
  if (!cache) cache = std::make_unique<TextureCache>(res.root());
  return cache->load(path);
}

}  // namespace

void Image::setTexture(std::shared_ptr<Texture> texture) {
  texture_ = std::move(texture);
  explicitTexture_ = true;
}

void Image::setSprite(std::string path) {
  sprite = std::move(path);
  explicitTexture_ = false;
}

void Image::setSpriteIndex(int i) {
  // With three pictures, 0 to 2 are valid; -1 or 3 logs the warning and leaves the current picture
  // in place.
  if (i < 0 || size_t(i) >= sprites.size()) {
    log::warningf("Image '{}': no picture {} (it has {})", gameObject().path(), i, sprites.size());
    return;
  }
  setSprite(sprites[size_t(i)]);
}

std::shared_ptr<Texture> Image::texture() {
  if (explicitTexture_) return texture_;
  if (sprite != loadedSprite_) {
    // Noted before loading, so a path that yields no texture is not tried again at every draw.
    loadedSprite_ = sprite;
    texture_ = sprite.empty() ? nullptr : loadTexture(*this, sprite);
  }
  return texture_;
}

void Image::describe(ComponentInfo& info) {
  info.field("color", &Image::color)
      .field("raycastTarget", &Image::raycastTarget)
      .field("enabled", &Image::enabled)
      .field("sprite", &Image::sprite)
      .field("sprites", &Image::sprites)
      .enumField("type", &Image::type, {"Simple", "Sliced"})
      .field("border", &Image::border)
      .field("borderScale", &Image::borderScale)
      .field("preserveAspect", &Image::preserveAspect)
      .field("cornerRadius", &Image::cornerRadius)
      .field("outlineWidth", &Image::outlineWidth)
      .field("outlineColor", &Image::outlineColor)
      .field("shadowSize", &Image::shadowSize)
      .field("shadowOffset", &Image::shadowOffset)
      .field("shadowColor", &Image::shadowColor)
      .operation("SetSprite", &Image::setSprite)
      .operation("SetSpriteIndex", &Image::setSpriteIndex);
}

text::TextStyle Text::style(float pixelScale) const {
  text::TextStyle s;
  // Never below one pixel: size 40 at scale 0.5 gives 20, while at 0.01 it would give 0.4 and
  // becomes 1.
  s.size = std::max(1.0f, fontSize * pixelScale);
  s.color = {1, 1, 1, 1};  // the element's colour is applied when drawing
  s.weight = font == FontChoice::Bold ? text::FontWeight::Bold : text::FontWeight::Regular;
  // TextAnchor runs row by row, three to a row, so the remainder is the column and the quotient
  // the row. BottomLeft is 6: 6 % 3 = 0 is left, 6 / 3 = 2 is bottom. Reordering the enum breaks
  // this.
  int a = int(alignment);
  s.hAlign = a % 3 == 0 ? text::HAlign::Left : a % 3 == 1 ? text::HAlign::Center : text::HAlign::Right;
  s.vAlign = a / 3 == 0 ? text::VAlign::Top : a / 3 == 1 ? text::VAlign::Middle : text::VAlign::Bottom;
  s.wrap = wrap;
  s.lineSpacing = lineSpacing;
  s.clip = clip;
  s.ellipsis = ellipsis;
  s.maxLines = maxLines;
  return s;
}

namespace {
// Colour is left out because style sets it to white for every label. A new style field that
// affects layout must be compared here, or labels keep their old layout when it changes.
bool sameStyle(const text::TextStyle& a, const text::TextStyle& b) {
  return a.size == b.size && a.weight == b.weight && a.hAlign == b.hAlign && a.vAlign == b.vAlign &&
         a.wrap == b.wrap && a.lineSpacing == b.lineSpacing && a.clip == b.clip && a.ellipsis == b.ellipsis &&
         a.maxLines == b.maxLines;
}
}  // namespace

const text::TextLayout& Text::layoutFor(float widthPx, float heightPx, float pixelScale) {
  text::TextStyle s = style(pixelScale);
  if (layoutCount_ > 0 && laidText_ == text && laidW_ == widthPx && laidH_ == heightPx && sameStyle(s, laidStyle_))
    return layout_;
  laidText_ = text;
  laidStyle_ = s;
  laidW_ = widthPx;
  laidH_ = heightPx;
  ++layoutCount_;
  if (text::FontSet* f = fonts()) {
    // Without clipping the box still bounds the wrap width; a zero size means "no limit".
    text::TextRect box{0, 0, std::max(1.0f, widthPx), std::max(1.0f, heightPx)};
    layout_ = text::layoutText(text, s, box, *f, atlas());
  } else {
    layout_ = {};
  }
  return layout_;
}

void Text::setText(std::string s) {
  // An equal string returns before the redraw request, so setting the same label every frame costs
  // only a comparison.
  if (s == text) return;
  text = std::move(s);
  scene().requestRedraw();
}

Vec2 Text::preferredSize(float maxWidth) {
  text::FontSet* f = fonts();
  if (!f) return {};
  // Scale 1 makes the result come out in reference units. Clipping and the ellipsis are turned off
  // so that the full text is measured, not a cut-off one; maxLines still applies.
  text::TextStyle s = style(1);
  s.clip = false;
  s.ellipsis = false;
  return text::measureText(text, s, wrap ? maxWidth : 0, *f, atlas());
}

void Text::describe(ComponentInfo& info) {
  info.field("text", &Text::text)
      .field("color", &Text::color)
      .field("raycastTarget", &Text::raycastTarget)
      .field("enabled", &Text::enabled)
      .enumField("font", &Text::font, {"Regular", "Bold", "Icons"})
      .field("fontSize", &Text::fontSize)
      .enumField("alignment", &Text::alignment,
                 {"TopLeft", "Top", "TopRight", "Left", "Center", "Right", "BottomLeft", "Bottom", "BottomRight"})
      .field("wrap", &Text::wrap)
      .field("clip", &Text::clip)
      .field("ellipsis", &Text::ellipsis)
      .field("lineSpacing", &Text::lineSpacing)
      .field("maxLines", &Text::maxLines)
      .operation("SetText", &Text::setText);
}

}  // namespace engine::ui
