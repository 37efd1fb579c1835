// Photo slimes through the real play scene, headless: a sideways phone photo given to the photo
// source becomes a saved slime from the games panel (stored upright, scaled to the screen height,
// read back after a restart, deleted with its slime); the greenscreen step of the create workflow
// blends a picked photo half and half; bad files leave a message and nothing saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/audio/audio_device.h"
#include "engine/components/camera.h"
#include "engine/components/components.h"
#include "engine/components/context.h"
#include "engine/components/mesh_renderer.h"
#include "engine/components/render_system.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/gfx/photo_decode.h"
#include "engine/gfx/texture_scaler.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/services/files.h"
#include "engine/services/folders.h"
#include "engine/services/photo_source.h"
#include "engine/services/services.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui.h"
#include "game/collection/slime_collection.h"
#include "game/create/slime_create.h"
#include "game/create/games_manager.h"
#include "game/create/photo_picker.h"
#include "game/create/photo_slimes.h"
#include "game/data/slime_storage.h"
#include "game/play/slime_apply.h"
#include "game/sim/sim_components.h"
#include "game/sim/slimer.h"
#include "game/util/scene_utils.h"
#include "game/shell/shell_components.h"
#include "photo_images.h"
#include "tests/support/headless_platform.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;
// Portrait, so the height is the longer edge. The 960 here is the limit that the stored photo and
// the greenscreen crop are checked against.
constexpr engine::PixelSize kScreen{540, 960};
// One frame lasts 1/40 second, so Idle(20) passes half a second of game time.
constexpr float kDt = 0.025f;

// Makes a new folder under the system's temporary one. The random number in its name keeps runs
// from sharing files; the calling test removes the folder at its end.
fs::path FreshFolder(const char* what) {
  std::random_device rd;
  fs::path p = fs::temp_directory_path() / (std::string("slime-photo-") + what + "-" + std::to_string(rd()));
  fs::create_directories(p);
  return p;
}

