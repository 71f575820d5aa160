/*
 * Builds the rest skeleton of a creature from its measures. One builder handles four-legged plans
 * and another the upright human; both append bones to a flat list, where a bone names its parent
 * by index, and record which index plays which part. They also note where the feet rest on the
 * ground. From the finished limbs buildSkeleton then derives how far a foot may stand ahead of or
 * behind its rest, a figure that depends on the bone lengths and foot rests being final.
 */
#include "app/look/Skeleton.h"

#include <algorithm>
#include <cmath>

namespace savanna::look {

using engine::Vec3;

float Skeleton::boneLength(int b) const {
  const Bone& bone = bones[static_cast<size_t>(b)];
  return (bone.tail - bone.head).length();
}

namespace {

float rad(float degrees) {
  return degrees * engine::kPi / 180.0f;
}

// Returns the new bone's index for its children to use as parent. As a parent must exist first,
// its index is lower than its children's, and a single pass through the list meets parents before
// children.
int add(Skeleton& s, int parent, Vec3 head, Vec3 tail, float radius) {
  s.bones.push_back({parent, head, tail, radius});
  return static_cast<int>(s.bones.size()) - 1;
}

// A chain of `n` bones from `from` along `dir` (bent by `bend` degrees per
// bone about x), each `len` long, tapering from r0 to r1.
std::vector<int> chain(Skeleton& s, int parent, Vec3 from, Vec3 dir, int n, float len, float r0,
                       float r1, float bend) {
  std::vector<int> out;
  Vec3 at = from;
  Vec3 d = dir.normalized();
  for (int i = 0; i < n; ++i) {
    Vec3 next = at + d * len;
    // The share of the taper reached: five bones get 0, 0.25, 0.5, 0.75 and 1. A single bone keeps
    // r0, and the test avoids dividing by zero.
    float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
    // Reusing the parameter hangs the next bone on this one.
    parent = add(s, parent, at, next, r0 + (r1 - r0) * t);
    out.push_back(parent);
    at = next;
    d = engine::Quat::angleAxis(bend, Vec3::right()) * d;
  }
  return out;
}

// A straight limb hanging from `anchor`, a little longer than the anchor is
// high so that it reaches the ground bent: the posing solves it onto its foot.
void limb(Skeleton& s, int index, int parent, Vec3 anchor, std::array<float, 3> split, float reach,
          float thickness, Vec3 footDir) {
  footDir = footDir.normalized();
  const float span = anchor.y - s.footRadius;
  const float footLen = span * split[2];
  // The ankle is set so that the sloping foot ends at footRadius above the ground, which needs a
  // footDir that points down.
  const float ankle = s.footRadius - footDir.y * footLen;
  // For an anchor at 1.0, a foot radius of 0.05, a foot share of 0.32 and a nearly vertical foot,
  // the ankle is at about 0.354. With reach 1.14 the two upper bones total about 0.737 for a drop
  // of 0.646, and that surplus is what bends the joint.
  const float upper = (anchor.y - ankle) * reach;
  // The first two shares are divided by their sum, so the upper bones fill their length whatever
  // the foot's share is.
  const std::array<float, 3> lens = {upper * split[0] / (split[0] + split[1]),
                                     upper * split[1] / (split[0] + split[1]), footLen};
  Vec3 a = anchor;
  std::array<int, 3>& out = s.limbs[static_cast<size_t>(index)];
  const std::array<float, 3> r = {thickness * 0.62f, thickness * 0.42f, thickness * 0.34f};
  for (size_t k = 0; k < 3; ++k) {
    Vec3 dir = k == 2 ? footDir : Vec3::down();
    Vec3 b = a + dir * lens[k];
    out[k] = parent = add(s, parent, a, b, r[k]);
    a = b;
  }
  // The rest spot is not the tail of the last bone: the straight limb is too long and ends lower.
  // Posing has to bring the foot here.
  s.footRest[static_cast<size_t>(index)] = {anchor.x, s.footRadius,
                                            anchor.z + footDir.z * footLen * 0.9f};
}

Skeleton quadruped(const CreatureSpec& c) {
  Skeleton s;
  const bool primate = c.plan == BodyPlan::Primate;
  const float H = primate ? c.height * 0.68f : c.height;  // back height at the shoulder
  const float T = c.torsoLength, D = c.bodyDepth, W = c.width;
  const float hs = c.headSize;
  s.footRadius = std::max(0.025f, c.legThickness * 0.3f);
  const Vec3 chestAt{0, H - D * 0.45f, T * 0.36f};
  const Vec3 pelvisAt{0, H * c.hipHeight - D * 0.42f, -T * 0.42f};
  const Vec3 mid = (chestAt + pelvisAt) * 0.5f + Vec3{0, D * 0.04f, 0};
  // The root is a short bone at the middle of the trunk. Spine and pelvis both branch from it, so
  // the front and hind halves can turn independently of each other.
  s.root = add(s, -1, mid, mid + Vec3{0, 0.1f, 0}, D * 0.5f);
  s.spine = add(s, s.root, mid, chestAt, D * 0.5f);
  s.pelvis = add(s, s.root, mid, pelvisAt, D * 0.45f);
  const Vec3 neckAt = chestAt + Vec3{0, D * 0.22f, T * 0.14f};
  s.chest = add(s, s.spine, chestAt, neckAt, D * 0.5f);
  const float na = rad(c.neckAngle);
  const Vec3 neckDir{0, std::sin(na), std::cos(na)};
  const Vec3 poll = neckAt + neckDir * c.neckLength;
  s.neck = add(s, s.chest, neckAt, poll, std::max(hs * 0.38f, D * 0.28f));
  // The head's pitch is relative to the neck, so the two angles add up: a neck at 52 degrees and a
  // pitch of -62 leave the head 10 degrees below the horizontal.
  const float ha = na + rad(c.headPitch);
  const Vec3 headDir{0, std::sin(ha), std::cos(ha)};
  float headLen = hs * 1.2f;
  switch (c.plan) {
    case BodyPlan::HoofedRunner:
      headLen = hs * (c.has(content::kFleece) || c.has(content::kBeard) ? 1.2f : 1.55f);
      break;
    case BodyPlan::HeavyGrazer:
      headLen = hs * 1.05f;
      break;
    case BodyPlan::Pachyderm:
      headLen = hs * (c.trunk ? 1.0f : 1.55f);
      break;
    case BodyPlan::PigLike:
      headLen = hs * 1.05f;
      break;
    case BodyPlan::BigCat:
      headLen = hs * (c.has(content::kTearLines) ? 0.9f : 1.05f);
      break;
    case BodyPlan::Bear:
      headLen = hs * 1.0f;
      break;
    case BodyPlan::Primate:
      headLen = hs * 0.62f;
      break;
    case BodyPlan::Human:
      break;
  }
  s.head = add(s, s.neck, poll, poll + headDir * headLen, hs * 0.42f);
  // A quarter turn of the head's direction gives its own up, so the jaw stays under the head at
  // whatever pitch it is carried.
  const Vec3 headUp = engine::Quat::angleAxis(-90, Vec3::right()) * headDir;
  const Vec3 jawAt = poll + headDir * (headLen * 0.3f) - headUp * (hs * 0.12f);
  s.jaw =
      add(s, s.head, jawAt, poll + headDir * (headLen * 0.92f) - headUp * (hs * 0.2f), hs * 0.16f);
  for (int side = 0; side < 2; ++side) {
    float sx = side ? 1.0f : -1.0f;
    Vec3 at = poll + Vec3{sx * hs * 0.26f, hs * 0.28f, -hs * 0.05f};
    Vec3 dir = Vec3{sx * 0.5f, 1.0f, -0.35f}.normalized();
    float len = hs * 0.32f;
    // The feature is tested before the plans, so wide ears win over a plan's own shape. Plans with
    // no branch here keep the upright ears set above.
    if (c.has(content::kWideEars)) {
      at = poll + Vec3{sx * hs * 0.42f, hs * 0.12f, -hs * 0.1f};
      dir = Vec3{sx * 1.0f, -0.1f, -0.35f}.normalized();
      len = hs * 0.9f;
    } else if (c.plan == BodyPlan::HeavyGrazer) {
      // Cattle carry their ears out to the sides, below the horns.
      at = poll + Vec3{sx * hs * 0.36f, hs * 0.16f, -hs * 0.02f};
      dir = Vec3{sx * 1.0f, 0.05f, -0.3f}.normalized();
      len = hs * 0.36f;
    } else if (c.plan == BodyPlan::BigCat || c.plan == BodyPlan::Bear ||
               c.plan == BodyPlan::Primate) {
      len = hs * 0.2f;
      dir = Vec3{sx * 0.6f, 1.0f, -0.1f}.normalized();
    } else if (c.plan == BodyPlan::PigLike) {
      dir = Vec3{sx * 0.5f, 0.7f, 0.5f}.normalized();
      len = hs * 0.3f;
    }
    s.ears[static_cast<size_t>(side)] = add(s, s.head, at, at + dir * len, hs * 0.1f);
  }
  if (c.trunk) {
    Vec3 tip = poll + headDir * headLen;
    // Five bones of 0.3 head sizes make a trunk 1.5 head sizes long, starting at the head's tip.
    s.trunk = chain(s, s.head, tip - headUp * (hs * 0.1f), Vec3{0, -1, 0.25f}, 5, hs * 0.3f,
                    hs * 0.2f, hs * 0.08f, 6);
  }
  if (c.tailLength > 0.01f) {
    float droop = c.plan == BodyPlan::PigLike  ? 20.0f
                  : c.plan == BodyPlan::BigCat ? -55.0f
                                               : -70.0f;
    Vec3 dir = engine::Quat::angleAxis(droop, Vec3::right()) * Vec3::back();
    // The bone count changes how smoothly the tail bends, not its length: 0.6 m becomes five bones
    // of 0.12 and 0.3 m three of 0.1.
    int n = c.tailLength > 0.5f ? 5 : 3;
    // The bend is per bone, so a curled tail of three bones turns 150 degrees from first to last.
    float bend = c.has(content::kCurledTail) ? -75.0f : c.plan == BodyPlan::BigCat ? 8.0f : 2.0f;
    s.tail = chain(s, s.pelvis, pelvisAt + Vec3{0, D * 0.25f, -D * 0.25f}, dir, n,
                   c.tailLength / static_cast<float>(n), std::max(0.02f, c.legThickness * 0.22f),
                   0.015f, bend);
  }
  const float th = c.legThickness;
  // Joint split and reach per plan: hoofed legs stand tall on long cannons,
  // cats and bears on short paws, pachyderms on columns.
  std::array<float, 3> front{0.42f, 0.4f, 0.18f}, hind{0.38f, 0.38f, 0.24f};
  float reach = 1.14f;
  Vec3 frontFoot{0, -1, 0.05f}, hindFoot{0, -1, 0.3f};
  switch (c.plan) {
    case BodyPlan::HoofedRunner:
    case BodyPlan::HeavyGrazer:
      front = {0.34f, 0.34f, 0.32f};
      hind = {0.34f, 0.34f, 0.32f};
      break;
    case BodyPlan::Pachyderm:
      front = {0.46f, 0.44f, 0.1f};
      hind = {0.46f, 0.44f, 0.1f};
      reach = 1.08f;
      hindFoot = {0, -1, 0.1f};
      break;
    case BodyPlan::Bear:
      front = {0.44f, 0.42f, 0.14f};
      hind = {0.44f, 0.42f, 0.14f};
      // With more forward than down in its direction the foot lies along the ground and the ankle
      // sits low, unlike the near-vertical feet of the default.
      frontFoot = {0, -0.6f, 1};
      hindFoot = {0, -0.45f, 1};
      break;
    case BodyPlan::Primate:
      front = {0.46f, 0.44f, 0.1f};
      hind = {0.45f, 0.42f, 0.13f};
      hindFoot = {0, -0.5f, 1};
      break;
    default:
      break;
  }
  const float armAnchorY = chestAt.y - D * 0.18f;
  for (int side = 0; side < 2; ++side) {
    float sx = side ? 1.0f : -1.0f;
    // Keeps at least 1.2 leg thicknesses between the axes of the left and right leg on a narrow
    // body.
    float fx = sx * std::max(W * 0.3f, th * 0.6f);
    if (primate) fx = sx * (W * 0.42f + th * 0.5f);
    // Limbs 0 and 1 are the front pair and 2 and 3 the hind pair, with the even one at negative x.
    // The human builder follows the same numbering.
    limb(s, side, s.chest, {fx, armAnchorY, chestAt.z - T * 0.04f}, front, reach,
         primate ? th * 1.15f : th, frontFoot);
    limb(s, 2 + side, s.pelvis,
         {sx * std::max(W * 0.28f, th * 0.6f), pelvisAt.y - D * 0.12f, pelvisAt.z + T * 0.04f},
         hind, reach, th * 1.1f, hindFoot);
  }
  // The knuckles are planted ahead of the shoulders. This has to follow limb(), which writes the
  // rest spots, and precede the stance measurement, which reads them.
  if (primate)
    for (int side = 0; side < 2; ++side) s.footRest[static_cast<size_t>(side)].z += H * 0.22f;
  // A head carried low, as on a grazer, can be below the back, so the higher of the two counts.
  s.standingHeight = std::max(H, poll.y + hs * 0.5f);
  return s;
}

// How much of a standing human leg's length its hip stands above the ankle.
constexpr float kStandingReach = 0.998f;

// The human's proportions are fixed shares of the height. The plan's neck angle, head pitch, torso
// length and body depth are not read here, so changing them leaves this skeleton as it is.
Skeleton human(const CreatureSpec& c) {
  Skeleton s;
  const float H = c.height;
  s.footRadius = 0.035f;
  const float hipY = c.height * 0.52f;
  const Vec3 pelvisAt{0, hipY, 0};
  const Vec3 chestAt{0, H * 0.72f, 0};
  const Vec3 neckAt{0, H * 0.82f, 0};
  s.root = add(s, -1, pelvisAt, pelvisAt + Vec3{0, 0.1f, 0}, 0.15f);
  s.pelvis = add(s, s.root, pelvisAt, pelvisAt + Vec3{0, -0.05f, 0}, H * 0.09f);
  s.spine = add(s, s.root, pelvisAt, chestAt, H * 0.09f);
  s.chest = add(s, s.spine, chestAt, neckAt, H * 0.1f);
  s.neck = add(s, s.chest, neckAt, neckAt + Vec3{0, H * 0.05f, 0}, H * 0.035f);
  const Vec3 headAt = neckAt + Vec3{0, H * 0.05f, 0};
  s.head = add(s, s.neck, headAt, headAt + Vec3{0, c.headSize * 0.9f, 0}, c.headSize * 0.45f);
  s.jaw = add(s, s.head, headAt + Vec3{0, c.headSize * 0.2f, 0.03f},
              headAt + Vec3{0, c.headSize * 0.05f, c.headSize * 0.25f}, 0.03f);
  for (int side = 0; side < 2; ++side) {
    float sx = side ? 1.0f : -1.0f;
    Vec3 at = headAt + Vec3{sx * c.headSize * 0.42f, c.headSize * 0.45f, 0};
    s.ears[static_cast<size_t>(side)] = add(s, s.head, at, at + Vec3{sx * 0.03f, 0.04f, 0}, 0.02f);
  }
  const float th = c.legThickness * H;
  for (int side = 0; side < 2; ++side) {
    float sx = side ? 1.0f : -1.0f;
    Vec3 shoulder{sx * c.width * 0.5f, chestAt.y + H * 0.06f, 0};
    Vec3 a = shoulder;
    for (int k = 0; k < 3; ++k) {
      // Upper arm, forearm and hand total 0.39 of the height: 0.70 m for a body of 1.8 m.
      float len = H * (k == 0 ? 0.17f : k == 1 ? 0.16f : 0.06f);
      Vec3 b = a + Vec3{0, -len, 0};
      s.limbs[static_cast<size_t>(side)][static_cast<size_t>(k)] =
          add(s, k == 0 ? s.chest : s.limbs[static_cast<size_t>(side)][static_cast<size_t>(k - 1)],
              a, b,
              k == 0   ? th * 0.5f
              : k == 1 ? th * 0.42f
                       : th * 0.4f);
      a = b;
    }
    // For an arm the rest spot is the tip of the hanging hand, well above the ground: the shoulder
    // is at 0.78 of the height, so the hand ends at 0.39.
    s.footRest[static_cast<size_t>(side)] = a;
    // A leg stands straight: thigh and shin reach all but a touch of the way
    // from the hip to the ankle, so the standing knee is all but locked and the
    // walk's stance leg straightens over its foot. The foot runs forward from
    // the ankle to the toe, which is where it stands.
    const Vec3 hip{sx * c.width * 0.22f, hipY - 0.02f, 0};
    const Vec3 footDir = Vec3{0, -0.25f, 1}.normalized();
    const float footLen = H * 0.09f;
    // The ankle is directly below the hip and high enough for the toe to end at footRadius. At 1.8
    // m the foot is 0.162 long and drops 0.039, which puts the ankle at 0.074.
    const Vec3 ankle{hip.x, s.footRadius - footDir.y * footLen, 0};
    const float leg = (hip.y - ankle.y) / kStandingReach;
    const float r = th * 1.05f;
    auto& l = s.limbs[static_cast<size_t>(2 + side)];
    const Vec3 knee = hip + Vec3{0, -leg * 0.51f, 0};
    l[0] = add(s, s.pelvis, hip, knee, r * 0.62f);
    l[1] = add(s, l[0], knee, ankle, r * 0.42f);
    l[2] = add(s, l[1], ankle, ankle + footDir * footLen, r * 0.34f);
    s.footRest[static_cast<size_t>(2 + side)] = ankle + footDir * footLen;
  }
  if (c.has(content::kRifle)) {
    // The rifle hangs from the chest, not from a hand, so it follows the chest's motion.
    Vec3 grip = chestAt + Vec3{c.width * 0.25f, -H * 0.04f, H * 0.12f};
    s.rifle = add(s, s.chest, grip, grip + Vec3{0, 0, H * 0.6f}, 0.03f);
  }
  s.standingHeight = H;
  return s;
}

// The largest stance half length every standing limb reaches.
float stanceHalf(const Skeleton& s) {
  // The limb with the shortest range decides, since the result has to hold for the four of them.
  float best = 1e9f;
  for (int i = 0; i < 4; ++i) {
    const auto& l = s.limbs[static_cast<size_t>(i)];
    const Vec3 anchor = s.bones[static_cast<size_t>(l[0])].head;
    // The margin of 1.5% keeps a limb from being stretched dead straight at the ends of its
    // stance.
    const float reach = (s.boneLength(l[0]) + s.boneLength(l[1])) * 0.985f;
    const float foot = s.boneLength(l[2]);
    auto fits = [&](float h) {
      // Both ends are tried because a foot need not rest right under its anchor, so one direction
      // may run out of reach sooner.
      for (float dz : {h, -h}) {
        Vec3 tip = s.footRest[static_cast<size_t>(i)] + Vec3{0, 0, dz};
        // The two upper bones reach to the wrist, not the tip, so the foot's own length is first
        // taken off along its lean.
        Vec3 wrist = tip - stanceFootDir(s, i, dz) * foot;
        if ((wrist - anchor).length() > reach) return false;
      }
      return true;
    };
    // Bisection: lo moves up to lengths that fit and hi down to ones that do not, so lo is the one
    // to return. After 24 halvings a range of 2 m is narrower than a micrometre. If nothing fits,
    // lo stays 0.
    float lo = 0, hi = anchor.y * 2;
    for (int k = 0; k < 24; ++k) {
      float mid = (lo + hi) * 0.5f;
      (fits(mid) ? lo : hi) = mid;
    }
    best = std::min(best, lo);
  }
  return best;
}

}  // namespace

Vec3 stanceFootDir(const Skeleton& s, int limb, float dz) {
  const auto& l = s.limbs[static_cast<size_t>(limb)];
  const Bone& foot = s.bones[static_cast<size_t>(l[2])];
  const Vec3 rest = (foot.tail - foot.head).normalized();
  const float height = s.bones[static_cast<size_t>(l[0])].head.y;
  // The foot tilts towards the side it is placed on, by 60% of the angle the leg makes. For a foot
  // 0.3 ahead of an anchor 0.6 high that angle is 26.6 degrees, and the lean about 16. At dz 0 the
  // rest direction is returned unchanged.
  const float lean = -std::atan2(dz, height) * engine::kRad2Deg * 0.6f;
  return engine::Quat::angleAxis(lean, Vec3::right()) * rest;
}

Skeleton buildSkeleton(const CreatureSpec& spec) {
  // The skeleton must be complete before the stance is worked out, as both ways of doing so read
  // its limb bones.
  Skeleton s = spec.upright ? human(spec) : quadruped(spec);
  // A straight human leg reaches no foot ahead of or behind it at its
  // standing height: its stride comes from the hips dipping and the feet
  // rolling over heel and toe, so half a leg's length is its stance.
  s.stanceHalf =
      spec.upright
          ? 0.5f * (s.boneLength(s.limbs[kHindLeft][0]) + s.boneLength(s.limbs[kHindLeft][1]))
          : stanceHalf(s);
  return s;
}

}  // namespace savanna::look
