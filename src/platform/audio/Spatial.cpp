#include "platform/audio/Spatial.h"

#include <algorithm>
#include <cmath>

namespace engine {

SpatialParams spatialize(const Listener& listener, Vec3 emitter, float minDistance,
                         float maxDistance) {
  SpatialParams p;
  const Vec3 d = emitter - listener.position;
  const float distance = d.length();
  const float minD = std::max(minDistance, 0.01f);
  const float maxD = std::max(maxDistance, minD * 1.01f);
  if (distance > minD) p.gain = minD / distance;
  const float fadeFrom = maxD * 0.8f;
  if (distance >= maxD)
    p.gain = 0;
  else if (distance > fadeFrom)
    p.gain *= (maxD - distance) / (maxD - fadeFrom);
  // Pan in the horizontal plane only: a bird overhead is not "to the right".
  const Vec3 flat{d.x, 0, d.z};
  const float flatLength = flat.length();
  if (flatLength > 1e-3f) {
    const Vec3 right{listener.right.x, 0, listener.right.z};
    const float rightLength = right.length();
    if (rightLength > 1e-3f)
      p.pan = std::clamp(dot(flat, right) / (flatLength * rightLength), -1.0f, 1.0f);
    // Close to the head the two ears hear nearly alike.
    p.pan *= std::min(1.0f, flatLength / minD);
  }
  p.muffle = std::clamp((distance - minD * 4) / (maxD * 0.5f), 0.0f, 1.0f);
  return p;
}

}  // namespace engine