// The stream is a temporary that closes at the end of the statement, so the whole file is on disk
// before the caller hands its path on.
void WriteBytes(const fs::path& p, const std::vector<uint8_t>& b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

/// The play scene on a data folder, with the desktop photo source answering with `answer`.
struct PhotoPlay {
  fs::path data;
  GameContext context;  // outlives the engine and its components
  std::unique_ptr<engine::AudioDevice> audio = engine::AudioDevice::open({.mode = engine::AudioMode::Loopback});
  // The fixed seed makes the engine start from the same random state in each run.
  engine::Engine eng{{.resourceRoot = SLIME_SOURCE_DIR "/content/resources", .seed = 5}};
  engine::Input input;
  engine::components::RenderSystem render;

  // The order matters. Services go back to their defaults first, then the file services and photo
  // source are put in, since a later reset would drop them. Components are registered before the
  // scene that uses them is loaded, and the two frames at the end let it settle before a test
  // clicks anything.
  PhotoPlay(fs::path dataFolder, const fs::path& pictures, const fs::path& answer) : data(std::move(dataFolder)) {
    EXPECT_NE(support::HeadlessPlatform(), nullptr);
    EXPECT_TRUE(render.init());
    engine::setFolders({.data = data,
                        .appFiles = SLIME_SOURCE_DIR "/content/app-files",
                        .resources = SLIME_SOURCE_DIR "/content/resources",
                        .temp = data / "tmp"});
    engine::services().resetToDefaults();
    EXPECT_TRUE(engine::installFileServices(data));
    // The source hands out `answer` for one request only. After that, requests go to the picker,
    // which lists `pictures`.
    engine::services().setPhotos(std::make_unique<engine::DesktopPhotoSource>(pictures, answer));
    engine::components::registerAll(eng);
    engine::ui::registerComponents(eng.registry());
    RegisterSimComponents(eng.registry(), context);
    RegisterDataApply(eng.registry(), context);
    RegisterCollectionComponents(eng.registry(), context);
    RegisterCreateComponents(eng.registry(), context);
    RegisterPhotoComponents(eng.registry(), context);
    RegisterShellComponents(eng.registry(), context);
    engine::components::setInput(&input);
    engine::components::Camera::setScreenSize(kScreen);
    // The hook captures `this`, so a PhotoPlay has to stay where it was built for as long as its
    // engine runs.
    eng.setHooks({.render = [this] { render.render(eng.scene(), kScreen); }});
    // This and the preference below are set ahead of loadScene, so that they are already in place
    // when the scene starts.
    context.constants.IsDemo = false;
    engine::services().preferences().setInt("DemoDone", 1);  // the menu, no onboarding demo
    EXPECT_TRUE(eng.loadScene(fs::path(SLIME_SOURCE_DIR) / "content/scenes/play.json").ok);
    Idle(2);
  }
  // The scene is emptied first, while the renderer, input and services that its components may use
  // still exist. Then the global settings are undone: the input pointer would otherwise outlive
  // the member it points to, and the next PhotoPlay in the same process would begin with this
  // one's services and folders.
  ~PhotoPlay() {
    eng.scene().clearAll();
    render.shutdown();
    engine::components::setInput(nullptr);
    engine::services().resetToDefaults();
    engine::setFolders({});
  }
  // Runs whole frames with no input: input state, then UI, then the engine, then sound, all by the
  // same time step. Tests call it after asking for a photo because DesktopPhotoSource answers at a
  // poll, not inside the request.
  void Idle(int frames) {
    for (int i = 0; i < frames; ++i) {
      input.apply({}, kDt);
      engine::ui::processInput(eng.scene(), input, kScreen);
      eng.frame(kDt);
      audio->advance(kDt);
    }
  }
  // Valid only between the scene's loading and the clearAll in the destructor, since it
  // dereferences the instance unchecked.
  Slimer& S() { return *Slimer::instance; }
  // Returns the first match in root order, or null. Inactive objects must be found too: Click and
  // Shown test for activity themselves, and the greenscreen test uses this to switch on
  // CreatePanel.
  GameObject* Find(const char* name) {
    for (GameObject* r : eng.scene().roots())
      if (GameObject* o = GameUtils::FindDeepChild(r, name)) return o;
    return nullptr;
  }
  // Calls the button directly, without a pointer position, so the activity check stands in for the
  // player being able to see it. A failed ASSERT leaves only this function; the calling test goes
  // on.
  void Click(const char* name) {
    GameObject* o = Find(name);
    ASSERT_NE(o, nullptr) << name;
    ASSERT_TRUE(o->activeInHierarchy()) << name;
    o->getComponent<engine::ui::Button>()->click();
  }
  // False for a hidden object and also for a name that is not in the scene, so a negative check
  // alone does not prove that the object exists.
  bool Shown(const char* name) {
    GameObject* o = Find(name);
    return o && o->activeInHierarchy();
  }
  // The shared pointer keeps a texture alive after the slime gets another, which lets a test
  // compare the old one with the new.
  std::shared_ptr<engine::Texture> BodyTexture() { return S().bodyRenderer()->material()->mainTexture(); }
  /// The player's slime names with a slime file.
  std::vector<std::string> SavedSlimes() {
    std::vector<std::string> v;
    for (const fs::path& f : engine::listFiles(data / "Slimes", ".slm")) v.push_back(f.stem().string());
    return v;
  }
};

// The photo the player means: 1600 x 2400, red top half, blue bottom half, a green band at the
// left; the phone stored it turned left with EXIF orientation 6.
fs::path SidewaysPhoto(const fs::path& folder) {
  // Three clockwise quarter turns equal one to the left, so the stored picture is 2400 x 1600.
  // Orientation 6 asks the reader for one clockwise turn, which brings back 1600 x 2400.
  const engine::Image upright = phototest::Marked(1600, 2400);
  engine::Image stored = engine::rotateImageCW(engine::rotateImageCW(engine::rotateImageCW(upright)));
  const fs::path p = folder / "phone.jpg";
  WriteBytes(p, phototest::JpegWithOrientation(stored, 6));
  return p;
}

// The limits of 190 and 70, rather than 255 and 0, leave room for JPEG loss and scaling. The green
// band covers an eighth of the width: at 640 columns it is 80 wide and the probe at width / 40
// reads column 16, while the other probes at half the width stay clear of it.
void ExpectUprightMarked(const engine::Image& img, const std::string& what) {
  EXPECT_GT(img.at(img.width / 2, img.height / 8)[0], 190) << what << ": red on top";
  EXPECT_LT(img.at(img.width / 2, img.height / 8)[2], 70) << what;
  EXPECT_GT(img.at(img.width / 2, img.height * 7 / 8)[2], 190) << what << ": blue below";
  EXPECT_GT(img.at(img.width / 40, img.height / 2)[1], 190) << what << ": green band on the left";
}

TEST(PhotoPlay, GamesPanelPhotoIsSavedUprightAndKeptAcrossARestart) {
  const fs::path data = FreshFolder("data"), pictures = FreshFolder("pictures");
  const fs::path photo = SidewaysPhoto(pictures);
  // Declared outside both blocks because the second PhotoPlay must look for the slime that the
  // first one saved.
  std::string name;
  {
    PhotoPlay p(data, pictures, photo);
    ASSERT_TRUE(p.S().startupComplete);
    p.Click("GamesButton");
    EXPECT_TRUE(p.Shown("GamesPanel"));
    // This limit sets the stored size checked below: 2400 shrinks to 960, a factor of 0.4, and
    // 1600 becomes 640.
    EXPECT_EQ(p.Find("Slime")->getComponent<GamesManager>()->maxSize, 960);
    p.Click("CameraButton");
    p.Idle(3);
    EXPECT_FALSE(p.Shown("GamesPanel"));
    const auto saved = p.SavedSlimes();
    ASSERT_EQ(saved.size(), 1u);
    name = saved[0];
    EXPECT_EQ(p.S().slimeName, name);
    // The photo stored upright under the slime's own name, its longer edge the screen height.
    auto stored = engine::loadImageFile(SlimeStorage::GetPersistentTexuresFname(name));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->width, 640);
    EXPECT_EQ(stored->height, 960);
    ExpectUprightMarked(*stored, "stored photo");
    EXPECT_TRUE(fs::exists(SlimeStorage::GetPersistentIconFname(name)));
    // The slime on screen shows it, and so does its icon (red over blue in the middle column).
    ExpectUprightMarked(p.BodyTexture()->image(), "body texture");
    auto icon = engine::loadImageFile(SlimeStorage::GetPersistentIconFname(name));
    ASSERT_TRUE(icon);
    // Compares red with blue instead of testing fixed levels, so a lighter or darker icon still
    // passes. Rows 40 and 216 lie equally far from row 128.
    EXPECT_GT(int(icon->at(128, 40)[0]) - int(icon->at(128, 40)[2]), 60) << "icon top is red";
    EXPECT_GT(int(icon->at(128, 216)[2]) - int(icon->at(128, 216)[0]), 60) << "icon bottom is blue";
  }
  {
    // A restart: the saved slime, played from the grid, shows its photo again.
    PhotoPlay p(data, pictures, {});
    // The first PhotoPlay has been destroyed by now, so the slime can only come from the files in
    // the data folder.
    SlimeCollection& c = *SlimeCollection::instance;
    ASSERT_FALSE(c.slimeListElems.empty());
    EXPECT_EQ(c.slimeListElems[0].name, name);
    c.OnChangeSlimeByName(name);
    p.Idle(1);
    EXPECT_EQ(p.BodyTexture()->width(), 640);
    ExpectUprightMarked(p.BodyTexture()->image(), "after the restart");
    // Deleting it removes its slime file, icon and photo.
    c.OnDeleteOk(c.slimeListElems[0]);
    EXPECT_FALSE(fs::exists(SlimeStorage::GetPersistentFname(name)));
    EXPECT_FALSE(fs::exists(SlimeStorage::GetPersistentIconFname(name)));
    EXPECT_FALSE(fs::exists(SlimeStorage::GetPersistentTexuresFname(name)));
  }
  // Removed only after both blocks have ended, when no play scene uses the folders any longer.
  fs::remove_all(data);
  fs::remove_all(pictures);
}

