#include "app/look/CreaturePose.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/look/CreatureMesh.h"

namespace savanna::look {

using engine::Quat;
using engine::Vec3;

namespace {

constexpr float kGravity = 9.81f;
constexpr float kTau = 2.0f * engine::kPi;

float clamp01(float t) {
  return std::clamp(t, 0.0f, 1.0f);
}
float smooth(float t) {
  t = clamp01(t);
  return t * t * (3 - 2 * t);
}
float frac(float x) {
  return x - std::floor(x);
}
Quat pitch(float degrees) {
  return Quat::angleAxis(degrees, Vec3::right());
}
Quat yaw(float degrees) {
  return Quat::angleAxis(degrees, Vec3::up());
}
Quat roll(float degrees) {
  return Quat::angleAxis(degrees, Vec3::forward());
}
Vec3 mixDir(Vec3 a, Vec3 b, float t) {
  Vec3 m = a + (b - a) * clamp01(t);
  return m.sqrLength() > 1e-8f ? m.normalized() : a;
}
float hash01(int a, int b) {
  uint32_t h = static_cast<uint32_t>(a) * 374761393u + static_cast<uint32_t>(b) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>(h & 0xFFFF) / 65535.0f;
}

const Bone& bone(const Skeleton& s, int b) {
  return s.bones[static_cast<size_t>(b)];
}

// Places bone `b` under its parent's pose turned by `local`.
void place(const Skeleton& s, Pose& p, int b, Quat local) {
  if (b < 0) return;
  const Bone& bn = bone(s, b);
  const BonePose& parent = p[static_cast<size_t>(bn.parent)];
  p[static_cast<size_t>(b)].pos = parent.pos + parent.rot * (bn.head - bone(s, bn.parent).head);
  p[static_cast<size_t>(b)].rot = parent.rot * local;
}

// The height of the hind legs' hip: the scale gaits are measured against.
float legSpan(const Skeleton& s) {
  return bone(s, s.limbs[kHindLeft][0]).head.y;
}

struct Attack {
  float k = 0;   // 0..1..0 over the attack
  float t = -1;  // 0..1 through it, -1 when none
};

bool tosses(const CreatureSpec& c) {
  return c.horns || c.antlers || c.plan == BodyPlan::HeavyGrazer ||
         c.plan == BodyPlan::HoofedRunner || c.plan == BodyPlan::PigLike ||
         (c.plan == BodyPlan::Pachyderm && !c.trunk);
}

// Solves a three-bone limb from its posed anchor onto the tip target `tip`,
// with the last bone along `footDir` and the middle joint bending toward `hint`.
void solveLimb(const Skeleton& s, Pose& p, const std::array<int, 3>& l, Vec3 anchor, Vec3 tip,
               Vec3 footDir, Vec3 hint) {
  const float l0 = s.boneLength(l[0]), l1 = s.boneLength(l[1]), l2 = s.boneLength(l[2]);
  const Vec3 restFoot = (bone(s, l[2]).tail - bone(s, l[2]).head).normalized();
  const Vec3 restUpper = (bone(s, l[0]).tail - bone(s, l[0]).head).normalized();
  const Vec3 restLower = (bone(s, l[1]).tail - bone(s, l[1]).head).normalized();
  Vec3 wrist = tip - footDir * l2;
  Vec3 d = wrist - anchor;
  float len = d.length();
  Vec3 dn = len > 1e-5f ? d / len : Vec3::down();
  len = std::clamp(len, std::fabs(l0 - l1) + 1e-3f, (l0 + l1) * 0.9995f);
  Vec3 bend = hint - dn * engine::dot(hint, dn);
  bend = bend.sqrLength() > 1e-8f ? bend.normalized() : Vec3::forward();
  float cosA = std::clamp((l0 * l0 + len * len - l1 * l1) / (2 * l0 * len), -1.0f, 1.0f);
  float sinA = std::sqrt(std::max(0.0f, 1 - cosA * cosA));
  Vec3 knee = anchor + dn * (l0 * cosA) + bend * (l0 * sinA);
  wrist = anchor + dn * len;
  auto& b0 = p[static_cast<size_t>(l[0])];
  auto& b1 = p[static_cast<size_t>(l[1])];
  auto& b2 = p[static_cast<size_t>(l[2])];
  b0.pos = anchor;
  b0.rot = Quat::fromToRotation(restUpper, (knee - anchor).normalized());
  b1.pos = knee;
  b1.rot = Quat::fromToRotation(restLower, (wrist - knee).normalized());
  b2.pos = wrist;
  b2.rot = Quat::fromToRotation(restFoot, footDir);
}

// The upright walk and run. The stance foot stands on a footprint fixed to
// the ground, landing on its heel, rolling flat and peeling off over its toe;
// the pelvis rides as high as the stance legs carry it, nearly straight over
// the foot at mid-stance (a walk), or sinks onto a bending knee and springs
// into a flight (a run). The swing foot leaves and lands at the stance's own
// speed, its knee folding under the lift.
struct UprightGait {
  struct Foot {
    Vec3 ankle, dir;
  };

