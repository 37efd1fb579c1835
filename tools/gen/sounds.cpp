/*
 * Synthesises sound effects as mono float samples and writes them as Ogg Vorbis. Small generators
 * add bubbles, noise clicks, squelches and chimes into a buffer; the movement loops lay them over
 * a filtered-noise bed and wrap them around the buffer's end so that the loop has no seam.
 * makeSound picks the recipe by name, seeds its random numbers from that name, and then fades and
 * normalises the result. writeSounds runs this for the entries of soundSpecs(), whose names have
 * to match the branches in makeSound.
 */
#include "tools/gen/sounds.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/log.h"
#include "tools/gen/synth.h"

namespace gen {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTau = 6.2831853f;
constexpr float kSr = static_cast<float>(kSampleRate);

// RBJ biquad with coefficients that may change every sample.
struct Biquad {
  float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  void bandpass(float f, float q) {
    // The clamp keeps the frequency below half the sample rate, where the formulas stop working,
    // and above zero. Dividing by a0 here spares run() the division. The gain at the centre
    // frequency is 1 whatever q is.
    float w = kTau * std::clamp(f, 20.0f, kSr * 0.45f) / kSr, al = std::sin(w) / (2 * q), a0 = 1 + al;
    b0 = al / a0;
    b1 = 0;
    b2 = -al / a0;
    a1 = -2 * std::cos(w) / a0;
    a2 = (1 - al) / a0;
  }
  void lowpass(float f, float q) {
    // Same clamp as in bandpass. q sets the resonance at the corner; the 0.7 used by callers is
    // close to flat.
    float w = kTau * std::clamp(f, 20.0f, kSr * 0.45f) / kSr, al = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + al;
    b0 = (1 - c) / 2 / a0;
    b1 = (1 - c) / a0;
    b2 = b0;
    a1 = -2 * c / a0;
    a2 = (1 - al) / a0;
  }
  void highpass(float f, float q) {
    float w = kTau * std::clamp(f, 20.0f, kSr * 0.45f) / kSr, al = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + al;
    b0 = (1 + c) / 2 / a0;
    b1 = -(1 + c) / a0;
    b2 = b0;
    a1 = -2 * c / a0;
    a2 = (1 - al) / a0;
  }
  float run(float x) {
    float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

std::vector<float> noise(size_t n, Rng& rng) {
  std::vector<float> v(n);
  for (auto& s : v) s = rng.uniform(-1, 1);
  return v;
}

// Adds a bubble: a sine whose pitch rises as it rings out (how small air bubbles in liquid sound).
// `wrap` adds it circularly into a loop buffer.
void addBubble(std::vector<float>& out, float t0, float f0, float decay, float chirp, float amp, bool wrap) {
  size_t n = out.size();
  size_t start = static_cast<size_t>(t0 * kSr);
  // Six decay times: by then the envelope has dropped to exp(-6), about 0.25%, so the cut is not
  // heard.
  size_t len = static_cast<size_t>(decay * 6 * kSr);
  float phase = 0;
  for (size_t i = 0; i < len; ++i) {
    float t = i / kSr;
    // In the drip, f0 = 650, chirp = 30 and decay = 0.05 raise the pitch to 650 * (1 + 30 * 0.1) =
    // 2600 Hz after 0.1 s, where it stays.
    float f = f0 * (1 + chirp * std::min(t, 2 * decay));  // the pitch settles once the bubble has rung out
    // Phase is summed sample by sample, because computing it as f * t with a changing f would bend
    // the pitch wrongly.
    phase += kTau * f / kSr;
    // The 1.5 ms ramp at the start avoids a click from the sudden onset.
    float env = std::exp(-t / decay) * std::min(1.0f, t / 0.0015f);
    size_t k = start + i;
    // Past the end of the buffer, a one-shot is cut off while a loop carries the tail on to its
    // beginning.
    if (k >= n) {
      if (!wrap) break;
      k %= n;
    }
    out[k] += amp * env * std::sin(phase);
  }
}

// Adds a short noise click (a wet tick); band-limited by a resonant filter.
void addClick(std::vector<float>& out, float t0, float f, float q, float decay, float amp, Rng& rng, bool wrap) {
  Biquad bp;
  bp.bandpass(f, q);
  size_t n = out.size(), start = static_cast<size_t>(t0 * kSr), len = static_cast<size_t>(decay * 8 * kSr);
  for (size_t i = 0; i < len; ++i) {
    float t = i / kSr;
    // Noise goes in for 1.5 decay times, followed by silence while the filter rings on. A decay of
    // 0.002 s gives 3 ms of noise within a 16 ms click.
    float x = i < static_cast<size_t>(decay * kSr * 1.5f) ? rng.uniform(-1, 1) : 0.0f;
    float y = bp.run(x) * std::exp(-t / decay) * amp;
    size_t k = start + i;
    if (k >= n) {
      if (!wrap) break;
      k %= n;
    }
    out[k] += y;
  }
}

// Scales so that the loudest sample reaches `peak`: a maximum of 0.5 with a peak of 0.8 multiplies
// by 1.6. Silence is left alone, which avoids dividing by zero.
void normalize(std::vector<float>& v, float peak) {
  float m = 0;
  for (float s : v) m = std::max(m, std::fabs(s));
  if (m > 0)
    for (float& s : v) s *= peak / m;
}

// Linear ramps that bring the very first or last sample to zero. A length of 0 skips its loop, so
// there is no division by zero, and lengths beyond the buffer are capped.
void fade(std::vector<float>& v, float inSec, float outSec) {
  size_t in = static_cast<size_t>(inSec * kSr), out = static_cast<size_t>(outSec * kSr);
  for (size_t i = 0; i < std::min(in, v.size()); ++i) v[i] *= static_cast<float>(i) / in;
  for (size_t i = 0; i < std::min(out, v.size()); ++i) v[v.size() - 1 - i] *= static_cast<float>(i) / out;
}

// A periodic control curve in 0..1: a few sines with whole numbers of cycles per loop.
float periodic(float phase, int a, int b, float pa, float pb) {
  // The integer cycle counts make phase 0 and phase 1 give the same value. The amplitudes 0.3 and
  // 0.2 around 0.5 set the range.
  return 0.5f + 0.3f * std::sin(kTau * (a * phase + pa)) + 0.2f * std::sin(kTau * (b * phase + pb));
}

// Filtered-noise bed that repeats exactly: periodic input and periodic filter settings, run three
// periods so the filter state settles, keep the last one.
template <class Setup>
std::vector<float> periodicFilteredNoise(size_t n, Rng& rng, Setup setup) {
  // One period of noise is drawn once and replayed in each pass. With fresh noise per pass, the
  // end of the kept period would not lead into its start.
  std::vector<float> in = noise(n, rng), out(n);
  Biquad f1, f2;
  for (int pass = 0; pass < 3; ++pass)
    for (size_t i = 0; i < n; ++i) {
      float ph = static_cast<float>(i) / n;
      // `setup` tunes both filters for this sample and returns the gain, so it must run before
      // them. It should depend on ph alone, or the settings would differ between passes and break
      // the loop.
      float gain = setup(ph, f1, f2);
      float y = f2.run(f1.run(in[i])) * gain;
      if (pass == 2) out[i] = y;
    }
  return out;
}

// The literal 3 in the random start times is the loop length in seconds and has to change together
// with n. The noise band wanders between 250 and 1150 Hz.
std::vector<float> loopSquish(Rng& rng) {
  size_t n = static_cast<size_t>(3.0f * kSr);
  auto bed = periodicFilteredNoise(n, rng, [](float ph, Biquad& a, Biquad& b) {
    float c = periodic(ph, 3, 7, 0.1f, 0.6f);
    a.bandpass(250 + 900 * c, 2.5f);
    b.lowpass(2500, 0.7f);
    // Squaring the curve deepens the quiet parts: a curve value of 0.5 gives a gain of 0.25 + 0.75
    // * 0.25 = 0.44, while 1 gives the full 1.0.
    return 0.25f + 0.75f * std::pow(periodic(ph, 5, 11, 0.3f, 0.2f), 2.0f);
  });
  std::vector<float> out(n, 0);
  for (size_t i = 0; i < n; ++i) out[i] = bed[i] * 0.9f;
  for (int k = 0; k < 70; ++k)
    addBubble(out, rng.uniform(0, 3), rng.uniform(180, 700), rng.uniform(0.01f, 0.035f), rng.uniform(2, 8),
              rng.uniform(0.05f, 0.22f), true);
  for (int k = 0; k < 40; ++k)
    addClick(out, rng.uniform(0, 3), rng.uniform(500, 1600), 6, rng.uniform(0.003f, 0.008f), rng.uniform(0.3f, 0.8f),
             rng, true);
  return out;
}

// Lower and slower than loopSquish: a band of 140 to 560 Hz and fewer, longer bubbles. The cube in
// the gain keeps the bed quiet between swells, with 0.3 at a curve value of 0.5.
std::vector<float> loopGloop(Rng& rng) {
  size_t n = static_cast<size_t>(3.0f * kSr);
  auto bed = periodicFilteredNoise(n, rng, [](float ph, Biquad& a, Biquad& b) {
    float c = periodic(ph, 2, 5, 0.7f, 0.1f);
    a.bandpass(140 + 420 * c, 3.0f);
    b.lowpass(1200, 0.7f);
    return 0.2f + 0.8f * std::pow(periodic(ph, 3, 4, 0.0f, 0.5f), 3.0f);
  });
  std::vector<float> out(n, 0);
  for (size_t i = 0; i < n; ++i) out[i] = bed[i] * 1.3f;
  for (int k = 0; k < 28; ++k)
    addBubble(out, rng.uniform(0, 3), rng.uniform(140, 380), rng.uniform(0.03f, 0.07f), rng.uniform(1.5f, 5),
              rng.uniform(0.12f, 0.3f), true);
  return out;
}

std::vector<float> loopCrackle(Rng& rng) {
  size_t n = static_cast<size_t>(3.0f * kSr);
  auto bed = periodicFilteredNoise(n, rng, [](float ph, Biquad& a, Biquad& b) {
    a.bandpass(1800 + 900 * periodic(ph, 4, 9, 0.2f, 0.8f), 1.2f);
    b.highpass(500, 0.7f);
    return 0.3f + 0.4f * periodic(ph, 6, 13, 0.5f, 0.1f);
  });
  std::vector<float> out(n, 0);
  for (size_t i = 0; i < n; ++i) out[i] = bed[i] * 0.35f;
  for (int k = 0; k < 420; ++k) {
    float t = rng.uniform(0, 3);
    // Chance of keeping this bubble, following a curve that also joins at the loop point. It
    // averages 0.5, so about 210 of the 420 candidates remain, gathered in clusters.
    float dens = periodic(t / 3, 5, 8, 0.4f, 0.9f);
    if (rng.uniform() > dens) continue;
    addBubble(out, t, rng.uniform(900, 4200), rng.uniform(0.002f, 0.007f), rng.uniform(5, 20),
              rng.uniform(0.05f, 0.25f), true);
  }
  for (int k = 0; k < 20; ++k)
    addBubble(out, rng.uniform(0, 3), rng.uniform(300, 800), rng.uniform(0.01f, 0.025f), 6, rng.uniform(0.1f, 0.2f), true);
  return out;
}

std::vector<float> loopSticky(Rng& rng) {
  size_t n = static_cast<size_t>(3.0f * kSr);
  auto bed = periodicFilteredNoise(n, rng, [](float ph, Biquad& a, Biquad& b) {
    float c = periodic(ph, 6, 10, 0.9f, 0.3f);
    // Squaring c holds the band near 350 Hz for longer, with brief rises toward 1450 Hz.
    a.bandpass(350 + 1100 * c * c, 4.0f);
    b.lowpass(3000, 0.7f);
    return 0.15f + 0.85f * std::pow(periodic(ph, 7, 12, 0.15f, 0.65f), 2.5f);
  });
  std::vector<float> out(n, 0);
  for (size_t i = 0; i < n; ++i) out[i] = bed[i] * 0.9f;
  // Sticky suction: short bursts through a filter that sweeps up as the surface peels off.
  for (int k = 0; k < 18; ++k) {
    float t0 = rng.uniform(0, 3), dur = rng.uniform(0.04f, 0.09f), f0 = rng.uniform(300, 600);
    Biquad bp;
    size_t start = static_cast<size_t>(t0 * kSr), len = static_cast<size_t>(dur * kSr);
    float amp = rng.uniform(0.3f, 0.7f);
    for (size_t i = 0; i < len; ++i) {
      float t = i / static_cast<float>(len);
      // The centre climbs to about 3.5 times its start, for example from 400 to 1400 Hz.
      bp.bandpass(f0 * (1 + 2.5f * t), 8);
      // A squared sine is zero at both ends, so the burst starts and stops without a click.
      float env = std::sin(kPi * t) * std::sin(kPi * t);
      out[(start + i) % n] += bp.run(rng.uniform(-1, 1)) * env * amp * 3;
    }
    // A small bubble marks the end of the burst. Its time may pass 3 s, such as 2.98 + 0.06 =
    // 3.04, and wrapping then puts it at 0.04 s.
    addBubble(out, t0 + dur, rng.uniform(600, 1100), 0.008f, 10, amp * 0.4f, true);
  }
  return out;
}

// The low q gives a broad, airy band, and the many high bubbles are kept quiet so that they blend
// into it.
std::vector<float> loopFluffy(Rng& rng) {
  size_t n = static_cast<size_t>(3.0f * kSr);
  auto bed = periodicFilteredNoise(n, rng, [](float ph, Biquad& a, Biquad& b) {
    a.bandpass(900 + 1600 * periodic(ph, 2, 5, 0.4f, 0.2f), 0.9f);
    b.lowpass(5000, 0.7f);
    return 0.35f + 0.65f * periodic(ph, 4, 7, 0.1f, 0.7f);
  });
  std::vector<float> out(n, 0);
  for (size_t i = 0; i < n; ++i) out[i] = bed[i] * 0.6f;
  for (int k = 0; k < 160; ++k)
    addBubble(out, rng.uniform(0, 3), rng.uniform(1500, 3500), rng.uniform(0.003f, 0.01f), 8,
              rng.uniform(0.02f, 0.08f), true);
  for (int k = 0; k < 30; ++k)
    addBubble(out, rng.uniform(0, 3), rng.uniform(350, 700), rng.uniform(0.012f, 0.03f), 4, rng.uniform(0.04f, 0.1f), true);
  return out;
}

// A squelch: a noise burst through a resonance that glides from f0 to f1.
std::vector<float> squelch(Rng& rng, float dur, float f0, float f1, float attack) {
  size_t n = static_cast<size_t>(dur * kSr);
  std::vector<float> out(n, 0);
  Biquad bp, lp;
  lp.lowpass(3500, 0.7f);
  for (size_t i = 0; i < n; ++i) {
    float t = i / kSr, x = t / dur;
    // The glide covers equal pitch intervals in equal times. From 1300 to 260 Hz, the halfway
    // point is 1300 * sqrt(0.2), about 581 Hz, and not the arithmetic middle of 780.
    bp.bandpass(f0 * std::pow(f1 / f0, x), 3.5f);
    // Rises over `attack` seconds and falls to exp(-3.5), about 3%, by the end.
    float env = std::min(1.0f, t / attack) * std::exp(-3.5f * x);
    out[i] = lp.run(bp.run(rng.uniform(-1, 1))) * env * 3;
  }
  return out;
}

// The resonance falls here, while stop() uses a rising one with a slower attack.
std::vector<float> start(Rng& rng) {
  auto out = squelch(rng, 0.38f, 1300, 260, 0.008f);
  addBubble(out, 0.02f, 420, 0.03f, 5, 0.25f, false);
  addBubble(out, 0.09f, 300, 0.04f, 4, 0.2f, false);
  addBubble(out, 0.16f, 520, 0.02f, 6, 0.12f, false);
  return out;
}

std::vector<float> stop(Rng& rng) {
  auto out = squelch(rng, 0.32f, 280, 1500, 0.04f);
  // The squelch lasts 0.32 s, but the bubble added at 0.27 s rings for 0.09 s and would be cut
  // off. Copying into a 0.45 s buffer leaves room for it.
  std::vector<float> tail(static_cast<size_t>(0.45f * kSr), 0);
  std::copy(out.begin(), out.end(), tail.begin());
  addBubble(tail, 0.27f, 900, 0.015f, 12, 0.45f, false);
  addClick(tail, 0.27f, 2500, 2, 0.002f, 0.8f, rng, false);
  return tail;
}

std::vector<float> bubble(Rng& rng) {
  std::vector<float> out(static_cast<size_t>(0.55f * kSr), 0);
  addBubble(out, 0.0f, 420, 0.09f, 3.5f, 0.8f, false);
  addBubble(out, 0.07f, 700, 0.03f, 5, 0.25f, false);
  addBubble(out, 0.13f, 560, 0.04f, 4, 0.18f, false);
  auto bed = squelch(rng, 0.2f, 300, 500, 0.02f);
  // The bed is 0.2 s long and must stay shorter than `out`, because this loop runs over the bed's
  // length.
  for (size_t i = 0; i < bed.size(); ++i) out[i] += bed[i] * 0.15f;
  return out;
}

std::vector<float> pop(Rng& rng) {
  std::vector<float> out(static_cast<size_t>(0.25f * kSr), 0);
  addClick(out, 0.0f, 3000, 1.0f, 0.0012f, 1.0f, rng, false);
  // Starts 1 ms after the click, so the noise is heard as the onset and the rising tone as its
  // body.
  addBubble(out, 0.001f, 1100, 0.018f, 14, 0.7f, false);
  addBubble(out, 0.03f, 1600, 0.01f, 10, 0.2f, false);
  return out;
}

std::vector<float> drip(Rng& rng) {
  std::vector<float> out(static_cast<size_t>(0.45f * kSr), 0);
  addClick(out, 0.0f, 800, 1.5f, 0.003f, 0.5f, rng, false);
  addBubble(out, 0.004f, 650, 0.05f, 30, 0.8f, false);
  addBubble(out, 0.1f, 1300, 0.02f, 15, 0.15f, false);
  return out;
}

std::vector<float> pour(Rng& rng) {
  float dur = 2.4f;
  size_t n = static_cast<size_t>(dur * kSr);
  std::vector<float> out(n, 0);
  Biquad bp, lp;
  lp.lowpass(1800, 0.7f);
  for (size_t i = 0; i < n; ++i) {
    float t = i / kSr;
    // The sum can swing from 700 down to -100 Hz; the clamp inside bandpass holds the low side at
    // 20 Hz. This is not a loop, so the sines need not complete whole cycles.
    bp.bandpass(300 + 250 * std::sin(kTau * 1.3f * t) + 150 * std::sin(kTau * 3.1f * t), 1.5f);
    out[i] = lp.run(bp.run(rng.uniform(-1, 1))) * 0.6f;
  }
  for (int k = 0; k < 260; ++k) {
    float t = rng.uniform(0, dur - 0.1f);
    addBubble(out, t, rng.uniform(200, 1400), rng.uniform(0.008f, 0.04f), rng.uniform(3, 10), rng.uniform(0.05f, 0.25f),
              false);
  }
  for (int k = 0; k < 6; ++k)  // glugs
    addBubble(out, rng.uniform(0.1f, dur - 0.3f), rng.uniform(110, 200), 0.06f, 3, 0.5f, false);
  // The long fade-out also covers bubbles that the end of the buffer cuts off.
  fade(out, 0.15f, 0.5f);
  return out;
}

std::vector<float> click(Rng& rng, float f) {
  std::vector<float> out(static_cast<size_t>(0.09f * kSr), 0);
  // The noise tick sits at 1.5 times the pitch of the bubble below: f = 1700 puts it at 2550 Hz.
  addClick(out, 0.0f, f * 1.5f, 1.5f, 0.0015f, 0.7f, rng, false);
  addBubble(out, 0.0005f, f, 0.008f, 6, 0.8f, false);
  return out;
}

// A struck small bell: inharmonic partials, each decaying at its own rate.
void addChime(std::vector<float>& out, float t0, float f, float amp, float decay) {
  const float ratios[] = {1.0f, 2.0f, 2.76f, 4.07f, 5.4f};
  const float gains[] = {1.0f, 0.45f, 0.25f, 0.12f, 0.06f};
  size_t start = static_cast<size_t>(t0 * kSr);
  for (int p = 0; p < 5; ++p) {
    // Higher partials die faster: a decay of 0.45 s stays 0.45 for the first but becomes 0.45 /
    // 4.2 = 0.107 s for the fifth.
    float d = decay / (1 + p * 0.8f);
    for (size_t i = 0; start + i < out.size(); ++i) {
      float t = i / kSr;
      float env = std::min(1.0f, t / 0.003f) * std::exp(-t / d);
      // Stops once the partial is inaudible. The time check is needed because the attack ramp
      // starts at zero and would otherwise end the loop on its first sample.
      if (env < 1e-4f && t > 0.01f) break;
      out[start + i] += amp * gains[p] * env * std::sin(kTau * f * ratios[p] * t);
    }
  }
}

std::vector<float> coins(Rng& rng) {
  std::vector<float> out(static_cast<size_t>(0.7f * kSr), 0);
  addChime(out, 0.0f, 2093, 0.6f, 0.18f);
  // The second strike is higher and rings longer; the clicks below fall on the same two moments as
  // the strikes.
  addChime(out, 0.075f, 2637, 0.7f, 0.3f);
  addClick(out, 0.0f, 6000, 2, 0.001f, 0.3f, rng, false);
  addClick(out, 0.075f, 6000, 2, 0.001f, 0.3f, rng, false);
  return out;
}

// `i` must be 0 to 4 to index the notes. It also adds sparkle, from 3 extra chimes for Star1 to 7
// for Star5.
std::vector<float> star(Rng& rng, int i) {
  const float notes[] = {1046.5f, 1174.7f, 1318.5f, 1568.0f, 2093.0f};  // C6 D6 E6 G6 C7
  std::vector<float> out(static_cast<size_t>(1.0f * kSr), 0);
  addChime(out, 0.0f, notes[i], 0.7f, 0.45f);
  // Against the first chime's partial at 2.0 times the note, 2.003 beats slowly: about 3 times a
  // second for 1046.5 Hz.
  addChime(out, 0.0f, notes[i] * 2.003f, 0.15f, 0.2f);  // shimmer an octave up, slightly detuned
  for (int k = 0; k < 3 + i; ++k)                       // sparkle
    addChime(out, rng.uniform(0.03f, 0.25f), notes[i] * rng.uniform(2.5f, 4.0f), 0.05f, 0.05f);
  return out;
}

}  // namespace

const std::vector<SoundSpec>& soundSpecs() {
  // Built on the first call and kept, so the returned reference stays valid. The loop flag has to
  // agree with the "SlimeMove_" prefix, because makeSound goes by the prefix and movementLoops by
  // the flag.
  static const std::vector<SoundSpec> specs = {
      {"SlimeMove_Squish", true}, {"SlimeMove_Gloop", true}, {"SlimeMove_Crackle", true},
      {"SlimeMove_Sticky", true}, {"SlimeMove_Fluffy", true}, {"SlimeStart", false},
      {"SlimeStop", false},       {"Bubble", false},          {"BubblePop", false},
      {"Drip", false},            {"Pour", false},            {"Click1", false},
      {"Click2", false},          {"Coins", false},           {"Star1", false},
      {"Star2", false},           {"Star3", false},           {"Star4", false},
      {"Star5", false},
  };
  return specs;
}

std::vector<std::string> movementLoops() {
  std::vector<std::string> v;
  for (const auto& s : soundSpecs())
    if (s.loop) v.push_back(s.name);
  return v;
}

std::vector<float> makeSound(const std::string& name) {
  uint64_t seed = 0;
  // Hashes the name into the seed, so a sound's random choices do not depend on which others were
  // made before it. Renaming a sound changes how it comes out.
  for (char c : name) seed = seed * 131 + static_cast<unsigned char>(c);
  Rng rng(seed);
  std::vector<float> s;
  float peak = 0.8f;
  if (name == "SlimeMove_Squish") s = loopSquish(rng);
  else if (name == "SlimeMove_Gloop") s = loopGloop(rng);
  else if (name == "SlimeMove_Crackle") s = loopCrackle(rng);
  else if (name == "SlimeMove_Sticky") s = loopSticky(rng);
  else if (name == "SlimeMove_Fluffy") s = loopFluffy(rng);
  else if (name == "SlimeStart") s = start(rng);
  else if (name == "SlimeStop") s = stop(rng);
  else if (name == "Bubble") s = bubble(rng);
  else if (name == "BubblePop") s = pop(rng);
  else if (name == "Drip") s = drip(rng);
  else if (name == "Pour") s = pour(rng);
  else if (name == "Click1") s = click(rng, 1700), peak = 0.6f;
  else if (name == "Click2") s = click(rng, 1050), peak = 0.6f;
  else if (name == "Coins") s = coins(rng), peak = 0.6f;
  else if (name.size() == 5 && name.rfind("Star", 0) == 0 && name[4] >= '1' && name[4] <= '5')
    s = star(rng, name[4] - '1'), peak = 0.6f;
  else return {};
  bool loop = name.rfind("SlimeMove_", 0) == 0;
  // Loops skip the fade, as it would leave a dip at the seam. One-shots end at zero to avoid a
  // click. Normalising comes afterwards, so the final peak is exact even if the fade lowered the
  // loudest sample.
  if (!loop) fade(s, 0.0f, 0.02f);
  normalize(s, peak);
  return s;
}

bool writeOgg(const std::string& path, const std::vector<float>& samples) {
  SF_INFO info{};
  info.samplerate = kSampleRate;
  info.channels = 1;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) {
    // There is no handle after a failed open, so the null argument asks libsndfile for the error
    // of that open.
    engine::log::errorf("Cannot write {}: {}", path, sf_strerror(nullptr));
    return false;
  }
  double quality = 0.5;
  // Has to be set before the first samples are written, since the encoder is set up by then.
  sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
  sf_count_t written = sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  // Closes before the count is checked, so the handle is released on both paths. With one channel,
  // a frame is one sample, which makes the counts comparable.
  sf_close(f);
  if (written != static_cast<sf_count_t>(samples.size())) {
    engine::log::errorf("Short write to {}", path);
    return false;
  }
  return true;
}

bool writeSounds(const std::string& root) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(fs::path(root) / "Sounds", ec);
  bool ok = !ec;
  for (const auto& s : soundSpecs()) {
    auto samples = makeSound(s.name);
    // An empty result means that makeSound has no branch for the name. It counts as a failure, but
    // the remaining sounds are still written.
    if (samples.empty() || !writeOgg((fs::path(root) / "Sounds" / (s.name + ".ogg")).string(), samples)) ok = false;
  }
  return ok;
}

}  // namespace gen
