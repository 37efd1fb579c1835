#pragma once
// Pieces the kernel's own sources share: the position planes that the step's write-back leaves
// for the normal pass, and the marker of the functions built for the machine (x86-64-v4, AVX2
// and the baseline, picked at load; the arithmetic and so the bits are the same).
#include <cmath>
#include <cstddef>

#include "game/sim/kernel/kernel.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define SLIME_KERNEL_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default"), flatten))
#else
#define SLIME_KERNEL_CLONES
#endif

// The eight-lane vectors stay inside the kernel's functions (always inlined), so the note that
// passing them by value changed ABI does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace sim {

/// The square root of each lane of an eight-lane float vector, correctly rounded like std::sqrt,
/// so each lane keeps its bits. GCC makes the lane loop one vector root; clang for WebAssembly
/// would leave eight scalar ones, so there it is two four-lane vector roots.
template <typename F8>
[[gnu::always_inline]] inline F8 Sqrt8(const F8& x) {
#if defined(__wasm_simd128__)
  using F4 = float __attribute__((vector_size(16)));
  const F4 lo = __builtin_wasm_sqrt_f32x4(__builtin_shufflevector(x, x, 0, 1, 2, 3));
  const F4 hi = __builtin_wasm_sqrt_f32x4(__builtin_shufflevector(x, x, 4, 5, 6, 7));
  return __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
#else
  F8 root;
  for (int l = 0; l < 8; ++l) root[l] = std::sqrt(x[l]);
  return root;
#endif
}

/// Strengths of a vertex's springs by direction (right, up, up-right, then the three two
/// columns or rows away), the order in which its springs are listed.
inline constexpr float kSpringStrength[6] = {1.f, 1.f, 1.f, 0.7f, 0.7f, 0.7f};

/// Fills the wave schedule of the spring sweep (`BodySetup::waveOrder` and the rest) from the
/// sweep order and spring lists.
void BuildWaves(BodySetup& setup);

/// The write buffer's positions as three planes of vertexCount floats (x, y, z).
struct PositionPlanes {
  float* x;
  float* y;
  float* z;
};

/// The planes in `state.normalScratch`.
PositionPlanes PlanesOf(BodyState& state, int vertexCount);

/// Normals of the write buffer, whose positions `planes` holds as well; writes state.normals.
void NormalsFromPlanes(const BodySetup& setup, BodyState& state, const PositionPlanes& planes);

}  // namespace sim
