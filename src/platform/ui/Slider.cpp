#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Math.h"
#include "platform/ui/UiGroup.h"

namespace engine {

Slider::~Slider() = default;

float Slider::constrain(float v) const {
  const float lo = std::min(minValue_, maxValue_);
  const float hi = std::max(minValue_, maxValue_);
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  return wholeNumbers_ ? std::round(v) : v;
}

void Slider::apply(float v, bool notify) {
  const float next = constrain(v);
  if (next == value_) return;
  value_ = next;
  if (notify) onValueChanged_.call(next);
}

void Slider::setMinValue(float v) {
  minValue_ = v;
  apply(value_, true);
}

void Slider::setMaxValue(float v) {
  maxValue_ = v;
  apply(value_, true);
}

void Slider::setWholeNumbers(bool on) {
  wholeNumbers_ = on;
  apply(value_, true);
}

void Slider::setValue(float v) {
  apply(v, true);
}

void Slider::setValueWithoutNotify(float v) {
  apply(v, false);
}

float Slider::normalizedValue() const {
  const float range = maxValue_ - minValue_;
  if (std::fabs(range) < kEpsilon) return 0.0f;
  return (value_ - minValue_) / range;
}

void Slider::setNormalizedValue(float t) {
  setValue(lerpf(minValue_, maxValue_, t));
}

bool Slider::isInteractableInHierarchy() const {
  return interactable_ && isActiveAndEnabled() && UiGroup::allowsInteraction(object());
}

void Slider::addOnValueChanged(std::string operationName, std::function<void(float)> fn) {
  onValueChanged_.add(std::move(operationName), std::move(fn));
}

}  // namespace engine
