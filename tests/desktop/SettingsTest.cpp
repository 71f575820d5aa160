// The desktop settings file: what a broken, odd or hostile file does to the
// start and to the save at exit.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/desktop/Settings.h"

namespace savanna::desktop {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own and a settings path in it, with helpers that write and read
// plain text. The tests can so plant any content, valid or not, and compare files exactly as they
// lie on disk.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("savanna-settings-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "settings.json";
  }
  void TearDown() override {
    // One test takes away the right to write in the folder, and without it the files inside could
    // not be deleted.
    fs::permissions(dir, fs::perms::owner_all);
    fs::remove_all(dir);
  }
  void write(const fs::path& f, const std::string& text) { std::ofstream(f) << text; }
  // A file that is missing reads as an empty string, so comparing it with the expected text fails
  // instead of throwing.
  static std::string read(const fs::path& f) {
    std::ifstream in(f);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir, file;
};

TEST_F(SettingsFile, ABrokenFileIsKeptAsideAndTheSaveDoesNotReplaceIt) {
  // The comma before the last brace makes this invalid JSON, though every member before it is well
  // formed.
  const std::string broken =
      R"({"width": 1600, "height": 900, "volume": 0.3, "buttons": {"Jump": "J"},})";
  write(file, broken);
  std::string warning;
  DesktopSettings s = loadSettings(file, warning);
  // Nothing is salvaged from the broken text: the width is the default, not the 1600 it names.
  EXPECT_EQ(s.width, 1280);
  EXPECT_NE(warning.find(file.string()), std::string::npos) << warning;
  EXPECT_NE(warning.find("kept as " + file.string() + ".bad"), std::string::npos) << warning;
  EXPECT_EQ(read(dir / "settings.json.bad"), broken);

  std::string error;
  // The save writes a new file under the old name, and the copy set aside must come through it
  // unchanged.
  ASSERT_TRUE(saveSettings(file, s, error)) << error;
  EXPECT_EQ(read(dir / "settings.json.bad"), broken);

  // A second broken file does not push out the first one kept.
  write(file, "{");
  (void)loadSettings(file, warning);
  EXPECT_EQ(read(dir / "settings.json.bad"), broken);
  EXPECT_EQ(read(dir / "settings.json.bad.2"), "{");
}

TEST_F(SettingsFile, ABrokenFileThatCannotBeMovedIsNeverSavedOver) {
  write(file, "{ trailing garbage");
  // Two ways to make the move fail. Root gets past folder permissions, so for root all 99 names
  // from .bad to .bad.99 are taken beforehand.
  if (::geteuid() == 0) {
    // A read-only folder does not stop root; every kept name taken does.
    write(dir / "settings.json.bad", "old");
    for (int i = 2; i < 100; ++i) write(dir / ("settings.json.bad." + std::to_string(i)), "old");
  } else {
    // Reading stays possible, but renaming a file needs write permission on its folder.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  }
  std::string warning, error;
  DesktopSettings s = loadSettings(file, warning);
  // keepFile carries the failed move from the load to the save: saveSettings sees it and refuses,
  // so the player's text stays as it was.
  EXPECT_TRUE(s.keepFile);
  EXPECT_NE(warning.find("not saved over"), std::string::npos) << warning;
  EXPECT_FALSE(saveSettings(file, s, error));
  EXPECT_NE(error.find("did not load"), std::string::npos) << error;
  EXPECT_EQ(read(file), "{ trailing garbage");
  if (::geteuid() == 0) {
    EXPECT_EQ(read(dir / "settings.json.bad.99"), "old");
  }
}

TEST_F(SettingsFile, AFifoIsRefusedWithoutBlockingTheStart) {
  // Opening a FIFO to read normally blocks until someone opens it to write. Nobody does here, so a
  // loader that simply opened it would hang the test.
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  std::string warning;
  DesktopSettings s = loadSettings(file, warning);
  EXPECT_EQ(s.width, 1280);
  EXPECT_NE(warning.find("not a regular file"), std::string::npos) << warning;
}

TEST_F(SettingsFile, WindowSizesAreHeldWithinTheCommandLinesBounds) {
  // Width and height are text so that numbers too big for an int reach the file as typed.
  // 18446744073709551615 is the largest unsigned 64-bit value and would turn into -1 if read as
  // signed; it must end at the upper bound of 16384, not at the lower one of 320.
  struct Case {
    std::string width, height;
    int w, h;
    bool warned;
  } cases[] = {
      {"1600", "900", 1600, 900, false},
      {"100000", "9999999999", 16384, 16384, true},
      {"18446744073709551615", "-9223372036854775808", 16384, 240, true},
      {"10", "10", 320, 240, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width + "x" + c.height);
    write(file, R"({"width": )" + c.width + R"(, "height": )" + c.height + "}");
    std::string warning;
    DesktopSettings s = loadSettings(file, warning);
    EXPECT_EQ(s.width, c.w);
    EXPECT_EQ(s.height, c.h);
    EXPECT_EQ(!warning.empty(), c.warned) << warning;
    EXPECT_TRUE(fs::exists(file)) << "a size out of bounds is no broken file";
  }
  // With an exponent the number is a floating-point one in JSON, so it counts as the wrong type
  // and is not held to the bounds: the default of 1280 comes back, not 16384.
  write(file, R"({"width": 1e10, "height": 720})");
  std::string warning;
  EXPECT_EQ(loadSettings(file, warning).width, 1280);
  EXPECT_NE(warning.find("width: expected a whole number"), std::string::npos) << warning;
}

TEST_F(SettingsFile, EverythingReadIsWrittenBackIncludingMembersOfALaterVersion) {
  // The file leaves out most settings and has one member, gamma, that the loader does not know.
  // Neither may cause a warning.
  write(file, R"({"width": 1024, "height": 768, "fullscreen": true, "volume": 0.25,
                  "axes": {"Vertical": ["K", "I"]}, "buttons": {"Jump": "J"},
                  "gamma": {"level": 1.2}})");
  std::string warning, error;
  DesktopSettings s = loadSettings(file, warning);
  EXPECT_TRUE(warning.empty()) << warning;
  ASSERT_TRUE(saveSettings(file, s, error)) << error;
  DesktopSettings again = loadSettings(file, warning);
  EXPECT_EQ(again.width, 1024);
  EXPECT_EQ(again.height, 768);
  EXPECT_TRUE(again.fullscreen);
  EXPECT_FLOAT_EQ(again.volume, 0.25f);
  EXPECT_EQ(again.axes.at("Vertical"), std::make_pair(std::string("K"), std::string("I")));
  EXPECT_EQ(again.buttons.at("Jump"), "J");
  // Not in the file: naming only Jump under buttons must not drop the default keys of the other
  // actions.
  EXPECT_EQ(again.buttons.at("Sprint"), "LeftShift");
  // Looked up in the saved text itself, to show that the unknown member went through the load and
  // the save with its nested value intact.
  EXPECT_EQ(nlohmann::json::parse(read(file))["gamma"]["level"], 1.2);
}

}  // namespace
}  // namespace savanna::desktop
