// Internal to the physics layer (only its .cpp files include this header, so
// no script sees a Bullet type): one Bullet collision object and the scene
// components it stands for.
//
// Kinds: a Static object is a collider without a body (it follows its object
// when a script moves it); a Follower is a trigger collider riding on an object
// that moves by physics; Dynamic and Kinematic are a Rigidbody's body, made of
// the object's solid colliders; Character is a CharacterController's capsule.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

class CharacterController;
class Collider;
class Object;
class Rigidbody;

[[nodiscard]] inline btVector3 toBt(Vec3 v) {
  return {v.x, v.y, v.z};
}
[[nodiscard]] inline Vec3 fromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
[[nodiscard]] inline btQuaternion toBt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
[[nodiscard]] inline Quat fromBt(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}

// Grows whenever the object's world placement may have changed: the sum of the
// change counters of its transform and of every parent's.
[[nodiscard]] uint32_t transformStamp(const Object& object);

class BulletBody {
 public:
  // See the comment at the top.
  enum class Kind { Static, Follower, Dynamic, Kinematic, Character };

  BulletBody(Object& object, Kind kind) : object(&object), kind(kind) {}
  ~BulletBody();
  BulletBody(const BulletBody&) = delete;
  BulletBody& operator=(const BulletBody&) = delete;

  // Adds `collider`'s shape. False (nothing added) when the shape cannot take
  // part in a body of this kind: a heightfield or a triangle mesh in a dynamic body.
  bool addPart(Collider& collider);
  // Makes the Bullet object from the parts (and the Rigidbody's settings) at
  // the object's current placement.
  void create(const btVector3& gravity);

  // The object's world frame as Bullet sees it (a character's without its rotation).
  [[nodiscard]] btTransform objectFrame() const;
  // Object → Bullet, and Bullet → object (dynamic bodies).
  void pushPlacement();
  void pullPlacement();

  // Applies the Rigidbody's settings to the built body.
  void applyBodySettings(const btVector3& gravity);
  // Applies a part's friction and bounce (the first part's, for a compound).
  void applyMaterial();

  // The collider a contact or hit on child shape `index` belongs to.
  [[nodiscard]] Collider* partAt(int index) const;
  // True when a component of the object listens to contacts (cached until the
  // object's components change).
  [[nodiscard]] bool wantsContacts();

  [[nodiscard]] bool isBody() const { return kind == Kind::Dynamic || kind == Kind::Kinematic; }
  [[nodiscard]] bool isTrigger() const { return trigger; }

  Object* object;
  Kind kind;
  std::vector<Collider*> parts;  // the colliders in this object (compound children in order)
  Rigidbody* rigidbody = nullptr;
  CharacterController* character = nullptr;
  bool trigger = false;
  bool compound = false;
  bool inWorld = false;
  bool dormant = false;  // listed in the scene's dormant bodies
  int layer = 0;
  uint32_t stamp = 0;  // transformStamp() last pushed or pulled
  size_t slot = 0;     // index in the scene's body list
  btTransform offset;  // the collision object's frame in the object's frame
  std::unique_ptr<btCollisionObject> co;
  btRigidBody* rb = nullptr;  // co as a rigid body, for Dynamic and Kinematic
  // A dynamic body's world frame before and after the step it last moved in
  // (the scene's step count then), for drawing between the two.
  btTransform stepFrom;
  btTransform stepTo;
  uint64_t movedInStep = 0;
  // A moving static body's box as filed in the broadphase (see
  // BulletScene::refile): the shape's bounding sphere (centre in the shape's
  // frame) with room around it, and where its centre was when filed.
  btVector3 filedCentre{0, 0, 0};
  btVector3 filedAt{0, 0, 0};
  float filedReach = 0.0f;
  bool filed = false;

 private:
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;  // children first, the compound last
  std::vector<btTransform> partOffsets_;
  std::vector<std::unique_ptr<btTriangleMesh>> meshes_;
  size_t seenComponents_ = static_cast<size_t>(-1);
  bool listening_ = false;
};

}  // namespace engine
