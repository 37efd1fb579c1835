/*
 * Runs the sound output through OpenAL, either on a system device or on a loopback device that is
 * mixed on request and can be recorded to a WAV file. Opening publishes a working device as the
 * process's current one; one that could not be opened, or a second one, is still returned but has
 * no context and stays silent. Clips are uploaded on first use and cached by the device's serial.
 * The device and its clips point to each other without ownership, so whichever is destroyed first
 * clears the link.
 */
#include "engine/audio/audio_device.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstdio>

#include "engine/audio/audio_clip.h"
#include "engine/audio/sound_source.h"
#include "engine/core/log.h"
#include "engine/services/files.h"

namespace engine {
namespace {

// Not an owner: set when a device opens successfully and cleared by that device's destructor.
AudioDevice* g_current = nullptr;
// Serials start at 1, so the 0 in a clip without a buffer matches no opened device.
std::uint64_t g_nextSerial = 1;
// Kept outside the device so that a volume set before opening, or between two devices, is applied
// to the next one.
float g_listenerVolume = 1;
bool g_warnedNoDevice = false;

constexpr int kChunkFrames = 1024;

/// Sends standard error to /dev/null while it lives. Opening the system's device probes every
/// backend, and ALSA and OpenAL print a dozen lines each when there is no sound card; the one
/// line that matters is ours ("no audio device could be opened").
class QuietStderr {
 public:
  QuietStderr() {
    // Text already buffered must reach the real standard error before the descriptor is switched.
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Redirects only if the original was saved, since otherwise it could not be restored.
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    // Whatever was buffered meanwhile is flushed to /dev/null, not to the restored stream.
    std::fflush(stderr);
    if (saved_ >= 0) {
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
    }
  }
  // A copy would restore and close the same saved descriptor a second time.
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

ALCdevice* alDev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* alCtx(void* p) { return static_cast<ALCcontext*>(p); }

}  // namespace

void AudioListener::setVolume(float volume) {
  g_listenerVolume = std::clamp(volume, 0.0f, 1.0f);
  if (g_current && g_current->active()) alListenerf(AL_GAIN, g_listenerVolume);
}

float AudioListener::volume() { return g_listenerVolume; }

AudioDevice* AudioDevice::current() { return g_current; }

// The result is never null. Failure shows as a device without a context, on which advance does
// nothing and bufferFor gives 0.
std::unique_ptr<AudioDevice> AudioDevice::open(const AudioDeviceDesc& desc) {
  std::unique_ptr<AudioDevice> d(new AudioDevice());
  d->mode_ = desc.mode;
  d->sampleRate_ = desc.sampleRate;
  if (g_current) {
    log::error("audio: a second audio device was asked for while one is open; it stays silent");
    return d;
  }
  d->serial_ = g_nextSerial++;
  bool ok = false;
  if (desc.mode == AudioMode::Default) {
    ok = d->openDefault(desc.deviceName);
    if (!ok) {
      if (!g_warnedNoDevice) {
        g_warnedNoDevice = true;
        log::warning("audio: no audio device could be opened; the sound is off");
      }
      ok = d->openLoopback(desc.sampleRate);  // silent, but sources still start, end and loop
    }
    if (!desc.recordPath.empty())
      log::warning("audio: recording needs the loopback device (headless); nothing is recorded");
  } else {
    ok = d->openLoopback(desc.sampleRate);
    if (!ok) log::error("audio: the loopback device could not be opened; the sound is off");
  }
  if (!ok) return d;
  g_current = d.get();
  alListenerf(AL_GAIN, g_listenerVolume);
  // This tests the requested mode, so the silent loopback used as a fallback for the default
  // device does not record.
  if (desc.mode == AudioMode::Loopback && !desc.recordPath.empty()) d->startRecording(desc.recordPath);
  return d;
}

bool AudioDevice::openDefault(const std::string& name) {
  ALCdevice* dev = nullptr;
  ALCcontext* ctx = nullptr;
  {
    // The block ends the redirection before anything is logged below. Until then the whole
    // process's standard error is silenced, other threads included.
    QuietStderr quiet;
    dev = alcOpenDevice(name.empty() ? nullptr : name.c_str());
    if (dev) ctx = alcCreateContext(dev, nullptr);
  }
  if (!dev) return false;
  if (!ctx || !alcMakeContextCurrent(ctx)) {
    if (ctx) alcDestroyContext(ctx);
    alcCloseDevice(dev);
    return false;
  }
  // The members are set only after every step has succeeded, so a failure leaves them untouched
  // for the loopback attempt that follows.
  device_ = dev;
  context_ = ctx;
  loopback_ = false;
  // The system may run at another rate than requested; the actual one replaces it.
  ALCint rate = 0;
  alcGetIntegerv(dev, ALC_FREQUENCY, 1, &rate);
  if (rate > 0) sampleRate_ = rate;
  const ALCchar* opened = alcGetString(dev, ALC_DEVICE_SPECIFIER);
  log::infof("audio: playing on \"{}\"", opened ? opened : "");
  return true;
}

bool AudioDevice::openLoopback(int sampleRate) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
  auto openFn = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto supportedFn = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
      alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  // The rendering function is looked up here as well, because advance later calls it without a
  // check.
  if (!openFn || !supportedFn || !alcGetProcAddress(nullptr, "alcRenderSamplesSOFT")) return false;
  ALCdevice* dev = openFn(nullptr);
  if (!dev) return false;
  // Stereo float is the layout that advance provides its mixing buffer for, so a device that
  // cannot render it is refused.
  if (!supportedFn(dev, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    alcCloseDevice(dev);
    return false;
  }
  // Pairs of attribute and value, ended by a single 0.
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                          ALC_FREQUENCY, sampleRate, ALC_HRTF_SOFT, ALC_FALSE, 0};
  ALCcontext* ctx = alcCreateContext(dev, attrs);
  if (!ctx || !alcMakeContextCurrent(ctx)) {
    if (ctx) alcDestroyContext(ctx);
    alcCloseDevice(dev);
    return false;
  }
  device_ = dev;
  context_ = ctx;
  loopback_ = true;
  sampleRate_ = sampleRate;
  return true;
}

void AudioDevice::startRecording(const std::filesystem::path& path) {
  recordFailed_ = false;
  // Failing to start a recording does not fail the device: sound goes on and finishRecording
  // reports the failure.
  if (FileStatus folder = ensureOutputFolder(path.parent_path()); !folder) {
    log::errorf("audio: cannot write the recording '{}': {}", path.string(), folder.error);
    recordFailed_ = true;
    return;
  }
  recordPath_ = path;
  // Samples go to a temporary file that is committed to the final path only after finishing
  // without an error.
  recordTemp_ = tempFileFor(path);
  SF_INFO info{};
  info.samplerate = sampleRate_;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(recordTemp_.string().c_str(), SFM_WRITE, &info);
  if (!f) {
    log::errorf("audio: cannot write the recording '{}': {}", path.string(), sf_strerror(nullptr));
    recordPath_.clear();
    recordFailed_ = true;
    return;
  }
  // The mix can exceed the range from -1 to 1; with clipping on, such samples saturate in the
  // 16-bit file instead of wrapping.
  sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  recording_ = f;
}

bool AudioDevice::finishRecording() {
  if (!recording_) return !recordFailed_;
  auto* f = static_cast<SNDFILE*>(recording_);
  // Cleared first, so that a later call, such as the destructor's, does not close the handle
  // again.
  recording_ = nullptr;
  // The data is flushed and the error state read before closing, because the handle cannot be used
  // afterwards.
  sf_write_sync(f);
  bool ok = sf_error(f) == SF_ERR_NO_ERROR;
  if (!ok) log::errorf("audio: writing the recording '{}' failed: {}", recordPath_.string(), sf_strerror(f));
  sf_close(f);
  if (ok) {
    if (FileStatus moved = commitTempFile(recordTemp_, recordPath_); !moved) {
      log::errorf("audio: cannot write the recording: {}", moved.error);
      return false;
    }
    return true;
  }
  std::error_code ec;
  std::filesystem::remove(recordTemp_, ec);
  return false;
}

AudioDevice::~AudioDevice() {
  if (!context_) return;
  finishRecording();
  // Sources are released before the buffers, since OpenAL refuses to delete a buffer still
  // attached to a source. Both need the context, which therefore goes after them and before the
  // device.
  for (SoundSource* s : sources_) s->release();
  sources_.clear();
  for (AudioClip* c : clips_) {
    alDeleteBuffers(1, &c->buffer_);
    // Zeroed so that the clip, which may outlive this device, has nothing to give back in its
    // destructor.
    c->buffer_ = 0;
    c->bufferDevice_ = 0;
  }
  clips_.clear();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(alCtx(context_));
  alcCloseDevice(alDev(device_));
  if (g_current == this) g_current = nullptr;
}

void AudioDevice::advance(double seconds) {
  // Written as a negated comparison so that NaN is rejected along with zero and negative times.
  if (!context_ || !loopback_ || !(seconds > 0)) return;
  static auto renderFn = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  secondsRequested_ += seconds;
  // The target comes from the total time, so rounding errors do not add up: at 48000 Hz, three
  // steps of 1/144 second render 333, 334 and 333 frames, 1000 in all.
  std::int64_t target = std::llround(secondsRequested_ * sampleRate_);
  mixBuffer_.resize(std::size_t(kChunkFrames) * 2);
  while (framesRendered_ < target) {
    // Long steps are split to fit the buffer: 2500 frames are rendered as 1024, 1024 and 452.
    int n = int(std::min<std::int64_t>(kChunkFrames, target - framesRendered_));
    renderFn(alDev(device_), mixBuffer_.data(), n);
    if (recording_) sf_writef_float(static_cast<SNDFILE*>(recording_), mixBuffer_.data(), n);
    framesRendered_ += n;
  }
}

unsigned AudioDevice::bufferFor(AudioClip& clip) {
  if (!context_) return 0;
  // A buffer made by an earlier device has another serial and is not reused; the clip is uploaded
  // again.
  if (clip.buffer_ != 0 && clip.bufferDevice_ == serial_) return clip.buffer_;
  ALuint b = 0;
  // Clears any older error, so that the check below concerns only the buffer's creation.
  alGetError();
  alGenBuffers(1, &b);
  if (alGetError() != AL_NO_ERROR) return 0;
  alBufferData(b, clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip.samples_.data(),
               ALsizei(clip.samples_.size() * sizeof(std::int16_t)), clip.sampleRate());
  if (alGetError() != AL_NO_ERROR) {
    log::errorf("audio: the clip '{}' could not be loaded into the device", clip.name());
    alDeleteBuffers(1, &b);
    return 0;
  }
  clip.buffer_ = b;
  clip.bufferDevice_ = serial_;
  // Remembered as a plain pointer, so a clip must leave this list before it dies; its destructor
  // does that through forgetBuffer.
  clips_.push_back(&clip);
  return b;
}

void AudioDevice::forgetBuffer(AudioClip& clip) {
  alDeleteBuffers(1, &clip.buffer_);
  clip.buffer_ = 0;
  clip.bufferDevice_ = 0;
  std::erase(clips_, &clip);
}

void AudioDevice::removeSource(SoundSource* s) { std::erase(sources_, s); }

}  // namespace engine
