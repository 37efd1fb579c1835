#pragma once
// Interface sounds (`SlimeSoundManager`) and the vibrator wrapper (`VibrationOld`).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object_id.h"
#include "engine/core/registry.h"

namespace game {

/// Kinds of interface sound.
struct SoundTypeClass {
  enum class SoundType : int { Coins = 0, bubbleSound = 1, Click = 2, Dailogue = 3, particle = 4 };
};
using SoundType = SoundTypeClass::SoundType;

/// The clips of one kind of interface sound.
struct AudioClips {
  std::vector<std::shared_ptr<engine::AudioClip>> audioClip;  // one is drawn per play
  SoundType soundType = SoundType::Coins;
};

/// Plays interface sounds as one-shots on one source.
class SlimeSoundManager : public engine::Component {
 public:
  static inline SlimeSoundManager* soundManager = nullptr;  // set on creation

  engine::ObjectId SoundEffects;   // object whose AudioSource plays every interface sound
  engine::ObjectId LoopMusic;      // object whose AudioSource plays the music (set up in the scene)
  std::vector<AudioClips> audioClips;
  std::vector<std::shared_ptr<engine::AudioClip>> starClips;  // one per rating star

  /// For every entry of `type`, in list order, one of its clips drawn at random, as a one-shot.
  void PlaySound(SoundType type);
  /// PlaySound(Click).
  void PlayClickSound() { PlaySound(SoundType::Click); }
  /// Plays starClips[i] as a one-shot (out of range: nothing).
  void StarSoundEffect(int i);

  void onCreate() override;
  void onDestroy() override;
  static void describe(engine::ComponentInfo& info);
};

/// The phone's vibrator through the program's vibrator service (on the desktop it logs and,
/// where a haptic device exists, rumbles).
class VibrationOld {
 public:
  static void Vibrate(int64_t milliseconds);
  static void Vibrate(const std::vector<int64_t>& pattern, int repeat);
  static void Cancel();
  static bool HasVibrator();
};

}  // namespace game

namespace engine {
template <>
struct FieldCodec<game::AudioClips> {
  static bool read(const nlohmann::json& j, game::AudioClips& v, FieldReader& r);
  static void remap(game::AudioClips&, const RefRemap&) {}
};
}  // namespace engine
