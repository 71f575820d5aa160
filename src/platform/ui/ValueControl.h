// What sliders and scroll bars share: a value kept within the control's
// constraint, an interactable flag, and named change handlers that run only
// when the value actually changes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Script.h"
#include "platform/ui/UiHandlers.h"

namespace engine {

class ValueControl : public Script {
 public:
  ~ValueControl() override;

  // The current value, always within the control's constraint.
  [[nodiscard]] float value() const { return value_; }
  // Constrains the value; runs the change handlers when it differs from before.
  void setValue(float v) { apply(v, true); }
  // The same without running the handlers (for code syncing the UI to saved data).
  void setValueWithoutNotify(float v) { apply(v, false); }

  // Whether a player can drag it (default true); code may set the value regardless.
  [[nodiscard]] bool interactable() const { return interactable_; }
  void setInteractable(bool on) { interactable_ = on; }
  // Interactable, active and enabled, and no non-interactable UiGroup above.
  [[nodiscard]] bool isInteractableInHierarchy() const;

  // Adds a change handler called with the new value; `operationName` describes it.
  void addOnValueChanged(std::string operationName, std::function<void(float)> fn);
  // Removes every change handler.
  void removeAllOnValueChanged() { onValueChanged_.clear(); }
  // The handlers' names in the order added.
  [[nodiscard]] std::vector<std::string> handlerNames() const { return onValueChanged_.names(); }

 protected:
  ValueControl() = default;
  // The value `v` becomes under this control's rules.
  [[nodiscard]] virtual float constrain(float v) const = 0;
  // Re-applies the constraint to the current value (after the rules changed).
  void reconstrain() { apply(value_, true); }

 private:
  void apply(float v, bool notify);

  float value_ = 0.0f;
  bool interactable_ = true;
  UiHandlers<float> onValueChanged_;
};

}  // namespace engine
