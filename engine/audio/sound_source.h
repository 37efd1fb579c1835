#pragma once
// A sound source: one clip with volume, pitch and looping, plus one-shots layered on top.
//
// Sounds are not placed in space: every source plays at the listener. A source works with or
// without an audio device; without one it keeps its settings and is silent (and never playing).
// It binds to the current AudioDevice when one exists and lets go when that device closes.
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

class AudioDevice;

class SoundSource {
 public:
  SoundSource() = default;
  ~SoundSource();
  SoundSource(const SoundSource&) = delete;
  SoundSource& operator=(const SoundSource&) = delete;

  /// Sets the clip that play() starts; stops the current one. Null: silent.
  void setClip(std::shared_ptr<AudioClip> clip);
  const std::shared_ptr<AudioClip>& clip() const { return clip_; }

  /// Volume from 0 to 1 (default 1); scales the clip and the one-shots.
  void setVolume(float volume);
  float volume() const { return volume_; }
  /// Playback speed and pitch factor, above 0 (default 1; 2 is an octave up).
  void setPitch(float pitch);
  float pitch() const { return pitch_; }
  /// Whether the clip starts over at its end (default false); one-shots never loop.
  void setLooping(bool looping);
  bool looping() const { return looping_; }

  /// Starts the clip from its beginning (restarting it when it plays).
  void play();
  /// Plays a clip once on top of whatever plays, at volume × volumeScale.
  void playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
  /// Stops the clip and every one-shot.
  void stop();
  /// True while the clip or a one-shot of this source is heard.
  bool isPlaying() const;

 private:
  friend class AudioDevice;
  struct Voice {
    unsigned name = 0;
    std::shared_ptr<AudioClip> clip;
    float scale = 1;
  };
  bool bind();      // attaches to the current device; false when there is none
  void release();   // called by the device when it closes
  void applyGain();

  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1;
  float pitch_ = 1;
  bool looping_ = false;

  AudioDevice* device_ = nullptr;
  unsigned name_ = 0;
  std::vector<Voice> oneShots_;
};

}  // namespace engine
