#pragma once
// Timed sequences as C++20 coroutines:
//   Routine CheckRoom() { co_await WaitForSeconds{5.5f}; ... }
//   StartRoutine(CheckRoom());
// Waits resume in phase 7 of the frame (EndOfFrame in phase 11), never in the frame they
// began. `co_await Other()` runs Other at once and resumes when it finishes.
#include <coroutine>
#include <functional>
#include <memory>

#include "engine/object.h"

namespace engine {

struct RoutineTask;

enum class WaitKind { None, Seconds, Realtime, NextFrame, Until, EndOfFrame };

class Routine {
 public:
  struct promise_type;
  using handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    RoutineTask* task = nullptr;  // the scheduler entry of the outermost routine
    handle parent;                // the routine awaiting this one, if any

    Routine get_return_object() { return Routine(handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(handle h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Routine() = default;
  explicit Routine(handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = o.h_;
      o.h_ = {};
    }
    return *this;
  }
  ~Routine() {
    if (h_) h_.destroy();
  }
  handle release() {
    handle h = h_;
    h_ = {};
    return h;
  }
  bool valid() const { return static_cast<bool>(h_); }

  // Awaiting another routine: it runs at once; we resume when it is done.
  struct ChildAwaiter {
    handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(handle parent) noexcept;
    void await_resume() const noexcept {}
  };
  ChildAwaiter operator co_await() && { return ChildAwaiter{h_}; }

 private:
  handle h_;
};

struct RoutineTask {
  int id = 0;
  Behaviour* owner = nullptr;
  std::shared_ptr<LifeToken> ownerLife;
  Routine::handle root;
  std::coroutine_handle<> leaf;  // the innermost routine, which the wait belongs to
  WaitKind wait = WaitKind::None;
  double until = 0.0;  // Seconds: scaled time; Realtime: unscaled time
  int frame = 0;       // frame in which the wait began
  std::function<bool()> predicate;
  bool done = false;
  bool running = false;
  bool stopped = false;
};

namespace detail {
void Suspend(Routine::handle h, WaitKind kind, double seconds, std::function<bool()> pred = {});
}

// Scaled game time: freezes at time scale 0.
struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::handle h) const { detail::Suspend(h, WaitKind::Seconds, seconds); }
  void await_resume() const noexcept {}
};

// Real time: runs on while the game is paused.
struct WaitForSecondsRealtime {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::handle h) const { detail::Suspend(h, WaitKind::Realtime, seconds); }
  void await_resume() const noexcept {}
};

// "Wait one frame".
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::handle h) const { detail::Suspend(h, WaitKind::NextFrame, 0); }
  void await_resume() const noexcept {}
};

// Checked once a frame from the next frame on.
struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::handle h) const {
    detail::Suspend(h, WaitKind::Until, 0, predicate);
  }
  void await_resume() const noexcept {}
};

struct WaitWhile {
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::handle h) const {
    auto p = predicate;
    detail::Suspend(h, WaitKind::Until, 0, [p] { return !p(); });
  }
  void await_resume() const noexcept {}
};

// Resumes at the end of this frame, after LateUpdate and rendering.
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::handle h) const { detail::Suspend(h, WaitKind::EndOfFrame, 0); }
  void await_resume() const noexcept {}
};

}  // namespace engine
