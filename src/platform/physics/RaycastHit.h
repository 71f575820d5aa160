// What a ray or sphere cast found.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace engine {

class Collider;

struct RaycastHit {
  Ref<Collider> collider;  // the collider hit
  Vec3 point;              // world point of the hit (for a sphere cast: the touching point)
  Vec3 normal;             // surface normal at the hit, pointing back towards the caster
  float distance = 0.0f;   // distance travelled along the cast's direction to the hit
};

}  // namespace engine
