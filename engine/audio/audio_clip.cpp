/*
 * Turns sound files, file bytes in memory or raw samples into clips of interleaved 16-bit PCM.
 * Loading from a path and decoding from memory both open a libsndfile handle and pass it to
 * readAll, which reads floats and converts them. Every route ends in fromPcm16, where the clip is
 * constructed, so its shape checks hold for each clip. Failures are logged and give null. A clip
 * that was uploaded gives its buffer back on destruction, but only to the device that made it.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <sndfile.h>

#include "engine/audio/audio_device.h"
#include "engine/core/log.h"

namespace engine {
namespace {

constexpr std::int64_t kMaxSeconds = 20 * 60;  // longer clips are refused

// Clamping comes first, so louder input saturates instead of wrapping: 1.5 becomes 32767. The
// scale is symmetric, so -1 gives -32767 and -32768 does not occur.
std::int16_t toPcm16(float v) {
  v = std::clamp(v, -1.0f, 1.0f);
  return std::int16_t(std::lround(v * 32767.0f));
}

bool shapeOk(int channels, int sampleRate, std::int64_t frames, const std::string& name) {
  if (channels < 1 || channels > 2) {
    log::errorf("sound clip '{}': {} channels; only mono and stereo are played", name, channels);
    return false;
  }
  if (sampleRate < 1000 || sampleRate > 384000) {
    log::errorf("sound clip '{}': sample rate {} is out of range", name, sampleRate);
    return false;
  }
  // The limit grows with the sample rate: at 48000 Hz, 20 minutes are 57,600,000 frames.
  if (frames <= 0 || frames > kMaxSeconds * sampleRate) {
    log::errorf("sound clip '{}': {} frames is empty or too long", name, frames);
    return false;
  }
  return true;
}

// Reads every frame of an open file; closes it.
std::shared_ptr<AudioClip> readAll(SNDFILE* f, const SF_INFO& info, std::string name, std::string shownName) {
  // The header's numbers are checked before they size the buffer below, so a wrong frame count
  // cannot ask for an enormous allocation.
  if (!shapeOk(info.channels, info.samplerate, info.frames, shownName)) {
    sf_close(f);
    return nullptr;
  }
  std::vector<float> pcm(std::size_t(info.frames) * std::size_t(info.channels));
  sf_count_t got = sf_readf_float(f, pcm.data(), info.frames);
  // The handle is closed before the result is examined, so both ways out below leave nothing open.
  sf_close(f);
  if (got <= 0) {
    log::errorf("sound clip '{}' cannot be decoded: no samples could be read", shownName);
    return nullptr;
  }
  // Fewer frames may be decoded than the header promised; only those read are kept. With 1000
  // stereo frames announced and 900 read, 1800 samples remain.
  pcm.resize(std::size_t(got) * std::size_t(info.channels));
  std::vector<std::int16_t> samples(pcm.size());
  std::transform(pcm.begin(), pcm.end(), samples.begin(), toPcm16);
  return AudioClip::fromPcm16(std::move(name), info.channels, info.samplerate, std::move(samples));
}

// libsndfile reading from a span.
struct MemoryFile {
  std::span<const std::byte> bytes;
  sf_count_t pos = 0;
};

// libsndfile takes plain function pointers, so the lambdas capture nothing and reach the
// MemoryFile through the user pointer.
SF_VIRTUAL_IO memoryIo() {
  SF_VIRTUAL_IO io{};
  io.get_filelen = [](void* user) { return sf_count_t(static_cast<MemoryFile*>(user)->bytes.size()); };
  io.seek = [](sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    sf_count_t size = sf_count_t(m->bytes.size());
    sf_count_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? size : 0;
    // The position stays within the data: in 100 bytes, seeking 10 past the end stops at 100.
    m->pos = std::clamp<sf_count_t>(base + offset, 0, size);
    return m->pos;
  };
  io.read = [](void* ptr, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    // A read near the end gives only what is left: at position 90 of 100, a request for 20 returns
    // 10, and the next returns 0.
    sf_count_t n = std::clamp<sf_count_t>(count, 0, sf_count_t(m->bytes.size()) - m->pos);
    std::memcpy(ptr, m->bytes.data() + m->pos, std::size_t(n));
    m->pos += n;
    return n;
  };
  io.write = [](const void*, sf_count_t, void*) { return sf_count_t(0); };
  io.tell = [](void* user) { return static_cast<MemoryFile*>(user)->pos; };
  return io;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::fromPcm16(std::string name, int channels, int sampleRate,
                                                std::vector<std::int16_t> samples) {
  // The channel count is tested first because the remainder would otherwise divide by zero.
  if (channels < 1 || samples.size() % std::size_t(channels) != 0) {
    log::errorf("sound clip '{}': {} samples do not fill {} channels", name, samples.size(), channels);
    return nullptr;
  }
  if (!shapeOk(channels, sampleRate, std::int64_t(samples.size() / std::size_t(channels)), name)) return nullptr;
  // The constructor is private, so std::make_shared could not call it.
  return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), channels, sampleRate, std::move(samples)));
}

std::shared_ptr<AudioClip> AudioClip::decode(std::span<const std::byte> bytes, std::string name) {
  // The handle keeps a pointer to this local, which is valid because readAll closes the handle
  // before this function returns.
  MemoryFile file{bytes};
  SF_VIRTUAL_IO io = memoryIo();
  SF_INFO info{};
  SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &file);
  if (!f) {
    log::errorf("sound clip '{}' cannot be decoded: {}", name, sf_strerror(nullptr));
    return nullptr;
  }
  // The name itself is moved into the clip, so messages need their own copy.
  std::string shown = name;
  return readAll(f, info, std::move(name), shown);
}

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<std::int16_t> samples)
    : name_(std::move(name)), channels_(channels), sampleRate_(sampleRate), samples_(std::move(samples)) {}

AudioClip::~AudioClip() {
  if (buffer_ == 0) return;
  // Comparing serials keeps a clip from deleting a buffer number that belongs to a different
  // device.
  if (AudioDevice* d = AudioDevice::current(); d && d->serial_ == bufferDevice_) d->forgetBuffer(*this);
}

std::shared_ptr<AudioClip> AudioClip::load(const std::filesystem::path& path) {
  const std::string name = path.string();
  SF_INFO info{};
  SNDFILE* f = sf_open(name.c_str(), SFM_READ, &info);
  if (!f) {
    log::errorf("sound clip '{}' cannot be decoded: {}", name, sf_strerror(nullptr));
    return nullptr;
  }
  // The clip is named after the file alone, while messages show the whole path.
  return readAll(f, info, path.filename().string(), name);
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::span<const float> interleaved, int channels, int sampleRate,
                                                  std::string name) {
  std::vector<std::int16_t> samples(interleaved.size());
  std::transform(interleaved.begin(), interleaved.end(), samples.begin(), toPcm16);
  return fromPcm16(std::move(name), channels, sampleRate, std::move(samples));
}

}  // namespace engine
