/*
 * Keeps a slider's value within its range; each range or rounding setter stores its field, then
 * has the base class constrain the value again.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Math.h"

namespace engine {

Slider::~Slider() = default;

float Slider::constrain(float v) const {
  const float lo = std::min(minValue_, maxValue_);
  const float hi = std::max(minValue_, maxValue_);
  // Comparisons with NaN are false, so std::clamp would let it through.
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  return wholeNumbers_ ? std::round(v) : v;
}

void Slider::setMinValue(float v) {
  minValue_ = v;
  reconstrain();
}

void Slider::setMaxValue(float v) {
  maxValue_ = v;
  reconstrain();
}

void Slider::setWholeNumbers(bool on) {
  wholeNumbers_ = on;
  reconstrain();
}

float Slider::normalizedValue() const {
  const float range = maxValue_ - minValue_;
  if (std::fabs(range) < kEpsilon) return 0.0f;
  // A swapped range works too: minimum 10, maximum 0 and value 4 give -6 / -10 = 0.6.
  return (value() - minValue_) / range;
}

void Slider::setNormalizedValue(float t) {
  setValue(lerpf(minValue_, maxValue_, t));
}

}  // namespace engine