TEST(PhotoPlay, GreenscreenExplainsOnceBlendsHalfAndHalfAndCancelEndsTheWorkflow) {
  const fs::path data = FreshFolder("data"), pictures = FreshFolder("pictures");
  const fs::path photo = SidewaysPhoto(pictures);
  PhotoPlay p(data, pictures, photo);
  PhotoSlimes& ps = *p.Find("Slime")->getComponent<PhotoSlimes>();
  int restarts = 0;
  // Replaces the workflow's start with a counter, so the test sees the restart being asked for
  // without running it.
  ps.onCreateStart = [&] { ++restarts; };
  // The workflow is open at the base-slime choice.
  p.S().isCreateActive = true;
  // The panel and the flag above are set by hand instead of by clicking through the workflow.
  // Cancelling the picker at the end must undo both.
  p.Find("CreatePanel")->setActive(true);

  // First time: the explanation; its back control restarts the workflow.
  ps.OnCreateGreenscreen();
  EXPECT_TRUE(p.Shown("GreenScreenOnboardPanel"));
  p.Click("GreenScreenBackButton");
  EXPECT_FALSE(p.Shown("GreenScreenOnboardPanel"));
  EXPECT_EQ(restarts, 1);
  // Going back does not count as having read the explanation, so the next call shows it again.
  EXPECT_EQ(engine::services().preferences().getInt("GreenScreen", 0), 0);

  // Go on: remembered, and the photo source answers with the photo.
  ps.OnCreateGreenscreen();
  // A copy, taken before the photo arrives, because the expected blend below is worked out from
  // the slime's colours as they were.
  const std::vector<uint8_t> before = p.S().reusablePixels;
  const auto oldTexture = p.BodyTexture();
  ASSERT_TRUE(oldTexture);
  p.Click("GreenScreenGoButton");
  // Checked before any frame runs: the preference and the state change with the click itself, not
  // with the photo's arrival.
  EXPECT_EQ(engine::services().preferences().getInt("GreenScreen", 0), 1);
  EXPECT_EQ(p.S().createState, "GreenSelect");
  p.Idle(1);
  auto tex = p.BodyTexture();
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->name(), "__user");
  EXPECT_EQ(tex->width(), oldTexture->width());
  EXPECT_EQ(tex->height(), oldTexture->height());
  EXPECT_EQ(tex->wrapMode(), engine::WrapMode::Clamp);
  EXPECT_TRUE(p.Shown("CreateChildrenPanel"));
  // Half the upright centre crop, half the slime's own colours.
  auto loaded = engine::loadPhotoFile(photo, std::max(256, kScreen.height));
  ASSERT_TRUE(loaded);
  auto crop = engine::TextureScaler::CropAndScale(*engine::Texture::fromImage(*loaded.image), tex->width(), tex->height());
  ASSERT_TRUE(crop);
  // Both buffers are read at the same index below, so their sizes must agree first.
  ASSERT_EQ(before.size(), crop->image().pixels.size());
  for (auto [fx, fy] : {std::pair{0.5f, 0.1f}, std::pair{0.5f, 0.9f}, std::pair{0.3f, 0.5f}}) {
    const int x = int(fx * tex->width()), y = int(fy * tex->height());
    const size_t i = (size_t(y) * tex->width() + x) * 4;
    // Each channel, alpha included, should be the mean of photo and slime: 200 and 100 give 150,
    // and anything from 148 to 152 passes to allow for rounding.
    for (int ch = 0; ch < 4; ++ch)
      EXPECT_NEAR(tex->image().pixels[i + ch], (crop->image().pixels[i + ch] + before[i + ch]) / 2, 2) << x << "," << y;
  }

  // Again: no explanation now; the picker opens (no answer left) and cancelling it ends the workflow.
  ps.OnCreateGreenscreen();
  EXPECT_FALSE(p.Shown("GreenScreenOnboardPanel"));
  p.Idle(1);
  ASSERT_TRUE(p.Shown("PhotoPickerPanel"));
  PhotoPicker* picker = p.Find("Slime")->getComponent<PhotoPicker>();
  ASSERT_NE(picker, nullptr);
  // The pictures folder holds just phone.jpg.
  ASSERT_EQ(picker->files().size(), 1u);
  p.Idle(20);
  p.Click("PickerCloseButton");
  EXPECT_FALSE(p.Shown("PhotoPickerPanel"));
  EXPECT_FALSE(p.S().isCreateActive);
  EXPECT_FALSE(p.Shown("CreatePanel"));
  EXPECT_TRUE(p.Shown("Menu"));
  fs::remove_all(data);
  fs::remove_all(pictures);
}

