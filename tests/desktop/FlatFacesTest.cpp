/*
 * Checks that flatFaces turns a mesh of shared six-float vertices into one whose triangles each
 * carry their own normal. Each mesh goes in twice, without and with face colours; flatFaces
 * rewrites the index list in place and fills a new vertex array. The test then walks the old and
 * new indices side by side, so triangles must keep their order in the list, though the three
 * corners of one may be rotated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/desktop/Gl.h"

namespace savanna::desktop {
namespace {

using engine::Vec3;

// Reads three floats of vertex i. Offset 0 is the position and 3 the colour in both layouts; 6 is
// the normal, which only the output has. With stride 6, the colour of vertex 2 starts at 2 * 6 + 3
// = 15.
Vec3 at(const std::vector<float>& v, uint32_t i, int stride, int offset = 0) {
  const size_t k =
      static_cast<size_t>(i) * static_cast<size_t>(stride) + static_cast<size_t>(offset);
  return {v[k], v[k + 1], v[k + 2]};
}

// A grid of shared vertices over a bumpy height, two triangles a cell: each
// vertex touches up to six faces of different slopes.
void bumpyGrid(std::vector<float>& v, std::vector<uint32_t>& idx, int n) {
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x)
      v.insert(v.end(), {static_cast<float>(x), std::sin(1.3f * x) * std::cos(0.7f * z),
                         static_cast<float>(z), 0.1f * x, 0.2f, 0.1f * z});
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      // a and b lie on row z, d and e one row of n + 1 vertices further. With n = 6 the first cell
      // is a = 0, b = 1, d = 7, e = 8.
      auto a = static_cast<uint32_t>(z * (n + 1) + x), b = a + 1, d = a + n + 1, e = d + 1;
      idx.insert(idx.end(), {a, d, b, b, d, e});
    }
}

TEST(FlatFaces, EachFaceEndsOnAVertexOfItsOwnNormalAndColourWithItsCornersAndWindingKept) {
  struct Case {
    const char* name;
    std::vector<float> v;
    std::vector<uint32_t> idx;
  };
  std::vector<Case> cases(2);
  cases[0].name = "grid";
  bumpyGrid(cases[0].v, cases[0].idx, 6);
  // A flat quad: nothing to copy.
  cases[1].name = "flat quad";
  cases[1].v = {0, 0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1};
  cases[1].idx = {0, 2, 1, 0, 3, 2};

  for (const Case& c : cases)
    for (bool faceColours : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (faceColours ? ", face colours" : ""));
      std::vector<uint32_t> idx = c.idx;
      std::vector<float> out;
      flatFaces(c.v, idx, out, faceColours);
      ASSERT_EQ(idx.size(), c.idx.size());
      ASSERT_EQ(out.size() % kMeshStride, 0u);
      for (size_t t = 0; t < idx.size(); t += 3) {
        // The same corners in the same turning order, read from the new vertices.
        Vec3 was[3], now[3];
        for (int k = 0; k < 3; ++k) {
          was[k] = at(c.v, c.idx[t + static_cast<size_t>(k)], 6);
          now[k] = at(out, idx[t + static_cast<size_t>(k)], kMeshStride);
        }
        // The rotation that maps the old corners onto the new ones; a mirrored triangle fits none
        // of the three and leaves it at -1.
        int shift = -1;
        for (int s = 0; s < 3 && shift < 0; ++s)
          if ((now[0] - was[s]).sqrLength() < 1e-12f &&
              (now[1] - was[(s + 1) % 3]).sqrLength() < 1e-12f &&
              (now[2] - was[(s + 2) % 3]).sqrLength() < 1e-12f)
            shift = s;
        EXPECT_GE(shift, 0) << "triangle " << t / 3 << " lost a corner or its winding";
        // Colours travel with their corners, or the last one carries their mean.
        Vec3 mean{0, 0, 0};
        for (int k = 0; k < 3; ++k) {
          const Vec3 colour = at(out, idx[t + static_cast<size_t>(k)], kMeshStride, 3);
          const Vec3 from = at(c.v, c.idx[t + static_cast<size_t>((k + shift) % 3)], 6, 3);
          mean = mean + from * (1.0f / 3);
          if (!faceColours) {
            EXPECT_LT((colour - from).sqrLength(), 1e-12f);
          }
        }
        if (faceColours) {
          EXPECT_LT((at(out, idx[t + 2], kMeshStride, 3) - mean).sqrLength(), 1e-10f)
              << "triangle " << t / 3;
        }
        // Taken from the new corners in their new order, so a reversed winding would point it
        // against the carried normal.
        const Vec3 n = engine::cross(now[1] - now[0], now[2] - now[0]).normalized();
        const Vec3 carried = at(out, idx[t + 2], kMeshStride, 6);
        EXPECT_GT(engine::dot(n, carried), 0.9999f) << "triangle " << t / 3;
      }
      // Only the quad has six indices: its two triangles share one normal and one colour, so four
      // vertices must do.
      if (c.idx.size() == 6) {
        EXPECT_EQ(out.size(), 4u * kMeshStride);
      }
    }
}

}  // namespace
}  // namespace savanna::desktop
