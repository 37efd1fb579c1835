/*
 * Checks the synthesised clips for length, level and clean ends, tests that movement loops can
 * repeat smoothly, and writes one clip to an Ogg file to read it back with libsndfile. The first
 * two tests work on samples in memory, and the last one uses a file in the temporary folder.
 */
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "tools/gen/sounds.h"

namespace {

TEST(Sounds, EveryClipIsShortAndInRange) {
  int stars = 0;
  for (const auto& s : gen::soundSpecs()) {
    SCOPED_TRACE(s.name);
    std::vector<float> v = gen::makeSound(s.name);
    ASSERT_FALSE(v.empty());
    EXPECT_LE(v.size(), static_cast<size_t>(gen::kSampleRate * 3.1));
    float peak = 0;
    for (float x : v) peak = std::max(peak, std::fabs(x));
    EXPECT_GT(peak, 0.3f);
    EXPECT_LE(peak, 0.95f);
    if (!s.loop) {
      EXPECT_LT(std::fabs(v.back()), 0.01f) << "one-shots end in silence";
    }
    // rfind with start 0 can match only at the beginning, so this is a prefix test, and its bool
    // result adds 0 or 1.
    stars += s.name.rfind("Star", 0) == 0;
  }
  EXPECT_EQ(stars, 5);
  EXPECT_GE(gen::movementLoops().size(), 4u);
  EXPECT_TRUE(gen::makeSound("Nothing").empty());
}

TEST(Sounds, MovementLoopsJoinWithoutAClick) {
  for (const auto& name : gen::movementLoops()) {
    SCOPED_TRACE(name);
    std::vector<float> v = gen::makeSound(name);
    std::vector<float> steps;
    for (size_t i = 1; i < v.size(); ++i) steps.push_back(std::fabs(v[i] - v[i - 1]));
    std::sort(steps.begin(), steps.end());
    // Takes the step size that about 99.9% of the steps do not exceed. With 44099 steps the index
    // is 44054, which leaves 44 steps above it. The jump from the last sample back to the first
    // must be no larger, so the join is not judged by a few extreme steps.
    float p999 = steps[steps.size() * 999 / 1000];
    EXPECT_LE(std::fabs(v.front() - v.back()), p999);
  }
}

TEST(Sounds, OggRoundTrip) {
  auto path = std::filesystem::temp_directory_path() / "slime_gen_test.ogg";
  std::vector<float> v = gen::makeSound("Drip");
  ASSERT_TRUE(gen::writeOgg(path.string(), v));
  // libsndfile expects a cleared info structure when opening an ordinary file for reading.
  SF_INFO info{};
  SNDFILE* f = sf_open(path.string().c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(info.samplerate, 44100);
  // With one channel a frame is a single sample, so the counts can be compared directly.
  EXPECT_EQ(info.frames, static_cast<sf_count_t>(v.size()));
  sf_close(f);
  std::filesystem::remove(path);
  EXPECT_FALSE(gen::writeOgg("/nonexistent-folder/x.ogg", v));
}

}  // namespace
