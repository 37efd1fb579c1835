// Photo slimes: the size table, fitting and turning pictures, photos read upright, and bad files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include <unistd.h>

#include "engine/gfx/photo_decode.h"
#include "engine/gfx/texture_scaler.h"
#include "engine/services/photo_source.h"
#include "game/create/games_manager.h"
#include "game/create/photo_picker.h"
#include "photo_images.h"
#include "tests/engine/gfx/gl_fixture.h"

namespace game {
namespace {

namespace fs = std::filesystem;

TEST(SlimeScale, TableOfScreens) {
  struct Case {
    int w, h;
    float x, y;
  };
  // Negative values that no table row uses, passed in as the current scale. Where one comes back,
  // that axis was left as it was: both for 1080 x 2400, only y for 800 x 1000 and 600 x 1000.
  const float nx = -1, ny = -2;
  // The aspect alone does not decide: 540 x 960 and 720 x 1280 are both 9:16, yet they expect 5.2
  // and 4.6.
  for (Case c : {Case{1080, 2340, 4.4f, 9}, Case{720, 1520, 4.4f, 9}, Case{720, 1280, 4.6f, 9}, Case{1440, 1560, 8.3f, 9},
                 Case{1080, 2400, nx, ny}, Case{1440, 2960, 4.8f, 9}, Case{800, 1000, 5.8f, ny}, Case{540, 960, 5.2f, 9},
                 Case{1080, 1920, 5.2f, 9}, Case{1080, 2116, 4.6f, 9}, Case{2048, 2732, 7, 9}, Case{455, 910, 4.8f, 9},
                 Case{600, 1000, 5.2f, ny}, Case{1600, 2560, 5.7f, 9}}) {
    const SlimeScale s = SlimeScaleFor(c.w, c.h, nx, ny);
    EXPECT_FLOAT_EQ(s.xSize, c.x) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(s.ySize, c.y) << c.w << "x" << c.h;
  }
}

TEST(CropBlock, CentredBlockOfTheTargetAspect) {
  struct Case {
    int W, H, w, h;
    engine::PixelBlock b;
  };
  // The largest block of the target's aspect, centred with the offset rounded down. For 4000 x
  // 3000 to a square, the height limits it to 3000 and x is (4000 - 3000) / 2 = 500; for 5 x 2 the
  // offset 1.5 becomes 1.
  for (Case c : {Case{4000, 3000, 1024, 1024, {500, 0, 3000, 3000}}, Case{1000, 4000, 1024, 1024, {0, 1500, 1000, 1000}},
                 Case{10, 10, 1, 1000, {4, 0, 1, 10}},     // rounds to 0: one pixel
                 Case{10, 10, 1000, 1, {0, 4, 10, 1}},
                 Case{5, 2, 1, 1, {1, 0, 2, 2}},
                 Case{3, 10, 2, 1, {0, 4, 3, 2}},          // 1.5 -> 2 (half to even)
                 Case{5, 10, 2, 1, {0, 4, 5, 2}}}) {       // 2.5 -> 2 (half to even)
    const engine::PixelBlock b = engine::TextureScaler::CropBlock(c.W, c.H, c.w, c.h);
    EXPECT_EQ(b.x, c.b.x) << c.W << "x" << c.H << " to " << c.w << "x" << c.h;
    EXPECT_EQ(b.y, c.b.y) << c.W << "x" << c.H << " to " << c.w << "x" << c.h;
    EXPECT_EQ(b.width, c.b.width) << c.W << "x" << c.H << " to " << c.w << "x" << c.h;
    EXPECT_EQ(b.height, c.b.height) << c.W << "x" << c.H << " to " << c.w << "x" << c.h;
  }
}

TEST(RotateCW, TurnsAndComesBackAfterFour) {
  engine::Image img;
  img.width = 2;
  img.height = 3;
  // The red channel holds the pixel's index, row by row, so each of the six can be told apart
  // after a turn.
  for (int i = 0; i < 6; ++i) img.pixels.insert(img.pixels.end(), {uint8_t(i), uint8_t(10 * i), 0, 255});
  auto tex = engine::Texture::fromImage(img);
  auto r = engine::TextureScaler::rotateCW(*tex);
  ASSERT_EQ(r->width(), 3);
  ASSERT_EQ(r->height(), 2);
  // (x, y) -> (H - 1 - y, x): pixel (1, 0) (value 1) lands at (2, 1); (0, 2) (value 4) at (0, 0).
  EXPECT_EQ(r->image().at(2, 1)[0], 1);
  EXPECT_EQ(r->image().at(0, 0)[0], 4);
  // With the turn above, these three make four, and the picture must match the source byte for
  // byte.
  for (int i = 0; i < 3; ++i) r = engine::TextureScaler::rotateCW(*r);
  EXPECT_EQ(r->image().pixels, img.pixels);
}

// Scaling tests run on the GL fixture; the turning test above does without it.
class Scaling : public testgl::GlTest {};

TEST_F(Scaling, CropAndScaleKeepsTheCentreUpright) {
  // 400 x 300, top red, bottom blue: the 300 x 300 centre scaled to 64 x 64 keeps red on top.
  engine::Image img = phototest::Marked(400, 300);
  // Each output column covers about 4.7 source columns, starting at column 50. Column 1 therefore
  // reads from around 55, beyond the green band.
  auto out = engine::TextureScaler::CropAndScale(*engine::Texture::fromImage(img), 64, 64);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->width(), 64);
  ASSERT_EQ(out->height(), 64);
  const uint8_t* top = out->image().at(32, 8);
  const uint8_t* bottom = out->image().at(32, 56);
  EXPECT_GT(top[0], 200);
  EXPECT_LT(top[2], 60);
  EXPECT_GT(bottom[2], 200);
  EXPECT_LT(bottom[0], 60);
  // The green band (x < 50) is cut away with the left margin (50 columns).
  EXPECT_LT(out->image().at(1, 8)[1], 100);
}

TEST_F(Scaling, FlipsMirror) {
  engine::Image img = phototest::Marked(64, 64);
  auto tex = engine::Texture::fromImage(img);
  // Halved and mirrored both ways: the 8-column band becomes 4 columns at x = 28 to 31, and the
  // red half moves to rows 16 to 31.
  auto flipped = engine::TextureScaler::scaled(*tex, 32, 32, true, true, engine::FilterMode::Bilinear);
  ASSERT_TRUE(flipped);
  EXPECT_GT(flipped->image().at(30, 30)[1], 200);  // the green left band is now bottom right
  EXPECT_GT(flipped->image().at(16, 28)[0], 200);  // red now at the bottom
  EXPECT_EQ(tex->width(), 64);                     // the source is unchanged
}

TEST(PhotoDecode, ExifOrientationSixIsTurnedUprightAndScaled) {
  // Stored sideways: the picture that should show is 300 wide, 400 high; it is stored turned left.
  engine::Image upright = phototest::Marked(300, 400);
  // Three clockwise turns make one to the left, so the file holds 400 x 300 and orientation 6
  // turns it back.
  engine::Image stored = engine::rotateImageCW(engine::rotateImageCW(engine::rotateImageCW(upright)));
  const auto jpeg = phototest::JpegWithOrientation(stored, 6);
  // Checked apart from the decoding, so a wrongly read tag shows up as such and not just as a
  // wrong picture.
  EXPECT_EQ(engine::jpegExifOrientation(jpeg), 6);
  // The limit applies to the longer edge: 400 becomes 200 and 300 becomes 150. The band shrinks to
  // about 18 columns, and the probe at x = 5 lies within it.
  engine::DecodedPhoto d = engine::decodePhoto(jpeg, 200);
  ASSERT_TRUE(d) << d.error;
  EXPECT_EQ(d.image->width, 150);
  EXPECT_EQ(d.image->height, 200);
  EXPECT_GT(d.image->at(100, 20)[0], 200);   // red on top
  EXPECT_GT(d.image->at(100, 180)[2], 200);  // blue below
  EXPECT_GT(d.image->at(5, 100)[1], 200);    // green band on the left
}

TEST(PhotoDecode, EveryOrientationShowsTheSamePicture) {
  // Deliberately not square: orientations 5 to 8 swap the sides, so a missing turn would give a
  // width of 48 instead of 80.
  const engine::Image upright = phototest::Marked(80, 48);
  // How each orientation stores the upright picture (the inverse of what the reader applies).
  for (int o = 1; o <= 8; ++o) {
    engine::Image stored = upright;
    // Applying orientation o to a picture and then its inverse gives it back; the inverse of o
    // is o itself except 6 and 8, which are each other's.
    const int inverse = o == 6 ? 8 : o == 8 ? 6 : o;
    stored = engine::applyExifOrientation(stored, inverse);
    // A limit of 0 leaves the size alone, which is why the width must still be 80.
    engine::DecodedPhoto d = engine::decodePhoto(phototest::JpegWithOrientation(stored, uint16_t(o)), 0);
    ASSERT_TRUE(d) << o;
    ASSERT_EQ(d.image->width, 80) << o;
    EXPECT_GT(d.image->at(40, 6)[0], 180) << o;
    EXPECT_GT(d.image->at(40, 40)[2], 180) << o;
    EXPECT_GT(d.image->at(3, 24)[1], 180) << o;
  }
}

TEST(PhotoDecode, BadFilesGiveAReason) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("slime-photo-bad-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Returns the path so that the table below can create each file in the same place where it names
  // it.
  auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return dir / name;
  };
  std::vector<uint8_t> jpeg = *engine::encodeJpeg(phototest::Marked(64, 64), 90);
  std::vector<uint8_t> truncated(jpeg.begin(), jpeg.begin() + jpeg.size() / 2);
  struct Case {
    fs::path file;
    const char* why;
  };
  for (const Case& c : {Case{write("notes.jpg", {'h', 'e', 'l', 'l', 'o'}), "not a PNG or JPEG"},
                        Case{write("half.jpg", truncated), "damaged"},
                        Case{write("huge.png", phototest::PngClaimingSize(10000, 7000)), "64 megapixels"},
                        Case{dir, "not a picture file"},
                        Case{dir / ".." / "missing.png", "not a picture file"}}) {
    // A failed load is an empty result with a reason, not an exception. A folder and a missing
    // file give the same reason.
    engine::DecodedPhoto d = engine::loadPhotoFile(c.file, 512);
    EXPECT_FALSE(d) << c.file;
    EXPECT_NE(d.error.find(c.why), std::string::npos) << c.file << ": " << d.error;
  }
  fs::remove_all(dir);
}

