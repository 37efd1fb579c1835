/*
 * Plays one-shot sound effects for the scene, forwards vibration requests to the platform service,
 * and reads clip groups from JSON. The play methods look up the audio source through its object id
 * on every call and do nothing when it is not found. The latest created manager is the shared one
 * until it is destroyed.
 */
#include "game/sim/sound_manager.h"

#include "engine/components/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/services/services.h"

namespace game {

namespace {
// Null for an unset id, an object that does not resolve, or one without an audio source; callers
// test only the result.
engine::components::AudioSource* SourceOf(engine::Scene& scene, engine::ObjectId id) {
  engine::GameObject* o = id ? scene.resolve(id) : nullptr;
  return o ? o->getComponent<engine::components::AudioSource>() : nullptr;
}
}  // namespace

void SlimeSoundManager::onCreate() { soundManager = this; }

void SlimeSoundManager::onDestroy() {
  // An older manager destroyed after a newer one was created must not clear the newer one's
  // registration.
  if (soundManager == this) soundManager = nullptr;
}

void SlimeSoundManager::PlaySound(SoundType type) {
  auto* src = SourceOf(scene(), SoundEffects);
  if (!src) return;
  // The loop does not stop at the first match: two non-empty entries of the same type each play
  // one random clip, layered on the same source.
  for (const AudioClips& entry : audioClips) {
    if (entry.soundType != type || entry.audioClip.empty()) continue;
    const int k = random().range(0, static_cast<int>(entry.audioClip.size()));
    src->playOneShot(entry.audioClip[k]);
  }
}

void SlimeSoundManager::StarSoundEffect(int i) {
  auto* src = SourceOf(scene(), SoundEffects);
  if (!src || i < 0 || i >= static_cast<int>(starClips.size())) return;
  src->playOneShot(starClips[i]);
}

void SlimeSoundManager::describe(engine::ComponentInfo& info) {
  info.field("SoundEffects", &SlimeSoundManager::SoundEffects)
      .field("LoopMusic", &SlimeSoundManager::LoopMusic)
      .field("audioClips", &SlimeSoundManager::audioClips)
      .field("starClips", &SlimeSoundManager::starClips)
      .operation("PlaySound", &SlimeSoundManager::PlaySound)
      .operation("PlayClickSound", &SlimeSoundManager::PlayClickSound)
      .operation("StarSoundEffect", &SlimeSoundManager::StarSoundEffect);
}

void VibrationOld::Vibrate(int64_t milliseconds) { engine::services().vibrator().vibrate(milliseconds); }

void VibrationOld::Vibrate(const std::vector<int64_t>& pattern, int repeat) {
  engine::services().vibrator().vibrate(pattern, repeat);
}

void VibrationOld::Cancel() { engine::services().vibrator().cancel(); }

bool VibrationOld::HasVibrator() { return engine::services().vibrator().hasVibrator(); }

}  // namespace game

namespace engine {
// An absent key leaves that member of v as it was. The clips are read first, so a bad soundType
// fails with them already stored.
bool FieldCodec<game::AudioClips>::read(const nlohmann::json& j, game::AudioClips& v, FieldReader& r) {
  if (!j.is_object()) return r.error = "expected {\"audioClip\": [...], \"soundType\": n}", false;
  if (j.contains("audioClip") &&
      !FieldCodec<std::vector<std::shared_ptr<AudioClip>>>::read(j["audioClip"], v.audioClip, r))
    return false;
  if (j.contains("soundType")) {
    if (!j["soundType"].is_number_integer()) return r.error = "soundType: expected an integer", false;
    v.soundType = game::SoundType(j["soundType"].get<int>());
  }
  return true;
}
}  // namespace engine
