// Sound sources measured in what the loopback device mixed: pitch, volume, looping, one-shots,
// the listener volume, and clips that cannot be decoded.
#include <cmath>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/sound_source.h"
#include "engine/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
// Plays generated tones through a loopback device and measures the recording, so pitch, volume,
// looping and endings are checked in the samples themselves. The fixture opens a device that
// records to heard.wav, run moves it forward in simulated time, and finish completes the file and
// returns its left channel for Window to measure. The file can be read only once the recording is
// finished. Tone writer, device and Window share this rate, so a time in seconds means the same
// sample index in each. The listener volume is global, so the fixture sets it to 1 before and
// after each test.
constexpr int kRate = 44100;

// Writes a sine tone with libsndfile; returns false when the format is not writable.
bool writeTone(const fs::path& path, int format, int channels, double hz, double seconds, float amplitude = 0.5f) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.string().c_str(), SFM_WRITE, &info);
  if (!f) return false;
  std::vector<float> pcm;
  auto frames = std::size_t(seconds * kRate);
  // Samples are interleaved, with the same value in every channel of a frame.
  for (std::size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      pcm.push_back(amplitude * float(std::sin(2 * std::numbers::pi * hz * double(i) / kRate)));
  // The count is in frames, not floats: a stereo tone holds twice as many floats as the number
  // passed here.
  sf_writef_float(f, pcm.data(), sf_count_t(frames));
  sf_close(f);
  return true;
}

// The left channel of a WAV file.
std::vector<float> readLeft(const fs::path& path) {
  // Zeroed because libsndfile expects format to be 0 when it opens an ordinary file for reading.
  SF_INFO info{};
  SNDFILE* f = sf_open(path.string().c_str(), SFM_READ, &info);
  if (!f) return {};
  std::vector<float> all(std::size_t(info.frames) * std::size_t(info.channels));
  sf_readf_float(f, all.data(), info.frames);
  sf_close(f);
  std::vector<float> left;
  // Stepping by the channel count picks the first sample of each frame.
  for (std::size_t i = 0; i < all.size(); i += std::size_t(info.channels)) left.push_back(all[i]);
  return left;
}

// A window of the recording, from t0 to t1 seconds.
struct Window {
  // Only a reference, so the recording has to outlive the window.
  const std::vector<float>& s;
  double t0, t1;
  // Both ends are clamped to the recording, so a span beyond it is empty instead of reading past
  // the vector.
  std::size_t begin() const { return std::min(s.size(), std::size_t(t0 * kRate)); }
  std::size_t end() const { return std::min(s.size(), std::size_t(t1 * kRate)); }
  // The root of the mean square: a sine of amplitude 0.5 gives about 0.354. An empty window gives
  // 0 instead of dividing by zero.
  double rms() const {
    double sum = 0;
    for (std::size_t i = begin(); i < end(); ++i) sum += double(s[i]) * s[i];
    return end() > begin() ? std::sqrt(sum / double(end() - begin())) : 0;
  }
  // Frequency from upward zero crossings.
  double hz() const {
    // Each cycle crosses zero upward once. A 0.4 s window of 440 Hz holds about 176 crossings, and
    // one more or less shifts the result by 2.5 Hz, well inside the 2% (8.8 Hz) the pitch test
    // allows.
    int ups = 0;
    for (std::size_t i = begin() + 1; i < end(); ++i)
      if (s[i - 1] < 0 && s[i] >= 0) ++ups;
    return ups / (t1 - t0);
  }
};

struct AudioFixture : testing::Test {
  fs::path dir;
  fs::path wav;
  std::unique_ptr<AudioDevice> device;
  std::shared_ptr<AudioClip> tone;  // 440 Hz, 0.25 s

