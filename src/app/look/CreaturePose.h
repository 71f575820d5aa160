// Procedural animation on a body plan's skeleton: what a creature does this
// frame (its speed over the ground, its turn rate, its state and the moments
// of its last attack, hit and death) posed onto the bones. The gait's feet are
// placed on the ground and the legs solved onto them, so a foot in its stance
// stays where it was put while the body moves over it.
#pragma once

#include <array>
#include <vector>

#include "app/look/CreatureSpec.h"
#include "app/look/Skeleton.h"

namespace savanna::look {

struct CreatureMesh;

struct BonePose {
  engine::Vec3 pos;  // where the bone's rest head went
  engine::Quat rot;
};
using Pose = std::vector<BonePose>;

enum class Gait { Stand, Walk, Trot, Gallop, Bound, Run };

struct GaitParams {
  Gait gait = Gait::Stand;
  float frequency = 0;             // leg cycles per second
  float stride = 0;                // metres the body travels per cycle
  float duty = 0.6f;               // share of the cycle a foot is on the ground
  std::array<float, 4> offsets{};  // each limb's phase in the cycle
  float lift = 0;                  // swing height of a foot
};

// The gait a body takes at `speed` metres per second.
[[nodiscard]] GaitParams gaitFor(const CreatureSpec& spec, const Skeleton& skeleton, float speed);

// What the creature does, read each frame from its engine objects.
struct Drive {
  float speed = 0;     // over the ground, metres per second
  float turnRate = 0;  // degrees per second, positive to the right
  bool grazing = false, alert = false, combat = false, aiming = false, airborne = false;
  bool hasLook = false;
  engine::Vec3 lookAt;                                     // in model space: a noise, a target
  float sinceAttack = 99, sinceHit = 99, sinceDeath = 99;  // seconds
  int attack = 0;  // which of the plan's attacks: 0 the first
  int seed = 0;    // varies idle motion and the side a body falls to
  // The ground's normal under the body, in model space: a fallen body lies
  // along a slope.
  engine::Vec3 groundNormal{0, 1, 0};
};

// What carries over between frames: the leg cycle and eased blends.
struct Animation {
  float phase = 0;  // 0..1 through the leg cycle
  // The legs' phases and duty in use, easing from one gait's to the next's so
  // the feet do not jump when the gait changes.
  std::array<float, 4> offsets{};
  float duty = 0.6f;
  bool gaitSet = false;
  float graze = 0, alert = 0, combat = 0, aim = 0, turn = 0, run = 0;
};

void advance(Animation& anim, const CreatureSpec& spec, const Skeleton& skeleton,
             const Drive& drive, float dt);

// The pose at `time` seconds. With `mesh` a fallen body is settled on its
// skinned vertices, otherwise on its bones' flesh.
[[nodiscard]] Pose poseCreature(const CreatureSpec& spec, const Skeleton& skeleton,
                                const Animation& anim, const Drive& drive, float time,
                                const CreatureMesh* mesh = nullptr);

// A rest-pose point carried by bone `b` into the pose.
[[nodiscard]] engine::Vec3 posedPoint(const Skeleton& s, const Pose& p, int b, engine::Vec3 rest);
// Each bone's skin transform as three rows of a 3×4 matrix (12 floats).
void skinMatrices(const Skeleton& s, const Pose& p, std::vector<float>& out);

}  // namespace savanna::look