// A provider whose one video is watched to the end or closed early.
class FakeAds final : public engine::AdProvider {
 public:
  bool available = false, rewarded = false;
  void showInterstitial() override {}
  // Answers inside the call, with true only if a video was available and watched to its end.
  void showRewardedVideo(engine::RewardedHandler onClosed) override { onClosed(available && rewarded); }
  bool isRewardedVideoAvailable() override { return available; }
  engine::BannerId createBanner(std::string_view, engine::BannerSize, engine::BannerPosition) override { return {}; }
  void loadBanner(engine::BannerId) override {}
  void showBanner(engine::BannerId) override {}
  void hideBanner(engine::BannerId) override {}
  void destroyBanner(engine::BannerId) override {}
  std::string_view name() const override { return "fake"; }
};

TEST(PhotoPlay, TheGalleryTakesAPictureOnlyAfterAVideoWatchedToTheEnd) {
  const fs::path pictures = FreshFolder("pictures");
  const fs::path photo = SidewaysPhoto(pictures);
  struct Case {
    bool available, rewarded;
    size_t slimes;
    bool notice;
  };
  for (Case c : {Case{false, false, 0, true}, Case{true, false, 0, false}, Case{true, true, 1, false}}) {
    // A new data folder for each case, so that the slime count cannot include one saved by the
    // case before.
    const fs::path data = FreshFolder("data");
    {
      PhotoPlay p(data, pictures, photo);
      auto ads = std::make_unique<FakeAds>();
      ads->available = c.available;
      ads->rewarded = c.rewarded;
      // Comes after PhotoPlay is built, because its constructor resets the services. The fields
      // are set before this line since ownership moves away here.
      engine::services().setAds(std::move(ads));
      p.Click("GamesButton");
      p.Click("GalleryButton");
      p.Idle(2);
      EXPECT_EQ(p.SavedSlimes().size(), c.slimes) << c.available << c.rewarded;
      // The notice belongs only to the case without a video; closing a video early saves nothing
      // and shows no notice.
      EXPECT_EQ(p.Shown("VideoNotAvailable"), c.notice) << c.available << c.rewarded;
    }
    fs::remove_all(data);
  }
  fs::remove_all(pictures);
}

