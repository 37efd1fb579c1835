// The animated GIF encoder: what giflib reads back (size, frame count, delays, looping, colours),
// still pixels kept between frames, and refused input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "engine/gfx/gif.h"

namespace {

using engine::Image;

// Closes the file when a test leaves early through a failed ASSERT. The pointer stays null if
// opening failed, hence the check.
struct Decoded {
  GifFileType* gif = nullptr;
  ~Decoded() {
    if (gif) DGifCloseFile(gif, nullptr);
  }
};

// Input callback for giflib. UserData points to a pair of the encoded string and the read offset,
// which must stay alive while the file is read. Near the end it copies just the bytes that are
// left and returns that smaller number, down to 0.
int readFromString(GifFileType* gif, GifByteType* out, int n) {
  auto* s = static_cast<std::pair<const std::string*, size_t>*>(gif->UserData);
  const int take = static_cast<int>(std::min<size_t>(n, s->first->size() - s->second));
  std::memcpy(out, s->first->data() + s->second, take);
  s->second += take;
  return take;
}

// A gradient with a bright square at (x, x): a moving picture with still corners.
Image frameWithSquare(int w, int h, int x) {
  Image img = Image::filled(w, h, 0, 0, 0);
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px) {
      uint8_t* p = img.at(px, py);
      p[0] = static_cast<uint8_t>(px * 255 / w);
      p[1] = static_cast<uint8_t>(py * 255 / h);
      p[2] = 128;
      // White stands out from the gradient: at width 64 red reaches at most 63 * 255 / 64 = 251.
      if (px >= x && px < x + 8 && py >= x && py < x + 8) p[0] = p[1] = p[2] = 255;
    }
  return img;
}

TEST(GifEncoder, WritesALoopingAnimationThatGiflibReadsBack) {
  std::vector<Image> frames;
  // The squares start at 4, 9, up to 29 and end before 37, so they stay inside the 48 rows and do
  // not touch the bottom right corner.
  for (int i = 0; i < 6; ++i) frames.push_back(frameWithSquare(64, 48, 4 + i * 5));
  const engine::GifBytes gif = engine::encodeGif(frames, {.delayCentiseconds = 20, .threads = 3});
  ASSERT_TRUE(gif) << gif.error;
  std::pair<const std::string*, size_t> source{&*gif.bytes, 0};
  Decoded d;
  int err = 0;
  d.gif = DGifOpen(&source, readFromString, &err);
  ASSERT_NE(d.gif, nullptr);
  ASSERT_EQ(DGifSlurp(d.gif), GIF_OK);
  EXPECT_EQ(gif.bytes->substr(0, 6), "GIF89a");
  EXPECT_EQ(d.gif->SWidth, 64);
  EXPECT_EQ(d.gif->SHeight, 48);
  ASSERT_EQ(d.gif->ImageCount, 6);
  bool loops = false;
  // The loop request is an application extension, which giflib attaches to the image that follows
  // it, here the first.
  for (int e = 0; e < d.gif->SavedImages[0].ExtensionBlockCount; ++e) {
    const ExtensionBlock& b = d.gif->SavedImages[0].ExtensionBlocks[e];
    if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 && std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0)
      loops = true;
  }
  EXPECT_TRUE(loops);
  for (int i = 0; i < 6; ++i) {
    GraphicsControlBlock gcb;
    ASSERT_EQ(DGifSavedExtensionToGCB(d.gif, i, &gcb), GIF_OK);
    EXPECT_EQ(gcb.DelayTime, 20);
    // The first frame has nothing beneath it to keep. Later frames use index 255 for pixels that
    // are unchanged.
    EXPECT_EQ(gcb.TransparentColor, i == 0 ? NO_TRANSPARENT_COLOR : 255) << i;
  }
  // The first frame's colours are close to the source; a far corner of a later frame is kept.
  const ColorMapObject* map = d.gif->SColorMap;
  ASSERT_NE(map, nullptr);
  // The point (6, 6) lies in the white square of frame 0, the other three on the gradient. The
  // tolerance of 24 leaves room for the reduced palette.
  for (auto [x, y] : {std::pair{2, 2}, {60, 10}, {30, 40}, {6, 6}}) {
    const GifColorType c = map->Colors[d.gif->SavedImages[0].RasterBits[y * 64 + x]];
    const uint8_t* src = frames[0].at(x, y);
    EXPECT_NEAR(c.Red, src[0], 24) << x << "," << y;
    EXPECT_NEAR(c.Green, src[1], 24) << x << "," << y;
    EXPECT_NEAR(c.Blue, src[2], 24) << x << "," << y;
  }
  // This is the last pixel of the raster, the still bottom right corner, so it carries the
  // transparent index.
  EXPECT_EQ(d.gif->SavedImages[3].RasterBits[47 * 64 + 63], 255) << "a still pixel keeps its colour";
}

TEST(GifEncoder, RefusesMissingOrMismatchedFrames) {
  EXPECT_FALSE(engine::encodeGif({}));
  std::vector<Image> mixed{Image::filled(8, 8, 1, 2, 3), Image::filled(8, 9, 1, 2, 3)};
  const engine::GifBytes gif = engine::encodeGif(mixed);
  EXPECT_FALSE(gif);
  EXPECT_FALSE(gif.error.empty());
  Image broken = Image::filled(8, 8, 1, 2, 3);
  // An 8 x 8 image needs 8 * 8 * 4 = 256 bytes, so the size it states no longer matches its data.
  broken.pixels.resize(10);
  EXPECT_FALSE(engine::encodeGif(std::vector<Image>{broken}));
}

}  // namespace
