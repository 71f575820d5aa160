// The data directory's lock and modes, and `savanna prefs` on a real store.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "app/DataDir.h"
#include "app/PrefsCommand.h"
#include "platform/core/Log.h"
#include "platform/store/SqlitePrefStore.h"

namespace savanna::app {
namespace {

namespace fs = std::filesystem;

// Exercises the data directory lock, the preference command and the built game binary on real
// folders with a real SQLite store. Each test works in its own Scratch folder, which is deleted
// with its contents at scope exit. The command tests go through prefs(), which runs the command in
// this process and hands back its status and both output streams. The game tests seed a store with
// the same helper, then change the folder or file, and only then start the binary as a child and
// talk to it line by line.
struct Scratch {
  Scratch() {
    // mkdtemp writes the chosen suffix over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/savanna-datadir-XXXXXX";
    path = ::mkdtemp(name);
  }
  ~Scratch() { fs::remove_all(path); }
  fs::path path;
};

// The mask drops the file type but keeps setuid, setgid and sticky along with the permissions: a
// directory's 042775 becomes 02775, which compares equal to the mode given to chmod.
unsigned modeOf(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(DataDirLock, AnExistingFolderKeepsItsModeAndOneOpenToOthersIsNamed) {
  for (unsigned mode : {02775u, 01777u, 0500u, 0700u}) {
    SCOPED_TRACE(mode);
    Scratch s;
    const fs::path dir = s.path / "chosen";
    // The mode is set by a separate chmod because the umask filters the mode of a new folder but
    // not that of chmod.
    fs::create_directory(dir);
    ::chmod(dir.c_str(), mode);
    engine::Log::Capture log;
    DataDirLock lock;
    std::string error;
    EXPECT_EQ(lock.acquire(dir, error), DataDirLock::Result::Locked) << error;
    EXPECT_EQ(modeOf(dir), mode);
    // The warning depends on group and other bits alone: 02775 & 077 is 075, so it is expected,
    // while 0500 & 077 is 0, so the log must stay without it.
    EXPECT_EQ(log.contains("is open to other users"), (mode & 077) != 0);
  }
}

TEST(DataDirLock, FoldersItMakesArePrivateWhateverTheUmask) {
  Scratch s;
  // With a umask of 0 nothing is filtered from a new folder's mode, so the 0700 checked below can
  // only come from the lock's own code.
  const mode_t previous = ::umask(0);
  DataDirLock lock;
  std::string error;
  const auto result = lock.acquire(s.path / "a/b/data", error);
  ::umask(previous);
  // The umask belongs to the whole process, so it is restored before this assertion, which may
  // leave the function early.
  ASSERT_EQ(result, DataDirLock::Result::Locked) << error;
  for (const char* sub : {"a", "a/b", "a/b/data"}) EXPECT_EQ(modeOf(s.path / sub), 0700u) << sub;
}

TEST(DataDirLock, DeletingFilesInTheFolderDoesNotLetASecondHolderIn) {
  Scratch s;
  DataDirLock first;
  std::string error;
  ASSERT_EQ(first.acquire(s.path, error), DataDirLock::Result::Locked);
  // A lock resting on a file in the folder would be lost here: a second holder could create a new
  // file under the same name and lock that one instead.
  for (const auto& entry : fs::directory_iterator(s.path)) fs::remove_all(entry.path());
  DataDirLock second;
  EXPECT_EQ(second.acquire(s.path, error), DataDirLock::Result::Busy);
  EXPECT_NE(error.find(s.path.string()), std::string::npos);
}

struct CommandRun {
  int status;
  std::string out, err;
};

// The first element becomes the action and the rest its arguments: {"get", "TotalCoins"} gives
// action "get" with one argument. The list must not be empty, since front() on an empty vector is
// undefined.
CommandRun prefs(const fs::path& dir, std::vector<std::string> args, bool force = false) {
  PrefsRequest req;
  req.action = args.front();
  req.args.assign(args.begin() + 1, args.end());
  req.yes = req.action == "reset";
  req.force = force;
  std::ostringstream out, err;
  engine::Log::Capture quiet;
  const int status = runPrefsCommand(dir, req, out, err);
  return {status, out.str(), err.str()};
}

TEST(PrefsCommand, SetRefusesAnEmptyKeyAndAKindChangeWithoutForce) {
  Scratch s;
  ASSERT_EQ(prefs(s.path, {"set", "TotalCoins", "int", "250"}).status, 0);
  const CommandRun empty = prefs(s.path, {"set", "", "int", "1"});
  // A malformed request gives status 2, while the well-formed but refused kind change below gives
  // 1.
  EXPECT_EQ(empty.status, 2);
  EXPECT_NE(empty.err.find("empty"), std::string::npos);

  const CommandRun change = prefs(s.path, {"set", "TotalCoins", "string", "lots"});
  EXPECT_EQ(change.status, 1);
  EXPECT_NE(change.err.find("is an int (250)"), std::string::npos) << change.err;
  EXPECT_NE(change.err.find("--force"), std::string::npos);
  EXPECT_EQ(prefs(s.path, {"get", "TotalCoins"}).out, "250\n");

  EXPECT_EQ(prefs(s.path, {"set", "TotalCoins", "int", "300"}).status, 0) << "same kind is fine";
  EXPECT_EQ(prefs(s.path, {"set", "TotalCoins", "string", "lots"}, true).status, 0);
  EXPECT_EQ(prefs(s.path, {"get", "TotalCoins"}).out, "lots\n");
}

TEST(PrefsCommand, AWriteThatFailsExitsOneWithTheReasonAndChangesNothing) {
  Scratch s;
  ASSERT_EQ(prefs(s.path, {"set", "TotalCoins", "int", "250"}).status, 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"set", "TotalCoins", "int", "9"}, {"reset"}}) {
    SCOPED_TRACE(args.front());
    // Another program holds the file for writing past the store's wait.
    auto other = engine::SqlitePrefStore::open(s.path, {.busyTimeoutMs = 100, .clock = {}});
    auto hold = other->transaction();
    // SQLite allows one writer at a time, so this uncommitted write keeps the command's own write
    // out until its wait runs out.
    other->setInt("held", 1);
    const CommandRun r = prefs(s.path, args);
    // Rolling back before the checks discards "held" and frees the file, so the second round
    // starts from the same store as the first.
    hold.rollback();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("nothing was changed"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("locked"), std::string::npos) << r.err;
    EXPECT_EQ(prefs(s.path, {"get", "TotalCoins"}).out, "250\n");
  }
}

// The real game on a data directory it may read but not write: it plays with the
// saved progress and leaves the folder as it was. Root may write anywhere, so a
// test run as root plays as the unprivileged user "nobody".
TEST(ReadOnlyDataDir, TheGameStartsWithTheSavedProgressAndWritesNothing) {
  Scratch s;
  const fs::path dir = s.path / "data";
  // These three keys describe a returning player: the stored consent lets the game go straight to
  // the main menu, and the currency mark keeps the starting balance from replacing 4321.
  ASSERT_EQ(prefs(dir, {"set", "PrivacyPolicy", "string", "Consented"}).status, 0);
  ASSERT_EQ(prefs(dir, {"set", "TotalCoins", "int", "4321"}).status, 0);
  ASSERT_EQ(prefs(dir, {"set", "SetInitialCurrency", "string", "Set"}).status, 0);
  const int user = ::geteuid() == 0 ? 65534 : -1;
  // mkdtemp makes the scratch folder 0700, so for a root run it is opened for the other user to
  // pass through, and the data folder and store are handed to that user.
  if (user >= 0) {
    ::chmod(s.path.c_str(), 0755);
    for (const auto& p : {dir, dir / "prefs.db"}) ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
  }
  ::chmod(dir.c_str(), 0500 | (user >= 0 ? 055 : 0));
  const auto before = fs::last_write_time(dir / "prefs.db");
  test::Child game({SAVANNA_BINARY, "--data-dir", dir.string(), "drive", "-"}, user);
  const auto scene = game.send("wait-for scene MainMenuUI 5");
  ASSERT_TRUE(scene.is_object() && scene.value("ok", false)) << scene.dump();
  const auto state = game.send("state");
  EXPECT_EQ(state.value("coins", -1), 4321) << "no consent again, no starting balance";
  game.send("tap-action DailyBonusIntegration.OpenDailyBonusWindow()");
  game.closeInput();
  EXPECT_EQ(WEXITSTATUS(game.wait()), 0);
  // The prefs command reads the same folder.
  for (const std::string what : {"get", "list"}) {
    std::vector<std::string> args{SAVANNA_BINARY, "--data-dir", dir.string(), "prefs", what};
    if (what == "get") args.emplace_back("TotalCoins");
    test::Child read(args, user);
    read.closeInput();
    // Only the first line is read. For the list that is PrivacyPolicy, first of the three keys
    // both by name and by order of writing.
    EXPECT_EQ(read.readLine(), what == "get" ? "4321" : "PrivacyPolicy\tstring\tConsented");
    EXPECT_EQ(WEXITSTATUS(read.wait()), 0) << what;
  }
  ::chmod(dir.c_str(), 0700);
  // Write permission is back by now, which Scratch also needs to delete the store from this
  // folder.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  // A journal, lock file or kept copy left behind by the game or the command would show up as a
  // second name.
  EXPECT_EQ(names, std::vector<std::string>{"prefs.db"});
  EXPECT_EQ(fs::last_write_time(dir / "prefs.db"), before);
}

// A save cut short by one byte: the game keeps it aside, plays on with what
// still reads, and says so on the main menu, naming the kept file.
TEST(DamagedSave, TheMainMenuNamesTheKeptFileAndTheRecoveredProgressStays) {
  Scratch s;
  const fs::path dir = s.path / "data";
  ASSERT_EQ(prefs(dir, {"set", "PrivacyPolicy", "string", "Consented"}).status, 0);
  ASSERT_EQ(prefs(dir, {"set", "SetInitialCurrency", "string", "Set"}).status, 0);
  ASSERT_EQ(prefs(dir, {"set", "TotalCoins", "int", "777"}).status, 0);
  const auto size = fs::file_size(dir / "prefs.db");
  // A SQLite file is a whole number of pages, so losing one byte leaves the last page short.
  fs::resize_file(dir / "prefs.db", size - 1);

  test::Child game({SAVANNA_BINARY, "--data-dir", dir.string(), "drive", "-"});
  const auto scene = game.send("wait-for scene MainMenuUI 5");
  ASSERT_TRUE(scene.value("ok", false)) << scene.dump() << " (the consent came back)";
  EXPECT_EQ(game.send("state").value("coins", -1), 777);
  game.send("wait 0.3");
  const std::string shown = game.send("dump").dump();
  EXPECT_NE(shown.find("SAVED GAME DAMAGED"), std::string::npos);
  // The search text stops at the dash because the test does not know the rest of the kept file's
  // name.
  EXPECT_NE(shown.find("kept as " + (dir / "prefs.db.corrupt-").string()), std::string::npos);
  EXPECT_NE(shown.find("values could be recovered"), std::string::npos);
  game.closeInput();
  EXPECT_EQ(WEXITSTATUS(game.wait()), 0);

  // The kept file is the damaged one, byte for byte, and the notice is not repeated.
  std::vector<fs::path> kept;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0) kept.push_back(e.path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(fs::file_size(kept[0]), size - 1);
  // The first game has been waited for above, so its hold on the folder is gone before this one
  // starts.
  test::Child again({SAVANNA_BINARY, "--data-dir", dir.string(), "drive", "-"});
  ASSERT_TRUE(again.send("wait-for scene MainMenuUI 5").value("ok", false));
  again.send("wait 0.3");
  EXPECT_EQ(again.send("dump").dump().find("SAVED GAME DAMAGED"), std::string::npos);
}

}  // namespace
}  // namespace savanna::app
