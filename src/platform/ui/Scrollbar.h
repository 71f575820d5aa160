// A UI scrollbar: a position 0..1 and a handle size 0..1. Change handlers run
// only when the position actually changes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Script.h"
#include "platform/ui/UiHandlers.h"

namespace engine {

class Scrollbar : public Script {
 public:
  Scrollbar() = default;
  ~Scrollbar() override;

  // Position, clamped to 0..1; runs the change handlers when it differs from before.
  [[nodiscard]] float value() const { return value_; }
  void setValue(float v);
  // The same without running the handlers.
  void setValueWithoutNotify(float v);
  // Handle size as a part of the track, clamped to 0..1 (default 0.2).
  [[nodiscard]] float size() const { return size_; }
  void setSize(float s);

  // Whether a player can drag it (default true).
  [[nodiscard]] bool interactable() const { return interactable_; }
  void setInteractable(bool on) { interactable_ = on; }
  // Interactable, active and enabled, and no non-interactable UiGroup above.
  [[nodiscard]] bool isInteractableInHierarchy() const;

  // Adds a change handler called with the new position; `operationName` describes it.
  void addOnValueChanged(std::string operationName, std::function<void(float)> fn);
  // Removes every change handler.
  void removeAllOnValueChanged() { onValueChanged_.clear(); }
  // The handlers' names in the order added.
  [[nodiscard]] std::vector<std::string> handlerNames() const { return onValueChanged_.names(); }

 private:
  void apply(float v, bool notify);

  float value_ = 0.0f;
  float size_ = 0.2f;
  bool interactable_ = true;
  UiHandlers<float> onValueChanged_;
};

}  // namespace engine
