#include "platform/kits/TweenEase.h"

#include <algorithm>

namespace engine {

float evaluateEase(TweenEase ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  if (t >= 1.0f) return 1.0f;
  const float u = t - 1.0f;
  switch (ease) {
    case TweenEase::Linear:
      return t;
    case TweenEase::EaseOut:
      return 1.0f - u * u;
    case TweenEase::EaseOutBack: {
      // The usual overshoot constant: about 10 % past the target at its peak.
      constexpr float kOvershoot = 1.70158f;
      return 1.0f + (kOvershoot + 1.0f) * u * u * u + kOvershoot * u * u;
    }
  }
  return t;
}

}  // namespace engine
