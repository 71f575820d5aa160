// A body plan's bones in their rest pose, model space: +z forward, +y up,
// the origin on the ground under the middle of the body. Every bone's rest
// rotation is the identity, so a posed bone is a position and a rotation and
// its skin transform is pose · translate(-rest head).
#pragma once

#include <array>
#include <vector>

#include "app/look/CreatureSpec.h"
#include "platform/core/Math.h"

namespace savanna::look {

struct Bone {
  int parent = -1;
  engine::Vec3 head;     // the joint it turns about
  engine::Vec3 tail;     // where it ends (its child's joint, or its tip)
  float radius = 0.05f;  // the flesh around it
};

// Limbs: 0 front left, 1 front right, 2 hind left, 3 hind right. For the
// human the front limbs are the arms.
enum LimbIndex { kFrontLeft, kFrontRight, kHindLeft, kHindRight };

struct Skeleton {
  std::vector<Bone> bones;
  int root = 0, spine = -1, pelvis = -1, chest = -1, neck = -1, head = -1, jaw = -1;
  std::array<int, 2> ears{-1, -1};
  std::vector<int> tail;
  std::vector<int> trunk;
  int rifle = -1;
  std::array<std::array<int, 3>, 4> limbs{};
  // Where each limb's tip meets the ground in the rest stance (y = foot radius).
  std::array<engine::Vec3, 4> footRest{};
  float footRadius = 0.03f;
  // How far ahead of or behind its rest place a foot may stand with every leg
  // still reaching it: half the longest stance.
  float stanceHalf = 0.3f;
  // The body's height over the ground, for the death pose's checks.
  float standingHeight = 1.0f;

  [[nodiscard]] float boneLength(int b) const;
};

[[nodiscard]] Skeleton buildSkeleton(const CreatureSpec& spec);

// The direction of limb `limb`'s last bone while its foot stands `dz` ahead
// of its rest place: it leans with the leg as the body passes over the foot.
[[nodiscard]] engine::Vec3 stanceFootDir(const Skeleton& s, int limb, float dz);

}  // namespace savanna::look
