// How often the store waits for the disk: a committed write goes to the WAL
// without a flush each time, and the file is flushed when the WAL is folded
// back in (here, when the last connection closes).
//
// This binary's own fsync and fdatasync stand in front of the C library's, so
// every flush SQLite asks for is counted.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>

#include "StoreTestSupport.h"
#include "platform/store/SqlitePrefStore.h"

namespace {

std::atomic<int> gFlushes{0};

using SyncFn = int (*)(int);

SyncFn realSync(const char* name) {
  return reinterpret_cast<SyncFn>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  static const SyncFn real = realSync("fsync");
  gFlushes.fetch_add(1);
  return real ? real(fd) : 0;
}

extern "C" int fdatasync(int fd) {
  static const SyncFn real = realSync("fdatasync");
  gFlushes.fetch_add(1);
  return real ? real(fd) : 0;
}

namespace engine {
namespace {

TEST(SqlitePrefStoreSync, WritesDoNotEachWaitForTheDiskButTheCheckpointDoes) {
  test::TempDir dir;
  auto store = SqlitePrefStore::open(dir.path());
  store->setInt("warm-up", 0);
  const int before = gFlushes.load();
  for (int i = 0; i < 50; ++i) store->setInt("k" + std::to_string(i), i);
  const int during = gFlushes.load() - before;
  EXPECT_LE(during, 2) << "a flush per commit: synchronous is FULL or EXTRA, not NORMAL";
  store.reset();
  EXPECT_GE(gFlushes.load() - before - during, 1)
      << "the checkpoint did not flush: synchronous is OFF, not NORMAL";
  EXPECT_EQ(SqlitePrefStore::open(dir.path())->getInt("k49"), 49);
}

}  // namespace
}  // namespace engine
