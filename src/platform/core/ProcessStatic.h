// A static that lives as long as the "process": a game script's static state
// (a created flag, a counter) is reset when a new Engine starts, so every test
// that builds an engine sees a fresh process.
//
//   static inline ProcessStatic<bool> isCreated{false};
//   if (*isCreated) ...; isCreated = true;
#pragma once

#include <cstdint>
#include <utility>

namespace engine {

// The generation of the current engine (grows with every Engine constructed).
[[nodiscard]] uint64_t processGeneration();

template <class T>
class ProcessStatic {
 public:
  explicit ProcessStatic(T initial) : initial_(initial), value_(std::move(initial)) {}

  [[nodiscard]] T& get() {
    uint64_t g = processGeneration();
    if (g != generation_) {
      value_ = initial_;
      generation_ = g;
    }
    return value_;
  }
  T& operator*() { return get(); }
  T* operator->() { return &get(); }
  ProcessStatic& operator=(T v) {
    get() = std::move(v);
    return *this;
  }

 private:
  T initial_;
  T value_;
  uint64_t generation_ = 0;
};

}  // namespace engine
