#include "menus/Turntable.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"

namespace savanna {

void Turntable::onFrame() {
  // Real time: it keeps turning behind a popup that stops the clock.
  const float dt = std::min(static_cast<float>(engine().unscaledDeltaTime()), 0.1f);
  engine::Transform& t = object().transform();
  t.setLocalRotation(
      (engine::Quat::angleAxis(degreesPerSecond * dt, engine::Vec3::up()) * t.localRotation())
          .normalized());
}

}  // namespace savanna
