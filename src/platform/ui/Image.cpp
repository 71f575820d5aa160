#include "platform/ui/Image.h"

#include <cmath>

namespace engine {

Image::~Image() = default;

// NaN would survive a plain clamp and poison every fill computed from it.
void Image::setFillAmount(float amount) {
  fillAmount_ = std::isnan(amount) ? 0.0f : clamp01(amount);
}

}  // namespace engine
