// A static triangle mesh (level geometry). The mesh is copied into the
// collider. Triangle meshes only collide as static or kinematic geometry: on an
// object with a dynamic Rigidbody they are left out of the body with a warning.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/Collider.h"

namespace engine {

class MeshCollider : public Collider {
 public:
  MeshCollider() : Collider(ColliderShape::Mesh) {}

  // Replaces the mesh: `indices` lists three vertex indices per triangle. An
  // index out of range or a count that is not a multiple of 3 is refused.
  bool setMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
  [[nodiscard]] const std::vector<Vec3>& vertices() const { return vertices_; }
  [[nodiscard]] const std::vector<uint32_t>& indices() const { return indices_; }

 protected:
  [[nodiscard]] Vec3 localHalfExtents() const override;

 private:
  std::vector<Vec3> vertices_;
  std::vector<uint32_t> indices_;
};

}  // namespace engine