  const Skeleton& s;
  Quat bodyRot;
  std::array<float, 2> offsets{};  // the legs' phases
  float duty = 0.62f, half = 0, back = 0, run = 0;
  float leg = 0, reach = 0, footLen = 0;
  Vec3 footFlat, rootRest;
  std::array<Vec3, 2> hipRest{}, ankleRest{};
  float top = 0, dipDouble = 0, dipMid = 0, topRun = 0;
  float yawAmp = 0, listAmp = 0, lift = 0;

  UprightGait(const Skeleton& sk, const GaitParams& g, const std::array<float, 4>& offs,
              float gaitDuty, float runBlend, Quat body)
      : s(sk), bodyRot(body), duty(gaitDuty), run(runBlend) {
    offsets = {offs[kHindLeft], offs[kHindRight]};
    const auto& l = s.limbs[kHindLeft];
    leg = s.boneLength(l[0]) + s.boneLength(l[1]);
    reach = leg * 0.997f;
    footLen = s.boneLength(l[2]);
    footFlat = (bone(s, l[2]).tail - bone(s, l[2]).head).normalized();
    rootRest = bone(s, s.root).head;
    for (int k = 0; k < 2; ++k) {
      const auto& lk = s.limbs[static_cast<size_t>(kHindLeft + k)];
      hipRest[static_cast<size_t>(k)] = bone(s, lk[0]).head - bone(s, s.pelvis).head;
      ankleRest[static_cast<size_t>(k)] = bone(s, lk[2]).head;
    }
    half = g.stride * duty * 0.5f;
    // Most of the stance is behind the hip: the heel lands a short way ahead
    // and the foot rolls onto its toe well behind.
    back = -0.3f * half;
    const float pace = std::clamp(half / (0.5f * leg), 0.0f, 1.0f);
    yawAmp = (4 + 2 * run) * pace;
    listAmp = 3 * (1 - run) * pace;
    lift = leg * (0.07f + 0.24f * run) * pace;
    top = rootRest.y - (leg * 0.998f - reach);
    // A runner's knee bends ~35° under the body at mid-stance.
    const float l0 = s.boneLength(l[0]), l1 = s.boneLength(l[1]);
    const float bent = std::sqrt(l0 * l0 + l1 * l1 + 2 * l0 * l1 * std::cos(35 * engine::kDeg2Rad));
    dipMid = (reach - bent) * pace;
    topRun = top - 0.01f * leg;
    // The front foot limits how high the hips ride: sample the cycle for
    // how low they must sink where it stands ahead.
    constexpr int kSamples = 24;
    for (int k = 0; k < kSamples; ++k) {
      const float ph = static_cast<float>(k) / kSamples;
      const float w = doubleWeight(ph);
      for (int i = 0; i < 2; ++i) {
        const float pl = frac(ph + offsets[static_cast<size_t>(i)]);
        if (pl >= duty || pl / duty >= 0.5f) continue;
        const Foot f = profiled(i, pl / duty);
        const Vec3 off = hipOffset(i, ph);
        const float dz = f.ankle.z - off.z - rootRest.z, dx = f.ankle.x - off.x - rootRest.x;
        const float carried =
            f.ankle.y - off.y + std::sqrt(std::max(0.0f, reach * reach - dz * dz - dx * dx));
        if (w > 0.2f) dipDouble = std::max(dipDouble, (top - carried) / w);
        topRun = std::min(topRun, carried + dipMid * (1 - w));
      }
    }
  }

  // 1 where both feet are down in a walk (a flight in a run), 0 at mid-stance.
  [[nodiscard]] float doubleWeight(float ph) const {
    return 0.5f - 0.5f * std::cos(2 * kTau * (ph + offsets[0] - duty * 0.5f));
  }
  [[nodiscard]] float height(float ph) const {
    const float w = doubleWeight(ph);
    return (top - dipDouble * w) * (1 - run) + (topRun - dipMid * (1 - w)) * run;
  }
  // The pelvis turns forward on the side of the leg that swings ahead, and
  // drops a little on that side while the other leg carries it.
  [[nodiscard]] float pelvisYaw(float ph) const {
    return yawAmp * std::cos(kTau * (ph + offsets[0]));
  }
  [[nodiscard]] Quat pelvisRot(float ph) const {
    const float list = -listAmp * std::cos(kTau * (ph + offsets[0] - duty * 0.5f));
    return yaw(pelvisYaw(ph)) * roll(list);
  }
  [[nodiscard]] Vec3 hipOffset(int i, float ph) const {
    return bodyRot * (pelvisRot(ph) * hipRest[static_cast<size_t>(i)]);
  }
  [[nodiscard]] Vec3 hip(int i, float ph) const {
    return Vec3{rootRest.x, height(ph), rootRest.z} + hipOffset(i, ph);
  }

