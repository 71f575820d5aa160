// Small levels for the navigation tests.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/kits/nav/NavMesh.h"

namespace navtest {

using engine::NavGeometry;
using engine::NavMesh;
using engine::NavTerrain;
using engine::Vec3;

// A centred square terrain `size` metres across, 1 m samples, gently rolling
// when `rolling` (the wander benchmark's ground).
inline NavTerrain terrain(int size, bool rolling = true) {
  const int n = size + 1;
  std::vector<float> h(static_cast<size_t>(n) * n);
  const float half = 0.5f * static_cast<float>(size);
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      const float x = static_cast<float>(c) - half, z = static_cast<float>(r) - half;
      h[static_cast<size_t>(r) * n + c] =
          rolling ? 0.5f * std::sin(0.1f * x) * std::cos(0.13f * z) : 0.0f;
    }
  }
  return NavTerrain::centred(n, n, 1.0f, std::move(h));
}

// 40 m × 40 m with a wall across the middle (x from −12 to 12 at z = 0), so
// going from z = −10 to z = +10 at x = 0 means walking round one of its ends.
inline NavGeometry wallLevel() {
  NavGeometry g;
  g.terrain = terrain(40);
  g.boxes.push_back({{0, 1, 0}, {12, 2, 0.5f}, 0});
  return g;
}

inline std::unique_ptr<NavMesh> buildOrFail(const NavGeometry& g,
                                            const engine::NavBuildSettings& s = {}) {
  std::string error;
  auto mesh = NavMesh::build(g, s, &error);
  EXPECT_TRUE(mesh) << error;
  return mesh;
}

inline float ground(float x, float z) {
  return 0.5f * std::sin(0.1f * x) * std::cos(0.13f * z);
}

}  // namespace navtest
