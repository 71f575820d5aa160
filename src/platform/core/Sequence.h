// Sequences: C++20 coroutines that wait in scaled time, real time or for the
// next frame, owned by a script.
//
//   Sequence Door::open() {
//     co_await waitSeconds(0.5);      // scaled: frozen while the time scale is 0
//     co_await waitRealSeconds(0.1);  // real time: runs on at time scale 0
//     co_await nextFrame();
//     co_await closeSlowly();         // another sequence, run to its end
//   }
//   startSequence(open());
//
// A Sequence value that is never started is destroyed without running.
#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/core/Ref.h"

namespace engine {

class Script;
class Scheduler;
using SequenceId = uint64_t;

class [[nodiscard]] Sequence {
 public:
  struct promise_type {
    Scheduler* scheduler = nullptr;
    SequenceId id = 0;
    // The script whose member function this coroutine is, if any: the sequence
    // ends when it goes, whoever started it.
    std::shared_ptr<LifeToken> codeLife;
    const Trackable* code = nullptr;

    promise_type() = default;
    template <class Self, class... Args>
    requires std::is_base_of_v<Trackable, std::remove_cvref_t<Self>>
    explicit promise_type(Self& self, Args&&...)
        : codeLife(static_cast<const Trackable&>(self).lifeToken()),
          code(&static_cast<const Trackable&>(self)) {}

    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() {
    if (handle_) handle_.destroy();
  }

  // Hands the coroutine over (to the scheduler).
  [[nodiscard]] Handle release() { return std::exchange(handle_, {}); }

  // Awaiting a sequence inside another runs it (with the same owner) and
  // resumes the awaiting one when it has finished.
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Handle awaiting);
  void await_resume() const noexcept {}

 private:
  explicit Sequence(Handle h) : handle_(h) {}
  Handle handle_;
};

// Awaitable: resumes after `seconds` of scaled time (frozen at time scale 0).
struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};
// Awaitable: resumes after `seconds` of real time, whatever the time scale.
struct WaitRealSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};
// Awaitable: resumes in the next frame's sequence phase.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

[[nodiscard]] inline WaitSeconds waitSeconds(double s) {
  return {s};
}
[[nodiscard]] inline WaitRealSeconds waitRealSeconds(double s) {
  return {s};
}
[[nodiscard]] inline NextFrame nextFrame() {
  return {};
}

}  // namespace engine