  // The foot `u` through its stance, turned toe-up about its heel by
  // `heel` degrees or heel-up about its toe by `toe` degrees.
  [[nodiscard]] Foot rolled(int i, float u, float heel, float toe) const {
    const Vec3 flat = ankleRest[static_cast<size_t>(i)] + Vec3{0, 0, back + half * (1 - 2 * u)};
    if (toe > 0) {
      const Vec3 tip = flat + footFlat * footLen;
      const Vec3 dir = pitch(toe) * footFlat;
      return {tip - dir * footLen, dir};
    }
    if (heel > 0) {
      const Vec3 pivot{flat.x, s.footRadius, flat.z - footLen * 0.25f};
      return {pivot + pitch(-heel) * (flat - pivot), pitch(-heel) * footFlat};
    }
    return {flat, footFlat};
  }
  [[nodiscard]] float heelAngle(float u) const {
    return (14 - 8 * run) * (1 - smooth(u / (0.16f - 0.06f * run)));
  }
  [[nodiscard]] float toeAngle(float u) const {
    return (36 - 6 * run) * smooth((u - 0.55f) / 0.45f);
  }
  [[nodiscard]] Foot profiled(int i, float u) const {
    return rolled(i, u, heelAngle(u), toeAngle(u));
  }
  // The stance foot under a hip at `at`: rolled further over its heel or toe
  // where the straight leg would not reach it.
  [[nodiscard]] Foot stance(int i, float u, Vec3 at) const {
    Foot f = profiled(i, u);
    if ((f.ankle - at).length() <= reach) return f;
    const bool ahead = f.ankle.z > at.z;
    float lo = ahead ? heelAngle(u) : toeAngle(u), hi = ahead ? 30.0f : 75.0f;
    for (int k = 0; k < 10; ++k) {
      const float mid = (lo + hi) * 0.5f;
      Foot m = ahead ? rolled(i, u, mid, 0) : rolled(i, u, 0, mid);
      if ((m.ankle - at).length() <= reach)
        hi = mid;
      else
        lo = mid;
    }
    return ahead ? rolled(i, u, hi, 0) : rolled(i, u, 0, hi);
  }

