/*
 * Takes ownership of a triangle mesh once its indices are checked, then asks for a rebuild; a
 * refused mesh leaves the previous one in place.
 */
#include "platform/physics/MeshCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace engine {

bool MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
  // Must run before the vertices are moved away. Empty lists pass.
  bool inRange =
      std::all_of(indices.begin(), indices.end(), [&](uint32_t i) { return i < vertices.size(); });
  if (indices.size() % 3 != 0 || !inRange) {
    Log::error(
        "mesh collider refused: it needs three vertex indices per triangle, each naming "
        "one of the vertices");
    return false;
  }
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  shapeChanged();
  return true;
}

Vec3 MeshCollider::localHalfExtents() const {
  // Relative to the collider's centre; the mesh's own box may sit off it.
  Vec3 half{};
  for (Vec3 v : vertices_) {
    // The box is symmetric about the centre: x values from 1 to 3 give 3, not 1.
    half.x = std::max(half.x, std::fabs(v.x));
    half.y = std::max(half.y, std::fabs(v.y));
    half.z = std::max(half.z, std::fabs(v.z));
  }
  return half;
}

}  // namespace engine