TEST(PhotoSource, AnswersTheNextRequestAtThePollWithTheGivenFile) {
  // Neither path has to exist, since the source passes the file's name on without opening it.
  engine::DesktopPhotoSource src("/nonexistent", "/tmp/x.jpg");
  std::vector<std::optional<fs::path>> got;
  EXPECT_EQ(src.takePicture([&](auto f) { got.push_back(f); }, 512), engine::CameraPermission::Granted);
  EXPECT_TRUE(got.empty());  // not inside the request
  src.poll();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(*got[0], fs::path("/tmp/x.jpg"));
  // Only once; then no picker on this source: refused.
  EXPECT_EQ(src.takePicture([&](auto f) { got.push_back(f); }, 512), engine::CameraPermission::Denied);
  src.poll();
  EXPECT_EQ(got.size(), 1u);
}

TEST(PhotoSource, ThePickerOpensAtThePollGrantedForAReadableFolder) {
  for (auto [folder, expected] : {std::pair{fs::temp_directory_path(), engine::CameraPermission::Granted},
                                  std::pair{fs::path("/nonexistent/pictures"), engine::CameraPermission::ShouldAsk}}) {
    engine::DesktopPhotoSource src(folder);
    int opened = 0;
    // Plays a player who cancels at once: the handler gets no file.
    src.openPicker = [&](engine::PhotoHandler h) {
      ++opened;
      h(std::nullopt);
    };
    int answers = 0;
    // A file would add 10 and an empty answer adds 1, so a total of 1 means exactly one answer,
    // without a file. The picker opens for the unreadable folder too; only the returned permission
    // differs.
    EXPECT_EQ(src.takePicture([&](auto f) { answers += f ? 10 : 1; }, 512), expected) << folder;
    EXPECT_EQ(opened, 0);
    src.poll();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(answers, 1);  // cancelled: none
  }
}

