// How a collider's surface behaves in contacts: friction and bounce.
//
// Bullet knows one Coulomb coefficient per collision object and multiplies the
// two objects' coefficients in a contact. That one coefficient both holds a
// resting contact (static friction) and limits the force on a sliding one
// (dynamic friction), so we hand Bullet the larger of `staticFriction` and
// `dynamicFriction`: a body resting on a slope then stays put exactly when the
// static figure says it should, and sliding meets the same figure. Because
// the coefficients multiply, a surface with both frictions at 0 makes every
// contact it takes part in frictionless (a jumping character slides off walls
// instead of sticking to them). `rollingFriction` is Bullet's rolling friction
// (the resistance a sphere or a capsule meets when it rolls) and is not derived
// from the two sliding figures; `bounciness` is Bullet's restitution.
#pragma once

#include <algorithm>

namespace engine {

struct PhysicsMaterial {
  float dynamicFriction = 0.6f;  // friction while sliding
  float staticFriction = 0.6f;   // friction at rest
  float rollingFriction = 0.0f;  // resistance to rolling
  float bounciness = 0.0f;       // 0 no bounce, 1 elastic

  // The coefficient handed to Bullet (see the comment at the top).
  [[nodiscard]] float combinedFriction() const { return std::max(dynamicFriction, staticFriction); }
  friend bool operator==(const PhysicsMaterial&, const PhysicsMaterial&) = default;
};

}  // namespace engine
