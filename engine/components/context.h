#pragma once
// The host's systems that scene components reach: this frame's input. The program sets it at
// start; until then (and in tests that set none) components read an empty input.
#include "engine/input/input.h"

namespace engine::components {

/// The input of the running program (an empty one when the host set none).
Input& input();
/// Sets the input components read (null: back to the empty one). The host keeps it alive.
void setInput(Input* input);

}  // namespace engine::components
