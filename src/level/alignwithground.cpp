#include "level/alignwithground.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace savanna {

using engine::Quat;
using engine::Vec3;

void alignwithground::onFirstFrame() {
  engine::Transform& t = transform();
  // The object's own colliders are not the ground it stands on.
  auto hit = engine::PhysicsWorld::of(engine()).raycast(
      t.position(), -t.up(), engine::kInfiniteDistance, engine::kDefaultRaycastLayers,
      engine::TriggerQuery::Collide, &object());
  if (hit) GroundAngle = hit->normal;
  TurnDirection = t.forward();
  if (!hit) {
    // No ground: a zero normal gives no tilt to follow, so nothing turns.
    lookRotation = t.rotation();
    return;
  }
  lookRotation =
      Quat::fromToRotation(Vec3::up(), GroundAngle) * Quat::lookRotation(TurnDirection, Vec3::up());
  t.setRotation(lookRotation);
}

}  // namespace savanna
