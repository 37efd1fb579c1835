#pragma once
// Pieces the kernel's own sources share: the position planes that the step's write-back leaves
// for the normal pass, and the marker of the functions built twice for the machine (AVX2 and
// the baseline, picked at load; the arithmetic and so the bits are the same).
#include <cstddef>

#include "game/sim/kernel/kernel.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define SLIME_KERNEL_CLONES __attribute__((target_clones("avx2", "default"), flatten))
#else
#define SLIME_KERNEL_CLONES
#endif

// The eight-lane vectors stay inside the kernel's functions (always inlined), so the note that
// passing them by value changed ABI does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace sim {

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
