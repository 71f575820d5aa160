// Weak references to engine-owned things (scene objects and components).
//
// A script never keeps a raw pointer to another object across frames; it keeps
// a Ref<T>, which reads as empty once its target has been destroyed (at the end
// of the frame in which destruction was asked). Dereferencing an empty Ref is
// a programming error and asserts.
#pragma once

#include <cassert>
#include <memory>
#include <type_traits>

namespace engine {

// Shared between a tracked thing and every Ref to it; outlives both.
struct LifeToken {
  bool alive = true;
};

// Base of everything a Ref can point at.
class Trackable {
 public:
  Trackable() : life_(std::make_shared<LifeToken>()) {}
  Trackable(const Trackable&) = delete;
  Trackable& operator=(const Trackable&) = delete;
  virtual ~Trackable() { life_->alive = false; }

  [[nodiscard]] const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }

 protected:
  friend class Engine;
  // Called by the engine when destruction takes effect: Refs read empty from now on.
  void markDead() { life_->alive = false; }

 private:
  std::shared_ptr<LifeToken> life_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: implicit, like a pointer
  Ref(T* target) {        // NOLINT: implicit, so a Ref can be assigned from `this`
    if (target) {
      ptr_ = target;
      life_ = static_cast<const Trackable*>(target)->lifeToken();
    }
  }
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
      : Ref(other.get()) {}  // NOLINT: upcast

  // The target, or nullptr once it has been destroyed.
  [[nodiscard]] T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
  [[nodiscard]] explicit operator bool() const { return get() != nullptr; }
  [[nodiscard]] bool empty() const { return get() == nullptr; }
  T* operator->() const {
    T* p = get();
    assert(p && "dereferencing an empty Ref: test it (if (ref)) before use");
    return p;
  }
  T& operator*() const { return *operator->(); }
  void reset() {
    ptr_ = nullptr;
    life_.reset();
  }

  // Two Refs are equal when they read the same target now (two empty Refs are equal).
  template <class U>
  bool operator==(const Ref<U>& o) const {
    return static_cast<const void*>(get()) == static_cast<const void*>(o.get());
  }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> life_;
};

}  // namespace engine
