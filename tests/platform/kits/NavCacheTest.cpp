// Baked navigation meshes crafted to pass the checksum but lie about their
// tiles: each is refused with a reason before the navigation library sees it.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "NavTestLevels.h"
#include "platform/core/Hash.h"
#include "platform/kits/nav/NavMesh.h"

using namespace engine;
using namespace navtest;

namespace {

// Offsets in the baked layout: a 24-byte header ending in the FNV-1a checksum
// of the rest, settings (40 bytes), mesh parameters (origin, tile width and
// height, ...), bounds (24), the terrain (8 + 20 + 4 per sample), the tile
// count (4), and per tile its size (4) and its bytes.
constexpr size_t kTileWidthAt = 24 + 40 + 12;

void resign(std::vector<uint8_t>& bytes) {
  const uint64_t payload = bytes.size() - 24;
  std::memcpy(bytes.data() + 8, &payload, 8);
  const uint64_t h = engine::fnv1a(bytes.data() + 24, payload);
  std::memcpy(bytes.data() + 16, &h, 8);
}

template <class T>
T at(const std::vector<uint8_t>& b, size_t offset) {
  T v;
  std::memcpy(&v, b.data() + offset, sizeof(T));
  return v;
}

TEST(NavCache, CraftedTilesAreRefusedBeforeTheLibraryReadsThem) {
  NavGeometry g = wallLevel();
  auto built = buildOrFail(g);
  ASSERT_TRUE(built);
  const std::vector<uint8_t> good = built->serialize();
  const size_t tile = 24 + 40 + 28 + 24 + 8 + 20 + 4 * g.terrain.heights.size() + 4 + 4;
  // The first tile's header: counts from byte 24, bounds from 72, the tree's scale at 96.
  const int polys = at<int>(good, tile + 24), verts = at<int>(good, tile + 28);
  const int links = at<int>(good, tile + 32), details = at<int>(good, tile + 36);
  const int detailVerts = at<int>(good, tile + 40), detailTris = at<int>(good, tile + 44);
  ASSERT_GT(at<int>(good, tile + 48), 0) << "the tile has a search tree";
  const size_t polysAt = tile + 100 + 12 * static_cast<size_t>(verts);
  const size_t bvAt = polysAt + 32 * static_cast<size_t>(polys) + 12 * static_cast<size_t>(links) +
                      12 * static_cast<size_t>(details) + 12 * static_cast<size_t>(detailVerts) +
                      4 * static_cast<size_t>(detailTris);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const uint8_t offMeshType = 1 << 6;

  struct Case {
    const char* what;
    size_t offset;
    std::vector<uint8_t> value;
    const char* message;
  };
  auto bytesOf = [](auto v) {
    std::vector<uint8_t> b(sizeof(v));
    std::memcpy(b.data(), &v, sizeof(v));
    return b;
  };
  const Case cases[] = {
      {"a tree node skipping INT_MIN nodes", bvAt + 12, bytesOf(INT_MIN),
       "search tree points past"},
      {"a tree node skipping past the end", bvAt + 12, bytesOf(-1000000),
       "search tree points past"},
      {"a tree leaf past the polygons", bvAt + 12, bytesOf(polys), "search tree points past"},
      {"a tile at the edge of int", tile + 8, bytesOf(INT_MAX), "outside the grid"},
      {"a tile at the other edge", tile + 12, bytesOf(INT_MIN), "outside the grid"},
      {"a tree scale that overflows 16 bits", tile + 96, bytesOf(1e30f), "scale overflows"},
      {"a tree without a scale", tile + 96, bytesOf(0.0f), "has no scale"},
      {"inside-out bounds", tile + 72, bytesOf(1e30f), "inside out"},
      {"a vertex that is not a number", tile + 100, bytesOf(nan), "vertex that is not a number"},
      {"a polygon of the off-mesh kind", polysAt + 31, {offMeshType}, "kind this game does not"},
      {"a vertex a world away", tile + 100, bytesOf(2e6f), "beyond a million metres"},
      {"a count near INT_MAX", tile + 44, bytesOf(INT_MAX), "impossible count"},
      {"a tile width near zero", kTileWidthAt, bytesOf(1e-30f), "mesh parameters out of range"},
      {"an origin past float range", 24 + 40, bytesOf(3e38f), "mesh parameters out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = good;
    ASSERT_LE(c.offset + c.value.size(), bytes.size());
    std::memcpy(bytes.data() + c.offset, c.value.data(), c.value.size());
    resign(bytes);
    std::string error;
    auto mesh = NavMesh::deserialize(bytes, &error);
    EXPECT_FALSE(mesh);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    if (mesh) {
      // Were it let through, the queries are where the library would fall over.
      std::vector<Vec3> path;
      (void)mesh->findPath({0, 0, -10}, {0, 0, 10}, path);
    }
  }
  // The first polygon's detail triangles with their outer-edge marks wiped:
  // the nearest-point search would find no edge and read through a null.
  {
    const size_t detailAt =
        polysAt + 32 * static_cast<size_t>(polys) + 12 * static_cast<size_t>(links);
    const size_t trisAt =
        detailAt + 12 * static_cast<size_t>(details) + 12 * static_cast<size_t>(detailVerts);
    const auto triBase = at<uint32_t>(good, detailAt + 4);
    const uint8_t triCount = good[detailAt + 9];
    ASSERT_GT(triCount, 0);
    std::vector<uint8_t> bytes = good;
    for (uint32_t t = 0; t < triCount; ++t) bytes[trisAt + 4 * (triBase + t) + 3] = 0;
    resign(bytes);
    std::string error;
    EXPECT_FALSE(NavMesh::deserialize(bytes, &error));
    EXPECT_NE(error.find("no outer edge"), std::string::npos) << error;
  }
  // The first polygon's first inner edge pointed at itself, or at a border
  // side past the eight: a ray walking the mesh would circle for ever.
  {
    int edge = -1;
    for (int j = 0; j < 6 && edge < 0; ++j) {
      const auto n = at<uint16_t>(good, polysAt + 16 + 2 * static_cast<size_t>(j));
      if (n != 0 && !(n & 0x8000)) edge = j;
    }
    ASSERT_GE(edge, 0) << "the first polygon has an inner edge";
    struct Link {
      uint16_t value;
      const char* message;
    } links[] = {{1, "its own neighbour"},
                 {static_cast<uint16_t>(polys), "disagree about the edge they share"},
                 {0x80fb, "border side that does not exist"}};
    for (const Link& l : links) {
      SCOPED_TRACE(l.message);
      std::vector<uint8_t> bytes = good;
      std::memcpy(bytes.data() + polysAt + 16 + 2 * static_cast<size_t>(edge), &l.value, 2);
      resign(bytes);
      std::string error;
      EXPECT_FALSE(NavMesh::deserialize(bytes, &error));
      EXPECT_NE(error.find(l.message), std::string::npos) << error;
    }
  }
  std::string error;
  std::vector<uint8_t> same = good;
  resign(same);
  EXPECT_TRUE(NavMesh::deserialize(same, &error)) << error;
}

// Inputs with which the fuzzer once crashed or hung the game, kept in
// fuzz/regressions/: each is refused now.
TEST(NavCache, EveryInputThatOnceCrashedIsRefused) {
  const auto dir =
      std::filesystem::path(SAVANNA_SOURCE_DIR) / "fuzz" / "regressions" / "fuzz_navcache";
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    resign(bytes);
    std::string error;
    EXPECT_FALSE(NavMesh::deserialize(bytes, &error));
    EXPECT_FALSE(error.empty());
    ++seen;
  }
  EXPECT_GT(seen, 0) << "no inputs found in " << dir;
}

}  // namespace
