/*
 * Provides the coroutine type and the awaitables with which component code pauses itself. Calling
 * a coroutine creates its frame suspended, and a Routine owns that frame until Release hands it
 * over. Inside the body, each co_await on a type below suspends with a wait kind, either through
 * detail::SuspendOn or, for a RoutineHandle, by writing the promise's WaitState directly. A
 * RoutineHandle is only an id, so copying or dropping one does not touch the coroutine.
 */
#pragma once
// Routines: C++20 coroutines started on a component, waiting on the world's clock.
//
//   Routine Blink() {
//     for (;;) { Toggle(); co_await WaitForSeconds(0.5f); }
//   }
//   StartRoutine(Blink());
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace Engine {

enum class WaitKind : std::uint8_t {
  None,
  NextFrame,
  Seconds,
  RealSeconds,
  FixedStep,
  EndOfFrame,
  Until,
  While,
  Routine
};

struct WaitState {
  WaitKind kind = WaitKind::None;
  double until = 0;
  std::int64_t suspendedFrame = 0;
  std::int64_t suspendedFixedStep = 0;
  // Filled in by RoutineHandle::await_suspend; 0 names no routine.
  std::uint64_t routineId = 0;
  std::function<bool()> predicate;
};

class Routine {
 public:
  struct promise_type {
    // Lives in the coroutine frame, so a handle is enough to reach it, and it goes when the frame
    // is destroyed.
    WaitState wait;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    // The body does not start at the call but at the first resume, so anything passed by reference
    // must still exist then.
    std::suspend_always initial_suspend() noexcept { return {}; }
    // Keeps the frame after the body ends, so done() can still be asked; the frame is freed only
    // by an explicit destroy().
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  // The source is left null, so just one Routine destroys the frame.
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    // Without this test a self-move would destroy the frame and then keep a handle to it.
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  bool Valid() const { return static_cast<bool>(handle_); }
  // Gives up ownership: the caller must now destroy the frame, and this Routine is no longer
  // Valid.
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

// Names a started routine; awaiting it waits until that routine ends.
struct RoutineHandle {
  std::uint64_t id = 0;
  bool Valid() const { return id != 0; }
  // An empty handle has nothing to wait for, so co_await goes straight on without suspending.
  bool await_ready() const noexcept { return id == 0; }
  void await_suspend(Routine::Handle h) const noexcept {
    // Clears what an earlier wait left behind, such as its predicate, before the new kind is set.
    h.promise().wait = {};
    h.promise().wait.kind = WaitKind::Routine;
    h.promise().wait.routineId = id;
  }
  void await_resume() const noexcept {}
  friend bool operator==(RoutineHandle a, RoutineHandle b) { return a.id == b.id; }
};

namespace detail {
void SuspendOn(Routine::Handle h, WaitKind kind, double amount, std::function<bool()> predicate = {});
}

// Game time: stands still at time scale 0.
struct WaitForSeconds {
  float seconds;
  explicit WaitForSeconds(float s) : seconds(s) {}
  // Suspends even for zero or negative seconds, so the coroutine gives up control at every such
  // wait.
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SuspendOn(h, WaitKind::Seconds, seconds); }
  void await_resume() const noexcept {}
};

// Real time: goes on while the game is paused.
struct WaitForSecondsRealtime {
  float seconds;
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SuspendOn(h, WaitKind::RealSeconds, seconds); }
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SuspendOn(h, WaitKind::NextFrame, 0); }
  void await_resume() const noexcept {}
};

struct WaitForFixedUpdate {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SuspendOn(h, WaitKind::FixedStep, 0); }
  void await_resume() const noexcept {}
};

struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SuspendOn(h, WaitKind::EndOfFrame, 0); }
  void await_resume() const noexcept {}
};

// Checked once a frame after the frame step.
struct WaitUntil {
  std::function<bool()> predicate;
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  // The predicate is not tried here, so the coroutine suspends even when the condition already
  // holds.
  bool await_ready() const { return false; }
  // Passes a copy of the predicate; whatever it captured by reference must outlive the wait.
  void await_suspend(Routine::Handle h) const { detail::SuspendOn(h, WaitKind::Until, 0, predicate); }
  void await_resume() const noexcept {}
};

struct WaitWhile {
  std::function<bool()> predicate;
  explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
  bool await_ready() const { return false; }
  // The predicate is passed on as it is, not negated; only the kind tells this wait from
  // WaitUntil.
  void await_suspend(Routine::Handle h) const { detail::SuspendOn(h, WaitKind::While, 0, predicate); }
  void await_resume() const noexcept {}
};

}  // namespace Engine
