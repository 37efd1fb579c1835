/*
 * Steps nested coroutines from the innermost outwards: an awaiting promise links to its inner
 * sequence, and both stepping and the wait lookup follow those links.
 */
#include "engine/core/sequence.h"

#include <exception>

#include "engine/core/log.h"

namespace engine {
namespace {

// Resumes the innermost unfinished part; an outer part goes on at once when its inner one ended.
void resumeChain(Sequence::Handle h) {
  auto& p = h.promise();
  if (p.inner && !p.inner.done()) {
    resumeChain(p.inner);
    // The inner part has reached another wait, so the outer one must stay suspended.
    if (!p.inner.done()) return;
  }
  h.resume();
}

}  // namespace

void Sequence::promise_type::unhandled_exception() {
  log::error("A timed sequence threw; stopping");
  std::terminate();
}

Sequence& Sequence::operator=(Sequence&& other) noexcept {
  if (this != &other) {
    reset();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

void Sequence::step() {
  if (!done()) resumeChain(handle_);
}

Wait& Sequence::currentWait() {
  Handle h = handle_;
  while (h.promise().inner && !h.promise().inner.done()) h = h.promise().inner;
  return h.promise().wait;
}

void Sequence::reset() {
  if (handle_) handle_.destroy();
  handle_ = {};
}

bool SequenceAwaiter::await_ready() {
  inner.step();
  return inner.done();
}

void SequenceAwaiter::await_suspend(Sequence::Handle h) noexcept {
  outer = h;
  h.promise().inner = inner.handle_;
  h.promise().wait = Wait{.kind = WaitKind::Inner};
}

// outer is null when the inner sequence ended without suspending. Otherwise the link must go
// before the awaiter destroys the inner frame, or the next step would read a freed promise.
void SequenceAwaiter::await_resume() noexcept {
  if (outer) outer.promise().inner = {};
}

}  // namespace engine
