#pragma once
// "AudioSource": a sound source on a scene object (clip, volume, pitch, looping, play on
// creation), and "AudioListener": the global listener volume. Sources are not placed in space.
#include <memory>

#include "engine/audio/sound_source.h"
#include "engine/core/component.h"

namespace engine::components {

class AudioSource final : public Component {
 public:
  /// The clip play() starts; null: silent. Setting it stops the current clip.
  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  void setClip(std::shared_ptr<AudioClip> clip);
  /// 0..1 (default 1).
  float volume() const { return volume_; }
  void setVolume(float volume);
  /// Speed and pitch factor above 0 (default 1).
  float pitch() const { return pitch_; }
  void setPitch(float pitch);
  /// Whether the clip starts over at its end (default false).
  bool loop() const { return loop_; }
  void setLoop(bool loop);
  /// Plays the clip when the object is shown (default true).
  bool playOnAwake() const { return playOnAwake_; }
  void setPlayOnAwake(bool on) { playOnAwake_ = on; }

  /// Starts the clip from its beginning.
  void play();
  /// Plays a clip once on top of whatever plays, at volume × volumeScale.
  void playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
  /// Stops the clip and the one-shots.
  void stop();
  /// True while the clip or a one-shot is heard.
  bool isPlaying() const { return source_.isPlaying(); }

  /// The underlying source.
  SoundSource& source() { return source_; }

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;

  static void describe(ComponentInfo& info);

 private:
  std::shared_ptr<AudioClip> clip_;  // scene field "clip": "Sounds/Pour"
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  bool playOnAwake_ = true;
  SoundSource source_;
};

class AudioListener final : public Component {
 public:
  /// The global listener volume 0..1 (default 1); applied while this component is shown.
  float volume() const { return volume_; }
  void setVolume(float volume);

  void onEnable() override;

  static void describe(ComponentInfo& info);

 private:
  float volume_ = 1;
};

}  // namespace engine::components