TEST(PhotoSource, ADroppedFileAnswersTheOpenPickerElseTheNextRequest) {
  engine::DesktopPhotoSource src("/nonexistent");
  std::vector<fs::path> picked;
  src.onDrop = [&](fs::path f) { picked.push_back(f); };
  src.dropFile("/tmp/dropped.png");
  EXPECT_TRUE(picked.empty());
  src.poll();
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked[0], fs::path("/tmp/dropped.png"));
  // With no picker listening, the dropped file is kept for the next request. That request is
  // granted even though this source's folder does not exist.
  src.onDrop = nullptr;
  src.dropFile("/tmp/later.png");
  std::optional<fs::path> got;
  EXPECT_EQ(src.takePicture([&](auto f) { got = f; }, 512), engine::CameraPermission::Granted);
  src.poll();
  EXPECT_EQ(got, fs::path("/tmp/later.png"));
}

TEST(PhotoDecode, ShrinkKeepsTheLongerEdgeWithinTheLimit) {
  // 1500 x 1920 / 2000 gives 1440; 300 x 400 is already within its limit and is not enlarged; 10 x
  // 100 / 4000 would be 0.25, so the short edge is held at 1.
  for (auto [w, h, limit, ew, eh] : {std::tuple{2000, 1500, 1920, 1920, 1440}, std::tuple{300, 400, 1000, 300, 400},
                                     std::tuple{4000, 10, 100, 100, 1}}) {
    engine::Image out = engine::shrinkToFit(engine::Image::filled(w, h, 9, 8, 7), limit);
    EXPECT_EQ(out.width, ew);
    EXPECT_EQ(out.height, eh);
    EXPECT_EQ(out.at(ew - 1, eh - 1)[0], 9);
  }
}

TEST(PhotoPicker, ListsPicturesNewestFirst) {
  const fs::path dir = fs::temp_directory_path() / ("slime-photo-list-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const auto now = fs::file_time_type::clock::now();
  int i = 0;
  for (const char* n : {"a.png", "b.JPG", "c.jpeg", "d.txt"}) {
    std::ofstream(dir / n) << "x";
    // Each file is an hour older than the one before, so the expected order is the order of the
    // names here, whatever order the folder is read in.
    fs::last_write_time(dir / n, now - std::chrono::hours(++i));
  }
  const auto files = ListPictures(dir);
  // Only d.txt is left out. The ending decides, in either case of letters, for the files contain
  // just an "x".
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].filename(), "a.png");
  EXPECT_EQ(files[2].filename(), "c.jpeg");
  // A missing folder gives an empty list rather than an error.
  EXPECT_TRUE(ListPictures(dir / "missing").empty());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace game
