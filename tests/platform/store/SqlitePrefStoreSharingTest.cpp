// Several connections and processes on one data directory: first opens racing
// each other, a lock held for a moment, a directory the player cannot write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "StoreTestSupport.h"
#include "platform/core/Log.h"
#include "platform/store/SqlitePrefStore.h"

namespace engine {
namespace {

using test::RawDb;
using test::TempDir;

// Forks `count` children that wait together at a gate, then each run `body`.
// Returns what they reported, one line per failure.
std::string raceChildren(
    int count,
    const std::function<void(int, const std::function<void(const std::string&)>&)>& body) {
  // No byte is ever sent through gate; its end of file is the starting signal. A child must close
  // its own copy of the write end first, or its read would wait for ever.
  int gate[2];
  int report[2];
  if (::pipe(gate) != 0 || ::pipe(report) != 0) return "pipe failed";
  std::vector<pid_t> pids;
  for (int i = 0; i < count; ++i) {
    const pid_t pid = ::fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
      ::close(gate[1]);
      ::close(report[0]);
      char c;
      // Blocks until the parent closes its end: every child starts at once.
      [[maybe_unused]] auto r = ::read(gate[0], &c, 1);
      // Each failure goes out in a single write. Pipes keep short writes whole, so lines from
      // different children do not get mixed together.
      const auto fail = [&](const std::string& what) {
        const std::string line = "child " + std::to_string(i) + ": " + what + "\n";
        [[maybe_unused]] auto n = ::write(report[1], line.data(), line.size());
      };
      // An exception that left this block would unwind into the child's copy of the test runner,
      // which would then carry on as a second run.
      try {
        body(i, fail);
      } catch (const std::exception& e) {
        fail(std::string("threw: ") + e.what());
      }
      ::_exit(0);
    }
    pids.push_back(pid);
  }
  ::close(gate[0]);
  ::close(report[1]);
  ::close(gate[1]);
  // Reading comes before waiting. The loop ends once all children have dropped their write ends,
  // whereas a child blocked on a full pipe could never exit if the parent waited for it first.
  std::string out;
  char buf[512];
  ssize_t n;
  while ((n = ::read(report[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  ::close(report[0]);
  for (const pid_t pid : pids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal may have reported nothing, so its wait status is turned into a
    // failure line here.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      out += "a child ended abnormally (status " + std::to_string(status) + ")\n";
    }
  }
  return out;
}

TEST(SqlitePrefStoreSharing, ProcessesOpeningOneFreshDirectoryAtOnceAllSucceed) {
  constexpr int kRounds = 40;
  constexpr int kProcesses = 6;
  const std::set<std::string> expected = {"prefs.db", "prefs.db-wal", "prefs.db-shm"};
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    // A new directory for each round, because the creation race exists only until the database has
    // been set up.
    TempDir dir;
    const auto data = dir / "data";
    const std::string report = raceChildren(kProcesses, [&](int i, const auto& fail) {
      Log::Capture cap;
      auto store = SqlitePrefStore::open(data);
      store->setInt("child" + std::to_string(i), i);
      // Any log line counts as a failure, so a child that wrongly took a half-created file for a
      // damaged one would show up even if its open succeeded.
      for (const auto& line : cap.lines()) fail("logged: " + line.text);
    });
    ASSERT_EQ(report, "");
    std::set<std::string> names = test::listDir(data);
    // Expected names are taken away instead of compared, so an absent -wal or -shm is accepted
    // while a leftover file of another name fails the round.
    for (const auto& e : expected) names.erase(e);
    ASSERT_TRUE(names.empty()) << "unexpected file " << *names.begin();
    auto store = SqlitePrefStore::open(data);
    for (int i = 0; i < kProcesses; ++i) {
      EXPECT_EQ(store->getInt("child" + std::to_string(i), -1), i);
    }
  }
}

TEST(SqlitePrefStoreSharing, ABriefLockHeldByAnotherConnectionIsWaitedOut) {
  TempDir dir;
  auto store = SqlitePrefStore::open(dir.path());
  store->setInt("coins", 1);
  RawDb other(dir / "prefs.db");
  // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write, so the store
  // is sure to meet it.
  other.exec("BEGIN IMMEDIATE");
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    other.exec("COMMIT");
  });
  Log::Capture cap;
  // This call has to wait about 150 ms for the COMMIT. From the thread's start until the join,
  // only that thread uses the other connection.
  store->setInt("coins", 2);
  release.join();
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(cap.lines().empty()) << cap.lines().front().text;
  EXPECT_EQ(store->getInt("coins"), 2);
}

TEST(SqlitePrefStoreSharing, AReadOnlyDataDirectoryIsNamedInTheError) {
  TempDir dir;
  // Root ignores modes; the child gives up root to see the directory as a player would.
  constexpr uid_t kNobody = 65534;
  const bool root = ::geteuid() == 0;
  const auto withStore = dir / "kept";
  const auto empty = dir / "empty";
  { SqlitePrefStore::open(withStore)->setInt("volume", 3); }
  std::filesystem::create_directory(empty);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);  // the child must reach them
  for (const auto& d : {withStore, empty}) {
    if (root) {
      // The child will own both folders, so what stops it is the missing write bit in 0500 and not
      // a foreign owner.
      ASSERT_EQ(::chown(d.c_str(), kNobody, kNobody), 0);
      if (std::filesystem::exists(d / "prefs.db")) {
        ASSERT_EQ(::chown((d / "prefs.db").c_str(), kNobody, kNobody), 0);
      }
    }
    ASSERT_EQ(::chmod(d.c_str(), 0500), 0);
  }
  const std::string report = test::runInChild([&](const auto& fail) {
    // The group goes first, since a process that has given up root may no longer change it.
    if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) return fail("cannot drop root");
    for (const auto& d : {withStore, empty}) {
      try {
        auto store = SqlitePrefStore::open(d);
        fail("opened " + d.string());
      } catch (const SqlitePrefStore::OpenError& e) {
        const std::string what = e.what();
        if (e.cause() != SqlitePrefStore::OpenError::Cause::ReadOnlyDirectory) {
          fail("wrong cause: " + what);
        }
        if (what.find("read-only") == std::string::npos) fail("does not say read-only: " + what);
        if (what.find(d.string()) == std::string::npos)
          fail("does not name the directory: " + what);
      }
    }
  });
  EXPECT_EQ(report, "");
  for (const auto& d : {withStore, empty}) ::chmod(d.c_str(), 0700);
  EXPECT_EQ(SqlitePrefStore::open(withStore)->getInt("volume"), 3) << "nothing was lost";
}

}  // namespace
}  // namespace engine