  // Leg `i` (0 left, 1 right) at cycle phase `ph`.
  [[nodiscard]] Foot place(int i, float ph) const {
    const float pl = frac(ph + offsets[static_cast<size_t>(i)]);
    if (pl < duty) return stance(i, pl / duty, hip(i, ph));
    const float u = (pl - duty) / (1 - duty);
    const float off = ph - (pl - duty), on = ph + (1 - pl);
    const Vec3 hipOff = hip(i, off), hipOn = hip(i, on);
    const Foot from = stance(i, 1, hipOff), to = stance(i, 0, hipOn);
    // Hermite between toe-off and heel strike, leaving and landing at the
    // stance's speed under the hip so the foot never snaps.
    const Vec3 p0 = from.ankle - hipOff, p1 = to.ankle - hipOn;
    const Vec3 m{0, 0, -2 * half / duty * (1 - duty)};
    const float u2 = u * u, u3 = u2 * u;
    Vec3 rel =
        p0 * (2 * u3 - 3 * u2 + 1) + m * (u3 - 2 * u2 + u) + p1 * (3 * u2 - 2 * u3) + m * (u3 - u2);
    rel.y += lift * 6.75f * u * (1 - u) * (1 - u);
    Foot f{hip(i, ph) + rel, mixDir(from.dir, to.dir, smooth(u))};
    const float toeY = f.ankle.y + f.dir.y * footLen;
    const float clear = s.footRadius + 0.02f * std::sin(engine::kPi * u);
    if (toeY < clear) f.ankle.y += clear - toeY;
    return f;
  }
};

}  // namespace

GaitParams gaitFor(const CreatureSpec& c, const Skeleton& s, float speed) {
  GaitParams g;
  if (speed < 0.05f) return g;
  const float span = legSpan(s);
  const float fr = speed * speed / (kGravity * span);
  const bool cat =
      c.plan == BodyPlan::BigCat || c.plan == BodyPlan::Bear || c.plan == BodyPlan::Primate;
  if (c.upright) {
    g.gait = fr < 0.45f ? Gait::Walk : Gait::Run;
  } else if (c.plan == BodyPlan::Pachyderm) {
    g.gait = Gait::Walk;
  } else {
    g.gait = fr < 0.3f                  ? Gait::Walk
             : fr < (cat ? 1.1f : 1.6f) ? Gait::Trot
             : cat                      ? Gait::Bound
                                        : Gait::Gallop;
  }
  // Limb order: front left, front right, hind left, hind right.
  switch (g.gait) {
    case Gait::Walk:
      g.duty = c.plan == BodyPlan::Pachyderm ? std::max(0.5f, 0.65f - 0.1f * fr) : 0.62f;
      g.offsets = c.upright ? std::array<float, 4>{0.5f, 0, 0, 0.5f}
                            : std::array<float, 4>{0.25f, 0.75f, 0, 0.5f};
      g.lift = span * (c.upright ? 0.12f : 0.1f);
      break;
    case Gait::Trot:
      g.duty = 0.45f;
      g.offsets = {0, 0.5f, 0.5f, 0};
      g.lift = span * 0.16f;
      break;
    case Gait::Gallop:
      g.duty = 0.32f;
      g.offsets = {0.55f, 0.65f, 0, 0.1f};
      g.lift = span * 0.22f;
      break;
    case Gait::Bound:
      g.duty = 0.3f;
      g.offsets = {0.5f, 0.56f, 0, 0.06f};
      g.lift = span * 0.22f;
      break;
    case Gait::Run:
      g.duty = 0.36f;
      g.offsets = {0.5f, 0, 0, 0.5f};
      g.lift = span * 0.2f;
      break;
    case Gait::Stand:
      break;
  }
  // A person's stride lengthens with pace more slowly than a four-legged
  // body's. Breaking into a run takes shorter, quicker strides than the
  // fastest walk, not a loping bound.
  const float rel = std::sqrt(fr);
  const float natural = !c.upright            ? span * (1.3f + 1.5f * rel)
                        : g.gait == Gait::Run ? span * (1.4f + 2.2f * (rel - 0.67f))
                                              : span * (0.6f + 2.2f * rel);
  // A runner lengthens the stride past what a foot's stance covers by
  // spending less of it on the ground, not by a faster cadence.
  if (g.gait == Gait::Run) g.duty = std::clamp(2 * s.stanceHalf / natural, 0.24f, 0.36f);
  const float reachable = 2 * s.stanceHalf / g.duty;
  g.stride = std::min(natural, reachable);
  g.frequency = speed / g.stride;
  return g;
}

void advance(Animation& a, const CreatureSpec& c, const Skeleton& s, const Drive& d, float dt) {
  GaitParams g = gaitFor(c, s, d.speed);
  float f = g.frequency;
  if (g.gait == Gait::Stand && std::fabs(d.turnRate) > 25) f = 1.1f;  // steps while turning
  a.phase = frac(a.phase + f * dt);
  if (g.gait != Gait::Stand) {
    const float kg = a.gaitSet ? 1 - std::exp(-dt * 5) : 1.0f;
    for (size_t i = 0; i < 4; ++i) {
      float d = g.offsets[i] - a.offsets[i];
      d -= std::round(d);  // the short way round the cycle
      a.offsets[i] = frac(a.offsets[i] + d * kg);
    }
    a.duty += (g.duty - a.duty) * kg;
    a.gaitSet = true;
  }
  const float k = 1 - std::exp(-dt * 6);
  auto ease = [k](float& v, float to) { v += (to - v) * k; };
  ease(a.graze, d.grazing ? 1.0f : 0.0f);
  ease(a.alert, d.alert || d.hasLook ? 1.0f : 0.0f);
  ease(a.combat, d.combat ? 1.0f : 0.0f);
  ease(a.aim, d.aiming ? 1.0f : 0.0f);
  ease(a.turn, std::clamp(d.turnRate, -180.0f, 180.0f));
  ease(a.run, g.gait == Gait::Stand || g.gait == Gait::Walk ? 0.0f : 1.0f);
}

Vec3 posedPoint(const Skeleton& s, const Pose& p, int b, Vec3 rest) {
  const BonePose& bp = p[static_cast<size_t>(b)];
  return bp.pos + bp.rot * (rest - bone(s, b).head);
}

void skinMatrices(const Skeleton& s, const Pose& p, std::vector<float>& out) {
  out.resize(s.bones.size() * 12);
  for (size_t i = 0; i < s.bones.size(); ++i) {
    const Quat& q = p[i].rot;
    Vec3 cx = q * Vec3::right(), cy = q * Vec3::up(), cz = q * Vec3::forward();
    Vec3 t = p[i].pos - q * s.bones[i].head;
    float* m = &out[i * 12];
    const float rows[3][4] = {
        {cx.x, cy.x, cz.x, t.x}, {cx.y, cy.y, cz.y, t.y}, {cx.z, cy.z, cz.z, t.z}};
    for (int r = 0; r < 3; ++r)
      for (int col = 0; col < 4; ++col) m[r * 4 + col] = rows[r][col];
  }
}

Pose poseCreature(const CreatureSpec& c, const Skeleton& s, const Animation& a, const Drive& d,
                  float time, const CreatureMesh* mesh) {
  Pose p(s.bones.size());
  const GaitParams g = gaitFor(c, s, d.speed);
  const bool stepping = g.gait == Gait::Stand && std::fabs(a.turn) > 25;
  const float ph = a.phase;
  const float span = legSpan(s);
  const float seed = static_cast<float>(d.seed % 97);
  const bool dead = d.sinceDeath < 90;
  const float fall = dead ? smooth(d.sinceDeath / 0.8f) : 0.0f;
  const float flinch = d.sinceHit < 0.35f ? std::sin(engine::kPi * d.sinceHit / 0.35f) : 0.0f;
  Attack atk;
  if (!dead && d.sinceAttack < 0.7f) {
    atk.t = d.sinceAttack / 0.7f;
    atk.k = std::sin(engine::kPi * atk.t);
  }
  const bool cat = c.plan == BodyPlan::BigCat;
  const bool rears = c.plan == BodyPlan::Bear || c.plan == BodyPlan::Primate;
  const std::array<float, 4>& offsets = a.gaitSet ? a.offsets : g.offsets;
  const float gaitDuty = a.gaitSet ? a.duty : g.duty;

  // ---- the body ----
  float bob = 0, pitchBody = 0, rollBody = 0, flex = 0, lunge = 0;
  const float wave = std::sin(kTau * ph);
  switch (g.gait) {
    case Gait::Walk:
      bob = -0.012f * span * (1 - std::cos(2 * kTau * ph));
      break;
    case Gait::Trot:
      bob = 0.02f * span * std::cos(2 * kTau * ph);
      break;
    case Gait::Gallop:
      bob = 0.04f * span * wave;
      pitchBody = 4 * std::sin(kTau * ph + 1.2f);
      break;
    case Gait::Bound:
      bob = 0.04f * span * wave;
      flex = 12 * std::sin(kTau * ph + 0.6f);
      break;
    case Gait::Run:
    case Gait::Stand:
      break;
  }
  const float breath = std::sin(time * 1.7f + seed);
  rollBody = -std::clamp(a.turn * d.speed * 0.012f, -10.0f, 10.0f);
  if (cat || c.plan == BodyPlan::Bear) bob -= 0.06f * span * a.combat;
  // A hit jolts the body up and away from the blow.
  pitchBody += -9 * flinch;
  bob -= 0.04f * span * flinch;
  if (atk.t >= 0) {
    if (rears)
      pitchBody -= (c.plan == BodyPlan::Bear ? 32.0f : 22.0f) * atk.k;
    else if (cat)
      pitchBody -= (d.attack == 0 ? 12.0f : 4.0f) * atk.k;
    if (!c.upright) lunge = 0.12f * c.length * atk.k;
  }
  if (c.upright) {
    pitchBody += 8 * a.run;                                  // leans into a run
    if (g.gait == Gait::Stand) bob -= 0.02f * span * a.aim;  // knees give under the aim
  }
  const float side = (d.seed & 1) ? 1.0f : -1.0f;
  // A fallen body lies with its back level, whatever its standing slope.
  const Vec3 chestRest = bone(s, s.chest).head, pelvisRest = bone(s, s.pelvis).tail;
  const float slope =
      c.upright
          ? 0.0f
          : std::atan2(chestRest.y - pelvisRest.y, chestRest.z - pelvisRest.z) * engine::kRad2Deg;
  const Quat bodyRot = roll(side * 88 * fall) * pitch(pitchBody * (1 - fall) + slope * fall) *
                       roll(rollBody * (1 - fall));
  const Bone& rootBone = bone(s, s.root);
  std::optional<UprightGait> legs;
  float shoulders = 0;  // the chest's turn against the pelvis's
  Quat pelvisLocal = pitch(-flex * 0.5f);
  if (c.upright && g.gait != Gait::Stand) {
    legs.emplace(s, g, offsets, gaitDuty, a.run, bodyRot);
    bob = legs->height(ph) - rootBone.head.y;
    pelvisLocal = legs->pelvisRot(ph);
    shoulders = -1.5f * legs->pelvisYaw(ph);
  }
  // A person's knees give as they go down: the hips sink through the fall
  // rather than toppling about straight legs.
  const float crumple = c.upright ? 0.35f * span * std::sin(engine::kPi * fall) : 0.0f;
  p[static_cast<size_t>(s.root)] = {rootBone.head + Vec3{0, bob * (1 - fall) - crumple, lunge},
                                    bodyRot};

  // ---- spine ----
  place(s, p, s.spine, yaw(shoulders) * pitch(-flex * 0.5f));
  place(s, p, s.pelvis, pelvisLocal);
  place(s, p, s.chest, pitch(0.8f * breath));

  // ---- neck and head ----
  float neckPitch = 0, headPitch = 0, neckYaw = 0, jaw = 2 + 1.5f * breath;
  if (!c.upright) {
    if (c.plan == BodyPlan::HoofedRunner || c.plan == BodyPlan::HeavyGrazer) {
      if (g.gait == Gait::Walk) neckPitch += 4 * std::sin(2 * kTau * ph);
      if (g.gait == Gait::Gallop) neckPitch += 8 * std::sin(kTau * ph + 2.0f);
    }
    neckPitch -= 14 * a.alert;
    if (a.graze > 0.01f) {
      // The angle that brings the muzzle to the grass.
      const Vec3 neckAt = bone(s, s.neck).head;
      const Vec3 tip = bone(s, s.head).tail;
      float best = 0, bestErr = 1e9f;
      for (int i = 0; i <= 24; ++i) {
        float th = static_cast<float>(i) * 5;
        Vec3 reach = pitch(th * 1.25f) * (tip - neckAt) + neckAt;
        float err = std::fabs(reach.y - 0.06f - s.footRadius);
        if (err < bestErr) bestErr = err, best = th;
      }
      neckPitch += best * a.graze;
      headPitch += best * 0.25f * a.graze;
    }
    if (a.combat > 0.01f) {
      const bool charge = d.speed > 1.0f && tosses(c);
      neckPitch += (charge ? 22.0f : cat ? 10.0f : 6.0f) * a.combat;
      headPitch += (charge ? 12.0f : 0.0f) * a.combat;
    }
    if (atk.t >= 0) {
      if (tosses(c) && !cat && !rears) {
        float down = std::sin(engine::kPi * std::min(1.0f, atk.t * 2));
        float up = std::sin(engine::kPi * std::max(0.0f, atk.t * 2 - 1));
        neckPitch += 30 * down - 38 * up;
        headPitch += 12 * down - 18 * up;
      } else if (c.trunk) {
        neckPitch -= 20 * atk.k;
      } else {
        neckPitch += 8 * atk.k;
        jaw += (d.attack == 0 && cat ? 20.0f : 34.0f) * atk.k;
      }
    }
  }
  if (d.hasLook && !dead) {
    Vec3 from = p[static_cast<size_t>(s.neck)].pos;
    Vec3 to = d.lookAt - from;
    float lookYaw = std::clamp(std::atan2(to.x, to.z) * engine::kRad2Deg, -70.0f, 70.0f);
    neckYaw = lookYaw * a.alert;
  }
  neckYaw -= shoulders;  // the head keeps looking where it goes
  neckPitch -= 20 * flinch;
  neckYaw += 18 * flinch * side;
  neckPitch = neckPitch * (1 - fall) + 18 * fall;
  jaw += 8 * fall;
  place(s, p, s.neck, yaw(neckYaw * 0.5f) * pitch(neckPitch));
  place(s, p, s.head, yaw(neckYaw * 0.5f) * pitch(headPitch));
  place(s, p, s.jaw, pitch(jaw));
  for (int e = 0; e < 2; ++e) {
    int ear = s.ears[static_cast<size_t>(e)];
    if (ear < 0) continue;
    const float es = e ? 1.0f : -1.0f;
    const int slot = static_cast<int>(std::floor(time / 2.7f + seed * 0.37f + e * 0.5f));
    const float inSlot = frac(time / 2.7f + seed * 0.37f + e * 0.5f);
    float twitch = hash01(slot, d.seed + e) > 0.55f && inSlot < 0.08f
                       ? std::sin(engine::kPi * inSlot / 0.08f)
                       : 0.0f;
    Quat r;
    if (c.has(content::kWideEars))
      r = yaw(es * (-8 * std::sin(time * 1.4f + seed) - 25 * a.alert - 10 * twitch));
    else
      r = roll(-es * 18 * twitch) * pitch(28 * a.alert - 30 * a.combat * (cat ? 1.0f : 0.0f));
    place(s, p, ear, r);
  }
  for (size_t i = 0; i < s.trunk.size(); ++i) {
    float ti = static_cast<float>(i);
    float curl =
        4 * std::sin(time * 0.9f + ti * 0.7f + seed) - 14 * a.graze - 38 * atk.k - 4 * ti * a.run;
    place(s, p, s.trunk[i], yaw(5 * std::sin(time * 0.7f + ti)) * pitch(curl * (1 - fall)));
  }
  for (size_t i = 0; i < s.tail.size(); ++i) {
    float ti = static_cast<float>(i);
    float amp = 10 + 16 * a.combat;
    float sway = amp * std::sin(time * (1.3f + 2.5f * a.combat) + seed + ti * 0.7f);
    float lift = i == 0 ? 30 * a.run + (cat ? 8 * a.combat : 0.0f) : 0.0f;
    place(s, p, s.tail[i], yaw(sway * (1 - fall)) * pitch(lift * (1 - fall)));
  }

  // ---- limbs ----
  const Quat fallen = bodyRot;
  for (int i = 0; i < 4; ++i) {
    const auto& l = s.limbs[static_cast<size_t>(i)];
    const bool front = i < 2;
    const int parent = bone(s, l[0]).parent;
    const Vec3 anchor = posedPoint(s, p, parent, bone(s, l[0]).head);
    const float len = s.boneLength(l[0]) + s.boneLength(l[1]) + s.boneLength(l[2]);
    const Vec3 restFoot = (bone(s, l[2]).tail - bone(s, l[2]).head).normalized();
    if (c.upright && front) {
      if (s.rifle >= 0) continue;  // held on the rifle below
      // Arms swing against the legs: each furthest forward as the other
      // side's heel strikes.
      float swing = g.gait == Gait::Stand
                        ? 0.0f
                        : (g.gait == Gait::Run ? 40.0f : 22.0f) *
                              std::cos(kTau * (ph + offsets[static_cast<size_t>(i)]));
      place(s, p, l[0], pitch(-swing) * roll((i ? -1.0f : 1.0f) * 4));
      place(s, p, l[1], pitch(-15 - 30 * a.run));
      place(s, p, l[2], Quat::identity());
      continue;
    }
    Vec3 tip = s.footRest[static_cast<size_t>(i)];
    Vec3 footDir = restFoot;
    float swingU = -1;
    float dz = 0;
    if (legs && !front) {
      const UprightGait::Foot f = legs->place(i - kHindLeft, ph);
      tip = f.ankle + f.dir * s.boneLength(l[2]);
      footDir = f.dir;
    } else if (c.upright && !front && !stepping && a.aim > 0.01f) {
      // A rifleman's stance: the left foot ahead, the right behind and
      // turned out.
      const bool left = i == kHindLeft;
      footDir = yaw((left ? -10.0f : 40.0f) * a.aim) * restFoot;
      tip = bone(s, l[2]).head + Vec3{(left ? -0.03f : 0.05f), 0, (left ? 0.16f : -0.12f)} * a.aim +
            footDir * s.boneLength(l[2]);
    } else if (g.gait != Gait::Stand || stepping) {
      const float pl =
          frac(ph + (stepping ? std::array<float, 4>{0.25f, 0.75f, 0, 0.5f}[static_cast<size_t>(i)]
                              : offsets[static_cast<size_t>(i)]));
      const float duty = stepping ? 0.6f : gaitDuty;
      const float half = stepping ? 0.0f : g.stride * duty * 0.5f;
      const float lift = stepping ? span * 0.06f : g.lift;
      if (pl < duty) {
        dz = half * (1 - 2 * pl / duty);
        tip.z += dz;
        footDir = stanceFootDir(s, i, dz);
      } else {
        swingU = (pl - duty) / (1 - duty);
        tip.z += -half + 2 * half * smooth(swingU);
        tip.y += lift * std::sin(engine::kPi * swingU);
      }
    }
    if (swingU >= 0) {
      float fold = (front ? 65.0f : 40.0f) * std::sin(engine::kPi * swingU);
      if (c.upright || c.plan == BodyPlan::Pachyderm) fold *= 0.4f;
      footDir = pitch(fold) * restFoot;
    }
    // Attacks that use the forelegs.
    if (front && atk.t >= 0) {
      const Vec3 bodyFwd = bodyRot * Vec3::forward();
      if (cat && d.attack == 0 && i == kFrontRight) {
        Vec3 strike = anchor + bodyFwd * (0.8f * span) + Vec3{0, -0.05f * span, 0};
        tip = lerp(tip, strike, atk.k);
        footDir = mixDir(footDir, bodyFwd, atk.k);
      } else if (rears) {
        float slam = c.plan == BodyPlan::Primate && atk.t > 0.6f ? (atk.t - 0.6f) / 0.4f : 0.0f;
        Vec3 raised = anchor + bodyFwd * (0.45f * span) + Vec3{0, -0.3f * span, 0};
        Vec3 ground = s.footRest[static_cast<size_t>(i)] + Vec3{0, 0, 0.25f * span};
        tip = lerp(lerp(tip, raised, atk.k), ground, slam);
        footDir = mixDir(footDir, bodyFwd, atk.k * (1 - slam));
      }
    }
    if (d.airborne && !dead) {
      tip = anchor + Vec3{0, -0.55f * len, front ? 0.12f * span : -0.12f * span};
      footDir = pitch(front ? 60.0f : -30.0f) * restFoot;
    }
    Vec3 hint = front ? Vec3{0, 0, -1} : Vec3{0, 0, 1};
    if (c.upright && !front) hint = {0, 0, 1};
    if (dead) {
      // Limp: along the body's down, sagging toward the ground.
      Vec3 relaxed = fallen * Vec3{0, -1, front ? 0.2f : -0.2f} + Vec3{0, -0.4f * fall, 0};
      Vec3 lying = anchor + relaxed.normalized() * (len * 0.9f);
      tip = lerp(tip, lying, fall);
      footDir = mixDir(footDir, fallen * restFoot, fall);
      hint = mixDir(hint, fallen * hint, fall);
    }
    solveLimb(s, p, l, anchor, tip, footDir, hint);
  }

  // ---- the hunter's rifle and the hands on it ----
  if (s.rifle >= 0) {
    place(s, p, s.rifle, Quat::identity());
    BonePose& rifle = p[static_cast<size_t>(s.rifle)];
    // Carried at the ready walking, muzzle low ahead; across the chest at
    // port, muzzle up by the left shoulder, running.
    const Vec3 low = (bodyRot * Vec3{0.3f, -0.4f, 1}).normalized();
    const Vec3 port = (bodyRot * Vec3{-0.4f, 0.8f, 0.45f}).normalized();
    const float porting = a.run * (1 - a.aim);
    Vec3 ready = mixDir(low, port, porting);
    rifle.pos = lerp(rifle.pos,
                     posedPoint(s, p, s.chest,
                                bone(s, s.chest).head +
                                    Vec3{c.width * 0.2f, -c.height * 0.13f, c.height * 0.11f}),
                     porting);
    Vec3 aim = ready;
    if (d.hasLook) {
      Vec3 to = d.lookAt - rifle.pos;
      if (to.sqrLength() > 0.01f && to.z > 0.1f) aim = to.normalized();
    }
    Vec3 dir = mixDir(ready, aim, a.aim * (1 - fall));
    float kick = d.sinceAttack < 0.25f ? 1 - d.sinceAttack / 0.25f : 0.0f;
    dir = mixDir(dir, dir + Vec3{0, 0.35f, 0}, kick);
    rifle.rot = Quat::fromToRotation(Vec3::forward(), dir);
    // Shouldered when aiming: the butt comes up to the cheek.
    Vec3 shoulder = posedPoint(s, p, s.chest, bone(s, s.chest).tail) +
                    bodyRot * Vec3{c.width * 0.22f, -0.06f, 0.1f};
    rifle.pos = lerp(rifle.pos, shoulder, a.aim * (1 - fall)) - dir * (0.06f * kick);
    const float gun = s.boneLength(s.rifle);
    for (int i = 0; i < 2; ++i) {
      const auto& l = s.limbs[static_cast<size_t>(i)];
      const Vec3 anchor = posedPoint(s, p, s.chest, bone(s, l[0]).head);
      Vec3 grip = rifle.pos + dir * (i == kFrontRight ? 0.08f : gun * (0.45f - 0.12f * porting));
      Vec3 hand = dir;
      solveLimb(s, p, l, anchor, grip + hand * s.boneLength(l[2]) * 0.5f, hand,
                bodyRot * Vec3{i == kFrontRight ? 1.0f : -1.0f, -1, -0.6f});
    }
  }

  // ---- a fallen body settles on the ground ----
  if (dead) {
    float lowest = 1e9f;
    if (mesh) {
      for (const SkinVertex& v : mesh->vertices)
        lowest = std::min(lowest, skinnedPosition(v, s, p).y);
    } else {
      for (size_t b = 0; b < s.bones.size(); ++b) {
        Vec3 h = p[b].pos, t = posedPoint(s, p, static_cast<int>(b), s.bones[b].tail);
        lowest = std::min(lowest, std::min(h.y, t.y) - s.bones[b].radius);
      }
    }
    float dy = lowest < 0 ? -lowest : -lowest * fall;
    for (BonePose& bp : p) bp.pos.y += dy;
    // Laid along the slope about the feet's point, which is on the ground.
    const Vec3 n = d.groundNormal.normalized();
    if (n.y > 0.5f && n.y < 0.9999f) {
      const Quat tilt = slerp(Quat::identity(), Quat::fromToRotation(Vec3::up(), n), fall);
      for (BonePose& bp : p) {
        bp.pos = tilt * bp.pos;
        bp.rot = tilt * bp.rot;
      }
    }
  }
  return p;
}

}  // namespace savanna::look