  void SetUp() override {
    // The process id and the test name keep runs at the same time from sharing a folder.
    dir = fs::temp_directory_path() /
          ("slime_audio_" + std::to_string(::getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    wav = dir / "heard.wav";
    AudioListener::setVolume(1);
    device = AudioDevice::open({.mode = AudioMode::Loopback, .sampleRate = kRate, .recordPath = wav});
    ASSERT_TRUE(device->active());
    // 0.25 s at 440 Hz is exactly 110 cycles, so the tone loops without a jump at the seam.
    ASSERT_TRUE(writeTone(dir / "tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 440, 0.25));
    tone = AudioClip::load(dir / "tone.wav");
    ASSERT_NE(tone, nullptr);
  }
  void TearDown() override {
    // Closing the device finishes the recording, which is written into dir, so this comes before
    // the folder is removed.
    device.reset();
    AudioListener::setVolume(1);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Advances in 40 frames per second steps.
  void run(double seconds) {
    // Rounded rather than cut off, so a product that falls just below a whole number does not lose
    // a step; 0.5 s is 20 steps.
    for (int i = 0; i < int(std::lround(seconds * 40)); ++i) device->advance(1.0 / 40);
  }
  std::vector<float> finish() {
    EXPECT_TRUE(device->finishRecording());
    return readLeft(wav);
  }
};

TEST_F(AudioFixture, PitchTwoDoublesTheFrequency) {
  SoundSource s;
  s.setClip(tone);
  s.setLooping(true);
  s.play();
  run(0.5);
  s.setPitch(2);
  run(0.5);
  auto heard = finish();
  // Each of the 40 steps is 1102.5 frames long, so the total reaches 44100 only if the half frames
  // are not dropped.
  ASSERT_EQ(heard.size(), std::size_t(kRate));
  // The windows stay 0.05 s clear of the ends and of the pitch change at 0.5 s.
  EXPECT_NEAR((Window{heard, 0.05, 0.45}.hz()), 440, 440 * 0.02);
  EXPECT_NEAR((Window{heard, 0.55, 0.95}.hz()), 880, 880 * 0.02);
}

TEST_F(AudioFixture, SourceAndListenerVolumesScaleTheLevel) {
  SoundSource s;
  s.setClip(tone);
  s.setLooping(true);
  s.play();
  run(0.5);
  s.setVolume(0.25f);
  run(0.5);
  // Back to full, so that the next section measures the listener volume alone; otherwise it would
  // be 0.25 × 0.5 = 0.125.
  s.setVolume(1);
  AudioListener::setVolume(0.5f);
  run(0.5);
  AudioListener::setVolume(0);
  run(0.5);
  auto heard = finish();
  // The later levels are divided by this one, so the result does not depend on the device's fixed
  // gain or panning.
  double full = Window{heard, 0.1, 0.4}.rms();
  ASSERT_GT(full, 0.1);
  EXPECT_NEAR((Window{heard, 0.6, 0.9}.rms()) / full, 0.25, 0.01);
  EXPECT_NEAR((Window{heard, 1.1, 1.4}.rms()) / full, 0.5, 0.01);
  EXPECT_LT((Window{heard, 1.6, 1.9}.rms()), 1e-4);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0);
}

TEST_F(AudioFixture, LoopingContinuesAndPlainPlayEnds) {
  SoundSource looped, once;
  looped.setClip(tone);
  looped.setLooping(true);
  looped.play();
  run(1.0);
  EXPECT_TRUE(looped.isPlaying());
  looped.stop();
  EXPECT_FALSE(looped.isPlaying());
  once.setClip(tone);
  once.play();
  EXPECT_TRUE(once.isPlaying());
  run(0.5);
  EXPECT_FALSE(once.isPlaying());
  auto heard = finish();
  EXPECT_GT((Window{heard, 0.75, 0.95}.rms()), 0.1);  // well past the 0.25 s clip
  EXPECT_GT((Window{heard, 1.0, 1.2}.rms()), 0.1);
  // The plain clip starts at 1.0 s and ends at 1.25 s, so this window lies after it.
  EXPECT_LT((Window{heard, 1.3, 1.5}.rms()), 1e-4);
}

TEST_F(AudioFixture, OneShotsPlayOnceOnTopOfTheClip) {
  SoundSource s;
  s.setLooping(true);  // one-shots ignore it
  s.setVolume(0.5f);
  s.playOneShot(tone);
  s.playOneShot(tone, 0.5f);  // layered: 0.5 + 0.25 of full
  EXPECT_TRUE(s.isPlaying());
  run(0.5);
  EXPECT_FALSE(s.isPlaying());
  auto heard = finish();
  ASSERT_GE(heard.size(), std::size_t(kRate / 2));
  // 0.5 amplitude tone, centred pan; compare with the level of a lone full-volume source.
  double layered = Window{heard, 0.05, 0.2}.rms();
  EXPECT_LT((Window{heard, 0.3, 0.5}.rms()), 1e-4);
  EXPECT_GT(layered, 0);

  // The same clip alone at full volume, measured in a second recording.
  device.reset();
  // Records to the same path again; the samples of the first recording are already in heard.
  device = AudioDevice::open({.mode = AudioMode::Loopback, .sampleRate = kRate, .recordPath = wav});
  SoundSource alone;
  alone.playOneShot(tone);
  run(0.25);
  auto ref = finish();
  // Both one-shots start together and in phase, so their amplitudes add: 0.5 × 1 + 0.5 × 0.5 =
  // 0.75 of the lone source.
  EXPECT_NEAR(layered / (Window{ref, 0.05, 0.2}.rms()), 0.75, 0.01);
}

TEST_F(AudioFixture, RecordingAppearsOnlyWhenFinishedAndFrameStepsAddUp) {
  SoundSource s;
  s.setClip(tone);
  s.play();
  for (int i = 0; i < 30; ++i) device->advance(1.0 / 30);
  // 30 steps of 1470 frames each make 44100.
  EXPECT_EQ(device->framesRendered(), kRate);
  EXPECT_FALSE(fs::exists(wav));
  device.reset();  // the destructor finishes the recording
  EXPECT_TRUE(fs::exists(wav));
  EXPECT_EQ(readLeft(wav).size(), std::size_t(kRate));
  // Exactly two entries also means that no temporary file is left beside the recording.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);  // tone.wav, heard.wav
  EXPECT_FALSE(s.isPlaying());  // the source let go of the closed device and stays callable
  s.play();
  s.setVolume(0.3f);
  EXPECT_FLOAT_EQ(s.volume(), 0.3f);
}

TEST_F(AudioFixture, OggClipsDecodeAndBadClipsStaySilent) {
  // The Ogg part runs only where the installed libsndfile can write Vorbis.
  if (writeTone(dir / "tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 440, 0.5)) {
    auto ogg = AudioClip::load(dir / "tone.ogg");
    ASSERT_NE(ogg, nullptr);
    EXPECT_EQ(ogg->channels(), 2);
    EXPECT_NEAR(ogg->duration(), 0.5, 0.01);
  }
  {
    // The unnamed stream closes at the end of the statement, so the whole file is on disk before
    // it is loaded.
    std::ofstream(dir / "bad.ogg") << "OggS but not really a sound";
  }
  log::Capture capture;
  auto bad = AudioClip::load(dir / "bad.ogg");
  EXPECT_EQ(bad, nullptr);
  EXPECT_TRUE(capture.contains(log::Level::Error, "bad.ogg"));
  EXPECT_EQ(AudioClip::load(dir / "missing.wav"), nullptr);

  // The same decoder reads from memory: the good WAV decodes, its first half does not break it.
  std::ifstream in(dir / "tone.wav", std::ios::binary);
  std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto bytes = std::as_bytes(std::span(raw));
  auto fromMemory = AudioClip::decode(bytes, "tone in memory");
  ASSERT_NE(fromMemory, nullptr);
  EXPECT_EQ(fromMemory->frames(), tone->frames());
  // A truncated clip may be refused or decoded in part; both are accepted, as long as a decoded
  // one has fewer frames.
  auto half = AudioClip::decode(bytes.first(bytes.size() / 2), "half");
  if (half) {
    EXPECT_LT(half->frames(), tone->frames());
  }
  // Ten bytes are too few even for the start of a WAV header.
  EXPECT_EQ(AudioClip::decode(bytes.first(10), "ten bytes"), nullptr);

  SoundSource s;
  s.setClip(bad);
  s.play();
  EXPECT_FALSE(s.isPlaying());
  run(0.1);
  auto heard = finish();
  EXPECT_LT((Window{heard, 0, 0.1}.rms()), 1e-6);
}

TEST(AudioWithoutDevice, EverythingIsCallable) {
  // Holds only if every earlier test has closed its device.
  ASSERT_EQ(AudioDevice::current(), nullptr);
  std::vector<float> pcm(441, 0.5f);
  auto clip = AudioClip::fromSamples(pcm, 1, kRate, "flat");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(AudioClip::fromSamples(pcm, 2, kRate, "odd"), nullptr);  // 441 samples do not fill two channels
  SoundSource s;
  s.setClip(clip);
  s.setPitch(2);
  s.setVolume(2);
  // The 2 set above is clamped to 1.
  EXPECT_FLOAT_EQ(s.volume(), 1);
  s.play();
  s.playOneShot(clip);
  // Without a device, neither the clip nor the one-shot starts.
  EXPECT_FALSE(s.isPlaying());
  s.stop();
  AudioListener::setVolume(0.5f);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.5f);
  AudioListener::setVolume(1);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(AudioWithoutDevice, MissingOutputGoesOnSilentWithOneWarning) {
  log::Capture capture;
  std::vector<float> pcm(4410, 0.5f);  // 0.1 s
  auto clip = AudioClip::fromSamples(pcm, 1, kRate, "flat");
  // The device is opened twice, yet the count below allows one warning in total, so the second
  // failure has to stay quiet.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto device = AudioDevice::open({.mode = AudioMode::Default, .deviceName = "no such output device"});
    EXPECT_TRUE(device->active());
    EXPECT_FALSE(device->audible());
    SoundSource s;
    s.setClip(clip);
    s.play();
    EXPECT_TRUE(s.isPlaying());
    // 8 steps make 0.2 s, twice the length of the clip.
    for (int i = 0; i < 8; ++i) device->advance(1.0 / 40);
    EXPECT_FALSE(s.isPlaying());  // the silent mix still ends the clip
  }
  EXPECT_EQ(std::count_if(capture.lines().begin(), capture.lines().end(),
                          [](const log::Capture::Line& l) { return l.level == log::Level::Warning; }),
            1);
}

}  // namespace
}  // namespace engine
