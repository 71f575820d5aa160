// A character moved by displacement rather than by forces: an upright capsule
// that slides along walls, climbs steps up to `stepOffset`, walks slopes up to
// `slopeLimit` and knows whether it stands on walkable ground. Anything higher
// than a step or steeper than the limit is a wall: it is slid along, never
// climbed, and a character that falls onto it slides down it.
//
// It is a collider: queries see it and dynamic bodies bump into it, but
// nothing pushes it; only move() (and teleporting its object) moves it. Do not
// put a Rigidbody on the same object.
#pragma once

#include <cstdint>

#include "platform/physics/Collider.h"

namespace engine {

// What the last move() ran into, as bit flags.
enum CollisionFlags : uint32_t {
  kCollidedNone = 0,
  kCollidedSides = 1u << 0,
  kCollidedAbove = 1u << 1,
  kCollidedBelow = 1u << 2,
};

class CharacterController : public Collider {
 public:
  CharacterController() : Collider(ColliderShape::Capsule) {}

  // Capsule radius; 0.5 m by default.
  [[nodiscard]] float radius() const { return radius_; }
  void setRadius(float radius);
  // Capsule height end to end; 2 m by default (centred on center()).
  [[nodiscard]] float height() const { return height_; }
  void setHeight(float height);
  // Steepest walkable slope in degrees; 45 by default.
  float slopeLimit = 45.0f;
  // Highest step climbed without jumping, in metres; 0.3 by default.
  float stepOffset = 0.3f;
  // Gap kept between the capsule and what it touches; 0.02 m by default.
  float skinWidth = 0.02f;
  // Moves shorter than this are skipped; 0.001 m by default.
  float minMoveDistance = 0.001f;

  // Moves the character by `motion` (world space), sliding along what it meets,
  // and returns the CollisionFlags of the move. The object's transform moves too.
  uint32_t move(Vec3 motion);
  // True when the last move ended standing on ground no steeper than `slopeLimit`.
  [[nodiscard]] bool isGrounded() const { return (flags_ & kCollidedBelow) != 0; }
  // CollisionFlags of the last move.
  [[nodiscard]] uint32_t collisionFlags() const { return flags_; }
  // Velocity of the last move (its displacement over the frame time).
  [[nodiscard]] Vec3 velocity() const { return velocity_; }

 protected:
  [[nodiscard]] Vec3 localHalfExtents() const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  uint32_t flags_ = kCollidedNone;
  Vec3 velocity_{};
};

}  // namespace engine
