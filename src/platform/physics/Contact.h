// One contact between two colliders, as handed to a ContactListener.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace engine {

class Collider;

struct Contact {
  Ref<Collider> self;   // the listener's own collider
  Ref<Collider> other;  // the collider touched (empty when it has just been destroyed)
  Vec3 point;           // deepest contact point, world space (zero in an end notification)
  Vec3 normal;          // contact normal pointing from `other` towards `self`
};

}  // namespace engine
