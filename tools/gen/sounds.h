#pragma once
// Synthesised sound clips: seamless movement loops, squelches, bubbles, drips, pours, clicks,
// coins and the rating-star chimes. Mono, 44.1 kHz.
#include <string>
#include <vector>

namespace gen {

inline constexpr int kSampleRate = 44100;

/// One clip: resource name (without "Sounds/") and whether it is a seamless loop.
struct SoundSpec {
  std::string name;
  bool loop;
};

/// Every clip the generators make, movement loops first.
const std::vector<SoundSpec>& soundSpecs();
/// Names of the movement loops, in the order of soundSpecs().
std::vector<std::string> movementLoops();
/// Synthesises clip `name` (samples in -1..1); empty for an unknown name.
std::vector<float> makeSound(const std::string& name);
/// Writes samples as OGG Vorbis; false and a log line on failure.
bool writeOgg(const std::string& path, const std::vector<float>& samples);
/// Writes every clip to `root`/Sounds/<name>.ogg.
bool writeSounds(const std::string& root);

}  // namespace gen
