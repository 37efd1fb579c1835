#pragma once
// A decoded sound clip (16-bit PCM, mono or stereo) that sound sources play.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioDevice;

class AudioClip {
 public:
  /// Decodes a WAV or OGG file (anything libsndfile reads); on failure logs an error and gives null.
  static std::shared_ptr<AudioClip> load(const std::filesystem::path& path);
  /// Decodes a whole WAV or OGG file held in memory; `name` is used in messages. Null (and an error) on failure.
  static std::shared_ptr<AudioClip> decode(std::span<const std::byte> bytes, std::string name);
  /// Makes a clip from interleaved samples in [-1, 1]; null (and an error) when the shape is bad.
  static std::shared_ptr<AudioClip> fromSamples(std::span<const float> interleaved, int channels, int sampleRate,
                                                std::string name);
  /// Makes a clip from interleaved 16-bit samples; null (and an error) when the shape is bad.
  static std::shared_ptr<AudioClip> fromPcm16(std::string name, int channels, int sampleRate,
                                              std::vector<std::int16_t> samples);

  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  /// The file name or the name given.
  const std::string& name() const { return name_; }
  /// 1 or 2.
  int channels() const { return channels_; }
  /// Frames per second.
  int sampleRate() const { return sampleRate_; }
  /// Number of frames (samples per channel).
  std::int64_t frames() const { return std::int64_t(samples_.size()) / channels_; }
  /// Length in seconds.
  double duration() const { return double(frames()) / sampleRate_; }
  /// Interleaved 16-bit samples.
  std::span<const std::int16_t> samples() const { return samples_; }

 private:
  friend class AudioDevice;
  AudioClip(std::string name, int channels, int sampleRate, std::vector<std::int16_t> samples);

  std::string name_;
  int channels_;
  int sampleRate_;
  std::vector<std::int16_t> samples_;
  unsigned buffer_ = 0;            // the device's buffer for this clip, 0 when none
  std::uint64_t bufferDevice_ = 0; // serial of the device that made buffer_
};

}  // namespace engine
