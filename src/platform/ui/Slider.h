// A UI slider: a value between minValue and maxValue, optionally whole numbers.
// Change handlers run only when the value actually changes.
#pragma once

#include "platform/ui/ValueControl.h"

namespace engine {

class Slider : public ValueControl {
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

  // The value as 0..1 of the range (0 for an empty range), and setting it that way.
  [[nodiscard]] float normalizedValue() const;
  void setNormalizedValue(float t);

 protected:
  // Clamped to the range (NaN to its low end), rounded when wholeNumbers.
  [[nodiscard]] float constrain(float v) const override;

 private:
  float minValue_ = 0.0f;
  float maxValue_ = 1.0f;
  bool wholeNumbers_ = false;
};

}  // namespace engine
