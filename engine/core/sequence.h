#pragma once
// Timed sequences: C++20 coroutines that wait across frames.
//
//   engine::Sequence blink(GameObject* panel) {
//     panel->setActive(false);
//     co_await engine::waitRealSeconds(2);
//     panel->setActive(true);
//   }
//   startSequence(blink(panel));   // from a component: runs at once up to the first wait
//
// A sequence started on a component belongs to the scene's scheduler: it resumes when its wait is
// over (see the frame order in engine.h) and is dropped when the component's object is hidden or
// destroyed. A sequence kept by the caller is stepped by hand instead: each step() runs it to its
// next wait, whatever that wait is. A sequence may co_await another sequence; the inner one runs at
// once to its first wait and the outer one goes on when the inner one ends.
#include <coroutine>
#include <cstdint>
#include <utility>

namespace engine {

/// What a suspended sequence waits for.
enum class WaitKind : std::uint8_t {
  None,         // a bare suspension: treated as the next frame
  NextFrame,    // the sequence phase of the next frame
  GameSeconds,  // seconds of game time (scaled), at the earliest the next frame
  RealSeconds,  // seconds of real time (unscaled), at the earliest the next frame
  EndOfFrame,   // after rendering in this frame (or the next, when awaited at the end of a frame)
  Inner,        // another sequence that this one awaits
};

/// A wait and when it began; the scheduler fills in the stamp.
struct Wait {
  WaitKind kind = WaitKind::None;
  double seconds = 0;          // for the timed waits
  double until = 0;            // game or real time at which a timed wait is over (s)
  std::int64_t frame = -1;     // frame count when the wait began
  std::uint8_t phase = 0;      // frame phase when the wait began (FramePhase)
};

/// A coroutine that waits across frames; move-only, owns its coroutine frame.
class [[nodiscard]] Sequence {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    Wait wait;      // what this coroutine waits for now
    Handle inner;   // the sequence this one awaits (its frame belongs to the awaiter)
    Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Sequence() = default;
  Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Sequence& operator=(Sequence&& other) noexcept;
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { reset(); }

  /// True when there is a coroutine (finished or not).
  bool valid() const { return bool(handle_); }
  /// True when the coroutine has ended (or there is none).
  bool done() const { return !handle_ || handle_.done(); }
  /// Runs the sequence up to its next wait (or its end), ignoring what it waited for.
  void step();
  /// What the innermost running part waits for now.
  Wait& currentWait();
  /// Destroys the coroutine frame.
  void reset();

 private:
  explicit Sequence(Handle h) : handle_(h) {}
  friend struct SequenceAwaiter;
  Handle handle_;
};

/// Awaiter of the simple waits.
struct WaitAwaiter {
  Wait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) noexcept { h.promise().wait = wait; }
  void await_resume() const noexcept {}
};

/// Awaiter of an inner sequence: the inner one runs at once; the outer one goes on after its end.
struct SequenceAwaiter {
  Sequence inner;
  Sequence::Handle outer{};
  bool await_ready();
  void await_suspend(Sequence::Handle h) noexcept;
  void await_resume() noexcept;
};

/// Waits until the next frame's sequence phase.
inline WaitAwaiter nextFrame() { return {Wait{.kind = WaitKind::NextFrame}}; }
/// Waits this many seconds of game time (scaled by the time scale).
inline WaitAwaiter waitSeconds(double seconds) { return {Wait{.kind = WaitKind::GameSeconds, .seconds = seconds}}; }
/// Waits this many seconds of real time.
inline WaitAwaiter waitRealSeconds(double seconds) { return {Wait{.kind = WaitKind::RealSeconds, .seconds = seconds}}; }
/// Waits until the end of the frame, after rendering.
inline WaitAwaiter endOfFrame() { return {Wait{.kind = WaitKind::EndOfFrame}}; }

/// co_await anotherSequence(...) inside a sequence.
inline SequenceAwaiter operator co_await(Sequence&& inner) { return {std::move(inner)}; }

/// Names a sequence started on a component, for stopping it.
struct SequenceId {
  std::uint64_t value = 0;
  constexpr explicit operator bool() const { return value != 0; }
  constexpr bool operator==(const SequenceId&) const = default;
};

}  // namespace engine
