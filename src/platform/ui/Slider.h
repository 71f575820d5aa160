// A UI slider: a value between minValue and maxValue, optionally whole numbers.
// Change handlers run only when the value actually changes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Script.h"
#include "platform/ui/UiHandlers.h"

namespace engine {

class Slider : public Script {
 public:
  Slider() = default;
  ~Slider() override;

  // The range (default 0..1). Changing it re-clamps the value, notifying on a change;
  // a minimum above the maximum is treated as the swapped range.
  [[nodiscard]] float minValue() const { return minValue_; }
  void setMinValue(float v);
  [[nodiscard]] float maxValue() const { return maxValue_; }
  void setMaxValue(float v);
  // Rounds the value to whole numbers (default false); turning it on re-rounds.
  [[nodiscard]] bool wholeNumbers() const { return wholeNumbers_; }
  void setWholeNumbers(bool on);

  // The current value, always within the range.
  [[nodiscard]] float value() const { return value_; }
  // Clamps (and rounds) the value; runs the change handlers when it differs from before.
  void setValue(float v);
  // The same without running the handlers (for code syncing the UI to saved data).
  void setValueWithoutNotify(float v);
  // The value as 0..1 of the range (0 for an empty range), and setting it that way.
  [[nodiscard]] float normalizedValue() const;
  void setNormalizedValue(float t);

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

 private:
  [[nodiscard]] float constrain(float v) const;
  void apply(float v, bool notify);

  float minValue_ = 0.0f;
  float maxValue_ = 1.0f;
  bool wholeNumbers_ = false;
  float value_ = 0.0f;
  bool interactable_ = true;
  UiHandlers<float> onValueChanged_;
};

}  // namespace engine
