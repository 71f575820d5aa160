// A baked navigation mesh on disk that passes its checksum but lies about a
// tile: the level is not trusted to it, it builds its mesh again and bakes a
// good file in its place.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "ContentFixture.h"
#include "platform/kits/nav/NavMesh.h"
#include "scenes/LevelTerrain.h"

namespace scenestest {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> readAll(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(NavCacheOnDisk, ACraftedFileIsRebuiltFromTheLevel) {
  const fs::path dir =
      fs::temp_directory_path() / ("savanna-navcache-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  savanna::scenes::setNavCacheDirectory(dir);
  savanna::scenes::clearLevelCaches();
  const auto& level = shippedContent().levels[0].levels[0];
  std::string error;
  ASSERT_TRUE(savanna::scenes::navMeshFor(level, &error)) << error;
  ASSERT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  const fs::path file = fs::directory_iterator(dir)->path();
  const std::vector<uint8_t> good = readAll(file);

  // The first tile's first search-tree node skips INT_MIN nodes; the checksum is made right.
  std::vector<uint8_t> bytes = good;
  int columns = 0, rows = 0;
  std::memcpy(&columns, bytes.data() + 24 + 40 + 28 + 24, 4);
  std::memcpy(&rows, bytes.data() + 24 + 40 + 28 + 24 + 4, 4);
  const size_t tile = 24 + 40 + 28 + 24 + 8 + 20 + 4 * size_t(columns) * size_t(rows) + 4 + 4;
  auto count = [&](size_t at) {
    int v = 0;
    std::memcpy(&v, bytes.data() + tile + at, 4);
    return static_cast<size_t>(v);
  };
  const size_t bv = tile + 100 + 12 * count(28) + 32 * count(24) + 12 * count(32) + 12 * count(36) +
                    12 * count(40) + 4 * count(44);
  ASSERT_GT(count(48), 0u);
  const int skip = INT_MIN;
  std::memcpy(bytes.data() + bv + 12, &skip, 4);
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 24; i < bytes.size(); ++i) {
    h ^= bytes[i];
    h *= 1099511628211ull;
  }
  std::memcpy(bytes.data() + 16, &h, 8);
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  ASSERT_FALSE(engine::NavMesh::deserialize(readAll(file)));

  savanna::scenes::clearLevelCaches();
  auto rebuilt = savanna::scenes::navMeshFor(level, &error);
  ASSERT_TRUE(rebuilt) << error;
  EXPECT_GT(rebuilt->polygonCount(), 0);
  EXPECT_EQ(readAll(file), good) << "the crafted file is baked over with a good one";

  savanna::scenes::setNavCacheDirectory({});
  savanna::scenes::clearLevelCaches();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace scenestest
