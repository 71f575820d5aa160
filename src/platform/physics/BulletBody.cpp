/*
 * Builds one Bullet collision object from the colliders of a scene object and carries placements
 * between the two. addPart() is called first, once per collider, then create() joins the shapes,
 * makes the collision object and links it back to this body; the other methods work on that
 * result. `offset` ties the two frames together: pushPlacement() multiplies by it and
 * pullPlacement() by its inverse. Each placement method ends by recording the transform stamp,
 * which is how the scene tells a script's move from one made here.
 */
#include "platform/physics/BulletBody.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Script.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/ContactListener.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace engine {
namespace {

Vec3 absolute(Vec3 v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// A capsule of `radius` whose end-to-end length is `length`, along `axis`.
std::unique_ptr<btCollisionShape> makeCapsule(CapsuleAxis axis, float radius, float length) {
  // The length includes both round ends: radius 0.5 and length 2 leave a cylinder of 1. A length
  // under the diameter gives 0, a plain sphere.
  float cylinder = std::max(0.0f, length - 2.0f * radius);
  switch (axis) {
    case CapsuleAxis::X:
      return std::make_unique<btCapsuleShapeX>(radius, cylinder);
    case CapsuleAxis::Z:
      return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
    case CapsuleAxis::Y:
      break;
  }
  return std::make_unique<btCapsuleShape>(radius, cylinder);
}

}  // namespace

uint32_t transformStamp(const Object& object) {
  uint32_t sum = 0;
  // The sum may wrap round, which does no harm as stamps are compared only for being equal.
  for (const Object* o = &object; o; o = o->parent()) sum += o->transform().changeCount();
  return sum;
}

// Spelled out because members die in reverse order of declaration, which would free the meshes
// first and the collision object last.
BulletBody::~BulletBody() {
  // The collision object refers to the shapes, and mesh shapes to their meshes.
  co.reset();
  shapes_.clear();
  meshes_.clear();
}

// `shapes_`, `partOffsets_` and `parts` grow together at the end, so one index fits all three; a
// refused collider returns before any of them is touched.
bool BulletBody::addPart(Collider& collider) {
  const Vec3 signedScale = object->transform().lossyScale();
  // Sizes take the scale without its sign, since a shape cannot have a negative extent; positions
  // and mesh vertices keep the sign, so a mirrored object mirrors them.
  const Vec3 s = absolute(signedScale);
  std::unique_ptr<btCollisionShape> shape;
  switch (collider.shape()) {
    case ColliderShape::Box: {
      Vec3 half = scale(static_cast<BoxCollider&>(collider).size() * 0.5f, s);
      shape = std::make_unique<btBoxShape>(toBt(half));
      break;
    }
    case ColliderShape::Sphere: {
      // A sphere cannot be stretched, so the largest axis counts: radius 0.5 under scale (1, 2, 3)
      // becomes 1.5.
      float r = static_cast<SphereCollider&>(collider).radius() * std::max({s.x, s.y, s.z});
      shape = std::make_unique<btSphereShape>(r);
      break;
    }
    case ColliderShape::Capsule: {
      if (kind == Kind::Character) {
        auto& cc = static_cast<CharacterController&>(collider);
        float r = cc.radius() * std::max(s.x, s.z);
        shape = makeCapsule(CapsuleAxis::Y, r, cc.height() * s.y);
        break;
      }
      auto& cap = static_cast<CapsuleCollider&>(collider);
      // Length follows the scale of the capsule's own axis, radius the larger of the other two,
      // since the cross-section must stay round.
      float along = cap.axis() == CapsuleAxis::X ? s.x : cap.axis() == CapsuleAxis::Y ? s.y : s.z;
      float across = cap.axis() == CapsuleAxis::X   ? std::max(s.y, s.z)
                     : cap.axis() == CapsuleAxis::Y ? std::max(s.x, s.z)
                                                    : std::max(s.x, s.y);
      shape = makeCapsule(cap.axis(), cap.radius() * across, cap.height() * along);
      break;
    }
    case ColliderShape::Heightfield: {
      auto& field = static_cast<HeightfieldCollider&>(collider);
      if (kind == Kind::Dynamic) {
        Log::warning("the heightfield on \"" + object->path() +
                     "\" cannot be part of a dynamic body and is left out of it");
        return false;
      }
      if (field.columns() < 2) return false;
      // Bullet reads the collider's own samples in place: they live as long as
      // the collider, and setHeights() rebuilds the shape before they go.
      auto terrain = std::make_unique<btHeightfieldTerrainShape>(
          field.columns(), field.rows(), field.heights().data(), field.minHeight(),
          field.maxHeight(), 1, false);
      // Bullet's grid has cells of one unit, so the spacing goes into the scaling along with the
      // object's scale.
      terrain->setLocalScaling(btVector3(field.spacingX() * s.x, s.y, field.spacingZ() * s.z));
      shape = std::move(terrain);
      break;
    }
    case ColliderShape::Mesh: {
      auto& mesh = static_cast<MeshCollider&>(collider);
      if (kind == Kind::Dynamic) {
        Log::warning("the triangle mesh on \"" + object->path() +
                     "\" cannot be part of a dynamic body and is left out of it");
        return false;
      }
      if (mesh.indices().empty()) return false;
      auto triangles = std::make_unique<btTriangleMesh>(true, false);
      const auto& v = mesh.vertices();
      const auto& idx = mesh.indices();
      // One or two indices left over at the end are ignored: seven indices give two triangles.
      for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        triangles->addTriangle(toBt(scale(v[idx[i]], signedScale)),
                               toBt(scale(v[idx[i + 1]], signedScale)),
                               toBt(scale(v[idx[i + 2]], signedScale)));
      }
      shape = std::make_unique<btBvhTriangleMeshShape>(triangles.get(), true);
      // The shape holds a plain pointer to the triangles, so they are kept here as long as it
      // lives; moving the unique_ptr does not change their address.
      meshes_.push_back(std::move(triangles));
      break;
    }
  }
  btTransform local;
  local.setIdentity();
  local.setOrigin(toBt(scale(collider.center() + collider.localMiddle(), signedScale)));
  shapes_.push_back(std::move(shape));
  partOffsets_.push_back(local);
  parts.push_back(&collider);
  return true;
}

