// A physics body: makes its object move under gravity, forces and contacts.
//
// The body is made of the colliders on the same object (none: a point mass
// that only falls). After every physics step the object's transform takes the
// body's position and rotation; a script that moves the transform teleports
// the body (its velocity stays). A kinematic body is moved only by its
// transform, never by gravity or contacts, and pushes dynamic bodies it meets.
#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

class BulletBody;
class BulletScene;
class Object;

// How addForce() changes the body's motion.
enum class ForceMode {
  Force,          // newtons, applied over the coming step (mass matters)
  Acceleration,   // m/s², applied over the coming step (mass ignored)
  Impulse,        // N·s, an instant change of momentum (mass matters)
  VelocityChange  // m/s, an instant change of velocity (mass ignored)
};

// Axes the body may not move or turn along (world axes), as bit flags.
enum RigidbodyConstraints : uint32_t {
  kFreezeNone = 0,
  kFreezePositionX = 1u << 0,
  kFreezePositionY = 1u << 1,
  kFreezePositionZ = 1u << 2,
  kFreezeRotationX = 1u << 3,
  kFreezeRotationY = 1u << 4,
  kFreezeRotationZ = 1u << 5,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  // Upright characters: they may turn about the vertical only.
  kFreezeTilt = kFreezeRotationX | kFreezeRotationZ,
};

class Rigidbody : public Component {
 public:
  // Mass in kg (above 0); 1 by default.
  [[nodiscard]] float mass() const { return mass_; }
  void setMass(float mass);
  // Kinematic bodies follow their transform only.
  [[nodiscard]] bool isKinematic() const { return kinematic_; }
  void setKinematic(bool kinematic);
  // Whether the world's gravity pulls the body; true by default.
  [[nodiscard]] bool useGravity() const { return useGravity_; }
  void setUseGravity(bool on);
  // Linear and angular damping, in 1/s (0 by default and 0.05 for turning).
  [[nodiscard]] float drag() const { return drag_; }
  void setDrag(float drag);
  [[nodiscard]] float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float drag);
  // RigidbodyConstraints bits.
  [[nodiscard]] uint32_t constraints() const { return constraints_; }
  void setConstraints(uint32_t constraints);

  // Velocity in m/s, world space.
  [[nodiscard]] Vec3 velocity() const;
  void setVelocity(Vec3 velocity);
  // Angular velocity in radians per second, world space.
  [[nodiscard]] Vec3 angularVelocity() const;
  void setAngularVelocity(Vec3 velocity);
  // Pushes the body through its centre (see ForceMode). Kinematic bodies ignore it.
  void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
  // Turns the body (torque in N·m; same modes, around the centre).
  void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

  // The body's position and rotation as the simulation has them (a transform
  // moved by a script since the last step shows here from the next step).
  [[nodiscard]] Vec3 position() const;
  [[nodiscard]] Quat rotation() const;
  // Teleports the body and its object.
  void setPosition(Vec3 position);
  void setRotation(Quat rotation);
  // Moves a kinematic body there during the next step, pushing what is in the
  // way; a dynamic body is teleported.
  void movePosition(Vec3 position);
  void moveRotation(Quat rotation);

  // The pose to draw. The simulation advances in fixed steps that do not line
  // up with frames; drawing the transform as it is would make a moving body
  // stand still in some frames and jump in others. A dynamic body is drawn
  // between its last two physics states instead, by how far time has run past
  // the last step (Engine::physicsInterpolation()), a step behind the
  // simulation. The transform (and position()) stay the physics state. A
  // kinematic or sleeping body, and one a script moved since the last step,
  // are drawn where their transform is.
  [[nodiscard]] Vec3 renderPosition() const;
  [[nodiscard]] Quat renderRotation() const;
  // Where to draw any object: its world pose carried along by the drawn pose of
  // the nearest body on it or above it (its transform when there is none).
  [[nodiscard]] static Vec3 renderedPosition(const Object& object);
  [[nodiscard]] static Quat renderedRotation(const Object& object);

  // A body at rest for a while sleeps until something touches or moves it.
  [[nodiscard]] bool isSleeping() const;
  void wakeUp();

 protected:
  void onAttached() override;
  void onDetached() override;

 private:
  friend class BulletBody;
  friend class BulletScene;
  // Rebuilds the body after a change Bullet cannot take in place.
  void rebuild();
  // The built body (building it now when needed), or nullptr if it cannot exist.
  [[nodiscard]] BulletBody* built() const;
  // The drawn pose, when it differs from the transform.
  [[nodiscard]] bool interpolated(Vec3& position, Quat& rotation) const;

  float mass_ = 1.0f;
  bool kinematic_ = false;
  bool useGravity_ = true;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  uint32_t constraints_ = kFreezeNone;
  // Velocities asked for before the body existed.
  Vec3 pendingVelocity_{};
  Vec3 pendingAngularVelocity_{};
  BulletBody* body_ = nullptr;
  // The physics system's internals, set on attach (the system outlives every component).
  BulletScene* scene_ = nullptr;
};

}  // namespace engine
