// The tween kit: moves a UI element's anchored position, or scales an object,
// from where it is to a target over a duration along an easing curve.
//
//   auto& tweens = TweenSystem::of(engine);
//   tweens.scale(title, {1, 1, 1}, 0.5, {.ease = TweenEase::EaseOutBack});
//   tweens.moveAnchored(*panel, {0, 0}, 0.5, {.clock = TweenClock::Real,
//                                             .onComplete = [] { ... }});
//
// Rules:
//   - Tweens advance in the frame's animation phase, from the frame after the
//     one they were started in, so a tween of d seconds lands d seconds after
//     its start. The start value is the target's value when the tween starts.
//   - Scaled tweens (the default) hold while the time scale is 0; real-time
//     tweens run on.
//   - On its last step a tween sets the target value exactly, ends, then calls
//     its completion callback (which may start further tweens).
//   - A tween whose target is destroyed (or marked for destruction) ends
//     quietly: no further change, no callback.
//   - Starting a tween on a target and property that already has a running
//     tween replaces it: the old one ends where it is, without its callback.
//   - A duration of 0 or less lands on the target in the next animation phase.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/kits/TweenEase.h"

namespace engine {

class Engine;
class Object;
class RectLayout;

using TweenId = uint64_t;

// Which clock a tween's duration is measured on.
enum class TweenClock { Scaled, Real };

struct TweenOptions {
  TweenEase ease = TweenEase::Linear;
  TweenClock clock = TweenClock::Scaled;
  // Called once when the tween lands on its target (not when it is replaced,
  // cancelled or its target is destroyed).
  std::function<void()> onComplete{};
};

class TweenSystem : public EngineSystem {
 public:
  // The engine's tween system (created on first use).
  [[nodiscard]] static TweenSystem& of(Engine& engine);

  // Moves `target`'s anchored position to `to` over `duration` seconds.
  TweenId moveAnchored(RectLayout& target, Vec2 to, double duration, TweenOptions options = {});
  // Scales `target`'s local scale to `to` over `duration` seconds.
  TweenId scale(Object& target, Vec3 to, double duration, TweenOptions options = {});

  // True while the tween has not landed, been replaced or cancelled, or lost its target.
  [[nodiscard]] bool isRunning(TweenId id) const;
  // Ends a tween where it is, without its callback; an unknown id does nothing.
  void cancel(TweenId id);
  // Ends every tween of `target` (an object's scale, a layout's position) without callbacks.
  void cancelAll(const Object& target);
  void cancelAll(const RectLayout& target);
  // Tweens not yet ended.
  [[nodiscard]] size_t runningCount() const;

  void animate(Engine& engine, double dt) override;

 private:
  enum class Property : uint8_t { AnchoredPosition, Scale };
  struct Tween {
    TweenId id = 0;
    Property property = Property::Scale;
    const void* key = nullptr;  // the target's address, for replacement
    Ref<Object> object;         // Scale
    Ref<RectLayout> layout;     // AnchoredPosition
    Vec3 from{};
    Vec3 to{};
    double duration = 0.0;
    double elapsed = 0.0;
    uint64_t startFrame = 0;
    TweenOptions options;
    bool ended = false;
  };

  TweenId add(Tween tween, Engine& engine);
  // Writes the value at eased fraction `k`; false when the target is gone.
  static bool apply(Tween& tween, float k);
  [[nodiscard]] static bool targetGone(const Tween& tween);

  std::vector<Tween> tweens_;
  TweenId nextId_ = 1;
};

}  // namespace engine