void BulletBody::create(const btVector3& gravity) {
  btCollisionShape* shape = nullptr;
  offset.setIdentity();
  compound = isBody() && parts.size() > 1;
  if (parts.empty()) {
    // A body without solid colliders still needs a shape for Bullet to move it; this one collides
    // with nothing.
    shapes_.push_back(std::make_unique<btEmptyShape>());
    shape = shapes_.back().get();
  } else if (compound) {
    auto all = std::make_unique<btCompoundShape>(true, static_cast<int>(parts.size()));
    // Children are added in the order of `parts`, which lets partAt() use a child index directly.
    for (size_t i = 0; i < parts.size(); ++i) all->addChildShape(partOffsets_[i], shapes_[i].get());
    shape = all.get();
    shapes_.push_back(std::move(all));
  } else {
    // A lone shape needs no compound: its offset moves the collision object instead, so a body's
    // centre of mass lies at the shape's middle. A compound keeps it at the object's origin.
    offset = partOffsets_[0];
    shape = shapes_[0].get();
  }
  const btTransform start = objectFrame() * offset;
  if (isBody()) {
    btVector3 inertia(0, 0, 0);
    // Bullet takes mass 0 to mean immovable, so a dynamic body gets at least a tiny mass.
    float mass = kind == Kind::Kinematic ? 0.0f : std::max(rigidbody->mass(), 1e-6f);
    if (mass > 0.0f && !parts.empty()) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = start;
    auto body = std::make_unique<btRigidBody>(info);
    rb = body.get();
    co = std::move(body);
    if (kind == Kind::Kinematic) {
      rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      rb->setActivationState(DISABLE_DEACTIVATION);
    }
    // Bullet's default (0.8 m/s) would put a slowly walking body to sleep.
    rb->setSleepingThresholds(0.05f, 0.05f);
    applyBodySettings(gravity);
    // BulletScene::remove() saves the old body's velocities here, so a rebuild does not stop a
    // moving object.
    rb->setLinearVelocity(toBt(rigidbody->pendingVelocity_));
    rb->setAngularVelocity(toBt(rigidbody->pendingAngularVelocity_));
    rigidbody->pendingVelocity_ = {};
    rigidbody->pendingAngularVelocity_ = {};
  } else {
    co = std::make_unique<btCollisionObject>();
    co->setCollisionShape(shape);
    co->setWorldTransform(start);
    co->setInterpolationWorldTransform(start);
    if (kind == Kind::Static) {
      co->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
      // Static objects never need a narrow phase among themselves.
      co->setActivationState(ISLAND_SLEEPING);
    } else {
      co->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
      co->setActivationState(DISABLE_DEACTIVATION);
    }
  }
  if (trigger) {
    // Contacts are still found and reported, but the solver no longer pushes anything apart.
    co->setCollisionFlags(co->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  }
  // The scene's callbacks get from a Bullet object to this body through the pointer, so the body
  // must stay at one address.
  co->setUserPointer(this);
  applyMaterial();
  layer = object->layer();
  stamp = transformStamp(*object);
}

// Scale is left out, as addPart() has already worked it into the shapes and offsets.
btTransform BulletBody::objectFrame() const {
  const Transform& t = object->transform();
  // A character's capsule stays upright whatever its object's rotation.
  if (kind == Kind::Character) return btTransform(btQuaternion::getIdentity(), toBt(t.position()));
  return btTransform(toBt(t.rotation()), toBt(t.position()));
}

void BulletBody::pushPlacement() {
  const btTransform t = objectFrame() * offset;
  co->setWorldTransform(t);
  if (kind == Kind::Dynamic) {
    // A teleport: keep the velocity, forget the path.
    co->setInterpolationWorldTransform(t);
    // A sleeping body would otherwise hang at its new place until something touched it.
    co->activate(true);
  } else if (kind != Kind::Kinematic) {
    // A kinematic body derives its velocity from the previous frame, so only
    // the others forget it.
    co->setInterpolationWorldTransform(t);
  }
  stamp = transformStamp(*object);
}

void BulletBody::pullPlacement() {
  // Undoes objectFrame() * offset: with an unrotated offset of (0, 1, 0), a body at height 3 puts
  // its object at height 2.
  const btTransform t = co->getWorldTransform() * offset.inverse();
  object->transform().setPositionAndRotation(fromBt(t.getOrigin()), fromBt(t.getRotation()));
  // Writing the transform changes its counter; without a fresh stamp the next sync would take this
  // for a script's move and teleport the body.
  stamp = transformStamp(*object);
}

void BulletBody::applyBodySettings(const btVector3& gravity) {
  // Objects without a rigid body pass through here too, as setGravity() calls this on every body.
  if (!rb || !rigidbody) return;
  const Rigidbody& r = *rigidbody;
  // Our drag is a rate per second; Bullet's damping is the fraction of speed
  // lost per second, v ← v·(1 − d)^dt, so d = 1 − e^(−drag).
  rb->setDamping(1.0f - std::exp(-std::max(0.0f, r.drag())),
                 1.0f - std::exp(-std::max(0.0f, r.angularDrag())));
  const uint32_t c = r.constraints();
  rb->setLinearFactor(btVector3((c & kFreezePositionX) ? 0.0f : 1.0f,
                                (c & kFreezePositionY) ? 0.0f : 1.0f,
                                (c & kFreezePositionZ) ? 0.0f : 1.0f));
  rb->setAngularFactor(btVector3((c & kFreezeRotationX) ? 0.0f : 1.0f,
                                 (c & kFreezeRotationY) ? 0.0f : 1.0f,
                                 (c & kFreezeRotationZ) ? 0.0f : 1.0f));
  // The factors only scale later impulses, so spin already present on a frozen axis is removed
  // here: (1, 2, 3) with Y frozen becomes (1, 0, 3).
  if (c & kFreezeRotation)
    rb->setAngularVelocity(rb->getAngularVelocity() * rb->getAngularFactor());
  if (r.useGravity()) {
    rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rb->setGravity(gravity);
  } else {
    // Without the flag, the world would put its own gravity back when the body is added or the
    // world's gravity changes.
    rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb->setGravity(btVector3(0, 0, 0));
  }
}

void BulletBody::applyMaterial() {
  if (parts.empty() || !co) return;
  const PhysicsMaterial& m = parts[0]->material();
  co->setFriction(m.combinedFriction());
  co->setRollingFriction(m.rollingFriction);
  co->setRestitution(m.bounciness);
}

Collider* BulletBody::partAt(int index) const {
  if (parts.empty()) return nullptr;
  if (compound && index >= 0 && static_cast<size_t>(index) < parts.size()) {
    return parts[static_cast<size_t>(index)];
  }
  // For a single shape the index may be -1 or a triangle's number, so it is ignored.
  return parts[0];
}

bool BulletBody::wantsContacts() {
  const auto& components = object->components();
  // The casts run again only when the component count differs; the starting value matches no real
  // count, so the first call scans.
  if (components.size() != seenComponents_) {
    seenComponents_ = components.size();
    listening_ = std::any_of(components.begin(), components.end(), [](const auto& c) {
      return dynamic_cast<ContactListener*>(c.get()) != nullptr;
    });
  }
  return listening_;
}

}  // namespace engine
