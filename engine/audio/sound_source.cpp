/*
 * Plays one main clip and up to 16 layered one-shots through OpenAL voices. Settings live in the
 * object, so they can change without a device; the first play that has a clip and finds an active
 * device binds to it, creates the main voice and applies them. From then on the setters write
 * through to the live voices. release() drops the voices and the device pointer, after which a
 * later play can bind again.
 */
#include "engine/audio/sound_source.h"

#include <algorithm>

#include <AL/al.h>

#include "engine/audio/audio_device.h"

namespace engine {
namespace {

constexpr std::size_t kMaxOneShots = 16;  // voices per source; the oldest is cut beyond this

bool voicePlaying(unsigned name) {
  if (name == 0) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(name, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

// Returns 0 on failure. The first alGetError() clears an older error that would otherwise be taken
// for a failed alGenSources. A listener-relative position of zero with no rolloff keeps the sound
// at the listener, unattenuated.
unsigned newVoice() {
  ALuint name = 0;
  alGetError();
  alGenSources(1, &name);
  if (alGetError() != AL_NO_ERROR) return 0;
  alSourcei(name, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(name, AL_POSITION, 0, 0, 0);
  alSourcef(name, AL_ROLLOFF_FACTOR, 0);
  return name;
}

}  // namespace

SoundSource::~SoundSource() {
  // release() nulls device_, so the pointer is copied first for removeSource().
  if (AudioDevice* d = device_) {
    release();
    d->removeSource(this);
  }
}

bool SoundSource::bind() {
  if (device_) return true;
  AudioDevice* d = AudioDevice::current();
  if (!d || !d->active()) return false;
  name_ = newVoice();
  if (name_ == 0) return false;
  // Must come before applyGain(), which does nothing while device_ is null.
  device_ = d;
  d->addSource(this);
  alSourcef(name_, AL_PITCH, pitch_);
  alSourcei(name_, AL_LOOPING, looping_ ? AL_TRUE : AL_FALSE);
  applyGain();
  return true;
}

void SoundSource::release() {
  if (!device_) return;
  if (name_) alDeleteSources(1, &name_);
  for (Voice& v : oneShots_)
    if (v.name) alDeleteSources(1, &v.name);
  oneShots_.clear();
  name_ = 0;
  device_ = nullptr;
}

void SoundSource::applyGain() {
  if (!device_) return;
  alSourcef(name_, AL_GAIN, volume_);
  for (Voice& v : oneShots_) alSourcef(v.name, AL_GAIN, volume_ * v.scale);
}

void SoundSource::setClip(std::shared_ptr<AudioClip> clip) {
  if (device_) {
    // Stops the voice and detaches its buffer before the assignment below can drop the last
    // reference to the old clip.
    alSourceStop(name_);
    alSourcei(name_, AL_BUFFER, 0);
  }
  clip_ = std::move(clip);
}

void SoundSource::setVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  applyGain();
}

void SoundSource::setPitch(float pitch) {
  pitch_ = std::max(pitch, 0.001f);
  if (!device_) return;
  alSourcef(name_, AL_PITCH, pitch_);
  for (Voice& v : oneShots_) alSourcef(v.name, AL_PITCH, pitch_);
}

void SoundSource::setLooping(bool looping) {
  looping_ = looping;
  if (device_) alSourcei(name_, AL_LOOPING, looping_ ? AL_TRUE : AL_FALSE);
}

void SoundSource::play() {
  if (!clip_ || !bind()) return;
  unsigned buffer = device_->bufferFor(*clip_);
  // Leaves before the stop, so a clip without a buffer does not interrupt what is playing.
  if (buffer == 0) return;
  alSourceStop(name_);
  alSourcei(name_, AL_BUFFER, ALint(buffer));
  alSourceRewind(name_);
  alSourcePlay(name_);
}

void SoundSource::playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
  if (!clip || !bind()) return;
  unsigned buffer = device_->bufferFor(*clip);
  if (buffer == 0) return;
  auto it = std::find_if(oneShots_.begin(), oneShots_.end(), [](const Voice& v) { return !voicePlaying(v.name); });
  if (it == oneShots_.end()) {
    if (oneShots_.size() < kMaxOneShots) {
      unsigned name = newVoice();
      if (name == 0) return;
      oneShots_.push_back({name, nullptr, 1});
      it = oneShots_.end() - 1;
    } else {
      it = oneShots_.begin();  // all busy: cut the oldest
      // Moves the front voice to the back, so the next overflow cuts a different one.
      std::rotate(oneShots_.begin(), oneShots_.begin() + 1, oneShots_.end());
      it = oneShots_.end() - 1;
    }
  }
  // OpenAL refuses a buffer change on a playing voice, and a voice being cut still plays.
  alSourceStop(it->name);
  alSourcei(it->name, AL_BUFFER, ALint(buffer));
  it->clip = std::move(clip);
  // Not capped at 1: volume 0.5 with scale 2 gives gain 1.
  it->scale = std::max(volumeScale, 0.0f);
  alSourcef(it->name, AL_GAIN, volume_ * it->scale);
  alSourcef(it->name, AL_PITCH, pitch_);
  alSourcei(it->name, AL_LOOPING, AL_FALSE);
  alSourcePlay(it->name);
}

void SoundSource::stop() {
  if (!device_) return;
  alSourceStop(name_);
  for (Voice& v : oneShots_) alSourceStop(v.name);
}

bool SoundSource::isPlaying() const {
  if (!device_) return false;
  if (voicePlaying(name_)) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(), [](const Voice& v) { return voicePlaying(v.name); });
}

}  // namespace engine
