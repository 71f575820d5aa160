// Every kind of the shipped content built on its body plan and posed
// headless: meshes within their budget, gaits whose feet hold the ground, and
// a death that comes to rest on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/look/CreatureMesh.h"
#include "app/look/CreaturePose.h"
#include "app/look/CreatureSpec.h"
#include "app/look/Skeleton.h"
#include "scenes/ContentLoader.h"

namespace savanna::look {
namespace {

using engine::Vec3;

struct Kind {
  CreatureSpec spec;
  Skeleton skeleton;
  CreatureMesh mesh;
  float runSpeed = 6;
};

const std::vector<Kind>& kinds() {
  static const std::vector<Kind> all = [] {
    std::string error;
    auto content = content::loadContent(SAVANNA_SOURCE_CONTENT_DIR, error);
    EXPECT_TRUE(content) << error;
    std::vector<Kind> out;
    auto add = [&](const content::Look& l, const std::string& model, float run) {
      Kind k;
      k.spec = specFromLook(l, model);
      k.skeleton = buildSkeleton(k.spec);
      k.mesh = buildMesh(k.spec, k.skeleton);
      k.runSpeed = run;
      out.push_back(std::move(k));
    };
    if (content) {
      for (const auto& c : content->creatures)
        add(c.look, std::string(content::kindName(c.kind)), c.ai.runSpeed);
      for (const auto& g : content->characters.guns) add(g.look, g.avatar, 8);
    }
    return out;
  }();
  return all;
}

TEST(CreatureMesh, EveryKindIsASmoothLowPolyBodyWithinBudget) {
  ASSERT_FALSE(kinds().empty());
  for (const Kind& k : kinds()) {
    SCOPED_TRACE(k.spec.model);
    EXPECT_GE(k.mesh.triangles(), 400u);
    EXPECT_LE(k.mesh.triangles(), 1500u);
    // The coarser builds keep the figure in far fewer triangles.
    CreatureMesh far = buildMesh(k.spec, k.skeleton, Detail::Far);
    CreatureMesh distant = buildMesh(k.spec, k.skeleton, Detail::Distant);
    EXPECT_LT(far.triangles(), k.mesh.triangles() / 2);
    EXPECT_LT(distant.triangles(), k.mesh.triangles() / 3);
    EXPECT_LT(distant.triangles(), far.triangles());
    EXPECT_GE(distant.triangles(), 80u);
    for (const SkinVertex& v : k.mesh.vertices) {
      float n = std::sqrt(v.normal[0] * v.normal[0] + v.normal[1] * v.normal[1] +
                          v.normal[2] * v.normal[2]);
      ASSERT_NEAR(n, 1.0f, 1e-3f);
      ASSERT_LT(static_cast<size_t>(v.bones[0]), k.skeleton.bones.size());
      ASSERT_LT(static_cast<size_t>(v.bones[1]), k.skeleton.bones.size());
    }
  }
}

const Kind& kind(const std::string& model) {
  for (const Kind& k : kinds())
    if (k.spec.model == model) return k;
  ADD_FAILURE() << "no kind " << model;
  return kinds().front();
}

float cyclic(float a, float b) {
  float d = std::fabs(a - b);
  return std::min(d, 1 - d);
}

TEST(CreatureGait, LegPhasesAndStrideFollowSpeed) {
  struct Case {
    const char* model;
    float speed;
    Gait gait;
  };
  const Case cases[] = {
      {"zebra", 1.0f, Gait::Walk},  {"zebra", 3.5f, Gait::Trot},     {"zebra", 9.0f, Gait::Gallop},
      {"cow", 1.0f, Gait::Walk},    {"cow", 6.0f, Gait::Gallop},     {"lion", 1.0f, Gait::Walk},
      {"lion", 8.0f, Gait::Bound},  {"cheetah", 12.0f, Gait::Bound}, {"elephant", 4.0f, Gait::Walk},
      {"hunter", 1.2f, Gait::Walk}, {"hunter", 4.5f, Gait::Run},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " at " + std::to_string(c.speed));
    const Kind& k = kind(c.model);
    GaitParams g = gaitFor(k.spec, k.skeleton, c.speed);
    ASSERT_EQ(g.gait, c.gait);
    EXPECT_NEAR(g.stride * g.frequency, c.speed, 1e-3f);
    const auto& o = g.offsets;  // front left, front right, hind left, hind right
    switch (g.gait) {
      case Gait::Walk:
        if (k.spec.upright) {
          EXPECT_NEAR(cyclic(o[kHindLeft], o[kHindRight]), 0.5f, 1e-3f);
        } else {
          // Four beats: each foot alone, the fore following the hind of its side.
          EXPECT_NEAR(cyclic(o[kFrontLeft], o[kFrontRight]), 0.5f, 1e-3f);
          EXPECT_NEAR(cyclic(o[kHindLeft], o[kHindRight]), 0.5f, 1e-3f);
          EXPECT_NEAR(cyclic(o[kHindLeft], o[kFrontLeft]), 0.25f, 1e-3f);
        }
        break;
      case Gait::Trot:
        EXPECT_NEAR(cyclic(o[kFrontLeft], o[kHindRight]), 0, 1e-3f);
        EXPECT_NEAR(cyclic(o[kFrontRight], o[kHindLeft]), 0, 1e-3f);
        EXPECT_NEAR(cyclic(o[kFrontLeft], o[kFrontRight]), 0.5f, 1e-3f);
        break;
      case Gait::Gallop:
      case Gait::Bound:
        // The fore pair lands together, half a cycle from the hind pair.
        EXPECT_LE(cyclic(o[kFrontLeft], o[kFrontRight]), 0.15f);
        EXPECT_LE(cyclic(o[kHindLeft], o[kHindRight]), 0.15f);
        EXPECT_GE(cyclic(o[kFrontLeft], o[kHindLeft]), 0.4f);
        EXPECT_LT(g.duty, 0.4f);
        break;
      case Gait::Run:
        EXPECT_NEAR(cyclic(o[kHindLeft], o[kHindRight]), 0.5f, 1e-3f);
        break;
      case Gait::Stand:
        break;
    }
    // A faster pace takes longer strides.
    EXPECT_GT(gaitFor(k.spec, k.skeleton, c.speed * 1.3f).stride, g.stride * 0.999f);
  }
  EXPECT_EQ(gaitFor(kind("zebra").spec, kind("zebra").skeleton, 0).gait, Gait::Stand);
}

// Walks the body straight ahead at `speed` for three strides and returns the
// farthest any foot moved over the ground while it stood on it, and how many
// footfalls there were.
std::pair<float, int> worstSlide(const Kind& k, float speed) {
  Animation a;
  Drive d;
  d.speed = speed;
  const float dt = 1.0f / 240;
  const GaitParams g = gaitFor(k.spec, k.skeleton, speed);
  const int steps = static_cast<int>(3 / g.frequency / dt);
  float bodyZ = 0, worst = 0;
  int footfalls = 0;
  std::array<bool, 4> down{};
  std::array<Vec3, 4> at{};
  for (int i = 0; i < steps; ++i) {
    advance(a, k.spec, k.skeleton, d, dt);
    bodyZ += speed * dt;
    Pose p = poseCreature(k.spec, k.skeleton, a, d, static_cast<float>(i) * dt);
    for (int l = k.spec.upright ? 2 : 0; l < 4; ++l) {
      int foot = k.skeleton.limbs[static_cast<size_t>(l)][2];
      Vec3 tip = posedPoint(k.skeleton, p, foot, k.skeleton.bones[static_cast<size_t>(foot)].tail);
      tip.z += bodyZ;
      const bool contact = tip.y < k.skeleton.footRadius + 0.004f;
      if (contact && down[static_cast<size_t>(l)]) {
        Vec3 moved = tip - at[static_cast<size_t>(l)];
        moved.y = 0;
        worst = std::max(worst, moved.length());
      }
      if (contact && !down[static_cast<size_t>(l)]) {
        at[static_cast<size_t>(l)] = tip;
        ++footfalls;
      }
      down[static_cast<size_t>(l)] = contact;
    }
  }
  return {worst, footfalls};
}

TEST(CreatureGait, FeetHoldTheGroundThroughTheirStance) {
  for (const Kind& k : kinds())
    for (float speed : {0.8f, 2.5f, std::min(k.runSpeed, 9.0f)}) {
      SCOPED_TRACE(k.spec.model + " at " + std::to_string(speed));
      auto [slide, footfalls] = worstSlide(k, speed);
      EXPECT_LT(slide, 0.03f);
      EXPECT_GE(footfalls, k.spec.upright ? 5 : 11);
    }
}

TEST(CreatureGait, FeetDoNotJumpWhenTheGaitChanges) {
  for (const char* model : {"zebra", "lion", "hunter"}) {
    SCOPED_TRACE(model);
    const Kind& k = kind(model);
    Animation a;
    Drive d;
    const float dt = 1.0f / 240;
    float bodyZ = 0, worst = 0;
    std::array<Vec3, 4> last{};
    // From a walk to a run over four seconds, through every gait between.
    for (int i = 0; i < 4 * 240; ++i) {
      d.speed = 0.6f + (k.runSpeed - 0.6f) * static_cast<float>(i) / (4 * 240);
      advance(a, k.spec, k.skeleton, d, dt);
      bodyZ += d.speed * dt;
      Pose p = poseCreature(k.spec, k.skeleton, a, d, static_cast<float>(i) * dt);
      for (int l = k.spec.upright ? 2 : 0; l < 4; ++l) {
        int foot = k.skeleton.limbs[static_cast<size_t>(l)][2];
        Vec3 tip =
            posedPoint(k.skeleton, p, foot, k.skeleton.bones[static_cast<size_t>(foot)].tail);
        tip.z += bodyZ;
        if (i > 0) worst = std::max(worst, (tip - last[static_cast<size_t>(l)]).length());
        last[static_cast<size_t>(l)] = tip;
      }
    }
    // Even a galloping foot's swing covers centimetres in a 240th of a
    // second; a foot that jumped to the next gait's phase covers decimetres.
    EXPECT_LT(worst, 0.18f);
  }
}

// A person walks on a stance leg all but straight under the body, the heel
// landing first, with the hips riding only a few centimetres up and down; a
// runner's swing knee folds further and both feet leave the ground between
// strides. A leg built too long for its hip stands and walks in a crouch.
TEST(CreatureGait, AnUprightFigureWalksOnStraightLegsAndRunsWithAFlight) {
  const Kind& k = kind("hunter");
  const Skeleton& s = k.skeleton;
  struct Case {
    float speed;
    bool run;
    float swingKnee;  // the most the swing knee's angle opens at its most folded
  };
  for (const Case& c : {Case{0.8f, false, 135}, Case{1.4f, false, 130}, Case{3.5f, true, 100},
                        Case{5.0f, true, 100}}) {
    SCOPED_TRACE(std::to_string(c.speed) + " m/s");
    Animation a;
    Drive d;
    d.speed = c.speed;
    const float dt = 1.0f / 240;
    for (int i = 0; i < 480; ++i) advance(a, k.spec, s, d, dt);  // the gait's blends settle
    const GaitParams g = gaitFor(k.spec, s, c.speed);
    ASSERT_EQ(g.gait, c.run ? Gait::Run : Gait::Walk);
    float midStanceKnee = 180, swingKnee = 180, lowHip = 1e9f, highHip = -1e9f;
    bool flight = false, heelFirst = true;
    for (int i = 0; i < static_cast<int>(2 / g.frequency / dt); ++i) {
      advance(a, k.spec, s, d, dt);
      Pose p = poseCreature(k.spec, s, a, d, static_cast<float>(i) * dt);
      const float hip = p[static_cast<size_t>(s.root)].pos.y;
      lowHip = std::min(lowHip, hip);
      highHip = std::max(highHip, hip);
      bool anyDown = false;
      for (int l : {kHindLeft, kHindRight}) {
        const auto& leg = s.limbs[static_cast<size_t>(l)];
        auto along = [&](int b) {
          const Bone& bn = s.bones[static_cast<size_t>(b)];
          return p[static_cast<size_t>(b)].rot * (bn.tail - bn.head);
        };
        const float knee = 180 - engine::angleBetween(along(leg[0]), along(leg[1]));
        const Vec3 toe = posedPoint(s, p, leg[2], s.bones[static_cast<size_t>(leg[2])].tail);
        anyDown = anyDown || toe.y < s.footRadius + 0.004f;
        const float pl = std::fmod(a.phase + a.offsets[static_cast<size_t>(l)], 1.0f);
        if (std::fabs(pl - a.duty * 0.5f) < 0.03f) midStanceKnee = std::min(midStanceKnee, knee);
        if (pl > a.duty) swingKnee = std::min(swingKnee, knee);
        if (!c.run && pl < 0.01f) heelFirst = heelFirst && toe.y > s.footRadius + 0.01f;
      }
      flight = flight || !anyDown;
    }
    if (c.run) {
      EXPECT_TRUE(flight) << "no moment with both feet off the ground";
    } else {
      EXPECT_GT(midStanceKnee, 160.0f) << "the stance knee stays bent";
      EXPECT_LT(highHip - lowHip, 0.06f) << "the hips bob";
      EXPECT_TRUE(heelFirst) << "the foot lands flat or on its toe";
      EXPECT_FALSE(flight);
    }
    EXPECT_LT(swingKnee, c.swingKnee) << "the swing knee hardly bends";
  }
}

TEST(CreatureDeath, OnASlopeTheBodyLiesAlongTheGround) {
  // Ground rising 18 degrees toward the front, and toward the right side.
  for (Vec3 normal : {Vec3{0, 0.951f, -0.309f}, Vec3{-0.309f, 0.951f, 0}})
    for (const Kind& k : kinds()) {
      SCOPED_TRACE(k.spec.model);
      Animation a;
      Drive d;
      d.groundNormal = normal;
      d.sinceDeath = 3;
      Pose p = poseCreature(k.spec, k.skeleton, a, d, 3, &k.mesh);
      float lowest = 1e9f;
      for (const SkinVertex& v : k.mesh.vertices)
        lowest = std::min(lowest, engine::dot(skinnedPosition(v, k.skeleton, p), normal));
      EXPECT_GT(lowest, -0.03f) << "sinks into the slope";
      EXPECT_LT(lowest, 0.03f) << "floats over the slope";
    }
}

TEST(CreatureDeath, TheBodyFallsOntoItsSideAndRestsOnTheGround) {
  for (const Kind& k : kinds())
    for (int seed : {0, 1}) {
      SCOPED_TRACE(k.spec.model + " seed " + std::to_string(seed));
      Animation a;
      Drive d;
      d.seed = seed;
      float lowestDuringFall = 1e9f;
      Pose p;
      for (float t = 0; t <= 2.0f; t += 0.1f) {
        d.sinceDeath = t;
        advance(a, k.spec, k.skeleton, d, 0.1f);
        p = poseCreature(k.spec, k.skeleton, a, d, t, &k.mesh);
        for (const SkinVertex& v : k.mesh.vertices)
          lowestDuringFall = std::min(lowestDuringFall, skinnedPosition(v, k.skeleton, p).y);
      }
      EXPECT_GT(lowestDuringFall, -0.02f) << "sinks into the ground";
      float lowest = 1e9f;
      for (const SkinVertex& v : k.mesh.vertices)
        lowest = std::min(lowest, skinnedPosition(v, k.skeleton, p).y);
      EXPECT_LT(lowest, 0.02f) << "floats above the ground";
      const float body = p[static_cast<size_t>(k.skeleton.root)].pos.y;
      for (size_t b = 0; b < k.skeleton.bones.size(); ++b) {
        Vec3 head = p[b].pos;
        Vec3 tail = posedPoint(k.skeleton, p, static_cast<int>(b), k.skeleton.bones[b].tail);
        EXPECT_GE(std::min(head.y, tail.y), -0.02f) << "bone " << b << " under the ground";
        EXPECT_LE(std::max(head.y, tail.y), body + k.skeleton.standingHeight)
            << "bone " << b << " sticks up";
      }
      // Lying on its side: no foot stands higher than the body.
      for (const auto& limb : k.skeleton.limbs) {
        Vec3 tip =
            posedPoint(k.skeleton, p, limb[2], k.skeleton.bones[static_cast<size_t>(limb[2])].tail);
        EXPECT_LT(tip.y, body + std::max(k.spec.bodyDepth, k.spec.width) * 0.5f) << "legs up";
      }
    }
}

}  // namespace
}  // namespace savanna::look

