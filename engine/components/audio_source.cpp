/*
 * Puts a SoundSource and the global listener volume behind scene components. AudioSource keeps its
 * own copy of the clip and settings, because describe() exposes those members as fields;
 * onCreate() corrects them and pushes them into source_, and the setters pass on later changes.
 * Enabling may start the clip, disabling stops all sound of the source.
 */
#include "engine/components/audio_source.h"

#include <algorithm>

#include "engine/audio/audio_device.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"

namespace engine::components {

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
  clip_ = std::move(clip);
  if (created()) source_.setClip(clip_);
}

void AudioSource::setVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  source_.setVolume(volume_);
}

void AudioSource::setPitch(float pitch) {
  // Written as a negation so that NaN is refused along with zero and negative values; the old
  // pitch stays.
  if (!(pitch > 0)) return;
  pitch_ = pitch;
  source_.setPitch(pitch_);
}

void AudioSource::setLoop(bool loop) {
  loop_ = loop;
  source_.setLooping(loop_);
}

void AudioSource::play() {
  // Catches a clip set before creation, which setClip() keeps back from source_.
  if (source_.clip() != clip_) source_.setClip(clip_);
  source_.play();
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
  source_.playOneShot(std::move(clip), volumeScale);
}

void AudioSource::stop() { source_.stop(); }

void AudioSource::onCreate() {
  volume_ = std::clamp(volume_, 0.0f, 1.0f);
  if (!(pitch_ > 0)) pitch_ = 1;
  source_.setClip(clip_);
  source_.setVolume(volume_);
  source_.setPitch(pitch_);
  source_.setLooping(loop_);
}

void AudioSource::onEnable() {
  if (playOnAwake_ && clip_) play();
}

void AudioSource::onDisable() { source_.stop(); }

void AudioSource::describe(ComponentInfo& info) {
  info.field("clip", &AudioSource::clip_)
      .field("volume", &AudioSource::volume_)
      .field("pitch", &AudioSource::pitch_)
      .field("loop", &AudioSource::loop_)
      .field("playOnAwake", &AudioSource::playOnAwake_)
      .operation("Play", &AudioSource::play)
      .operation("Stop", &AudioSource::stop)
      .operation("SetVolume", &AudioSource::setVolume)
      .operation("SetPitch", &AudioSource::setPitch);
}

void AudioListener::setVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  // While the object is inactive the value is only stored; onEnable() applies it later.
  if (gameObject().activeInHierarchy()) ::engine::AudioListener::setVolume(volume_);
}

// The volume is global, so among several listeners the last one enabled or set wins.
void AudioListener::onEnable() { ::engine::AudioListener::setVolume(volume_); }

void AudioListener::describe(ComponentInfo& info) {
  info.field("volume", &AudioListener::volume_).operation("SetVolume", &AudioListener::setVolume);
}

}  // namespace engine::components
