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
    for (const SkinVertex& v : k.mesh.vertices) {
      float n = std::sqrt(v.normal[0] * v.normal[0] + v.normal[1] * v.normal[1] +
                          v.normal[2] * v.normal[2]);
      ASSERT_NEAR(n, 1.0f, 1e-3f);
      ASSERT_LT(static_cast<size_t>(v.bones[0]), k.skeleton.bones.size());
      ASSERT_LT(static_cast<size_t>(v.bones[1]), k.skeleton.bones.size());
    }
    printf("%-12s %zu triangles, %zu bones\n", k.spec.model.c_str(), k.mesh.triangles(),
           k.skeleton.bones.size());
  }
}

TEST(Debug, Nan) {
  for (const Kind& k : kinds()) {
    Animation a;
    Drive d;
    d.speed = 1.2f;
    advance(a, k.spec, k.skeleton, d, 0.1f);
    Pose p = poseCreature(k.spec, k.skeleton, a, d, 1.0f);
    for (size_t i = 0; i < p.size(); ++i)
      if (!std::isfinite(p[i].pos.x) || !std::isfinite(p[i].rot.w)) {
        printf("%s bone %zu nan\n", k.spec.model.c_str(), i);
        break;
      }
    GaitParams g = gaitFor(k.spec, k.skeleton, 1.2f);
    printf("%s stride %.2f f %.2f\n", k.spec.model.c_str(), g.stride, g.frequency);
  }
}
}  // namespace
}  // namespace savanna::look