namespace savanna::look {
namespace {

struct Posed {
  std::vector<Vec3> pos, normal;
};

Posed skin(const Kind& k, const Pose& p) {
  Posed out;
  for (const SkinVertex& v : k.mesh.vertices) {
    out.pos.push_back(skinnedPosition(v, k.skeleton, p));
    const Vec3 n{v.normal[0], v.normal[1], v.normal[2]};
    const int b0 = static_cast<int>(v.bones[0]), b1 = static_cast<int>(v.bones[1]);
    const Vec3 n0 = p[static_cast<size_t>(b0)].rot * n, n1 = p[static_cast<size_t>(b1)].rot * n;
    out.normal.push_back((n0 * v.weight + n1 * (1 - v.weight)).normalized());
  }
  return out;
}

// Triangles whose face turned against the surface's normals around them: a
// loft whose rings crossed, or a patch skinned to a bone that turned it over.
int folded(const CreatureMesh& mesh, const Posed& m) {
  int n = 0;
  const auto& ix = mesh.indices;
  for (size_t i = 0; i + 2 < ix.size(); i += 3) {
    const Vec3 a = m.pos[ix[i]], b = m.pos[ix[i + 1]], c = m.pos[ix[i + 2]];
    const Vec3 f = engine::cross(b - a, c - a);
    if (f.sqrLength() < 1e-12f) continue;
    const Vec3 s = m.normal[ix[i]] + m.normal[ix[i + 1]] + m.normal[ix[i + 2]];
    if (engine::dot(f.normalized(), s.normalized()) < 0) ++n;
  }
  return n;
}

TEST(CreatureMesh, NoSurfaceFoldsOverAtRestOrInAnyPose) {
  for (const Kind& k : kinds()) {
    SCOPED_TRACE(k.spec.model);
    // At rest, close up and at a distance, not one triangle is turned over.
    // (The far-off silhouette's few sides are too coarse for its normals to
    // follow every face.)
    for (Detail detail : {Detail::Full, Detail::Far}) {
      Kind built = k;
      built.mesh = buildMesh(k.spec, k.skeleton, detail);
      Pose rest(k.skeleton.bones.size());
      for (size_t b = 0; b < rest.size(); ++b) rest[b].pos = k.skeleton.bones[b].head;
      EXPECT_EQ(folded(built.mesh, skin(built, rest)), 0) << "detail " << static_cast<int>(detail);
    }
    // Posed, a bending joint may pinch the inside of its bend (hidden in the
    // body), but no patch of skin is turned over by a bone it does not follow.
    struct Act {
      const char* name;
      float speed;
      bool graze, alert, combat;
      float sinceAttack, sinceHit, sinceDeath;
      int attack;
    };
    const Act acts[] = {{"walk", 1.2f, false, false, false, 99, 99, 99, 0},
                        {"run", std::min(k.runSpeed, 9.0f), false, false, false, 99, 99, 99, 0},
                        {"graze", 0, true, false, false, 99, 99, 99, 0},
                        {"alert", 0, false, true, false, 99, 99, 99, 0},
                        {"attack", 0, false, false, true, 0.3f, 99, 99, 0},
                        {"second attack", 0, false, false, true, 0.3f, 99, 99, 1},
                        {"flinch", 0, false, false, false, 99, 0.15f, 99, 0},
                        {"fallen", 0, false, false, false, 99, 99, 3, 0}};
    for (const Act& act : acts) {
      Animation a;
      Drive d;
      d.speed = act.speed;
      d.grazing = act.graze;
      d.alert = act.alert;
      d.combat = act.combat;
      int worst = 0;
      for (int step = 0; step < 10; ++step) {
        for (int i = 0; i < 10; ++i) advance(a, k.spec, k.skeleton, d, 0.05f);
        d.sinceAttack = act.sinceAttack;
        d.sinceHit = act.sinceHit;
        d.sinceDeath = act.sinceDeath;
        d.attack = act.attack;
        Pose p = poseCreature(k.spec, k.skeleton, a, d, static_cast<float>(step) * 0.1f, &k.mesh);
        worst = std::max(worst, folded(k.mesh, skin(k, p)));
      }
      EXPECT_LE(worst, static_cast<int>(k.mesh.triangles() * 3 / 100)) << act.name;
    }
  }
}

}  // namespace
}  // namespace savanna::look
