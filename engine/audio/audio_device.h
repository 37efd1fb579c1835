#pragma once
// The audio output: a real device (window) or OpenAL Soft's loopback device (headless), with
// the global listener volume and an optional WAV recording of everything heard.
//
// In loopback mode nothing plays by itself: the host calls advance(frameDuration) once per
// frame and exactly that much sound is mixed, as fast as the frames run. Where a real device
// cannot be opened the program goes on silent with one warning; sources then still start, end
// and loop (they are mixed into nowhere, as long as the host keeps calling advance).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
class SoundSource;

/// Which output to open.
enum class AudioMode {
  Default,   ///< the system's default output device, playing in real time
  Loopback,  ///< mixed on demand by advance(); the headless choice
};

/// How to open the audio output.
struct AudioDeviceDesc {
  AudioMode mode = AudioMode::Default;
  std::string deviceName;             ///< Default mode: the output device by name; empty: the system's default
  int sampleRate = 44100;             ///< loopback mixing rate, frames per second
  std::filesystem::path recordPath;   ///< loopback only: write everything heard here (stereo 16-bit WAV); empty: none
};

/// The global listener volume, 0 to 1 (default 1); kept across devices and without one.
struct AudioListener {
  static void setVolume(float volume);
  static float volume();
};

class AudioDevice {
 public:
  /// Opens the output; never null. Only one device may be open at a time.
  static std::unique_ptr<AudioDevice> open(const AudioDeviceDesc& desc);
  /// The open device, or null.
  static AudioDevice* current();

  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  /// True when sound can be mixed (a real device or loopback).
  bool active() const { return context_ != nullptr; }
  /// True when sound reaches a real output device.
  bool audible() const { return active() && !loopback_; }
  AudioMode mode() const { return mode_; }
  /// Mixing rate in frames per second.
  int sampleRate() const { return sampleRate_; }

  /// Loopback: mixes exactly `seconds` more sound (to the recording, if any). Otherwise nothing.
  /// Call once per frame with the frame's duration; frame durations add up without drift.
  void advance(double seconds);
  /// Frames mixed so far by advance().
  std::int64_t framesRendered() const { return framesRendered_; }

  /// Ends the recording and moves it into place (temporary file, sync, rename); true on success or
  /// when none was asked for (false when one was asked for and could not start). Called by the destructor when not called before.
  bool finishRecording();

 private:
  friend class AudioClip;
  friend class SoundSource;
  AudioDevice() = default;
  bool openDefault(const std::string& name);
  bool openLoopback(int sampleRate);
  void startRecording(const std::filesystem::path& path);
  unsigned bufferFor(AudioClip& clip);
  void forgetBuffer(AudioClip& clip);
  void addSource(SoundSource* s) { sources_.push_back(s); }
  void removeSource(SoundSource* s);

  AudioMode mode_ = AudioMode::Default;
  int sampleRate_ = 44100;
  void* device_ = nullptr;   // ALCdevice*
  void* context_ = nullptr;  // ALCcontext*
  bool loopback_ = false;
  std::uint64_t serial_ = 0;
  std::vector<SoundSource*> sources_;
  std::vector<AudioClip*> clips_;  // clips holding a buffer of this device

  double secondsRequested_ = 0;
  std::int64_t framesRendered_ = 0;
  std::vector<float> mixBuffer_;

  void* recording_ = nullptr;  // SNDFILE*
  bool recordFailed_ = false;  // a recording was asked for and could not be started
  std::filesystem::path recordPath_, recordTemp_;
};

}  // namespace engine
