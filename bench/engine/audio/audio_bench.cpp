// Cost of mixing one 40 fps frame on the loopback device with several looping sources.
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/sound_source.h"

namespace {

// Times how long the loopback device takes to advance 25 ms while a number of looping sources play
// one shared tone clip. All the setup comes before the timed loop, and the run with no sources
// gives the base cost to subtract.
void BM_LoopbackFrame(benchmark::State& state) {
  auto device = engine::AudioDevice::open({.mode = engine::AudioMode::Loopback});
  std::vector<float> pcm(44100);
  // One second holds exactly 440 cycles, so the clip loops without a jump.
  for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = 0.3f * float(std::sin(2 * std::numbers::pi * 440 * double(i) / 44100));
  auto clip = engine::AudioClip::fromSamples(pcm, 1, 44100, "tone");
  std::vector<std::unique_ptr<engine::SoundSource>> sources;
  for (int i = 0; i < state.range(0); ++i) {
    auto& s = sources.emplace_back(std::make_unique<engine::SoundSource>());
    s->setClip(clip);
    s->setLooping(true);
    s->setPitch(0.5f + 0.1f * float(i));
    s->play();
  }
  for (auto _ : state) device->advance(1.0 / 40);
  state.SetLabel(device->active() ? "loopback" : "no device");
}
BENCHMARK(BM_LoopbackFrame)->Arg(0)->Arg(7)->Unit(benchmark::kMicrosecond);

}  // namespace
