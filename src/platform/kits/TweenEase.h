// The easing curves a tween can follow: each maps the elapsed fraction of the
// tween (0 to 1) to the fraction of the way from the start value to the target.
#pragma once

namespace engine {

enum class TweenEase {
  Linear,       // constant speed
  EaseOut,      // fast start, slowing to a stop (quadratic)
  EaseOutBack,  // fast start that overshoots the target slightly, then settles on it
};

// The curve's value at `t`; `t` is clamped to 0..1, and every curve gives 0 at 0
// and exactly 1 at 1.
[[nodiscard]] float evaluateEase(TweenEase ease, float t);

}  // namespace engine