TEST(PhotoPlay, BadFilesShowAMessageAndSaveNothing) {
  const fs::path data = FreshFolder("data"), pictures = FreshFolder("pictures");
  std::vector<uint8_t> jpeg = *engine::encodeJpeg(phototest::Marked(64, 64), 90);
  WriteBytes(pictures / "notes.jpg", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
  // The first half keeps the JPEG's opening bytes, so the file is recognised as a JPEG and fails
  // later, as damaged.
  WriteBytes(pictures / "half.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2));
  // 10000 x 7000 is 70 million pixels, above the 64 megapixel limit, although the file really
  // holds a single pixel.
  WriteBytes(pictures / "huge.png", phototest::PngClaimingSize(10000, 7000));
  struct Case {
    fs::path file;
    const char* message;
  };
  for (const Case& c : {Case{pictures / "notes.jpg", "not a PNG or JPEG"}, Case{pictures / "half.jpg", "damaged"},
                        Case{pictures / "huge.png", "64 megapixels"},
                        Case{pictures / ".." / ".." / "no-such-photo.jpg", "not a picture file"}}) {
    // Built anew for each file because the photo source gives its answer only once. The data
    // folder is shared, which works as long as no case saves anything.
    PhotoPlay p(data, pictures, c.file);
    p.Click("GamesButton");
    p.Click("CameraButton");
    p.Idle(2);
    EXPECT_FALSE(p.Shown("GamesPanel")) << c.file;
    ASSERT_TRUE(p.Shown("PhotoErrorPanel")) << c.file;
    const std::string text = p.Find("PhotoErrorText")->getComponent<engine::ui::Text>()->text;
    EXPECT_NE(text.find(c.message), std::string::npos) << c.file << ": " << text;
    EXPECT_TRUE(p.SavedSlimes().empty()) << c.file;
    // A refused photo must not leave a texture file behind either, even with no slime to own it.
    EXPECT_TRUE(engine::listFiles(data / "Textures").empty()) << c.file;
  }
  fs::remove_all(data);
  fs::remove_all(pictures);
}

}  // namespace
}  // namespace game
