// A component: something attached to a scene object. Scripts (Script.h) are
// components with lifecycle hooks; engine components such as colliders or
// audio sources may be plain components.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/Ref.h"

namespace engine {

class Engine;
class Object;
class Transform;

class Component : public Trackable {
 public:
  ~Component() override;

  // Components come from size-class pools, so scripts created together sit
  // together in memory and the frame loop walks them like an array. (Plain
  // new/delete under AddressSanitizer, which then sees every misuse.)
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;

  [[nodiscard]] Object& object() const { return *object_; }
  [[nodiscard]] Transform& transform() const;
  [[nodiscard]] Engine& engine() const;
  // True once destruction of this component or its object has been asked.
  [[nodiscard]] bool isDoomed() const;

  template <class T>
  [[nodiscard]] T* getComponent() const;

 protected:
  Component() = default;
  // Called once when attached, before any hook; for engine components that
  // register with a system. Scripts use onCreate instead.
  virtual void onAttached() {}
  // Called once just before the component is deleted (after onDestroy for scripts).
  virtual void onDetached() {}

 private:
  friend class Engine;
  friend class Object;
  Object* object_ = nullptr;
  bool doomed_ = false;
  int32_t registrySlot_ = -1;  // index in the engine's component list
};

}  // namespace engine
