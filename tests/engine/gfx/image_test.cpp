/*
 * Checks the PNG and JPEG codecs by encoding generated pictures, decoding them again and comparing
 * pixels. PNG has to come back exactly, while JPEG has to stay close. Other tests patch, cut or
 * corrupt encoded bytes and expect an empty result together with a log entry, which log::Capture
 * collects. The last ones go through files on disk and flip an image in place.
 */
#include "engine/gfx/image.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>
#include <zlib.h>

#include "engine/core/log.h"

namespace {

// Both sides must be at least 2, since the divisors are w - 1 and h - 1. With them the last column
// and row reach exactly 255.
engine::Image gradient(int w, int h) {
  engine::Image img = engine::Image::filled(w, h, 0, 0, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img.at(x, y);
      p[0] = static_cast<uint8_t>(x * 255 / (w - 1));
      p[1] = static_cast<uint8_t>(y * 255 / (h - 1));
      p[2] = static_cast<uint8_t>((x + y) & 0xff);
      // Alpha runs from 249 to 255, so a codec that drops or fixes it fails the exact comparison.
      p[3] = static_cast<uint8_t>(255 - x % 7);
    }
  return img;
}

// Writes the high byte first, as PNG stores its numbers. It overwrites in place, so the buffer
// must already reach at + 4.
void putBe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v >> 24);
  b[at + 1] = static_cast<uint8_t>(v >> 16);
  b[at + 2] = static_cast<uint8_t>(v >> 8);
  b[at + 3] = static_cast<uint8_t>(v);
}

TEST(ImageCodec, PngRoundTripIsExactAtEveryLevel) {
  // Unequal, odd sides make swapped dimensions or a wrong row length show up.
  const engine::Image img = gradient(37, 23);
  for (int level : {0, 1, 6, 9}) {
    auto bytes = engine::encodePng(img, level);
    ASSERT_TRUE(bytes) << level;
    auto back = engine::decodePng(*bytes);
    ASSERT_TRUE(back) << level;
    EXPECT_EQ(back->width, 37);
    EXPECT_EQ(back->height, 23);
    EXPECT_EQ(back->pixels, img.pixels) << level;
  }
}

TEST(ImageCodec, JpegRoundTripIsCloseAndQualityChangesSize) {
  engine::Image img = gradient(64, 48);
  // JPEG stores no alpha, so the source is made opaque to match what the decoder fills in.
  for (size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
  auto low = engine::encodeJpeg(img, 20);
  auto high = engine::encodeJpeg(img, 95);
  ASSERT_TRUE(low && high);
  EXPECT_LT(low->size(), high->size());
  auto back = engine::decodeJpeg(*high);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->width, 64);
  ASSERT_EQ(back->height, 48);
  double err = 0;
  for (size_t i = 0; i < img.pixels.size(); ++i) {
    if (i % 4 == 3) {
      EXPECT_EQ(back->pixels[i], 255);
      continue;
    }
    err += std::abs(int(back->pixels[i]) - int(img.pixels[i]));
  }
  // Alpha was skipped above, so the mean is taken over three channels per pixel.
  EXPECT_LT(err / (64 * 48 * 3), 6.0);
}

