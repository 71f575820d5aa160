// A writer killed without warning loses none of the writes it was told were done.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "StoreTestSupport.h"
#include "platform/store/SqlitePrefStore.h"

namespace engine {
namespace {

TEST(SqlitePrefStoreCrash, EveryAcknowledgedWriteSurvivesSigkill) {
  test::TempDir dir;
  constexpr int kWrites = 200000;   // far more than the child gets to do
  constexpr int kKillAfter = 1500;  // acknowledged writes before the kill
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(fds[0]);
    auto store = SqlitePrefStore::open(dir.path());
    for (int i = 0; i < kWrites; ++i) {
      store->setInt("k" + std::to_string(i), i);
      if (::write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) ::_exit(2);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  int last = -1;
  int index = 0;
  bool killed = false;
  // Once the child is dead the pipe drains whatever it acknowledged before dying, then ends.
  while (::read(fds[0], &index, sizeof index) == static_cast<ssize_t>(sizeof index)) {
    ASSERT_EQ(index, last + 1);
    last = index;
    if (!killed && last + 1 >= kKillAfter) {
      ::kill(pid, SIGKILL);
      killed = true;
    }
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  ASSERT_GE(last + 1, kKillAfter);
  ASSERT_LT(last + 1, kWrites) << "the child finished before it could be killed";

  auto store = SqlitePrefStore::open(dir.path());
  int missing = 0;
  for (int i = 0; i <= last; ++i) {
    if (store->getInt("k" + std::to_string(i), -1) != i) ++missing;
  }
  EXPECT_EQ(missing, 0) << "of " << last + 1 << " acknowledged writes";
}

}  // namespace
}  // namespace engine
