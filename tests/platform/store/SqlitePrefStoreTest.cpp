// What only the file-backed store does: the file's layout and access modes,
// sharing the file, and what happens to damaged, newer and older files.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <chrono>

#include <csignal>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "platform/core/Log.h"
#include "platform/store/SqlitePrefStore.h"

namespace engine {
namespace {

using test::RawDb;
using test::TempDir;

// Fixes the time that goes into the names of set-aside and backup files, so tests can expect the
// exact stamp 20261223T103000Z.
SqlitePrefStore::Options pinnedClock() {
  SqlitePrefStore::Options options;
  options.clock = test::fixedNow;
  return options;
}

// The message open() threw, or "" when it did not throw.
std::string openFailure(const std::filesystem::path& dir) {
  // Only runtime_error and its subclasses become text; anything else escapes and fails the test.
  // Callers search the result for a phrase, so the "" of a successful open fails their checks too.
  try {
    auto store = SqlitePrefStore::open(dir, pinnedClock());
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST(SqlitePrefStore, AnotherConnectionSeesEachCommittedWriteAndNothingUncommitted) {
  TempDir dir;
  auto a = SqlitePrefStore::open(dir.path());
  auto b = SqlitePrefStore::open(dir.path());
  a->setInt("shots", 1);
  EXPECT_EQ(b->getInt("shots"), 1);
  a->setInt("shots", 2);
  EXPECT_EQ(b->getInt("shots"), 2) << "reads must not be served from a cache";
  b->deleteKey("shots");
  EXPECT_FALSE(a->hasKey("shots"));
  {
    auto tx = a->transaction();
    a->setString("map", "delta");
    a->setString("weather", "dry");
    // In WAL mode a reader is not blocked by an open write transaction; it sees the last committed
    // state, which has no map key yet.
    EXPECT_FALSE(b->hasKey("map"));
    EXPECT_TRUE(tx.commit());
  }
  EXPECT_EQ(b->getString("map"), "delta");
  EXPECT_EQ(b->getString("weather"), "dry");
}

TEST(SqlitePrefStore, FileHoldsTheDocumentedLayout) {
  TempDir dir;
  {
    auto store = SqlitePrefStore::open(dir.path());
    store->setInt("i", 3);
    store->setFloat("f", 0.5f);
    store->setString("s", "x");
    EXPECT_EQ(store->path(), dir / "prefs.db");
  }
  RawDb raw(dir / "prefs.db");
  // SQLite keeps the text of CREATE TABLE as it was written, so even a change of spacing fails
  // here. The automatic index behind the primary key has a NULL sql entry, which group_concat
  // skips.
  EXPECT_EQ(
      raw.scalar("SELECT group_concat(sql, ';') FROM sqlite_master"),
      "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value NOT NULL)");
  EXPECT_EQ(raw.scalar("PRAGMA user_version"), "1");
  // WAL mode is recorded in the database file, so a connection that never asked for it still
  // reports it.
  EXPECT_EQ(raw.scalar("PRAGMA journal_mode"), "wal");
  // The subquery puts the rows in key order before they are joined. The value column has no
  // declared type, so typeof shows the type the store really bound, such as real for 0.5.
  EXPECT_EQ(raw.scalar("SELECT group_concat(key || ':' || kind || ':' || typeof(value), ' ') "
                       "FROM (SELECT * FROM prefs ORDER BY key)"),
            "f:float:real i:int:integer s:string:text");
}

TEST(SqlitePrefStore, DirectoriesAndFilesArePrivateWhateverTheUmask) {
  // 000 would let default modes through untouched; 377 would strip the owner's own bits.
  for (const mode_t mask : {mode_t{0}, mode_t{0377}}) {
    SCOPED_TRACE(::testing::Message() << "umask " << std::oct << mask);
    TempDir dir;
    const std::filesystem::path data = dir / "home/.local/savanna";
    // With 0377 the umask turns a requested 0700 or 0600 into 0400, so asking for the right mode
    // at creation is not enough and it has to be set explicitly. With 0 nothing is removed.
    const mode_t previous = ::umask(mask);
    {
      auto store = SqlitePrefStore::open(data);
      store->setInt("k", 1);  // brings the -wal and -shm files into being
      // These checks use EXPECT, so a failed one still lets the test reach the line that restores
      // the umask.
      for (const auto& p : {dir / "home", dir / "home/.local", data}) {
        EXPECT_EQ(test::modeOf(p), 0700u) << p;
      }
      for (const char* name : {"prefs.db", "prefs.db-wal", "prefs.db-shm"}) {
        EXPECT_EQ(test::modeOf(data / name), 0600u) << name;
      }
    }
    // A file that an earlier build left readable by others is tightened.
    ::chmod((data / "prefs.db").c_str(), 0644);
    SqlitePrefStore::open(data)->setInt("k", 2);
    EXPECT_EQ(test::modeOf(data / "prefs.db"), 0600u);
    ::umask(previous);
  }
}

TEST(SqlitePrefStore, ASideFileThatCannotBeWrittenIsNamedAtOpen) {
  for (const char* suffix : {"-wal", "-shm"}) {
    SCOPED_TRACE(suffix);
    TempDir dir;
    // The temporary store is destroyed at the end of this statement, so its connection is closed
    // before the unwritable side file is put in place.
    SqlitePrefStore::open(dir.path())->setInt("k", 1);
    const auto side = dir.path().string() + "/prefs.db" + suffix;
    test::writeFile(side, "");
    ::chmod(side.c_str(), 0400);
    const std::string message = openFailure(dir.path());
    EXPECT_NE(message.find(side), std::string::npos) << message;
    EXPECT_NE(message.find("cannot be written"), std::string::npos) << message;
  }
}

TEST(SqlitePrefStore, OpenFailsWithAMessageNamingTheFile) {
  TempDir dir;
  test::writeFile(dir / "not-a-dir", "x");
  EXPECT_NE(openFailure(dir / "not-a-dir").find(dir.path().string() + "/not-a-dir"),
            std::string::npos);
  // A directory now occupies the database's own name, so the folder is usable and the failure
  // concerns prefs.db itself.
  std::filesystem::create_directory(dir / "prefs.db");
  EXPECT_NE(openFailure(dir.path()).find(dir.path().string() + "/prefs.db"), std::string::npos);
}

// Builds a small real store file in rollback-journal mode (so its pages are all
// in the one file), then lets `damage` spoil it.
std::string realDatabaseBytes(const TempDir& dir) {
  // A separate name keeps prefs.db free for the caller to write, and removing the source
  // afterwards leaves nothing else in the directory that the store will open.
  const auto file = dir / "source.db";
  {
    RawDb raw(file);
    // Version 1 with the current columns makes this a valid, up-to-date store, so whatever a case
    // spoils later is treated as damage and not as an old layout to upgrade.
    raw.exec(
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value NOT NULL);"
        "PRAGMA user_version = 1;");
    // Inserts key1 to key2000, each with a value of forty v characters, which lets the test
    // recognise a salvaged row by its content.
    raw.exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
        "INSERT INTO prefs SELECT 'key' || i, 'string', printf('%.40c', 'v') FROM n;");
  }
  std::string bytes = test::readFile(file);
  std::filesystem::remove(file);
  return bytes;
}

// One way of spoiling a store. The reason must appear both in the log and in the store's recovery
// record, and rowsStillRead selects which row count the test expects.
struct DamageCase {
  const char* name;
  std::function<void(const TempDir&)> make;  // writes the damaged prefs.db
  const char* reason;                        // part of the warning
  bool rowsStillRead = false;                // most of its 2000 rows can be salvaged
};

// The raw connection closes on return, so the store under test later opens a file that nobody else
// holds.
void makeWithSql(const TempDir& dir, const std::string& sql) {
  RawDb raw(dir / "prefs.db");
  raw.exec(sql);
}

const std::vector<DamageCase>& damageCases() {
  static const std::vector<DamageCase> cases = {
      {"RandomBytes",
       [](const TempDir& d) {
         // A fixed formula gives the same junk on every run. It begins 0, 138, 25, which cannot be
         // mistaken for the text that starts a SQLite file.
         std::string bytes(8192, '\0');
         for (std::size_t i = 0; i < bytes.size(); ++i) {
           bytes[i] = static_cast<char>(i * 7919 % 251);
         }
         test::writeFile(d / "prefs.db", bytes);
       },
       "not a SQLite database"},
      {"TruncatedHeader",
       [](const TempDir& d) {
         // A SQLite header is 100 bytes long. Keeping 60 preserves the identifying text at the
         // start, so the file is reported as truncated and not as foreign.
         test::writeFile(d / "prefs.db", realDatabaseBytes(d).substr(0, 60));
       },
       "truncated"},
      {"DamagedPages",
       [](const TempDir& d) {
         // With 4096-byte pages the loop covers offsets 12288 to 24575, which are pages 4 to 6.
         std::string bytes = realDatabaseBytes(d);
         // Overwrite the middle of the table's b-tree with junk, leaving the header intact.
         for (std::size_t i = 4096 * 3; i < 4096 * 6; ++i) bytes[i] = static_cast<char>(0xA5);
         test::writeFile(d / "prefs.db", bytes);
       },
       "malformed", true},
      {"MissingColumns",
       [](const TempDir& d) {
         // The kind column is absent although the version says 1, so this counts as damage. The
         // same sort of table at version 0 is an older layout and gets upgraded.
         makeWithSql(d,
                     "CREATE TABLE prefs(key TEXT PRIMARY KEY, value); PRAGMA user_version = 1;");
       },
       "lacks the key, kind or value column"},
      {"NoPrefsTable",
       [](const TempDir& d) { makeWithSql(d, "CREATE TABLE scores(x); PRAGMA user_version = 1;"); },
       "holds no prefs table"},
      {"LastByteCut",
       [](const TempDir& d) {
         // One byte less leaves the last page short, so the length is no longer a multiple of the
         // page size, yet nearly all rows can still be read.
         std::string bytes = realDatabaseBytes(d);
         bytes.pop_back();
         test::writeFile(d / "prefs.db", bytes);
       },
       "not a whole number of", true},
      {"ZeroBytes",
       [](const TempDir& d) {
         // SQLite by itself accepts a file of no bytes as a new database, so the store has to look
         // at the size to report this.
         test::writeFile(d / "prefs.db", "");
         // Left empty since an earlier run, not one another process is just creating.
         std::filesystem::last_write_time(
             d / "prefs.db", std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
       },
       "empty"},
      {"NegativeVersion",
       [](const TempDir& d) {
         // The table is correct here; the negative version alone makes the file damaged, and the
         // reason has to quote it.
         makeWithSql(d,
                     "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, "
                     "value NOT NULL); PRAGMA user_version = -3;");
       },
       "-3"},
  };
  return cases;
}

// GoogleTest finds this overload by the parameter's type and prints the case name; without it a
// failure would show the struct's raw bytes.
void PrintTo(const DamageCase& c, std::ostream* os) {
  *os << c.name;
}

class DamagedFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFile, IsMovedAsideIntactAndANewStoreStartsWithTheRowsThatStillRead) {
  TempDir dir;
  GetParam().make(dir);
  // Taken before the store opens the file, to be compared at the end with the file that was moved
  // aside.
  const std::string damagedBytes = test::readFile(dir / "prefs.db");
  const auto aside = dir / "prefs.db.corrupt-20261223T103000Z";
  {
    Log::Capture cap;
    auto store = SqlitePrefStore::open(dir.path(), pinnedClock());
    EXPECT_TRUE(cap.contains((dir / "prefs.db").string() + " is damaged")) << cap.lines().size();
    EXPECT_TRUE(cap.contains("moved it to " + aside.string()));
    EXPECT_TRUE(cap.contains(GetParam().reason))
        << (cap.lines().empty() ? "" : cap.lines().front().text);
    ASSERT_TRUE(store->recovery().has_value());
    EXPECT_EQ(store->recovery()->keptAs, aside);
    EXPECT_NE(store->recovery()->reason.find(GetParam().reason), std::string::npos);
    const auto salvaged = store->entries();
    // Compared before the key fresh is added, so the count covers salvaged rows only.
    EXPECT_EQ(static_cast<int>(salvaged.size()), store->recovery()->salvaged);
    if (GetParam().rowsStillRead) {
      // A row holds at least 50 bytes of text, so a 4096-byte page has room for roughly 80 at
      // most, and three spoiled leaf pages cost fewer than 250 of the 2000 rows.
      EXPECT_GT(salvaged.size(), 1500u);
      EXPECT_LT(salvaged.size(), 2000u) << "rows on the damaged pages are not made up";
    } else {
      EXPECT_TRUE(salvaged.empty());
    }
    // Only rows the damaged file really held come back (its keys are key1..key2000).
    for (const auto& e : salvaged) {
      // Starting rfind at position 0 allows a match only there, which makes this a prefix test.
      EXPECT_EQ(e.key.rfind("key", 0), 0u) << e.key;
      EXPECT_EQ(e.text, std::string(40, 'v')) << e.key;
    }
    store->setString("fresh", "yes");
  }
  // The new store has been written to and closed by now, so this also shows that later use does
  // not touch the file set aside.
  EXPECT_EQ(test::readFile(aside), damagedBytes);
  EXPECT_EQ(test::modeOf(dir / "prefs.db"), 0600u);
  EXPECT_EQ(SqlitePrefStore::open(dir.path())->getString("fresh"), "yes");
}

INSTANTIATE_TEST_SUITE_P(SqlitePrefStore, DamagedFile, ::testing::ValuesIn(damageCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SqlitePrefStore, DamagedFileTakesItsSideFilesAlongAndNeverOverwritesAnEarlierOne) {
  TempDir dir;
  // The extra 100 characters take the file past the length of a SQLite header, so it is judged by
  // its content and not as truncated.
  test::writeFile(dir / "prefs.db",
                  "garbage, not a database, at least 100 bytes long" + std::string(100, '#'));
  // Side files left behind would lie beside the new prefs.db under the very names SQLite looks
  // for.
  test::writeFile(dir / "prefs.db-wal", "wal bytes");
  test::writeFile(dir / "prefs.db-shm", "shm bytes");
  // This is the name the pinned clock leads to, so the store has to pick another and appends -1.
  test::writeFile(dir / "prefs.db.corrupt-20261223T103000Z", "an earlier one");
  Log::Capture cap;
  auto store = SqlitePrefStore::open(dir.path(), pinnedClock());
  const std::string aside = (dir / "prefs.db.corrupt-20261223T103000Z-1").string();
  EXPECT_TRUE(cap.contains("moved it to " + aside));
  EXPECT_EQ(test::readFile(dir / "prefs.db.corrupt-20261223T103000Z"), "an earlier one");
  // The side suffix comes after the -1, so the set-aside database and its WAL still match by name
  // and can be opened together.
  EXPECT_EQ(test::readFile(aside + "-wal"), "wal bytes");
  EXPECT_EQ(test::readFile(aside + "-shm"), "shm bytes");
  EXPECT_EQ(test::readFile(aside).substr(0, 8), "garbage,");
  store->setInt("k", 1);
  EXPECT_EQ(store->getInt("k"), 1);
}

TEST(SqlitePrefStore, NewerLayoutIsRefusedAndTheFileLeftUntouched) {
  TempDir dir;
  makeWithSql(dir,
              "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, "
              "value NOT NULL, extra);"
              "INSERT INTO prefs VALUES('volume', 'int', 3, 'x');"
              "PRAGMA user_version = 2;");
  const std::string before = test::readFile(dir / "prefs.db");
  // The listing is compared as well as the bytes, so a refused open may not leave a -wal, a -shm
  // or a backup behind.
  const auto namesBefore = test::listDir(dir.path());

  const std::string message = openFailure(dir.path());
  EXPECT_NE(message.find((dir / "prefs.db").string()), std::string::npos) << message;
  EXPECT_NE(message.find("version is 2"), std::string::npos) << message;
  EXPECT_NE(message.find("up to 1"), std::string::npos) << message;
  EXPECT_EQ(test::readFile(dir / "prefs.db"), before);
  EXPECT_EQ(test::listDir(dir.path()), namesBefore);
}

// An old layout and what it should become. The expected entries are compared as a whole vector, so
// their order matters as well as their kinds and text.
struct OlderCase {
  const char* name;
  const char* sql;  // builds the old file
  std::vector<PrefStore::Entry> expected;
};

void PrintTo(const OlderCase& c, std::ostream* os) {
  *os << c.name;
}

class OlderLayout : public ::testing::TestWithParam<OlderCase> {};

TEST_P(OlderLayout, IsBackedUpThenUpgraded) {
  TempDir dir;
  makeWithSql(dir, GetParam().sql);
  // This connection stays open, though idle, while the store upgrades the file, so the upgrade
  // must cope with another program having it open.
  RawDb original(dir / "prefs.db");
  // quote() writes NULL as a word and blobs as hex, so rows of every type take part; joining a
  // bare NULL would make the whole row vanish from the text.
  const std::string originalRows =
      original.scalar("SELECT group_concat(quote(key) || '=' || quote(value)) FROM prefs");

  Log::Capture cap;
  auto store = SqlitePrefStore::open(dir.path(), pinnedClock());
  // The v0 in the name is the version the file had before the upgrade.
  const auto backup = dir / "prefs.db.v0-backup-20261223T103000Z";
  EXPECT_TRUE(cap.contains(backup.string()));
  EXPECT_EQ(store->entries(), GetParam().expected);

  RawDb upgraded(dir / "prefs.db");
  EXPECT_EQ(upgraded.scalar("PRAGMA user_version"), "1");
  EXPECT_EQ(
      upgraded.scalar("SELECT sql FROM sqlite_master WHERE name = 'prefs'"),
      "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value NOT NULL)");

  ASSERT_TRUE(std::filesystem::exists(backup));
  EXPECT_EQ(test::modeOf(backup), 0600u);
  // The backup must hold the old version and all old rows, including the NULL one that the
  // upgraded table has no place for.
  RawDb old(backup);
  EXPECT_EQ(old.scalar("PRAGMA user_version"), "0");
  EXPECT_EQ(old.scalar("SELECT group_concat(quote(key) || '=' || quote(value)) FROM prefs"),
            originalRows);
}

// Untyped values get a kind from what is stored: 7 becomes an int and 0.5 a float. 1099511627776
// is 2 to the power 40, too large for a 32-bit int, so it is kept as a string, as is the blob. The
// NULL row is dropped because value is NOT NULL. In the second case the kind column is already
// there, and version 0 alone triggers the upgrade.
INSTANTIATE_TEST_SUITE_P(
    SqlitePrefStore, OlderLayout,
    ::testing::Values(OlderCase{"UntypedValues",
                                "CREATE TABLE prefs(key TEXT PRIMARY KEY, value);"
                                "INSERT INTO prefs VALUES('a', 7), ('b', 0.5), ('c', 'hi'),"
                                " ('d', 1099511627776), ('e', x'6869'), ('f', NULL);",
                                {{"a", PrefKind::Int, "7"},
                                 {"b", PrefKind::Float, "0.5"},
                                 {"c", PrefKind::String, "hi"},
                                 {"d", PrefKind::String, "1099511627776"},
                                 {"e", PrefKind::String, "hi"}}},
                      OlderCase{"KindColumnWithoutVersion",
                                "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT, value);"
                                "INSERT INTO prefs VALUES('a', 'int', 1), ('b', 'string', 'x');",
                                {{"a", PrefKind::Int, "1"}, {"b", PrefKind::String, "x"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SqlitePrefStore, EmptyDatabaseOfVersionZeroIsSimplyStarted) {
  TempDir dir;
  // Creating and dropping a table leaves a file with a proper header but no tables, unlike the
  // file of no bytes, which counts as damaged.
  makeWithSql(dir, "CREATE TABLE t(x); DROP TABLE t;");
  Log::Capture cap;
  auto store = SqlitePrefStore::open(dir.path(), pinnedClock());
  EXPECT_TRUE(cap.lines().empty()) << cap.lines().front().text;
  store->setInt("k", 1);
  // The store is still open, so its side files are present; the exact match rules out a backup or
  // a set-aside copy.
  EXPECT_EQ(test::listDir(dir.path()),
            (std::set<std::string>{"prefs.db", "prefs.db-shm", "prefs.db-wal"}));
}

TEST(SqlitePrefStore, FileLockedByAnotherProgramLogsErrorsAndLosesNothing) {
  TempDir dir;
  SqlitePrefStore::Options options;
  // A short timeout makes each blocked write give up after about 50 ms, since this lock is held
  // until the test releases it.
  options.busyTimeoutMs = 50;
  auto store = SqlitePrefStore::open(dir.path(), options);
  store->setInt("a", 1);
  RawDb other(dir / "prefs.db");
  other.exec("BEGIN IMMEDIATE");
  {
    Log::Capture cap;
    store->setInt("a", 2);
    EXPECT_TRUE(cap.contains("could not save key 'a' in " + (dir / "prefs.db").string()));
    EXPECT_TRUE(cap.contains("locked"));
    // The other connection holds only the write lock, so reading still works and gives the last
    // value saved.
    EXPECT_EQ(store->getInt("a"), 1);
    auto tx = store->transaction();
    store->setInt("b", 1);
    EXPECT_FALSE(tx.commit());
    EXPECT_TRUE(cap.contains("could not begin a transaction"));
  }
  other.exec("COMMIT");
  store->setInt("a", 3);
  EXPECT_EQ(store->getInt("a"), 3);
  // A write that failed is not kept for later: b stays absent after the lock has gone, while a
  // takes the new value.
  EXPECT_FALSE(store->hasKey("b"));
}

TEST(SqlitePrefStore, ReadOnlyFileIsReadAndEveryWriteReportsAnError) {
  TempDir dir;
  // Root ignores file modes; the child gives up root to see the file as a player would.
  constexpr uid_t kNobody = 65534;
  const bool root = ::geteuid() == 0;
  if (root) {
    // The child creates the store itself after giving up root, so it needs to own the folder.
    ASSERT_EQ(::chown(dir.path().c_str(), kNobody, kNobody), 0);
  }
  const std::string report = test::runInChild([&](const auto& fail) {
    if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) return fail("cannot drop root");
    SqlitePrefStore::open(dir.path())->setInt("volume", 3);
    ::chmod((dir / "prefs.db").c_str(), 0400);
    Log::Capture cap;
    auto store = SqlitePrefStore::open(dir.path());
    if (!store->readOnly()) fail("not reported read-only");
    if (!cap.contains("read-only")) fail("no warning at open");
    if (store->getInt("volume") != 3) fail("value not readable");
    // Drops the warning from opening, so the checks below can be met only by what the failed write
    // logs.
    cap.clear();
    store->setInt("volume", 4);
    if (!cap.contains("could not save key 'volume' in " + (dir / "prefs.db").string()))
      fail("no error naming the key and file");
    // SQLite spells the word without a hyphen, which tells its own message apart from the store's
    // "read-only" warning.
    if (!cap.contains("readonly")) fail("SQLite's message missing");
    if (store->getInt("volume") != 3) fail("value changed");
    auto tx = store->transaction();
    store->setInt("other", 1);
    if (tx.commit()) fail("transaction claimed to commit");
  });
  EXPECT_EQ(report, "");
}

TEST(SqlitePrefStore, FullDiskLogsAnErrorAndKeepsWhatWasStored) {
  TempDir dir;
  // File size limits and signal settings apply to a whole process, so they are changed in a child
  // and cannot disturb other tests.
  const std::string report = test::runInChild([&](const auto& fail) {
    auto store = SqlitePrefStore::open(dir.path());
    store->setString("name", "old");
    // Files may not grow past 256 KiB from here on: the disk is "full".
    std::signal(SIGXFSZ, SIG_IGN);
    // Going past the limit normally kills the process with SIGXFSZ. With the signal ignored, the
    // write call returns an error instead, which SQLite can pass on.
    const rlimit limit{256 * 1024, 256 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    Log::Capture cap;
    // This value is 1048576 bytes, four times the limit of 262144, so it fits neither in the WAL
    // nor in the database file.
    store->setString("name", std::string(1 << 20, 'n'));
    if (!cap.contains("could not save key 'name' in " + (dir / "prefs.db").string()))
      fail("no error naming the key and file");
    // Pages that reached the WAL before the failure have no commit mark, so readers ignore them
    // and still find the old value.
    if (store->getString("name") != "old") fail("old value lost");
    store->setInt("small", 1);  // fits: the store carries on
    if (store->getInt("small") != 1) fail("store unusable after the failure");
  });
  EXPECT_EQ(report, "");
}

}  // namespace
}  // namespace engine
