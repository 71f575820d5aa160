// Gathering a scene's static colliders into navigation geometry.
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/kits/nav/NavMesh.h"
#include "platform/kits/nav/NavMeshAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"

namespace engine {

namespace {

// Climbs from the object through its parents, so a collider on a child of an agent counts as the
// agent's own. Without this a moving agent would be baked in as an obstacle where it stood at
// gathering time.
bool carriesAgent(const Object& o) {
  for (const Object* p = &o; p; p = p->parent()) {
    if (p->getComponent<NavMeshAgent>()) return true;
  }
  return false;
}

// True when the transform keeps its up axis up (only a turn about the vertical).
bool upright(const Transform& t, float& yawDegrees) {
  const Quat q = t.rotation();
  // 0.999 is the cosine of about 2.6 degrees, so a slightly leaning shape still passes. On false
  // yawDegrees keeps the caller's value.
  if (dot(q * Vec3::up(), Vec3::up()) < 0.999f) return false;
  const Vec3 f = q * Vec3::forward();
  // Measured from +z towards +x, the way boxPiece turns a box: a facing of (1, 0, 0) gives 90.
  yawDegrees = std::atan2(f.x, f.z) * kRad2Deg;
  return true;
}

// Used for a tilted shape: its world bounds already stand along the axes, hence yaw 0.
void addBoundsBox(NavGeometry& g, const Collider& c) {
  const Bounds b = c.bounds();
  g.boxes.push_back({b.center, b.extents, 0.0f});
}

}  // namespace

NavGeometry NavGeometry::fromScene(const Engine& engine, uint32_t layerMask) {
  NavGeometry g;
  bool haveTerrain = false;
  for (Collider* c : engine.findObjectsOfType<Collider>()) {
    const Object& o = c->object();
    if (!c->enabled() || c->isTrigger() || c->attachedRigidbody()) continue;
    if (!(layerMask & (1u << o.layer())) || carriesAgent(o)) continue;
    const Transform& t = o.transform();
    const Vec3 scale = t.lossyScale();
    float yaw = 0.0f;
    switch (c->shape()) {
      case ColliderShape::Heightfield:
        // The first heightfield with samples becomes the terrain and later ones are ignored; an
        // empty one leaves the place open for the next.
        if (!haveTerrain) {
          g.terrain = NavTerrain::fromCollider(static_cast<const HeightfieldCollider&>(*c));
          haveTerrain = !g.terrain.empty();
        }
        break;
      case ColliderShape::Box: {
        const auto& box = static_cast<const BoxCollider&>(*c);
        if (!upright(t, yaw)) {
          addBoundsBox(g, *c);
          break;
        }
        // A mirrored object has a negative scale, so the absolute value keeps the half extents
        // positive.
        const Vec3 half = box.size() * 0.5f;
        g.boxes.push_back({t.transformPoint(c->center()),
                           {std::fabs(half.x * scale.x), std::fabs(half.y * scale.y),
                            std::fabs(half.z * scale.z)},
                           yaw});
        break;
      }
      case ColliderShape::Sphere: {
        const float r = static_cast<const SphereCollider&>(*c).radius() *
                        std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
        // The cylinder encloses the sphere: radius 0.5 with its centre at y = 2 gives a base at
        // 1.5 and a height of 1.
        g.cylinders.push_back({t.transformPoint(c->center()) - Vec3{0, r, 0}, r, 2.0f * r});
        break;
      }
      case ColliderShape::Capsule: {
        const auto& cap = static_cast<const CapsuleCollider&>(*c);
        if (cap.axis() != CapsuleAxis::Y || !upright(t, yaw)) {
          addBoundsBox(g, *c);
          break;
        }
        const float r = cap.radius() * std::max(std::fabs(scale.x), std::fabs(scale.z));
        // A capsule is never shorter than its two caps: radius 0.5 and height 0.4 give h = 1.
        const float h = std::max(cap.height() * std::fabs(scale.y), 2.0f * r);
        g.cylinders.push_back({t.transformPoint(c->center()) - Vec3{0, 0.5f * h, 0}, r, h});
        break;
      }
      case ColliderShape::Mesh: {
        const auto& mesh = static_cast<const MeshCollider&>(*c);
        // Offset for this mesh's indices in the shared vertex list: after 100 gathered vertices
        // its index 0 becomes 100.
        const auto base = static_cast<uint32_t>(g.vertices.size());
        for (Vec3 v : mesh.vertices()) g.vertices.push_back(t.transformPoint(v + c->center()));
        for (uint32_t i : mesh.indices()) g.triangles.push_back(base + i);
        break;
      }
    }
  }
  return g;
}

}  // namespace engine
