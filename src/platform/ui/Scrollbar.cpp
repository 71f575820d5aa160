/*
 * Limits both a scrollbar's position and its handle size to 0..1 through one rule.
 */
#include "platform/ui/Scrollbar.h"

#include <cmath>

#include "platform/core/Math.h"

namespace engine {

Scrollbar::~Scrollbar() = default;

float Scrollbar::constrain(float v) const {
  return std::isnan(v) ? 0.0f : clamp01(v);
}

void Scrollbar::setSize(float s) {
  size_ = constrain(s);
}

}  // namespace engine
