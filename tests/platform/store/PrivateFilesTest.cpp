// Private folders and files whatever the umask.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <vector>

#include "StoreTestSupport.h"
#include "platform/store/PrivateFiles.h"

namespace engine {
namespace {

TEST(PrivateFiles, NewFoldersAndFilesAreOwnerOnlyUnderAnOpenUmaskAndOldFoldersKeepTheirMode) {
  test::TempDir dir;
  ::chmod(dir.path().c_str(), 02775);
  // The umask belongs to the whole process, so it is put back before the first assertion can
  // return early and leave 0 in force for later tests.
  const mode_t previous = ::umask(0);
  std::string error;
  const bool made = makePrivateDirectories(dir / "cache/navmesh", error);
  const std::vector<uint8_t> bytes = {1, 2, 3};
  const bool written = writePrivateFile(dir / "cache/navmesh/level.bin", bytes, error);
  ::umask(previous);
  ASSERT_TRUE(made && written) << error;
  EXPECT_EQ(test::modeOf(dir.path()), 02775u) << "an existing folder keeps its mode";
  // On Linux a folder made inside a setgid folder inherits that bit, so an exact 0700 under the
  // 02775 parent also requires the bit to be cleared.
  EXPECT_EQ(test::modeOf(dir / "cache"), 0700u);
  EXPECT_EQ(test::modeOf(dir / "cache/navmesh"), 0700u);
  EXPECT_EQ(test::modeOf(dir / "cache/navmesh/level.bin"), 0600u);
  EXPECT_EQ(test::readFile(dir / "cache/navmesh/level.bin"), std::string("\1\2\3"));
  EXPECT_FALSE(std::filesystem::exists(dir / "cache/navmesh/level.bin.part"));
}

TEST(PrivateFiles, AFolderThatCannotBeMadeIsNamed) {
  test::TempDir dir;
  test::writeFile(dir / "file", "x");
  std::string error;
  EXPECT_FALSE(makePrivateDirectories(dir / "file/sub", error));
  // The check looks for the shorter path as a substring, so an error naming either file or
  // file/sub passes.
  EXPECT_NE(error.find((dir / "file").string()), std::string::npos) << error;
  // The parent folder is absent, and writing a file must fail instead of creating it.
  EXPECT_FALSE(writePrivateFile(dir / "missing/f.bin", std::vector<uint8_t>{1}, error));
  EXPECT_NE(error.find("missing/f.bin"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