TEST(ImageCodec, RefusesHeadersClaimingTooManyPixels) {
  const engine::Image small = gradient(4, 4);
  {
    auto png = *engine::encodePng(small);
    // IHDR data starts at byte 16: width, height; its CRC covers type + data (bytes 12..28).
    putBe32(png, 16, 10000);
    putBe32(png, 20, 10000);
    // The chunk type and its data are 4 + 13 = 17 bytes. With a stale CRC the file could be
    // refused for its checksum, and the size limit would go untested. The header now claims 100
    // million pixels.
    putBe32(png, 29, static_cast<uint32_t>(crc32(0, png.data() + 12, 17)));
    engine::log::Capture cap;
    EXPECT_FALSE(engine::decodePng(png));
    EXPECT_TRUE(cap.contains("64 megapixels"));
  }
  {
    auto jpg = *engine::encodeJpeg(small);
    size_t sof = 0;
    // Looks for the start-of-frame marker, FF C0 for baseline or FF C2 for progressive. After the
    // marker come two length bytes and one precision byte, which puts the height at offset 5 and
    // the width at 7.
    for (size_t i = 0; i + 1 < jpg.size(); ++i)
      if (jpg[i] == 0xFF && (jpg[i + 1] == 0xC0 || jpg[i + 1] == 0xC2)) {
        sof = i;
        break;
      }
    // A JPEG begins with a different marker, so 0 can only mean that nothing was found.
    ASSERT_GT(sof, 0u);
    // 0x4E20 is 20000, written high byte first.
    jpg[sof + 5] = 0x4E;  // height 20000
    jpg[sof + 6] = 0x20;
    jpg[sof + 7] = 0x4E;  // width 20000
    jpg[sof + 8] = 0x20;
    engine::log::Capture cap;
    EXPECT_FALSE(engine::decodeJpeg(jpg));
    EXPECT_TRUE(cap.contains("64 megapixels"));
  }
}

TEST(ImageCodec, RefusesTruncatedAndCorruptData) {
  const engine::Image img = gradient(64, 64);
  auto png = *engine::encodePng(img);
  auto jpg = *engine::encodeJpeg(img);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool isPng;
  };
  // Each case owns a copy of its bytes. The 20-byte PNG stops inside its header, just after the
  // width.
  std::vector<Case> cases = {
      {"png half", {png.begin(), png.begin() + static_cast<long>(png.size() / 2)}, true},
      {"png header only", {png.begin(), png.begin() + 20}, true},
      {"png empty", {}, true},
      {"jpeg half", {jpg.begin(), jpg.begin() + static_cast<long>(jpg.size() / 2)}, false},
      {"jpeg header only", {jpg.begin(), jpg.begin() + 10}, false},
  };
  auto corruptPng = png;
  // The signature and header chunk end at byte 33, so starting at 40 leaves them whole and the
  // damage is met further on. The last 20 bytes stay intact too.
  for (size_t i = 40; i < corruptPng.size() - 20; i += 3) corruptPng[i] ^= 0x5a;
  cases.push_back({"png corrupt", corruptPng, true});
  for (const auto& c : cases) {
    engine::log::Capture cap;
    auto out = c.isPng ? engine::decodePng(c.bytes) : engine::decodeJpeg(c.bytes);
    EXPECT_FALSE(out) << c.name;
    EXPECT_FALSE(cap.lines().empty()) << c.name;
  }
  EXPECT_FALSE(engine::decodeImage(std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(ImageCodec, FilesRoundTripByContent) {
  auto dir = std::filesystem::temp_directory_path() / "slime_image_test";
  std::filesystem::create_directories(dir);
  const engine::Image img = gradient(16, 8);
  ASSERT_TRUE(engine::savePngFile(dir / "a.png", img, 1));
  ASSERT_TRUE(engine::saveJpegFile(dir / "b.jpg", img, 90));
  auto a = engine::loadImageFile(dir / "a.png");
  auto b = engine::loadImageFile(dir / "b.jpg");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->pixels, img.pixels);
  EXPECT_EQ(b->width, 16);
  EXPECT_FALSE(engine::loadImageFile(dir / "missing.png"));
  // Saving does not create the missing directory; it reports failure.
  EXPECT_FALSE(engine::savePngFile(dir / "no_such_dir" / "c.png", img));
  std::filesystem::remove_all(dir);
}

TEST(ImageCodec, FlipReversesRows) {
  engine::Image img = gradient(3, 5);
  // One row is 3 pixels of 4 bytes. It is copied first because the flip changes the image in
  // place.
  const auto top = std::vector<uint8_t>(img.at(0, 0), img.at(0, 0) + 12);
  img.flipVertically();
  EXPECT_EQ(std::vector<uint8_t>(img.at(0, 4), img.at(0, 4) + 12), top);
}

}  // namespace
