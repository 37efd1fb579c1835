/*
 * Holds one process-wide, non-owning input pointer, with a static empty input to fall back on.
 */
#include "engine/components/context.h"

namespace engine::components {
namespace {

Input*& current() {
  static Input* in = nullptr;
  return in;
}

}  // namespace

Input& input() {
  static Input empty;
  return current() ? *current() : empty;
}

void setInput(Input* in) { current() = in; }

}  // namespace engine::components
