// A creature's skinned mesh in its rest pose: smooth low-poly lofts swept
// along the bones (body, neck, head, legs, tail) and the kind's features on
// them (mane, horns, antlers, tusks, trunk, ears, hump, beard, fleece...).
// Colours are per vertex; the coat pattern is left to the shader, which reads
// each vertex's pattern coordinate and how much pattern it carries.
#pragma once

#include <cstdint>
#include <vector>

#include "app/look/CreatureSpec.h"
#include "app/look/Skeleton.h"

namespace savanna::look {

struct SkinVertex {
  float pos[3];
  float normal[3];
  float color[3];
  float pattern[2];  // distance along its loft (stripes ring it), and the pattern's weight
  float bones[2];    // bone indices
  float weight;      // of bones[0]; bones[1] takes the rest
};

struct CreatureMesh {
  std::vector<SkinVertex> vertices;
  std::vector<uint32_t> indices;
  [[nodiscard]] size_t triangles() const { return indices.size() / 3; }
};

// How finely a figure is built: close up, at a distance (under half the
// triangles), and far off (a silhouette of about a fifth).
enum class Detail { Full, Far, Distant };

[[nodiscard]] CreatureMesh buildMesh(const CreatureSpec& spec, const Skeleton& skeleton,
                                     Detail detail = Detail::Full);

// A vertex carried into the pose by its bones.
struct BonePose;
[[nodiscard]] engine::Vec3 skinnedPosition(const SkinVertex& v, const Skeleton& s,
                                           const std::vector<BonePose>& pose);

}  // namespace savanna::look
